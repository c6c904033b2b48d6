/*
 * Lets the user choose base path, format, representations and modes for log files, and previews
 * the file name for each representation. The constructor builds the controls and calls Form_Load
 * to fill them from the options; from then on, format, representation and base path changes run
 * updateLogFileNamePreview, which also keeps tmpLogFormat in step with the radio buttons.
 * cmdOK_Click checks the input before it copies the controls into the options and saves them.
 * okFlag tells the outcome: it ends up true only when both checks passed.
 */
#include "output/gui/frmsavelogfiledlg.h"

#include "core/pathutil.h"
#include "output/commlogfiles.h"
#include "output/gui/frmedithtmlheader.h"
#include "output/gui/logdialogservices.h"
#include "settings/programoptions.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Room a file name leaves in its label: 200 twips.
int labelSlack(const QWidget* widget) { return std::max(1, widget->logicalDpiX() * 200 / 1440); }

// Fixed, so that the labels already have their final width when Form_Load fits the first captions,
// before the dialog has been laid out.
constexpr int kFileLabelWidth = 330;

} // namespace

// A label that looks like a link: underlined, in the palette's highlight colour, with a hand
// cursor. The click itself comes from mouseReleaseEvent.
LinkText::LinkText(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, p.color(QPalette::Highlight));
    setPalette(p);
    setCursor(Qt::PointingHandCursor);
}

// Reports a click on release of the left button, and only while the pointer is still over the
// label, so dragging off it before letting go cancels the click as on a button.
void LinkText::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

