#pragma once
// The HTML template editor: the header, footer and data-element templates of the
// HTML log files. OK stores them (placeholders are not checked) and saves all
// options; "Back to Default" puts the built-in templates into force at once.
#include <QDialog>

class LogDialogServices;
class ProgramOptions;
class QPlainTextEdit;

class frmEditHTMLHeader : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContextId = 42;
    static constexpr int kMaxTemplateLength = 2048;

    frmEditHTMLHeader(ProgramOptions& options, LogDialogServices& services, QWidget* owner = nullptr);

private:
    void showHtmlTemplates();
    void storeHtmlTemplates();
    void cmdOK_Click();
    void cmdDefault_Click();

    // The template boxes (object names txtHeader, txtFooter, txtElement). The buttons
    // (cmdOK, cmdCancel, cmdDefault, cmdHelp) only call the handlers and are not kept.
    QPlainTextEdit* m_headerBox = nullptr;
    QPlainTextEdit* m_footerBox = nullptr;
    QPlainTextEdit* m_elementBox = nullptr;

    ProgramOptions& m_options;
    LogDialogServices& m_services;
};
