#pragma once
// The modal dialog that asks one value per wildcard run of a Send Sequence before it
// is sent. The sequence dialogs implement it; HeadlessWildcardDialog answers without
// a user.
#include "core/sequence.h"

#include <deque>
#include <optional>

class WildcardDialogServices {
public:
    virtual ~WildcardDialogServices() = default;
    // Shows the dialog over the main window for originalSeq (the Send Sequence with
    // its wildcards). True when the user pressed Send on the last parameter; then
    // expandedSeq holds the sequence with the entered values in place of the runs.
    virtual bool askWildcardValues(const ClSequence& originalSeq, ClSequence& expandedSeq) = 0;
};

// Nobody to ask: each request takes the next prepared answer (a sequence is "Send",
// nullopt "Cancel"); with none left the dialog counts as cancelled.
class HeadlessWildcardDialog : public WildcardDialogServices {
public:
    bool askWildcardValues(const ClSequence& originalSeq, ClSequence& expandedSeq) override
    {
        ++timesAsked;
        lastOriginal = originalSeq;
        if (answers.empty())
            return false;
        std::optional<ClSequence> answer = std::move(answers.front());
        answers.pop_front();
        if (!answer)
            return false;
        expandedSeq = *answer;
        return true;
    }

    std::deque<std::optional<ClSequence>> answers;
    int timesAsked = 0;
    ClSequence lastOriginal;
};
