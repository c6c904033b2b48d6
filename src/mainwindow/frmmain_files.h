#pragma once
// The main window's part for the project file commands, the files dropped onto the
// window, and the About and Welcome dialogs. Only the main window makes it.
#include "mainwindow/commondialog.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/projectcommands.h"

#include <memory>

class FileDropFilter;

class frmMain::FileCommandsPart : public ProjectCommandHost {
public:
    explicit FileCommandsPart(frmMain& window);
    ~FileCommandsPart() override;

    // The commands exist while the window serves a run.
    void attach(const ProgramParts& parts);
    void detach();
    ProjectCommands* commands() const { return m_commands.get(); }
    void setCommonDialog(CommonDialog* dialog);

    // The window, the lists, titles, splitters and the Receive Only panel take file
    // drops through the window; the documentation and the script box too; the
    // communication windows none.
    void setUpDrops();

    void showWelcome();
    void showAbout();

    // ---- ProjectCommandHost -------------------------------------------------------------
    QWidget* dialogOwner() override { return &m_window; }
    MessageAnswer showMessageBox(const MessageBoxRequest& request) override;
    void execUserStop() override;
    bool projectModified() const override;
    bool scriptIdle() const override;
    bool takesDrops() const override;
    void storeShownDocumentation() override;
    void showProjectDocumentation() override;
    bool VerifyIfSaveActualScript(bool forAutoProject) override;
    bool OpenExistingScript(const QString& scriptPathAndName, bool autoLoadProject) override;

private:
    frmMain& m_window;
    QtCommonDialog m_qtDialog;
    CommonDialog* m_dialog = &m_qtDialog;
    std::unique_ptr<ProjectCommands> m_commands;
    FileDropFilter* m_drops = nullptr;
};
