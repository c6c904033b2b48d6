#include "output/gui/frmedithtmlheader.h"

#include "output/gui/logdialogservices.h"
#include "settings/programoptions.h"

#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The boxes show line feeds; the templates keep CR LF.
QString forBox(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

QString fromBox(const QPlainTextEdit* box)
{
    QString text = box->toPlainText();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

QPlainTextEdit* templateBox(QGroupBox* frame)
{
    auto* box = new QPlainTextEdit(frame);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(9.75);
    box->setFont(font);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setMinimumWidth(560);
    // A template holds at most 2048 characters.
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box] {
        const QString text = box->toPlainText();
        if (text.size() > frmEditHTMLHeader::kMaxTemplateLength) {
            const QSignalBlocker block(box);
            box->setPlainText(text.left(frmEditHTMLHeader::kMaxTemplateLength));
            box->moveCursor(QTextCursor::End);
        }
    });
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(box);
    return box;
}

} // namespace

frmEditHTMLHeader::frmEditHTMLHeader(ProgramOptions& options, LogDialogServices& services, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_options(options), m_services(services)
{
    setObjectName(QStringLiteral("frmEditHTMLHeader"));
    setWindowTitle(QStringLiteral("Customize HTML Output"));
    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    auto* top = new QVBoxLayout(this);
    top->setSizeConstraint(QLayout::SetFixedSize);
    labCustomize0 = new QLabel(QStringLiteral("Customize the templates used for generating HTML log files."), this);
    labCustomize1 = new QLabel(QStringLiteral("Recommended for advanced users only!"), this);
    top->addWidget(labCustomize0);
    top->addWidget(labCustomize1);
    frameHeader = new QGroupBox(QStringLiteral("HTML Header Template"), this);
    txtHeader = templateBox(frameHeader);
    txtHeader->setFixedHeight(150);
    frameFooter = new QGroupBox(QStringLiteral("HTML Footer Template"), this);
    txtFooter = templateBox(frameFooter);
    txtFooter->setFixedHeight(90);
    Frame1 = new QGroupBox(QStringLiteral("Data Element Template"), this);
    txtElement = templateBox(Frame1);
    txtElement->setFixedHeight(60);
    top->addWidget(frameHeader);
    top->addWidget(frameFooter);
    top->addWidget(Frame1);

    auto* buttons = new QHBoxLayout;
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdDefault = new QPushButton(QStringLiteral("Back to Default"), this);
    cmdHelp = new QPushButton(QStringLiteral("Help"), this);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addStretch(1);
    buttons->addWidget(cmdDefault);
    buttons->addWidget(cmdHelp);
    top->addLayout(buttons);

    showHtmlTemplates();

    connect(cmdOK, &QPushButton::clicked, this, &frmEditHTMLHeader::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdDefault, &QPushButton::clicked, this, &frmEditHTMLHeader::cmdDefault_Click);
    connect(cmdHelp, &QPushButton::clicked, this, [this] { m_services.showHelp(kHelpContextId); });
}

void frmEditHTMLHeader::showHtmlTemplates()
{
    const LogFileOptions& log = m_options.values.logFile;
    txtHeader->setPlainText(forBox(log.htmlLogHeaderTemplate));
    txtFooter->setPlainText(forBox(log.htmlLogFooterTemplate));
    txtElement->setPlainText(forBox(log.htmlLogDataElementTemplate));
}

void frmEditHTMLHeader::storeHtmlTemplates()
{
    LogFileOptions& log = m_options.values.logFile;
    log.htmlLogHeaderTemplate = fromBox(txtHeader);
    log.htmlLogFooterTemplate = fromBox(txtFooter);
    log.htmlLogDataElementTemplate = fromBox(txtElement);
}

void frmEditHTMLHeader::cmdOK_Click()
{
    storeHtmlTemplates();
    m_options.saveAllSettings(false);
    accept();
}

void frmEditHTMLHeader::cmdDefault_Click()
{
    setDefaultHtmlTemplates(m_options.values.logFile);
    showHtmlTemplates();
}
