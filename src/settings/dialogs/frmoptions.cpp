#include "settings/dialogs/frmoptions.h"

#include "core/failurelog.h"
#include "settings/dialogs/dialogui.h"
#include "settings/dialogs/dialogwidgets.h"
#include "settings/dialogs/settingsdialoghost.h"
#include "settings/dialogs/shortcutgridpage.h"
#include "settings/optionconvert.h"
#include "settings/programoptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kIllegalValue = QStringLiteral("Illegal value. Please correct.");

QString intervalText(double seconds) { return QLocale().toString(seconds, 'g', 7); }

QLabel* styleHead(const QString& text, bool bold, bool italic, bool underline, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    label->setFont(f);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

frmOptions::frmOptions(ProgramOptions& options, SettingsDialogHost& host, DialogUi& ui, QWidget* parent)
    : SettingsDialog(QStringLiteral("Options"), host, ui, parent), m_options(options)
{
    setObjectName(QStringLiteral("frmOptions"));
    buildDisplayPage(addPage(QStringLiteral("Display "), kHelpContexts[0]));
    buildModesPage(addPage(QStringLiteral("Display Modes"), kHelpContexts[1]));
    buildStampPage(addPage(QStringLiteral("Date/Time Stamps"), kHelpContexts[2]));
    QWidget* shortcuts = addPage(QStringLiteral("Control Characters Shortcuts"), kHelpContexts[3]);
    auto* shortcutLayout = new QVBoxLayout(shortcuts);
    shortcutPage = new ShortcutGridPage(shortcuts);
    shortcutPage->warn = [this](const QString& text) { warn(text); };
    shortcutLayout->addWidget(shortcutPage);
    finishLayout();

    addCheckedField(ComboFontSize, [this](QString&) { return checkFontSize(); });
    addCheckedField(txtStampIntervals, [this](QString& m) { return checkStampInterval(txtStampIntervals, m); });
    addCheckedField(txtStampPause, [this](QString& m) { return checkStampInterval(txtStampPause, m); });
    // Checked as the focus moves: the click on another mode box must not tick it first.
    for (int i = 0; i < 4; ++i)
        addCheckedField(
            CheckCommWindowModes[static_cast<size_t>(i)], [this, i](QString& m) { return checkDisplayMode(i, m); },
            CheckTime::AtTheMove);
    Form_Load();
}

void frmOptions::buildDisplayPage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* format = new QGroupBox(QStringLiteral("Communication Window Format"), page);
    auto* grid = new QGridLayout(format);
    OptionOutputFormatting[0] = new QRadioButton(QStringLiteral("Formatted Text Output (Rich Text Format) "), format);
    OptionOutputFormatting[1] =
        new QRadioButton(QStringLiteral("Plain Text Output (faster display, but no colors && fonts)"), format);
    grid->addWidget(OptionOutputFormatting[0], 0, 0, 1, 6);

    PicOp1lblDispBackColor = new QLabel(QStringLiteral("Background Color"), format);
    PicOp1PicDispBackColor = new ColorSwatch(format);
    PicOp1PicDispBackColor->setObjectName(QStringLiteral("PicOp1PicDispBackColor"));
    PicOpt1lblCmtFontSize = new QLabel(QStringLiteral("Font Size"), format);
    ComboFontSize = new QComboBox(format);
    ComboFontSize->setObjectName(QStringLiteral("ComboFontSize"));
    ComboFontSize->setEditable(true);
    ComboFontSize->setInsertPolicy(QComboBox::NoInsert);
    ComboFontSize->addItems({QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11"),
                             QStringLiteral("12")});
    ComboFontSize->setToolTip(QStringLiteral("You can type in font sizes between 6 - 32 pt"));
    grid->addWidget(PicOp1lblDispBackColor, 1, 0);
    grid->addWidget(PicOp1PicDispBackColor, 1, 1);
    grid->addWidget(PicOpt1lblCmtFontSize, 1, 3);
    grid->addWidget(ComboFontSize, 1, 4, 1, 2);

    PictBld = styleHead(QStringLiteral("B"), true, false, false, format);
    PictItl = styleHead(QStringLiteral("I"), false, true, false, format);
    PictUndrln = styleHead(QStringLiteral("U"), false, false, true, format);
    grid->addWidget(PictBld, 2, 3);
    grid->addWidget(PictItl, 2, 4);
    grid->addWidget(PictUndrln, 2, 5);
    Line1 = new QFrame(format);
    Line1->setFrameShape(QFrame::VLine);
    Line1->setLineWidth(1);
    grid->addWidget(Line1, 2, 2, 4, 1);

    // Rows in the order of the page: channel 1, channel 2, comments.
    const std::array<int, 3> kinds{1, 2, 0};
    const std::array<const char*, 3> captions{"Channel 1 Text Color", "Channel 2 Text Color", "Comments Text Color"};
    const std::array<const char*, 3> swatchNames{"PicOp1PicCmtColor", "PicOp1PicDir1Color", "PicOp1PicDir2Color"};
    for (size_t r = 0; r < 3; ++r) {
        const auto k = static_cast<size_t>(kinds[r]);
        textColorLabels[k] = new QLabel(QString::fromLatin1(captions[r]), format);
        textColorSwatches[k] = new ColorSwatch(format);
        textColorSwatches[k]->setObjectName(QString::fromLatin1(swatchNames[k]));
        CheckBld[k] = new QCheckBox(format);
        CheckItl[k] = new QCheckBox(format);
        CheckUndrln[k] = new QCheckBox(format);
        const int row = 3 + static_cast<int>(r);
        grid->addWidget(textColorLabels[k], row, 0);
        grid->addWidget(textColorSwatches[k], row, 1);
        grid->addWidget(CheckBld[k], row, 3, Qt::AlignCenter);
        grid->addWidget(CheckItl[k], row, 4, Qt::AlignCenter);
        grid->addWidget(CheckUndrln[k], row, 5, Qt::AlignCenter);
    }
    grid->addWidget(OptionOutputFormatting[1], 6, 0, 1, 6);
    ComboFontSize->setMaximumWidth(90);
    grid->setColumnStretch(6, 1);
    layout->addWidget(format);

    auto* control = new QGroupBox(QStringLiteral("Control Characters (ASCII 0 - 31)"), page);
    auto* controlLayout = new QVBoxLayout(control);
    CheckControlCharName = new QCheckBox(
        QStringLiteral("Add the character description in the ASCII communication window (e.g. <STX>, <ETX>)"), control);
    CheckControlCharSuppress =
        new QCheckBox(QStringLiteral("Suppress original control char. except <CR>/<LF> (line break)"), control);
    controlLayout->addWidget(CheckControlCharName);
    controlLayout->addWidget(CheckControlCharSuppress);
    layout->addWidget(control);
    layout->addStretch(1);

    for (ColorSwatch* swatch : {PicOp1PicDispBackColor, textColorSwatches[0], textColorSwatches[1],
                                textColorSwatches[2]})
        connect(swatch, &ColorSwatch::clicked, this, [this, swatch] { swatch->setColor(pickColor(swatch->color())); });
    for (QRadioButton* b : OptionOutputFormatting)
        connect(b, &QRadioButton::clicked, this, &frmOptions::updateOptionControlStates);
}

