#pragma once
// The one open project and the one loaded script, and the operations that
// replace, read and save them. A project, its documentation and its companion
// script share one folder and base name: <name>.ptp, <name>.ptn and
// <name>_auto.pts.
//
// Folders end with their separator and names carry no extension. Files are
// found whatever the case of their suffix (projectpaths.h) and saved
// atomically. A file that fails to read changes nothing: the lists, the
// communication settings, the display filter and the current names stay as
// they were, and the user is told why.
#include "settings/projectfile.h"

#include <QString>

class ProgramOptions;
class ProjectHost;
class SequenceLists;

class ProjectLifecycle {
public:
    // All three outlive this object. The lists should have the same host set
    // (setHost), so that their own messages and refills reach the window.
    ProjectLifecycle(ProgramOptions& options, SequenceLists& lists, ProjectHost& host);
    ProjectLifecycle(const ProjectLifecycle&) = delete;
    ProjectLifecycle& operator=(const ProjectLifecycle&) = delete;

    // --- projects --------------------------------------------------------------------
    // Empties the open project: lists, documentation and name (the folder and
    // the communication settings stay); not modified.
    void newProject();

    // Opens (or with addToExisting imports) the project file of pathAndName,
    // whose extension is replaced by ".ptp". With autoOpenScript and a read that
    // succeeded, the companion script <name>_auto.pts beside it is opened too,
    // unless a script of that name is loaded or the user keeps the loaded one;
    // the result is then that of opening the script.
    bool openProject(const QString& pathAndName, bool autoOpenScript, bool addToExisting);

    // Opens a project by its documentation file: the project file beside it
    // when there is one (the result of reading it), else a new project with
    // only this documentation, named after it (result false).
    bool openProjectNotes(const QString& pathAndName);

    // Reads path + name + ".ptp" and its documentation. Whole: the project is
    // replaced, becomes the current project, not modified; its settings are
    // handed to the channels and kept as the last used ones. addToExisting:
    // only the file's sequences are appended, their answers pointing at the
    // appended Send Sequences; the project is marked modified. Shows its own
    // messages; one notice when sequences had to be filtered or shortened.
    bool readProjectFile(const QString& path, const QString& name, bool addToExisting);

    // Writes path + name + ".ptp" (and for versions 7 and later the
    // documentation) in version 6, 7, 8 or 9; 0 chooses 9 when any sequence has
    // a checksum specification, else 8, and returns the choice. Any other version
    // is an internal error before anything is written. On success the file is
    // the current project, not modified; a failure shows "Error while saving the
    // project" and leaves the previous files (both of them: the documentation is
    // committed with the project file or put back), the name and the modified state.
    bool saveProjectFile(const QString& path, const QString& name, int& version);

    // --- scripts ---------------------------------------------------------------------
    // Empties the loaded script; its folder stays.
    void newScript();

    // Reads a script or include file into text (CR LF after every line; empty
    // after a failure). Shows its own message.
    bool readScriptFile(const QString& pathAndName, QString& text);

    // Reads path + name + ".pts" into the script editor and makes it the
    // current script; with showScript the window shows the script pane. A file
    // that fails to read leaves the editor and the current script.
    bool openScriptFile(const QString& path, const QString& name, bool showScript);

    // Writes the script editor's text as path + name + ".pts" in script file
    // version 1 (any other is an internal error before anything is written).
    bool saveScriptFile(const QString& path, const QString& name, int version);

private:
    struct Snapshot;
    Snapshot takeSnapshot() const;
    void restoreSnapshot(const Snapshot& snapshot);
    void emptyProjectState();
    void showProjectState();
    void appendToLists(const ProjectFileContent& content, int sendBase, int receiveBase);
    ProjectFileContent contentOfOpenProject() const;

    ProgramOptions& m_options;
    SequenceLists& m_lists;
    ProjectHost& m_host;
};
