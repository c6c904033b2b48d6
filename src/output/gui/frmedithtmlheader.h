#pragma once
// The HTML template editor: the header, footer and data-element templates of the
// HTML log files. OK stores them (placeholders are not checked) and saves all
// options; "Back to Default" puts the built-in templates into force at once.
#include <QDialog>

class LogDialogServices;
class ProgramOptions;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class frmEditHTMLHeader : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContextId = 42;
    static constexpr int kMaxTemplateLength = 2048;

    frmEditHTMLHeader(ProgramOptions& options, LogDialogServices& services, QWidget* owner = nullptr);

    QLabel* labCustomize0 = nullptr;
    QLabel* labCustomize1 = nullptr;
    QGroupBox* frameHeader = nullptr;
    QGroupBox* frameFooter = nullptr;
    QGroupBox* Frame1 = nullptr;
    QPlainTextEdit* txtHeader = nullptr;
    QPlainTextEdit* txtFooter = nullptr;
    QPlainTextEdit* txtElement = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdDefault = nullptr;
    QPushButton* cmdHelp = nullptr;

    void showHtmlTemplates();
    void storeHtmlTemplates();
    void cmdOK_Click();
    void cmdDefault_Click();

private:
    ProgramOptions& m_options;
    LogDialogServices& m_services;
};
