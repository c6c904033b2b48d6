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
class QGroupBox;
class QLineEdit;
class QPushButton;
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

    QGroupBox* frameFormat = nullptr;
    QLineEdit* textLogFileBase = nullptr;
    QPushButton* cmdChangeLogFileBase = nullptr;
    std::array<QRadioButton*, 3> LogFileOption{};
    LinkText* labelHtmlHeader = nullptr;
    QWidget* picAppendOverwrite = nullptr;
    std::array<QRadioButton*, 2> optAppend{};
    QGroupBox* frameRepresentation = nullptr;
    QLabel* LabRepr = nullptr;
    QLabel* labFilesCreated = nullptr;
    std::array<QCheckBox*, 4> CheckLog{};
    std::array<QLabel*, 4> labFileCreated{};
    QGroupBox* FrameAdvanced = nullptr;
    QCheckBox* chkLogCommWindowDisabled = nullptr;
    QCheckBox* chkLogNoHeaders = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdHelp = nullptr;

    // The event handlers (also reached through the controls).
    void updateLogFileNamePreview();
    void cmdChangeLogFileBase_Click();
    void labelHtmlHeader_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

private:
    void Form_Load();
    // "... " replaces the front of a text that is too wide for its label.
    void setLabelCaptionFitted(QLabel* label, QString text);

    ProgramOptions& m_options;
    LogDialogServices& m_services;
};
