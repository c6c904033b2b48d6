#pragma once
// The user options of a run with the store they persist in, the options XML
// text, and the operations that load and save them together. One object per
// program; the backend is passed in (the user's INI store, or a memory store
// in tests).
#include "settings/optiongroups.h"
#include "settings/optionshost.h"
#include "settings/optionxml.h"
#include "settings/recentlists.h"

#include <QMap>
#include <QString>
#include <QStringList>

class SettingsStore;

class ProgramOptions {
public:
    explicit ProgramOptions(SettingsStore& store, OptionsHost* host = nullptr);
    ProgramOptions(const ProgramOptions&) = delete;
    ProgramOptions& operator=(const ProgramOptions&) = delete;

    // The option values; every subsystem reads them directly.
    UserOptions values;

    SettingsStore& store() { return m_store; }
    const SettingsStore& store() const { return m_store; }
    void setHost(OptionsHost* host);
    OptionsHost& host() { return *m_host; }

    // The element text of the last export or import (also shown by the
    // configuration report); empty when there is none.
    const QString& optionsXmlText() const { return m_xmlText; }

    // From the store: window layout, paths, colours, script editor, then text
    // set-up, communication (normalised), stamps, log files, shortcuts and
    // expert options. From the options XML text: only the seven groups it holds.
    void loadAllSettings(bool fromXml);
    // With toXml the options XML text is rebuilt from seven groups first; then
    // all groups but the window layout are written to the store. False when the
    // store could not keep them (the values stay in memory).
    bool saveAllSettings(bool toXml);

    // Cleans CommSettings and hands them to the channels.
    void normalizeCommSettings();

    // One group on the store; a save is false when the store could not keep it.
    void loadPaths();
    bool savePaths();
    void loadScriptEditorSettings();
    bool saveScriptEditorSettings();
    void loadCommSettings(); // ends with normalizeCommSettings
    bool saveCommSettings();
    void loadTextSetup();
    bool saveTextSetup();
    void loadColors();
    bool saveColors();
    void loadStampSettings();
    bool saveStampSettings();
    void loadLogFileSettings();
    bool saveLogFileSettings();
    void loadUserShortcuts();
    bool saveUserShortcuts();
    void loadExpertOptions();
    bool saveExpertOptions();

    // Options XML file: declaration line and element text, Windows-1252, CR LF,
    // written atomically. True when written.
    bool saveOptionsToXmlFile(const QString& pathAndName);
    // True when the file held a Travinel element with content and its options
    // were loaded into memory (the store is not written).
    bool loadOptionsFromXmlFile(const QString& pathAndName);

    // Recent lists on the store; the menus go to the host.
    int findInRecentList(RecentListKind kind, const QString& entry) const;
    void addToRecentList(RecentListKind kind, const QString& entry);
    bool getRecentList(RecentListKind kind, QStringList& entries) const;
    void refreshRecentMenu(RecentListKind kind);
    // Records the current project (kind 0) or script (kind 1), refreshes the
    // caption and puts folder + name on top of its recent list (the current
    // directory stands for an empty folder).
    void setCurrentFile(RecentListKind kind, const QString& folder, const QString& name);

    // Section ComPorts.
    QMap<int, QString> readComPortMap() const;
    void writeComPortEntry(int comNumber, const QString& devicePath);

private:
    void loadCommSettingsFrom(const SettingsStore& store);

    SettingsStore& m_store;
    OptionsHost m_nullHost;
    OptionsHost* m_host;
    QString m_xmlText;
    XmlSettingsStore m_xmlStore;
};