frmSaveLogFileDlg::frmSaveLogFileDlg(ProgramOptions& options, LogDialogServices& services, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_options(options), m_services(services)
{
    setObjectName(QStringLiteral("frmSaveLogFileDlg"));
    setWindowTitle(QStringLiteral("Start Logging / Create Log File(s)"));
    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    auto* top = new QVBoxLayout(this);
    top->setSizeConstraint(QLayout::SetFixedSize);

    auto* formatFrame = new QGroupBox(QStringLiteral("Basic Settings"), this);
    formatFrame->setObjectName(QStringLiteral("frameFormat"));
    auto* basic = new QGridLayout(formatFrame);
    basic->addWidget(new QLabel(QStringLiteral("Log file directory and base name"), formatFrame), 0, 0, 1, 2);
    m_baseBox = new QLineEdit(formatFrame);
    m_baseBox->setObjectName(QStringLiteral("textLogFileBase"));
    m_baseBox->setMinimumWidth(380);
    basic->addWidget(m_baseBox, 1, 0);
    auto* chooseBaseButton = new QPushButton(QStringLiteral("..."), formatFrame);
    chooseBaseButton->setObjectName(QStringLiteral("cmdChangeLogFileBase"));
    chooseBaseButton->setFixedWidth(32);
    basic->addWidget(chooseBaseButton, 1, 1);
    // The position of a format button is also the log format number: 0 text, 1 HTML, 2 RTF. The
    // captions here, the filters in cmdChangeLogFileBase_Click and the preview rely on this order,
    // so change them together.
    auto* formats = new QButtonGroup(this);
    const char* const formatCaptions[] = {"Plain text file (.txt)", "HTML file for web browsers (.htm)",
                                          "RTF Rich Text Format for Word / WordPad  (.rtf)"};
    for (int i = 0; i < 3; ++i) {
        m_formatOptions[i] = new QRadioButton(QLatin1String(formatCaptions[i]), formatFrame);
        m_formatOptions[i]->setObjectName(QStringLiteral("LogFileOption%1").arg(i));
        formats->addButton(m_formatOptions[i], i);
    }
    basic->addWidget(m_formatOptions[0], 2, 0, 1, 2);
    auto* htmlRow = new QHBoxLayout;
    htmlRow->addWidget(m_formatOptions[1]);
    m_htmlTemplatesLink = new LinkText(QStringLiteral("Customize HTML output"), formatFrame);
    m_htmlTemplatesLink->setObjectName(QStringLiteral("labelHtmlHeader"));
    htmlRow->addWidget(m_htmlTemplatesLink);
    htmlRow->addStretch(1);
    basic->addLayout(htmlRow, 3, 0, 1, 2);
    basic->addWidget(m_formatOptions[2], 4, 0, 1, 2);
    // The two append buttons are the only radio buttons in this widget. Radio buttons with a
    // common parent exclude each other, so the pair needs no button group and stays independent of
    // the format choice.
    auto* appendPicture = new QWidget(formatFrame);
    appendPicture->setObjectName(QStringLiteral("picAppendOverwrite"));
    auto* appendLayout = new QVBoxLayout(appendPicture);
    appendLayout->setContentsMargins(0, 6, 0, 0);
    m_appendOptions[0] = new QRadioButton(QStringLiteral("Overwrite existing files"), appendPicture);
    m_appendOptions[1] = new QRadioButton(QStringLiteral("Append new data, if file(s) already exist"), appendPicture);
    m_appendOptions[0]->setObjectName(QStringLiteral("optAppend0"));
    m_appendOptions[1]->setObjectName(QStringLiteral("optAppend1"));
    appendLayout->addWidget(m_appendOptions[0]);
    appendLayout->addWidget(m_appendOptions[1]);
    basic->addWidget(appendPicture, 5, 0, 1, 2);
    top->addWidget(formatFrame);

    auto* representationFrame =
        new QGroupBox(QStringLiteral("Create log file(s) for the following representations"), this);
    representationFrame->setObjectName(QStringLiteral("frameRepresentation"));
    auto* reps = new QGridLayout(representationFrame);
    auto* representationCaption = new QLabel(QStringLiteral("Representation"), representationFrame);
    representationCaption->setObjectName(QStringLiteral("LabRepr"));
    auto* filesCaption = new QLabel(QStringLiteral("Log file(s) created"), representationFrame);
    filesCaption->setObjectName(QStringLiteral("labFilesCreated"));
    reps->addWidget(representationCaption, 0, 0);
    reps->addWidget(filesCaption, 0, 1);
    // The position is also the representation number: it indexes logRepresentationEnabled and is
    // passed to getLogFileName. Reordering the names alone would attach them to the wrong settings
    // and files.
    const char* const names[] = {"ASCII", "HEX", "Decimal", "Binary"};
    for (int i = 0; i < 4; ++i) {
        m_representationChecks[i] = new QCheckBox(QLatin1String(names[i]), representationFrame);
        m_representationChecks[i]->setObjectName(QStringLiteral("CheckLog%1").arg(i));
        m_fileLabels[i] = new QLabel(representationFrame);
        m_fileLabels[i]->setObjectName(QStringLiteral("labFileCreated%1").arg(i));
        m_fileLabels[i]->setFrameStyle(QFrame::Box | QFrame::Plain);
        m_fileLabels[i]->setFixedWidth(kFileLabelWidth);
        reps->addWidget(m_representationChecks[i], i + 1, 0);
        reps->addWidget(m_fileLabels[i], i + 1, 1);
    }
    top->addWidget(representationFrame);

    auto* advancedFrame = new QGroupBox(QStringLiteral("Advanced Settings"), this);
    advancedFrame->setObjectName(QStringLiteral("FrameAdvanced"));
    auto* advanced = new QVBoxLayout(advancedFrame);
    m_windowDisabledCheck = new QCheckBox(
        QStringLiteral("Disable communication window while logging (e.g. for monitoring high speed communication on a "
                       "slow PC)"),
        advancedFrame);
    m_windowDisabledCheck->setObjectName(QStringLiteral("chkLogCommWindowDisabled"));
    m_noHeadersCheck = new QCheckBox(QStringLiteral("Do not write additional header and footer texts"), advancedFrame);
    m_noHeadersCheck->setObjectName(QStringLiteral("chkLogNoHeaders"));
    advanced->addWidget(m_windowDisabledCheck);
    advanced->addWidget(m_noHeadersCheck);
    top->addWidget(advancedFrame);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("cmdOK"));
    okButton->setDefault(true);
    auto* cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cmdCancel"));
    auto* helpButton = new QPushButton(QStringLiteral("Help"), this);
    helpButton->setObjectName(QStringLiteral("cmdHelp"));
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    buttons->addWidget(helpButton);
    top->addLayout(buttons);

    // Runs when all controls exist but before the signals are connected, so setting the base path
    // does not start a preview while loading; Form_Load makes the first one itself at its end.
    Form_Load();

    for (QRadioButton* option : m_formatOptions)
        connect(option, &QRadioButton::clicked, this, &frmSaveLogFileDlg::updateLogFileNamePreview);
    for (QCheckBox* check : m_representationChecks)
        connect(check, &QCheckBox::clicked, this, &frmSaveLogFileDlg::updateLogFileNamePreview);
    connect(m_baseBox, &QLineEdit::textChanged, this, &frmSaveLogFileDlg::updateLogFileNamePreview);
    connect(chooseBaseButton, &QPushButton::clicked, this, &frmSaveLogFileDlg::cmdChangeLogFileBase_Click);
    connect(m_htmlTemplatesLink, &LinkText::clicked, this, &frmSaveLogFileDlg::labelHtmlHeader_Click);
    connect(okButton, &QPushButton::clicked, this, &frmSaveLogFileDlg::cmdOK_Click);
    connect(cancelButton, &QPushButton::clicked, this, &frmSaveLogFileDlg::cmdCancel_Click);
    connect(helpButton, &QPushButton::clicked, this, [this] { m_services.showHelp(kHelpContextId); });
}

