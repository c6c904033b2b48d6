#pragma once
// The help topics of the program: every context id that a window, a page of a dialog,
// a message box or a script command error passes to the help (`showHelp` with
// HH_HELP_CONTEXT), with what it is about. Each has its page help/<id>.html beside the
// program. Giving something a new context id means adding it here and writing its page;
// test_help checks both, and the ids it finds in the sources.
#include <span>

struct HelpTopic {
    int contextId;
    const char* subject; // what the page is about, e.g. "TN.Pause, TN.PumpCommData"
};

// All topics, in ascending order of their context ids.
std::span<const HelpTopic> helpTopics();
// The topic of a context id; nullptr when the program has none.
const HelpTopic* findHelpTopic(int contextId);
