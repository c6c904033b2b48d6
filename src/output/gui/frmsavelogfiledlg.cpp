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

constexpr int kFileLabelWidth = 330;

} // namespace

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

    frameFormat = new QGroupBox(QStringLiteral("Basic Settings"), this);
    auto* basic = new QGridLayout(frameFormat);
    basic->addWidget(new QLabel(QStringLiteral("Log file directory and base name"), frameFormat), 0, 0, 1, 2);
    textLogFileBase = new QLineEdit(frameFormat);
    textLogFileBase->setMinimumWidth(380);
    basic->addWidget(textLogFileBase, 1, 0);
    cmdChangeLogFileBase = new QPushButton(QStringLiteral("..."), frameFormat);
    cmdChangeLogFileBase->setFixedWidth(32);
    basic->addWidget(cmdChangeLogFileBase, 1, 1);
    auto* formats = new QButtonGroup(this);
    const char* const formatCaptions[] = {"Plain text file (.txt)", "HTML file for web browsers (.htm)",
                                          "RTF Rich Text Format for Word / WordPad  (.rtf)"};
    for (int i = 0; i < 3; ++i) {
        LogFileOption[i] = new QRadioButton(QLatin1String(formatCaptions[i]), frameFormat);
        formats->addButton(LogFileOption[i], i);
    }
    basic->addWidget(LogFileOption[0], 2, 0, 1, 2);
    auto* htmlRow = new QHBoxLayout;
    htmlRow->addWidget(LogFileOption[1]);
    labelHtmlHeader = new LinkText(QStringLiteral("Customize HTML output"), frameFormat);
    htmlRow->addWidget(labelHtmlHeader);
    htmlRow->addStretch(1);
    basic->addLayout(htmlRow, 3, 0, 1, 2);
    basic->addWidget(LogFileOption[2], 4, 0, 1, 2);
    picAppendOverwrite = new QWidget(frameFormat);
    auto* appendLayout = new QVBoxLayout(picAppendOverwrite);
    appendLayout->setContentsMargins(0, 6, 0, 0);
    optAppend[0] = new QRadioButton(QStringLiteral("Overwrite existing files"), picAppendOverwrite);
    optAppend[1] = new QRadioButton(QStringLiteral("Append new data, if file(s) already exist"), picAppendOverwrite);
    appendLayout->addWidget(optAppend[0]);
    appendLayout->addWidget(optAppend[1]);
    basic->addWidget(picAppendOverwrite, 5, 0, 1, 2);
    top->addWidget(frameFormat);

    frameRepresentation =
        new QGroupBox(QStringLiteral("Create log file(s) for the following representations"), this);
    auto* reps = new QGridLayout(frameRepresentation);
    LabRepr = new QLabel(QStringLiteral("Representation"), frameRepresentation);
    labFilesCreated = new QLabel(QStringLiteral("Log file(s) created"), frameRepresentation);
    reps->addWidget(LabRepr, 0, 0);
    reps->addWidget(labFilesCreated, 0, 1);
    const char* const names[] = {"ASCII", "HEX", "Decimal", "Binary"};
    for (int i = 0; i < 4; ++i) {
        CheckLog[i] = new QCheckBox(QLatin1String(names[i]), frameRepresentation);
        labFileCreated[i] = new QLabel(frameRepresentation);
        labFileCreated[i]->setFrameStyle(QFrame::Box | QFrame::Plain);
        labFileCreated[i]->setFixedWidth(kFileLabelWidth);
        reps->addWidget(CheckLog[i], i + 1, 0);
        reps->addWidget(labFileCreated[i], i + 1, 1);
    }
    top->addWidget(frameRepresentation);

    FrameAdvanced = new QGroupBox(QStringLiteral("Advanced Settings"), this);
    auto* advanced = new QVBoxLayout(FrameAdvanced);
    chkLogCommWindowDisabled = new QCheckBox(
        QStringLiteral("Disable communication window while logging (e.g. for monitoring high speed communication on a "
                       "slow PC)"),
        FrameAdvanced);
    chkLogNoHeaders = new QCheckBox(QStringLiteral("Do not write additional header and footer texts"), FrameAdvanced);
    advanced->addWidget(chkLogCommWindowDisabled);
    advanced->addWidget(chkLogNoHeaders);
    top->addWidget(FrameAdvanced);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdHelp = new QPushButton(QStringLiteral("Help"), this);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdHelp);
    top->addLayout(buttons);

    Form_Load();

    for (QRadioButton* option : LogFileOption)
        connect(option, &QRadioButton::clicked, this, &frmSaveLogFileDlg::updateLogFileNamePreview);
    for (QCheckBox* check : CheckLog)
        connect(check, &QCheckBox::clicked, this, &frmSaveLogFileDlg::updateLogFileNamePreview);
    connect(textLogFileBase, &QLineEdit::textChanged, this, &frmSaveLogFileDlg::updateLogFileNamePreview);
    connect(cmdChangeLogFileBase, &QPushButton::clicked, this, &frmSaveLogFileDlg::cmdChangeLogFileBase_Click);
    connect(labelHtmlHeader, &LinkText::clicked, this, &frmSaveLogFileDlg::labelHtmlHeader_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmSaveLogFileDlg::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSaveLogFileDlg::cmdCancel_Click);
    connect(cmdHelp, &QPushButton::clicked, this, [this] { m_services.showHelp(kHelpContextId); });
}