void frmOptions::buildModesPage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* frame = new QGroupBox(QStringLiteral("Communication Window Modes"), page);
    auto* frameLayout = new QVBoxLayout(frame);
    const std::array<const char*, 4> names{"ASCII", "HEX", "Decimal", "Binary"};
    for (size_t i = 0; i < 4; ++i) {
        CheckCommWindowModes[i] = new QCheckBox(QString::fromLatin1(names[i]), frame);
        CheckCommWindowModes[i]->setObjectName(QStringLiteral("CheckCommWindowModes%1").arg(i));
        frameLayout->addWidget(CheckCommWindowModes[i]);
    }
    LabelCommWinDisable =
        new QLabel(QStringLiteral("(Disable some of these serial data repesentations for faster display) "), frame);
    frameLayout->addWidget(LabelCommWinDisable);
    layout->addWidget(frame);
    layout->addStretch(1);
}

void frmOptions::buildStampPage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* adding = new QGroupBox(QStringLiteral("Adding a Date/Time Stamp"), page);
    auto* grid = new QGridLayout(adding);
    auto* label1 = new QLabel(
        QStringLiteral("Add the following information when the data flow switches between channel 1 and channel 2:"),
        adding);
    label1->setWordWrap(true);
    PicOp1CheckTimeStamp = new QCheckBox(QStringLiteral("Time stamp (hour/minutes/seconds)"), adding);
    PicOp1CheckDateStamp = new QCheckBox(QStringLiteral("Date stamp (day/month/year)"), adding);
    PicOp1CheckStampReturnToLine = new QCheckBox(QStringLiteral("Begin a new line / line break"), adding);
    chkStampIntervals = new QCheckBox(QStringLiteral("Clock - additional date/time stamp every "), adding);
    txtStampIntervals = new QLineEdit(adding);
    txtStampIntervals->setObjectName(QStringLiteral("txtStampIntervals"));
    chkStampPause =
        new QCheckBox(QStringLiteral("Pause detection - additional date/time stamp after communication pauses for "),
                      adding);
    txtStampPause = new QLineEdit(adding);
    txtStampPause->setObjectName(QStringLiteral("txtStampPause"));
    grid->addWidget(label1, 0, 0, 1, 3);
    grid->addWidget(PicOp1CheckTimeStamp, 1, 0, 1, 3);
    grid->addWidget(PicOp1CheckDateStamp, 2, 0, 1, 3);
    grid->addWidget(PicOp1CheckStampReturnToLine, 3, 0, 1, 3);
    grid->addWidget(chkStampIntervals, 4, 0);
    grid->addWidget(txtStampIntervals, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("seconds"), adding), 4, 2);
    grid->addWidget(chkStampPause, 5, 0);
    grid->addWidget(txtStampPause, 5, 1);
    grid->addWidget(new QLabel(QStringLiteral("seconds"), adding), 5, 2);
    for (QLineEdit* box : {txtStampIntervals, txtStampPause}) {
        box->setMaximumWidth(80);
        box->installEventFilter(new NumericKeyFilter(box));
    }
    layout->addWidget(adding);

    auto* format = new QGroupBox(QStringLiteral("Time Format"), page);
    auto* formatLayout = new QVBoxLayout(format);
    optTimeResolution[0] = new QRadioButton(QStringLiteral("1/1000 seconds resolution (format 23:59:59.999)"), format);
    optTimeResolution[1] =
        new QRadioButton(QStringLiteral("1/100 seconds resolution (23:59:59.99, as in Travinel V1.0-V1.8)"), format);
    optTimeResolution[2] = new QRadioButton(QStringLiteral("1 seconds resolution (format 23:59:59)"), format);
    for (QRadioButton* b : optTimeResolution)
        formatLayout->addWidget(b);
    layout->addWidget(format);
    layout->addStretch(1);

    connect(chkStampIntervals, &QCheckBox::clicked, this, &frmOptions::updateOptionControlStates);
    connect(chkStampPause, &QCheckBox::clicked, this, &frmOptions::updateOptionControlStates);
}

