#pragma once
// The Start Logging dialog: folder and base name of the log files, the format,
// overwrite or append, the representations to log and two advanced switches, with
// the names of the files that will be created shown while the user types. OK
// stores the log options and saves all options; the caller reads okFlag.
#include <QDialog>
#include <QLabel>

#include <array>

class LogDialogServices;
class ProgramOptions;
class QCheckBox;
class QLineEdit;
class QRadioButton;

// A label that acts as a link.
class LinkText : public QLabel {
    Q_OBJECT
public:
    explicit LinkText(const QString& text, QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class frmSaveLogFileDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContextId = 7;

    frmSaveLogFileDlg(ProgramOptions& options, LogDialogServices& services, QWidget* owner = nullptr);

    // True once OK was accepted.
    bool okFlag = false;
    // The format chosen here, kept apart from the options until OK.
    int tmpLogFormat = 0;

private:
    // The event handlers of the controls.
    void updateLogFileNamePreview();
    void cmdChangeLogFileBase_Click();
    void labelHtmlHeader_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    void Form_Load();
    // "... " replaces the front of a text that is too wide for its label.
    void setLabelCaptionFitted(QLabel* label, QString text);

    // ---- controls (object names in the comments) ----------------------------------------------
    // The buttons (cmdChangeLogFileBase, cmdOK, cmdCancel, cmdHelp) only call the handlers
    // and are not kept.
    QLineEdit* m_baseBox = nullptr;                      // textLogFileBase
    std::array<QRadioButton*, 3> m_formatOptions{};      // LogFileOption0..2: text, HTML, RTF
    LinkText* m_htmlTemplatesLink = nullptr;             // labelHtmlHeader
    std::array<QRadioButton*, 2> m_appendOptions{};      // optAppend0 (overwrite), optAppend1
    std::array<QCheckBox*, 4> m_representationChecks{}; // CheckLog0..3
    std::array<QLabel*, 4> m_fileLabels{};               // labFileCreated0..3
    QCheckBox* m_windowDisabledCheck = nullptr;          // chkLogCommWindowDisabled
    QCheckBox* m_noHeadersCheck = nullptr;               // chkLogNoHeaders

    ProgramOptions& m_options;
    LogDialogServices& m_services;
};