void frmSaveLogFileDlg::Form_Load()
{
    okFlag = false;
    LogFileOptions& log = m_options.values.logFile;
    for (int i = 0; i < 4; ++i)
        m_representationChecks[i]->setChecked(log.logRepresentationEnabled[static_cast<size_t>(i)]);
    // Limits a stored number to the three existing buttons, as it is used as an array index in the
    // next line: 7 becomes 2 and -1 becomes 0.
    tmpLogFormat = std::clamp(log.logFormat, 0, 2);
    m_formatOptions[tmpLogFormat]->setChecked(true);
    m_appendOptions[log.logAppendMode ? 1 : 0]->setChecked(true);
    m_windowDisabledCheck->setChecked(log.logDisablesCommWindow);
    m_noHeadersCheck->setChecked(log.logNoHeaders);
    PathOptions& paths = m_options.values.paths;
    // Without a stored base path the files are named "log" in the project directory or, if there
    // is none, in the documents folder. The result goes into the options right away, so it remains
    // there even if the dialog is cancelled.
    if (paths.logBaseFilePath.isEmpty()) {
        QString folder = paths.projectDirectory;
        if (folder.isEmpty())
            folder = getDocumentsFolder();
        addTrailingBackslash(folder);
        paths.logBaseFilePath = folder + QStringLiteral("log");
    }
    m_baseBox->setText(paths.logBaseFilePath.trimmed());
    updateLogFileNamePreview();
}

// Shortens a path from the front until it fits, because the file name at its end matters most.
// Each pass drops five characters and puts "... " in front, one character less in total:
// "C:\logs\log.txt" becomes "... gs\log.txt", then "... s\log.txt". From the second pass on, the
// five dropped are the old dots and blank plus one character of the path. The loop stops at five
// characters at the latest, so it ends even when nothing fits.
void frmSaveLogFileDlg::setLabelCaptionFitted(QLabel* label, QString text)
{
    const QFontMetrics metrics(font());
    // At 96 dpi the slack is 96 * 200 / 1440 = 13 pixels, which leaves 317 of the 330.
    const int room = label->width() - labelSlack(this);
    while (text.size() > 5 && metrics.horizontalAdvance(text) > room)
        text = QStringLiteral("... ") + text.mid(5);
    label->setText(text);
}