void frmOptions::Form_Load()
{
    const UserOptions& o = m_options.values;
    PicOp1PicDispBackColor->setColor(colorFromOption(o.colors.DispBack));
    for (size_t k = 0; k < 3; ++k) {
        textColorSwatches[k]->setColor(colorFromOption(o.colors.CommTextColor[k]));
        CheckBld[k]->setChecked(o.textSetup.CommTextBold[k]);
        CheckItl[k]->setChecked(o.textSetup.CommTextItalics[k]);
        CheckUndrln[k]->setChecked(o.textSetup.CommTextUnderline[k]);
    }
    ComboFontSize->setEditText(QString::number(o.textSetup.DispFontSize));
    for (size_t i = 0; i < 4; ++i)
        CheckCommWindowModes[i]->setChecked(o.textSetup.CommDisplayModeEnabled[i]);
    OptionOutputFormatting[o.textSetup.plainTextDisplay == 1 ? 1 : 0]->setChecked(true);
    CheckControlCharName->setChecked(o.textSetup.ControlCharNameInASCII);
    CheckControlCharSuppress->setChecked(o.textSetup.ControlCharSuppress);
    PicOp1CheckDateStamp->setChecked(o.stamp.Date);
    PicOp1CheckTimeStamp->setChecked(o.stamp.Time);
    PicOp1CheckStampReturnToLine->setChecked(o.stamp.NewLine);
    optTimeResolution[!o.stamp.MilliSeconds ? 2 : (o.stamp.MilliSecondsV18Stamp ? 1 : 0)]->setChecked(true);
    chkStampIntervals->setChecked(o.stamp.AdditionalStampIntervals);
    txtStampIntervals->setText(intervalText(o.stamp.AdditionalStampIntervalsMs / 1000.0));
    chkStampPause->setChecked(o.stamp.AdditionalStampPause);
    txtStampPause->setText(intervalText(o.stamp.AdditionalStampPauseMs / 1000.0));

    ControlCharShortcutTable table;
    userShortcutsFromString(o.edit.userShortcuts, table);
    shortcutPage->load(table);
    tbsOptions->setCurrentIndex(0);
    updateOptionControlStates();
}

QColor frmOptions::line1Color() const { return Line1->palette().color(QPalette::WindowText); }

