#pragma once
// Doubles of the widgets the sequence lists call, and short builders for records.
#include "core/desktopservices.h"
#include "core/listservices.h"
#include "core/sequencelists.h"

#include <QStringList>

#include <vector>

// Records every call of the main window's services in order.
class RecordingListHost : public SequenceListHost {
public:
    struct Message {
        QString text;
        ListMessageIcon icon;
        QString title;
    };
    void RefreshSendSeqList1() override { calls << QStringLiteral("Send"); }
    void RefreshReceiveSeqList1() override { calls << QStringLiteral("Receive"); }
    void EnableSave() override { calls << QStringLiteral("Save"); }
    void showMessage(const QString& text, ListMessageIcon icon, const QString& title) override
    {
        messages.push_back({text, icon, title});
    }
    QStringList calls;
    std::vector<Message> messages;
};

// The editor control's private clipboard.
class FakeEditorClipboard : public EditSequenceClipboard {
public:
    void SetSequenceClipboard(const SequenceArray& seqClip, const QString& sequComparison) override
    {
        codes = seqClip;
        comparison = sequComparison;
        ++setCalls;
    }
    void GetSequenceClipboard(SequenceArray& seqClip, QString& sequComparison) override
    {
        seqClip = codes;
        sequComparison = comparison;
    }
    SequenceArray codes{-1};
    QString comparison;
    int setCalls = 0;
};

inline SendSequenceRecord sendRecord(const QString& name, std::initializer_list<int> codes = {'x'})
{
    SendSequenceRecord r;
    r.name = name;
    r.sequence = ClSequence::fromCodes(codes);
    return r;
}

inline ReceiveSequenceRecord receiveRecord(const QString& name, int answerIndex = -1,
                                           std::initializer_list<int> codes = {'y'})
{
    ReceiveSequenceRecord r;
    r.name = name;
    r.answerIndex = static_cast<qint16>(answerIndex);
    r.sequence = ClSequence::fromCodes(codes);
    return r;
}

inline QStringList sendNames(const SequenceLists& lists)
{
    QStringList names;
    for (const SendSequenceRecord& r : lists.sendSequences())
        names << r.name;
    return names;
}

inline QStringList receiveNames(const SequenceLists& lists)
{
    QStringList names;
    for (const ReceiveSequenceRecord& r : lists.receiveSequences())
        names << r.name;
    return names;
}

// For every Receive Sequence, the name of the Send Sequence it answers with ("-" for none),
// so a check reads which sequence is meant, whatever its index.
inline QStringList answerTargets(const SequenceLists& lists)
{
    QStringList targets;
    for (int i = 0; i < lists.receiveSeqCount(); ++i) {
        const int a = lists.answerIndexOf(i);
        targets << (a < 0 ? QStringLiteral("-") : lists.sendSequence(a).name);
    }
    return targets;
}

inline void appendSend(SequenceLists& lists, const QStringList& names)
{
    for (const QString& n : names)
        lists.InsertAction(sendRecord(n), lists.sendSeqCount(), false);
}
