#pragma once
// The project file commands of the main window: New, Open, Import, Save and Save As
// with the older file formats, the recent projects, the swap of the two sequence
// lists, the question that protects unsaved changes, and the files dropped onto the
// window. The reading and writing itself is ProjectLifecycle's; this part asks the
// user (file dialog, message boxes) and decides what happens, through the window
// that hosts it.
#include "model/mainwindowservices.h"

#include <QString>

class CommonDialog;
class ProgramOptions;
class ProjectLifecycle;
class QMimeData;
class QObject;
class QWidget;
class SequenceLists;

// What the commands need of the window.
class ProjectCommandHost {
public:
    virtual ~ProjectCommandHost() = default;
    // Owner of the file dialog, and the object whose life bounds a deferred drop.
    virtual QWidget* dialogOwner() = 0;
    virtual MessageAnswer showMessageBox(const MessageBoxRequest& request) = 0;
    // Stops communication and asks a running script to stop.
    virtual void execUserStop() = 0;
    virtual bool projectModified() const = 0;
    virtual bool scriptIdle() const = 0;
    // False while a modal dialog of the program is open.
    virtual bool takesDrops() const = 0;
    // The documentation pane's text goes back to the sequence or notes it shows, and
    // after a change of the lists the pane shows the project notes.
    virtual void storeShownDocumentation() = 0;
    virtual void showProjectDocumentation() = 0;
    // The script side: the save question of the loaded script, and opening a script
    // (with autoLoadProject also the project of an "_auto" script).
    virtual bool VerifyIfSaveActualScript(bool forAutoProject) = 0;
    virtual bool OpenExistingScript(const QString& scriptPathAndName, bool autoLoadProject) = 0;
};

class ProjectCommands {
public:
    static const QString kOpenProjectFilter;
    static const QString kSaveProjectFilter;

    // All outlive this object.
    ProjectCommands(ProjectCommandHost& host, ProjectLifecycle& lifecycle, ProgramOptions& options,
                    SequenceLists& lists, CommonDialog& dialog);

    void setCommonDialog(CommonDialog& dialog) { m_dialog = &dialog; }
    CommonDialog& commonDialog() const { return *m_dialog; }

    // True when the caller may replace or close the project: nothing to save, the
    // user saved it, or chose not to. False when the user cancelled or the save failed.
    bool VerifyIfSaveActualProject(bool forAutoScript);

    void execProjectNew();
    // initDir: the dialog's start folder ("": the project folder, else Documents).
    void execOpenProjectDialog(const QString& initDir, bool addToExistingProject);
    // True when the project was written.
    bool execSaveProject();
    bool execSaveProjectAs();
    void execSwapSequenceList();
    // A recent-projects item: its path without the extension.
    void openRecentProject(const QString& pathWithoutExtension);

    // Drags and drops of files. Over: the effect is copy when the drop would open a
    // file. Drop: the file is opened once the drop has ended.
    bool fileDragOver(const QMimeData* data) const;
    void fileDragDrop(const QMimeData* data);
    // Opens a dropped file of a kind getDroppedFile gives; false when refused or
    // cancelled.
    bool openDroppedFile(const QString& file, int kind);

private:
    QString startFolder(const QString& preferred) const;

    ProjectCommandHost& m_host;
    ProjectLifecycle& m_lifecycle;
    ProgramOptions& m_options;
    SequenceLists& m_lists;
    CommonDialog* m_dialog;
};