void frmOptions::updateOptionControlStates()
{
    const bool rich = OptionOutputFormatting[0]->isChecked();
    QPalette p = Line1->palette();
    p.setColor(QPalette::WindowText, palette().color(rich ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    Line1->setPalette(p);
    for (size_t k = 0; k < 3; ++k) {
        textColorLabels[k]->setEnabled(rich);
        textColorSwatches[k]->setEnabled(rich);
        CheckBld[k]->setEnabled(rich);
        CheckItl[k]->setEnabled(rich);
        CheckUndrln[k]->setEnabled(rich);
    }
    PictBld->setEnabled(rich);
    PictItl->setEnabled(rich);
    PictUndrln->setEnabled(rich);
    txtStampIntervals->setEnabled(chkStampIntervals->isChecked());
    txtStampPause->setEnabled(chkStampPause->isChecked());
}

QColor frmOptions::pickColor(const QColor& oldColor)
{
    try {
        const std::optional<QColor> chosen = m_ui.chooseColor(this, oldColor);
        return chosen ? *chosen : oldColor;
    } catch (const std::exception& error) {
        // A chooser that fails counts as cancelled: the swatch keeps its colour.
        logPassedOverFailure(QStringLiteral("Choosing a colour"), error);
        return oldColor;
    }
}

int frmOptions::fontSizeFromText() const
{
    const double size = roundHalfEven(lenientNumber(ComboFontSize->currentText()));
    return static_cast<int>(std::clamp(size, 6.0, 32.0));
}

bool frmOptions::checkFontSize()
{
    const double size = roundHalfEven(lenientNumber(ComboFontSize->currentText()));
    if (size < 6)
        ComboFontSize->setEditText(QStringLiteral("6"));
    else if (size > 32)
        ComboFontSize->setEditText(QStringLiteral("32"));
    return true;
}

bool frmOptions::checkStampInterval(QLineEdit* box, QString& message)
{
    const double minimum = box == txtStampPause ? kPauseMinimum : kIntervalMinimum;
    double value = 0;
    bool ok = strictNumber(box->text(), value);
    if (!ok) {
        value = minimum;
    } else {
        const double single = static_cast<float>(value);
        if (single < static_cast<float>(minimum)) {
            value = minimum;
            ok = false;
        } else if (single > kIntervalMaximum) {
            value = kIntervalMaximum;
            ok = false;
        } else {
            value = single;
        }
    }
    box->setText(intervalText(static_cast<float>(value)));
    if (!ok)
        message = kIllegalValue;
    return ok;
}

bool frmOptions::checkDisplayMode(int index, QString& message)
{
    for (QCheckBox* box : CheckCommWindowModes)
        if (box->isChecked())
            return true;
    CheckCommWindowModes[static_cast<size_t>(index)]->setChecked(true);
    message = QStringLiteral("At least one of the display modes (ASCII, HEX, ...) must be selected.");
    return false;
}

void frmOptions::applyAndClose()
{
    UserOptions& o = m_options.values;
    o.colors.DispBack = colorToOption(PicOp1PicDispBackColor->color());
    for (size_t k = 0; k < 3; ++k)
        o.colors.CommTextColor[k] = colorToOption(textColorSwatches[k]->color());
    for (size_t k = 0; k < 3; ++k) {
        o.textSetup.CommTextBold[k] = CheckBld[k]->checkState() != Qt::Unchecked;
        o.textSetup.CommTextItalics[k] = CheckItl[k]->checkState() != Qt::Unchecked;
        o.textSetup.CommTextUnderline[k] = CheckUndrln[k]->checkState() != Qt::Unchecked;
    }
    o.textSetup.DispFontSize = fontSizeFromText();
    for (size_t i = 0; i < 4; ++i)
        o.textSetup.CommDisplayModeEnabled[i] = CheckCommWindowModes[i]->isChecked();
    o.textSetup.plainTextDisplay = OptionOutputFormatting[1]->isChecked() ? 1 : 0;
    o.textSetup.ControlCharNameInASCII = CheckControlCharName->isChecked();
    o.textSetup.ControlCharSuppress = CheckControlCharSuppress->isChecked();
    o.stamp.Date = PicOp1CheckDateStamp->isChecked();
    o.stamp.Time = PicOp1CheckTimeStamp->isChecked();
    o.stamp.NewLine = PicOp1CheckStampReturnToLine->isChecked();
    o.stamp.MilliSeconds = optTimeResolution[0]->isChecked() || optTimeResolution[1]->isChecked();
    o.stamp.MilliSecondsV18Stamp = optTimeResolution[1]->isChecked();
    double seconds = 0;
    o.stamp.AdditionalStampIntervals = chkStampIntervals->isChecked();
    if (strictNumber(txtStampIntervals->text(), seconds))
        o.stamp.AdditionalStampIntervalsMs = static_cast<int>(std::lround(static_cast<float>(seconds) * 1000.0));
    o.stamp.AdditionalStampPause = chkStampPause->isChecked();
    if (strictNumber(txtStampPause->text(), seconds))
        o.stamp.AdditionalStampPauseMs = static_cast<int>(std::lround(static_cast<float>(seconds) * 1000.0));

    o.edit.userShortcuts = userShortcutsToString(shortcutPage->workingShortcuts);
    copyUserShortcuts(userShortcutTable(), shortcutPage->workingShortcuts);
    const bool saved = m_options.saveAllSettings(false);
    m_host.clearDisplayOverload();
    applyToWindow();
    if (!saved)
        warn(kOptionsNotSaved);
    accept();
}
