/*
 * Builds the editor for the three HTML log templates and moves their text between the shared
 * options and the text boxes. The constructor creates the boxes and fills them from the options;
 * after that the boxes are working copies, which reach the options when OK is pressed. Default
 * works the other way round: it changes the options first and then refills the boxes from them.
 * Text passes through forBox on its way in and fromBox on its way out, so the line ends are
 * converted in both directions.
 */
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

// Counterpart of forBox, giving the box's text with CR LF line ends for the options.
QString fromBox(const QPlainTextEdit* box)
{
    QString text = box->toPlainText();
    // Reducing CR LF to LF first keeps the next step from doubling the CR: "a\r\nb" becomes "a\nb"
    // and then "a\r\nb" again, where a direct replacement would give "a\r\r\nb".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

// A template box in its titled frame, added to the layout.
QPlainTextEdit* templateBox(QVBoxLayout* layout, const QString& title, const char* frameName, const char* boxName)
{
    // The layout must already be installed on the dialog, because its parent widget becomes the
    // owner of the frame and, through it, of the box.
    auto* frame = new QGroupBox(title, layout->parentWidget());
    frame->setObjectName(QLatin1String(frameName));
    layout->addWidget(frame);
    auto* box = new QPlainTextEdit(frame);
    box->setObjectName(QLatin1String(boxName));
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(9.75);
    box->setFont(font);
    // Without wrapping, each line break seen in the box is one that the template really holds.
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setMinimumWidth(560);
    // A template holds at most 2048 characters.
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box] {
        // The cut takes the end of the whole text, not the characters just entered: two characters
        // typed into the middle of a full template push its last two out. The handler also runs
        // when showHtmlTemplates fills the box, so a longer stored template is shown cut to the
        // limit.
        const QString text = box->toPlainText();
        if (text.size() > frmEditHTMLHeader::kMaxTemplateLength) {
            // Keeps the setPlainText below from calling this handler again.
            const QSignalBlocker block(box);
            box->setPlainText(text.left(frmEditHTMLHeader::kMaxTemplateLength));
            box->moveCursor(QTextCursor::End);
        }
    });
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(box);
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
    // The dialog takes its size from the layout, so the fixed box heights set below decide how
    // tall it is.
    top->setSizeConstraint(QLayout::SetFixedSize);
    auto* intro = new QLabel(QStringLiteral("Customize the templates used for generating HTML log files."), this);
    intro->setObjectName(QStringLiteral("labCustomize0"));
    auto* warning = new QLabel(QStringLiteral("Recommended for advanced users only!"), this);
    warning->setObjectName(QStringLiteral("labCustomize1"));
    top->addWidget(intro);
    top->addWidget(warning);
    m_headerBox = templateBox(top, QStringLiteral("HTML Header Template"), "frameHeader", "txtHeader");
    m_headerBox->setFixedHeight(150);
    m_footerBox = templateBox(top, QStringLiteral("HTML Footer Template"), "frameFooter", "txtFooter");
    m_footerBox->setFixedHeight(90);
    m_elementBox = templateBox(top, QStringLiteral("Data Element Template"), "Frame1", "txtElement");
    m_elementBox->setFixedHeight(60);

    auto* buttons = new QHBoxLayout;
    auto* okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("cmdOK"));
    auto* cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cmdCancel"));
    auto* defaultButton = new QPushButton(QStringLiteral("Back to Default"), this);
    defaultButton->setObjectName(QStringLiteral("cmdDefault"));
    auto* helpButton = new QPushButton(QStringLiteral("Help"), this);
    helpButton->setObjectName(QStringLiteral("cmdHelp"));
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    buttons->addStretch(1);
    buttons->addWidget(defaultButton);
    buttons->addWidget(helpButton);
    top->addLayout(buttons);

    showHtmlTemplates();

    connect(okButton, &QPushButton::clicked, this, &frmEditHTMLHeader::cmdOK_Click);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(defaultButton, &QPushButton::clicked, this, &frmEditHTMLHeader::cmdDefault_Click);
    connect(helpButton, &QPushButton::clicked, this, [this] { m_services.showHelp(kHelpContextId); });
}

void frmEditHTMLHeader::showHtmlTemplates()
{
    const LogFileOptions& log = m_options.values.logFile;
    m_headerBox->setPlainText(forBox(log.htmlLogHeaderTemplate));
    m_footerBox->setPlainText(forBox(log.htmlLogFooterTemplate));
    m_elementBox->setPlainText(forBox(log.htmlLogDataElementTemplate));
}

// Changes the options in memory only; the caller has to save them.
void frmEditHTMLHeader::storeHtmlTemplates()
{
    LogFileOptions& log = m_options.values.logFile;
    log.htmlLogHeaderTemplate = fromBox(m_headerBox);
    log.htmlLogFooterTemplate = fromBox(m_footerBox);
    log.htmlLogDataElementTemplate = fromBox(m_elementBox);
}

void frmEditHTMLHeader::cmdOK_Click()
{
    // Must come before saving, or the previous templates would be written.
    storeHtmlTemplates();
    m_options.saveAllSettings(false);
    accept();
}

void frmEditHTMLHeader::cmdDefault_Click()
{
    // Edits in the boxes that were not stored are lost here. The options already hold the defaults
    // when the boxes are refilled, so a later Cancel does not bring the former templates back.
    setDefaultHtmlTemplates(m_options.values.logFile);
    showHtmlTemplates();
}
