/*
 * Holds the fixed table of help topics and answers lookups by context id. Both functions read the
 * same constant array, so nothing is built or allocated at run time and what they return stays
 * valid for the whole run. The lookup and the full listing therefore cannot disagree.
 */
#include "model/helptopics.h"

#include <algorithm>
#include <array>

namespace {

// The array takes its size from the entries, so a new topic needs just its own line. Keep the ids
// ascending, as the header promises to callers of helpTopics(); nothing here sorts or checks them.
// Gaps between the ids are normal.
constexpr std::array kTopics{
    HelpTopic{5, "Options dialog, page Display"},
    HelpTopic{6, "Project Settings dialog, page Communication"},
    HelpTopic{7, "Start Logging dialog"},
    HelpTopic{8, "Snapshot mode without a trigger sequence"},
    HelpTopic{12, "Edit Send Sequence dialog"},
    HelpTopic{13, "Edit Receive Sequence dialog"},
    HelpTopic{14, "Find Sequence In Communication Window dialog"},
    HelpTopic{15, "Send Sequence Parameter dialog (wildcard values)"},
    HelpTopic{16, "Options dialog, page Date/Time Stamps"},
    HelpTopic{17, "Options dialog, page Control Characters Shortcuts"},
    HelpTopic{18, "Project Settings dialog, page Flow Control"},
    HelpTopic{19, "Options dialog, page Display Modes"},
    HelpTopic{21, "Question: a Send Sequence with wildcards used as an automatic answer"},
    HelpTopic{22, "Project Settings dialog, page Comm. Filter / Alias"},
    HelpTopic{24, "Message: network address or port already in use"},
    HelpTopic{31, "Main window"},
    HelpTopic{40, "Script error report"},
    HelpTopic{41, "Sample: modem test script of the Welcome dialog"},
    HelpTopic{42, "Customize HTML Output dialog"},
    HelpTopic{50, "Script error: unknown script command or property"},
    HelpTopic{53, "TN.WaitForSequence, TN.NoOfReceiveSequences"},
    HelpTopic{54, "TN.OpenProject"},
    HelpTopic{55, "TN.Pause, TN.PumpCommData"},
    HelpTopic{56, "TN.ResetReceiveCounter"},
    HelpTopic{57, "TN.SendSequence, TN.NoOfSendSequences"},
    HelpTopic{58, "TN.StartCommunication"},
    HelpTopic{59, "TN.StopCommunication"},
    HelpTopic{60, "TN.StartLogging"},
    HelpTopic{61, "TN.StopLogging"},
    HelpTopic{64, "TN.GetReceiveCounter"},
    HelpTopic{65, "TN.UploadFile"},
    HelpTopic{66, "TN.OnSend_ commands"},
    HelpTopic{67, "TN.OnReceive_ commands"},
    HelpTopic{68, "TN.CalcChecksum"},
    HelpTopic{69, "Script objects FileInput to FileInput4"},
    HelpTopic{70, "Script objects FileOutput to FileOutput4"},
    HelpTopic{71, "TN.GetTravinelTimeStamp"},
    HelpTopic{72, "TN.SetChannelSettings"},
    HelpTopic{73, "TN.GetChannelSettings"},
    HelpTopic{74, "TN.Quit"},
    HelpTopic{75, "TN.GetChannelStatus"},
    HelpTopic{76, "TN.LoadProgramOptions"},
    HelpTopic{77, "TN.SaveProgramOptions"},
    HelpTopic{78, "TN.PlaybackLogFile"},
    HelpTopic{80, "Expert Options dialog and the high priority mode"},
    HelpTopic{81, "External script editor and the Customize / External Editor dialog"},
    HelpTopic{82, "TN.ConvertSequenceData"},
    HelpTopic{83, "TN.SetContentsFilter"},
    HelpTopic{86, "TN.SetHandshakeSignals, TN.GetHandshakeSignals"},
    HelpTopic{89, "TN.InputBox2"},
    HelpTopic{94, "TN.OpenSideChannel, TN.CloseSideChannel"},
    HelpTopic{95, "TN.DirectSend"},
    HelpTopic{96, "TN.MsgBox2"},
    HelpTopic{101, "Contents of the help (Help > Travinel Help...)"},
};

} // namespace

// The span is a view of the table, not a copy; callers can read the entries but not change them.
std::span<const HelpTopic> helpTopics() { return kTopics; }

const HelpTopic* findHelpTopic(int contextId)
{
    // A linear search that doesn't rely on the order of the table. Should an id be entered twice,
    // the first entry wins. Id 12 stops at the fifth entry, while id 9 runs to the end because the
    // table goes from 8 to 12.
    const auto it = std::find_if(kTopics.begin(), kTopics.end(),
                                 [contextId](const HelpTopic& t) { return t.contextId == contextId; });
    // The pointer leads into the static table, so the caller must not delete it.
    return it == kTopics.end() ? nullptr : &*it;
}