void frmSaveLogFileDlg::Form_Load()
{
    okFlag = false;
    LogFileOptions& log = m_options.values.logFile;
    for (int i = 0; i < 4; ++i)
        CheckLog[i]->setChecked(log.logRepresentationEnabled[static_cast<size_t>(i)]);
    tmpLogFormat = std::clamp(log.logFormat, 0, 2);
    LogFileOption[tmpLogFormat]->setChecked(true);
    optAppend[log.logAppendMode ? 1 : 0]->setChecked(true);
    chkLogCommWindowDisabled->setChecked(log.logDisablesCommWindow);
    chkLogNoHeaders->setChecked(log.logNoHeaders);
    PathOptions& paths = m_options.values.paths;
    if (paths.logBaseFilePath.isEmpty()) {
        QString folder = paths.projectDirectory;
        if (folder.isEmpty())
            folder = getDocumentsFolder();
        addTrailingBackslash(folder);
        paths.logBaseFilePath = folder + QStringLiteral("log");
    }
    textLogFileBase->setText(paths.logBaseFilePath.trimmed());
    updateLogFileNamePreview();
}

void frmSaveLogFileDlg::setLabelCaptionFitted(QLabel* label, QString text)
{
    const QFontMetrics metrics(font());
    const int room = label->width() - labelSlack(this);
    while (text.size() > 5 && metrics.horizontalAdvance(text) > room)
        text = QStringLiteral("... ") + text.mid(5);
    label->setText(text);
}

void frmSaveLogFileDlg::updateLogFileNamePreview()
{
    for (int i = 0; i < 3; ++i)
        if (LogFileOption[i]->isChecked())
            tmpLogFormat = i;
    QString folder, base;
    CommLogFiles::splitLogFileBasePath(textLogFileBase->text(), folder, base);
    for (int i = 0; i < 4; ++i) {
        setLabelCaptionFitted(labFileCreated[i], CommLogFiles::getLogFileName(i, tmpLogFormat, folder + base));
        labFileCreated[i]->setEnabled(CheckLog[i]->isChecked());
    }
    labelHtmlHeader->setVisible(tmpLogFormat == 1);
}

void frmSaveLogFileDlg::cmdChangeLogFileBase_Click()
{
    static const char* const filters[] = {"log file (plain text) (*.txt)", "log file (HTML) (*.htm)",
                                          "log file (RTF) (*.rtf)"};
    QString chosen;
    if (!m_services.chooseSaveFile(this, QStringLiteral("Select log file directory and base name"),
                                   QLatin1String(filters[std::clamp(tmpLogFormat, 0, 2)]),
                                   getDirectoryFromPath(textLogFileBase->text()).trimmed(), chosen))
        return;
    QString folder, base;
    CommLogFiles::splitLogFileBasePath(chosen, folder, base);
    textLogFileBase->setText(folder + base);
}

void frmSaveLogFileDlg::labelHtmlHeader_Click()
{
    frmEditHTMLHeader editor(m_options, m_services, this);
    m_services.execModal(editor);
}

void frmSaveLogFileDlg::cmdOK_Click()
{
    okFlag = true;
    if (std::none_of(CheckLog.begin(), CheckLog.end(), [](QCheckBox* c) { return c->isChecked(); })) {
        okFlag = false;
        m_services.showWarning(this, windowTitle(),
                               QStringLiteral("At least one representation type (ASCII, HEX, Decimal, Binary) must be "
                                              "chosen."));
        CheckLog[0]->setFocus();
    }
    if (okFlag && textLogFileBase->text().isEmpty()) {
        okFlag = false;
        m_services.showWarning(this, windowTitle(), QStringLiteral("Please specify a log file directory and base name."));
        textLogFileBase->setFocus();
    }
    if (!okFlag)
        return;
    LogFileOptions& log = m_options.values.logFile;
    for (int i = 0; i < 4; ++i)
        log.logRepresentationEnabled[static_cast<size_t>(i)] = CheckLog[i]->isChecked();
    log.logFormat = tmpLogFormat;
    log.logAppendMode = optAppend[1]->isChecked();
    log.logDisablesCommWindow = chkLogCommWindowDisabled->isChecked();
    log.logNoHeaders = chkLogNoHeaders->isChecked();
    QString folder, base;
    CommLogFiles::splitLogFileBasePath(textLogFileBase->text(), folder, base);
    m_options.values.paths.logBaseFilePath = (folder + base).trimmed();
    m_options.saveAllSettings(false);
    accept();
}

void frmSaveLogFileDlg::cmdCancel_Click() { reject(); }
