/*
 * Builds and runs a modal dialog that shows a report and can pass it on by mail.
 * GuiInternalErrorPresenter::present puts the report in errDescription and runs the dialog;
 * showEvent then completes it with system data and fills the text box. From there on the text box
 * is the source: the send button copies its text to the clipboard and into a mail. The send button
 * leaves the dialog open, while the exit button ends exec and so returns control to present.
 */
#include "frminternalerror.h"

#include "buildconfig.h"
#include "core/desktopservices.h"
#include "core/process.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

frmInternalError::frmInternalError(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInternalError"));
    setWindowTitle(QStringLiteral("Travinel Internal Error"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Picture1"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    auto* occurred = new QLabel(QStringLiteral("Internal Program Error"), this);
    occurred->setObjectName(QStringLiteral("labIntErrOccurred"));
    QFont bold = occurred->font();
    bold.setBold(true);
    occurred->setFont(bold);
    auto* label1 = new QLabel(QStringLiteral("The following internal error causes Travinel to terminate:"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setWordWrap(true);
    m_details = new QPlainTextEdit(this);
    m_details->setObjectName(QStringLiteral("txtErr"));
    m_details->setReadOnly(true);
    m_details->setBackgroundRole(QPalette::Button);
    auto* label2 = new QLabel(QStringLiteral(
        "To assist us in finding and fixing this problem, we would appreciate if you could send us the above "
        "error message by E-Mail. We will try to solve your issue as soon as possible."), this);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setWordWrap(true);
    auto* sendButton =
        new QPushButton(QStringLiteral("Copy error details and send e-mail to ") + TRAVINEL_SUPPORT_EMAIL, this);
    sendButton->setObjectName(QStringLiteral("cmdSendErrorInformation"));
    sendButton->setDefault(true);
    auto* exitButton = new QPushButton(QStringLiteral("Exit Travinel"), this);
    exitButton->setObjectName(QStringLiteral("cmdOK"));

    auto* top = new QHBoxLayout;
    top->addWidget(picture);
    top->addWidget(occurred, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(sendButton);
    buttons->addWidget(exitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(label1);
    layout->addWidget(m_details, 1);
    layout->addWidget(label2);
    layout->addLayout(buttons);
    resize(337, 321);

    connect(sendButton, &QPushButton::clicked, this, &frmInternalError::sendErrorInformation);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::accept);
}

// The text is built here and not in the constructor because errDescription is still empty then; it
// must be set before the window is shown.
void frmInternalError::showEvent(QShowEvent* event)
{
    m_details->setPlainText(internalErrorDetailsText(errDescription));
    QDialog::showEvent(event);
}

void frmInternalError::sendErrorInformation()
{
    const QString details = m_details->toPlainText();
    // Setting text may only add a format to what the clipboard holds, as QtDesktopServices does,
    // so without this clear, rich text from an earlier copy would stay beside the new text.
    clearClipboard();
    setClipboardText(QStringLiteral("Travinel Internal Error:") + details, CF_PLAINTEXT);
    openMailClient(QStringLiteral(TRAVINEL_SUPPORT_EMAIL), QStringLiteral("Travinel Internal Error"),
                   details + QStringLiteral("\r\nThank you for reporting the error! The Travinel Team."));
}

void GuiInternalErrorPresenter::present(const QString& details)
{
    // activeWindow() can be null, which gives a dialog without a parent.
    frmInternalError window(QApplication::activeWindow());
    window.errDescription = details;
    // Blocks until the dialog is closed, so raiseInternalError throws only afterwards.
    window.exec();
}
