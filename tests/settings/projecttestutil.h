#pragma once
// Doubles of the main window as the project and script files see it.
#include "settingstestutil.h"

#include "settings/programoptions.h"
#include "settings/projecthost.h"
#include "settings/projectlifecycle.h"
#include "settings/settingsstore.h"

#include "core/sequencelists.h"

#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <vector>

// The options' side: records as RecordingHost does, and says which channels
// are network channels (anything not a COM port) with their texts.
class ChannelRecordingHost : public RecordingHost {
public:
    void applyChannelSettings(const CommSettings& s) override
    {
        RecordingHost::applyChannelSettings(s);
        channelTexts[0] = s.CommChannelA;
        channelTexts[1] = s.CommChannelB;
    }
    bool isNetworkSocket(int channelIndex) const override
    {
        return !channelTexts[channelIndex].startsWith(QStringLiteral("COM"));
    }
    QString channelSettings(int channelIndex) const override { return channelTexts[channelIndex]; }

    QString channelTexts[2];
};

// The window, its documentation manager and its script editor. The
// documentation file holds one line per text: "G:" general, "S<i>:" and
// "R<i>:" for the sequences, so offsets and failures show.
class FakeProjectHost : public ProjectHost {
public:
    struct Message {
        QString text;
        QString kind; // "critical", "warning" or the list message's title
    };

    explicit FakeProjectHost(SequenceLists& lists) : m_lists(lists) {}

    void showCriticalMessage(const QString& text) override { messages.push_back({text, QStringLiteral("critical")}); }
    void showWarningMessage(const QString& text) override { messages.push_back({text, QStringLiteral("warning")}); }
    void showMessage(const QString& text, ListMessageIcon, const QString& title) override
    {
        messages.push_back({text, title});
    }
    void closeFindDialog() override { calls << QStringLiteral("closeFind"); }
    void resetFindDialogState() override { calls << QStringLiteral("resetFind"); }
    void EnableSave() override
    {
        calls << QStringLiteral("EnableSave");
        modified = true;
    }
    void DisableSave() override
    {
        calls << QStringLiteral("DisableSave");
        modified = false;
    }
    void setSequenceVisibility(bool visible) override { calls << QStringLiteral("visible %1").arg(visible); }
    void setMainScreenDisplayStatus() override { calls << QStringLiteral("status"); }
    void RefreshSendSeqList1() override { calls << QStringLiteral("RefreshSend"); }
    void RefreshReceiveSeqList1() override { calls << QStringLiteral("RefreshReceive"); }
    void ResetSequenceDoc() override { calls << QStringLiteral("ResetDoc"); }

    bool LoadDocumentation(const QString& file, bool add, int sendOffset, int receiveOffset) override;
    bool SaveDocumentation(const QString& file) override;
    void clearDocumentation() override;
    bool documentationIsEmpty() override { return generalDocumentation.isEmpty(); }

    bool VerifyIfSaveActualScript(bool forAutoProject) override
    {
        calls << QStringLiteral("verifyScript %1").arg(forAutoProject);
        return allowScriptChange;
    }
    void showScript() override { calls << QStringLiteral("showScript"); }
    void setScriptEditorLock() override { calls << QStringLiteral("lock"); }
    void DisableScriptSave() override
    {
        calls << QStringLiteral("DisableScriptSave");
        scriptModified = false;
    }
    void clearUserOutput() override { calls << QStringLiteral("clearOutput"); }
    void closeExternalEditor() override { calls << QStringLiteral("closeExternal"); }

    QStringList messageTexts() const
    {
        QStringList texts;
        for (const Message& m : messages)
            texts << m.text;
        return texts;
    }

    QStringList calls;
    std::vector<Message> messages;
    QString generalDocumentation;
    QStringList loadedDocumentationFiles;
    QStringList savedDocumentationFiles;
    bool failDocumentationLoad = false;
    bool failDocumentationSave = false;
    // Runs inside SaveDocumentation, before the file is written.
    std::function<void()> whileSavingDocumentation;
    bool allowScriptChange = true;
    bool modified = false;
    bool scriptModified = true;

private:
    SequenceLists& m_lists;
};

// One test of the project and script files: a folder of its own, options on a
// memory store, the lists and the window doubles.
struct ProjectWorld {
    explicit ProjectWorld(int maximumSequenceListSize = SequenceLists::kDefaultMaximumSequenceListSize);
    QTemporaryDir dir;
    QString folder; // with its separator
    MemorySettingsStore store;
    ChannelRecordingHost optionsHost;
    ProgramOptions options;
    SequenceLists lists;
    FakeProjectHost host;
    ProjectLifecycle life;
};

SendSequenceRecord sendRecord(const QString& name, std::initializer_list<int> codes);
ReceiveSequenceRecord receiveRecord(const QString& name, std::initializer_list<int> codes, int answer);