// Brings tmpLogFormat and all four file labels up to date with the controls. The format has to be
// read first, since the file names below depend on it. cmdOK_Click stores tmpLogFormat without
// looking at the buttons again, so a format change must always pass through here.
void frmSaveLogFileDlg::updateLogFileNamePreview()
{
    for (int i = 0; i < 3; ++i)
        if (m_formatOptions[i]->isChecked())
            tmpLogFormat = i;
    QString folder, base;
    CommLogFiles::splitLogFileBasePath(m_baseBox->text(), folder, base);
    for (int i = 0; i < 4; ++i) {
        setLabelCaptionFitted(m_fileLabels[i], CommLogFiles::getLogFileName(i, tmpLogFormat, folder + base));
        // An unselected representation keeps its file name on display, but greyed.
        m_fileLabels[i]->setEnabled(m_representationChecks[i]->isChecked());
    }
    // The templates matter only for HTML, so the link is hidden for the other two formats.
    m_htmlTemplatesLink->setVisible(tmpLogFormat == 1);
}

// Offers the filter of the current format and starts in the directory of the path now in the box.
// If the choice is cancelled, the box stays as it is.
void frmSaveLogFileDlg::cmdChangeLogFileBase_Click()
{
    static const char* const filters[] = {"log file (plain text) (*.txt)", "log file (HTML) (*.htm)",
                                          "log file (RTF) (*.rtf)"};
    QString chosen;
    if (!m_services.chooseSaveFile(this, QStringLiteral("Select log file directory and base name"),
                                   QLatin1String(filters[std::clamp(tmpLogFormat, 0, 2)]),
                                   getDirectoryFromPath(m_baseBox->text()).trimmed(), chosen))
        return;
    QString folder, base;
    CommLogFiles::splitLogFileBasePath(chosen, folder, base);
    // Changing the text emits textChanged, which refreshes the preview; no explicit call is
    // needed.
    m_baseBox->setText(folder + base);
}

// The editor works on the same options object and saves by itself, so templates confirmed there
// stay in force even if this dialog is cancelled afterwards.
void frmSaveLogFileDlg::labelHtmlHeader_Click()
{
    frmEditHTMLHeader editor(m_options, m_services, this);
    m_services.execModal(editor);
}

void frmSaveLogFileDlg::cmdOK_Click()
{
    // Assumes success until a check fails. The second check is skipped after a failed first one,
    // so the user gets one warning at a time, with the focus on the control to correct.
    okFlag = true;
    if (std::none_of(m_representationChecks.begin(), m_representationChecks.end(),
                     [](QCheckBox* c) { return c->isChecked(); })) {
        okFlag = false;
        m_services.showWarning(this, windowTitle(),
                               QStringLiteral("At least one representation type (ASCII, HEX, Decimal, Binary) must be "
                                              "chosen."));
        m_representationChecks[0]->setFocus();
    }
    if (okFlag && m_baseBox->text().isEmpty()) {
        okFlag = false;
        m_services.showWarning(this, windowTitle(), QStringLiteral("Please specify a log file directory and base name."));
        m_baseBox->setFocus();
    }
    if (!okFlag)
        return;
    // Reached only when both checks passed; until here nothing from the controls has been written
    // to the options, and a refused OK leaves them unchanged.
    LogFileOptions& log = m_options.values.logFile;
    for (int i = 0; i < 4; ++i)
        log.logRepresentationEnabled[static_cast<size_t>(i)] = m_representationChecks[i]->isChecked();
    log.logFormat = tmpLogFormat;
    log.logAppendMode = m_appendOptions[1]->isChecked();
    log.logDisablesCommWindow = m_windowDisabledCheck->isChecked();
    log.logNoHeaders = m_noHeadersCheck->isChecked();
    QString folder, base;
    // The same split as in the preview, so the stored base is built from the same parts as the
    // names shown in the labels.
    CommLogFiles::splitLogFileBasePath(m_baseBox->text(), folder, base);
    m_options.values.paths.logBaseFilePath = (folder + base).trimmed();
    // Saving comes after the last assignment, as it covers everything set above.
    m_options.saveAllSettings(false);
    accept();
}

// okFlag needs no reset here: Form_Load cleared it, and an OK that was refused has set it back to
// false.
void frmSaveLogFileDlg::cmdCancel_Click() { reject(); }
