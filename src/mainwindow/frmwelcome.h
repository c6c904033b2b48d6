#pragma once
// The Welcome dialog: greets a new user at start-up and offers a first step (the
// sample script with its project, opening a script or a project, the samples folder,
// or a blank start); it can switch itself off for later starts.
#include <QDialog>

#include <array>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

// What the Welcome dialog's first steps do in the program.
class WelcomeActions {
public:
    virtual ~WelcomeActions() = default;
    // The Open Project and Open Script dialogs, starting in folder.
    virtual void openProjectDialog(const QString& folder) = 0;
    virtual void openScriptDialog(const QString& folder) = 0;
    // Opens a project without its "_auto" script; a script without its project.
    virtual void openProject(const QString& pathAndName) = 0;
    virtual void openScript(const QString& pathAndName) = 0;
    virtual void showHelpTopic(int contextId) = 0;
    // Shows a folder in the desktop's file manager.
    virtual void exploreFolder(const QString& folder) = 0;
};

class frmWelcome : public QDialog {
    Q_OBJECT
public:
    // The options of the dialog, by their design numbers.
    enum Action { SampleScript = 2, OpenScript = 3, ExploreSamples = 4, OpenProject = 5, BlankStart = 6 };
    // The help topic of the sample script.
    static constexpr int kSampleHelpTopic = 41;

    // appPath: the program folder with its trailing separator, which holds the
    // folders "Samples" and "ScriptSamples". skipWelcomeScreen is set when the user
    // ticks the box and continues. Its controls are found by their names: lblWelcome,
    // the options' buttons optAction2..6, chkSkipNextTime, the links labWeb and
    // labEmail, labSendEMailTo, cmdContinue.
    frmWelcome(const QString& appPath, bool& skipWelcomeScreen, WelcomeActions& actions, QWidget* parent = nullptr);

    // The option's text (index 2..6).
    QString optionText(int index) const;
    int selectedAction() const;

    // Continue (also Enter and Esc): the chosen step, then the dialog closes. Closing
    // it with the window's close box does nothing of this.
    void cmdContinue_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_appPath;
    bool& m_skip;
    WelcomeActions& m_actions;
    QButtonGroup* m_group = nullptr;
    std::array<QRadioButton*, 5> m_options{};
    std::array<QLabel*, 5> m_optionLabels{};
    QCheckBox* m_skipNextTime = nullptr; // chkSkipNextTime
    QPushButton* m_continue = nullptr;   // cmdContinue
};
