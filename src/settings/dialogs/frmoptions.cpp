/*
 * Edits the display, time stamp and shortcut options on four pages. The constructor builds the
 * controls, registers the checks for the fields that can hold unacceptable input, and then loads
 * the stored values. While the dialog is open, changes stay in the controls, and
 * updateOptionControlStates greys out those that do not apply. applyAndClose is the reverse of
 * Form_Load: it writes the controls back to the options, saves them, and passes the result on to
 * the window. The two must agree on what each radio button index and each text colour index means.
 */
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

// Uses the decimal separator of the user's locale. Seven significant digits hide the tail of
// single precision values: 0.1 held as a float is about 0.10000000149, but is shown as 0.1.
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
    m_shortcutPage = named(new ShortcutGridPage(shortcuts), QStringLiteral("shortcutPage"));
    connect(m_shortcutPage, &ShortcutGridPage::warning, this, &frmOptions::warn);
    shortcutLayout->addWidget(m_shortcutPage);
    finishLayout();

    // This check corrects the text itself and always accepts, so it needs no message.
    addCheckedField(m_fontSize, [this](QString&) { return checkFontSize(); });
    // Both interval boxes share one check, which tells them apart by the pointer it is given.
    addCheckedField(m_stampIntervalText, [this](QString& m) { return checkStampInterval(m_stampIntervalText, m); });
    addCheckedField(m_stampPauseText, [this](QString& m) { return checkStampInterval(m_stampPauseText, m); });
    // Checked as the focus moves: the click on another mode box must not tick it first.
    for (int i = 0; i < 4; ++i)
        addCheckedField(
            m_displayModes[static_cast<size_t>(i)], [this, i](QString& m) { return checkDisplayMode(i, m); },
            CheckTime::AtTheMove);
    // Comes last because it writes to controls on all four pages.
    Form_Load();
}

void frmOptions::buildDisplayPage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* format = new QGroupBox(QStringLiteral("Communication Window Format"), page);
    auto* grid = new QGridLayout(format);
    m_outputFormats[0] = new QRadioButton(QStringLiteral("Formatted Text Output (Rich Text Format) "), format);
    m_outputFormats[1] =
        new QRadioButton(QStringLiteral("Plain Text Output (faster display, but no colors && fonts)"), format);
    for (size_t i = 0; i < m_outputFormats.size(); ++i)
        m_outputFormats[i]->setObjectName(QStringLiteral("OptionOutputFormatting%1").arg(i));
    // The two format buttons share a parent, which makes them exclusive although they stand in
    // rows 0 and 6. The controls between them belong to the formatted output.
    grid->addWidget(m_outputFormats[0], 0, 0, 1, 6);

    m_backColorLabel = named(new QLabel(QStringLiteral("Background Color"), format),
                             QStringLiteral("PicOp1lblDispBackColor"));
    m_backColor = named(new ColorSwatch(format), QStringLiteral("PicOp1PicDispBackColor"));
    m_fontSizeLabel = named(new QLabel(QStringLiteral("Font Size"), format), QStringLiteral("PicOpt1lblCmtFontSize"));
    m_fontSize = named(new QComboBox(format), QStringLiteral("ComboFontSize"));
    m_fontSize->setEditable(true);
    // A typed size stays in the edit field but is not added to the list when Enter is pressed.
    m_fontSize->setInsertPolicy(QComboBox::NoInsert);
    m_fontSize->addItems({QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11"),
                             QStringLiteral("12")});
    m_fontSize->setToolTip(QStringLiteral("You can type in font sizes between 6 - 32 pt"));
    grid->addWidget(m_backColorLabel, 1, 0);
    grid->addWidget(m_backColor, 1, 1);
    grid->addWidget(m_fontSizeLabel, 1, 3);
    grid->addWidget(m_fontSize, 1, 4, 1, 2);

    m_boldHead = named(styleHead(QStringLiteral("B"), true, false, false, format), QStringLiteral("PictBld"));
    m_italicHead = named(styleHead(QStringLiteral("I"), false, true, false, format), QStringLiteral("PictItl"));
    m_underlineHead = named(styleHead(QStringLiteral("U"), false, false, true, format), QStringLiteral("PictUndrln"));
    grid->addWidget(m_boldHead, 2, 3);
    grid->addWidget(m_italicHead, 2, 4);
    grid->addWidget(m_underlineHead, 2, 5);
    m_styleLine = named(new QFrame(format), QStringLiteral("Line1"));
    m_styleLine->setFrameShape(QFrame::VLine);
    m_styleLine->setLineWidth(1);
    // The line stands in column 2 and spans rows 2 to 5, from the style heads to the last text
    // colour.
    grid->addWidget(m_styleLine, 2, 2, 4, 1);

    // Rows in the order of the page: channel 1, channel 2, comments.
    const std::array<int, 3> kinds{1, 2, 0};
    const std::array<const char*, 3> captions{"Channel 1 Text Color", "Channel 2 Text Color", "Comments Text Color"};
    const std::array<const char*, 3> swatchNames{"PicOp1PicCmtColor", "PicOp1PicDir1Color", "PicOp1PicDir2Color"};
    const std::array<const char*, 3> labelNames{"PicOp1lblCmtColor", "PicOp1lblDir1Color", "PicOp1lblDir2Color"};
    for (size_t r = 0; r < 3; ++r) {
        // r counts the rows on the page and k is the index used in the options. Captions go by r,
        // while the object names and member arrays go by k. For r = 0, k is 1: "Channel 1 Text
        // Color" appears in grid row 3, but its swatch is m_textColors[1] with the name
        // PicOp1PicDir1Color. The comments colour has index 0 and comes last, in row 5.
        const auto k = static_cast<size_t>(kinds[r]);
        m_textColorLabels[k] =
            named(new QLabel(QString::fromLatin1(captions[r]), format), QString::fromLatin1(labelNames[k]));
        m_textColors[k] = named(new ColorSwatch(format), QString::fromLatin1(swatchNames[k]));
        m_bold[k] = named(new QCheckBox(format), QStringLiteral("CheckBld%1").arg(k));
        m_italic[k] = named(new QCheckBox(format), QStringLiteral("CheckItl%1").arg(k));
        m_underline[k] = named(new QCheckBox(format), QStringLiteral("CheckUndrln%1").arg(k));
        const int row = 3 + static_cast<int>(r);
        grid->addWidget(m_textColorLabels[k], row, 0);
        grid->addWidget(m_textColors[k], row, 1);
        grid->addWidget(m_bold[k], row, 3, Qt::AlignCenter);
        grid->addWidget(m_italic[k], row, 4, Qt::AlignCenter);
        grid->addWidget(m_underline[k], row, 5, Qt::AlignCenter);
    }
    grid->addWidget(m_outputFormats[1], 6, 0, 1, 6);
    m_fontSize->setMaximumWidth(90);
    grid->setColumnStretch(6, 1);
    layout->addWidget(format);

    auto* control = new QGroupBox(QStringLiteral("Control Characters (ASCII 0 - 31)"), page);
    auto* controlLayout = new QVBoxLayout(control);
    m_controlCharNames = new QCheckBox(
        QStringLiteral("Add the character description in the ASCII communication window (e.g. <STX>, <ETX>)"), control);
    m_controlCharSuppress =
        new QCheckBox(QStringLiteral("Suppress original control char. except <CR>/<LF> (line break)"), control);
    m_controlCharNames->setObjectName(QStringLiteral("CheckControlCharName"));
    m_controlCharSuppress->setObjectName(QStringLiteral("CheckControlCharSuppress"));
    controlLayout->addWidget(m_controlCharNames);
    controlLayout->addWidget(m_controlCharSuppress);
    layout->addWidget(control);
    layout->addStretch(1);

    // The swatches must exist by now, since the list copies their pointers. pickColor returns the
    // old colour after a cancel, so the result can be set without a test.
    for (ColorSwatch* swatch : {m_backColor, m_textColors[0], m_textColors[1], m_textColors[2]})
        connect(swatch, &ColorSwatch::clicked, this, [this, swatch] { swatch->setColor(pickColor(swatch->color())); });
    // clicked is emitted for the user's action but not for setChecked, which is why Form_Load has
    // to call updateOptionControlStates itself.
    for (QRadioButton* b : m_outputFormats)
        connect(b, &QRadioButton::clicked, this, &frmOptions::updateOptionControlStates);
}

void frmOptions::buildModesPage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* frame = new QGroupBox(QStringLiteral("Communication Window Modes"), page);
    auto* frameLayout = new QVBoxLayout(frame);
    // The order is that of CommDisplayModeEnabled: Form_Load and applyAndClose use the same index
    // for the box and the option.
    const std::array<const char*, 4> names{"ASCII", "HEX", "Decimal", "Binary"};
    for (size_t i = 0; i < 4; ++i) {
        m_displayModes[i] = new QCheckBox(QString::fromLatin1(names[i]), frame);
        m_displayModes[i]->setObjectName(QStringLiteral("CheckCommWindowModes%1").arg(i));
        frameLayout->addWidget(m_displayModes[i]);
    }
    m_displayModesNote =
        new QLabel(QStringLiteral("(Disable some of these serial data repesentations for faster display) "), frame);
    m_displayModesNote->setObjectName(QStringLiteral("LabelCommWinDisable"));
    frameLayout->addWidget(m_displayModesNote);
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
    m_timeStamp = named(new QCheckBox(QStringLiteral("Time stamp (hour/minutes/seconds)"), adding),
                        QStringLiteral("PicOp1CheckTimeStamp"));
    m_dateStamp = named(new QCheckBox(QStringLiteral("Date stamp (day/month/year)"), adding),
                        QStringLiteral("PicOp1CheckDateStamp"));
    m_stampNewLine = named(new QCheckBox(QStringLiteral("Begin a new line / line break"), adding),
                           QStringLiteral("PicOp1CheckStampReturnToLine"));
    m_stampIntervals = named(new QCheckBox(QStringLiteral("Clock - additional date/time stamp every "), adding),
                             QStringLiteral("chkStampIntervals"));
    m_stampIntervalText = named(new QLineEdit(adding), QStringLiteral("txtStampIntervals"));
    m_stampPause = named(
        new QCheckBox(QStringLiteral("Pause detection - additional date/time stamp after communication pauses for "),
                      adding),
        QStringLiteral("chkStampPause"));
    m_stampPauseText = named(new QLineEdit(adding), QStringLiteral("txtStampPause"));
    grid->addWidget(label1, 0, 0, 1, 3);
    grid->addWidget(m_timeStamp, 1, 0, 1, 3);
    grid->addWidget(m_dateStamp, 2, 0, 1, 3);
    grid->addWidget(m_stampNewLine, 3, 0, 1, 3);
    grid->addWidget(m_stampIntervals, 4, 0);
    grid->addWidget(m_stampIntervalText, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("seconds"), adding), 4, 2);
    grid->addWidget(m_stampPause, 5, 0);
    grid->addWidget(m_stampPauseText, 5, 1);
    grid->addWidget(new QLabel(QStringLiteral("seconds"), adding), 5, 2);
    for (QLineEdit* box : {m_stampIntervalText, m_stampPauseText}) {
        box->setMaximumWidth(80);
        // The box owns its filter, so the two are destroyed together. The filter sees key presses
        // only; the range and form of the number are tested in checkStampInterval.
        box->installEventFilter(new NumericKeyFilter(box));
    }
    layout->addWidget(adding);

    auto* format = new QGroupBox(QStringLiteral("Time Format"), page);
    auto* formatLayout = new QVBoxLayout(format);
    m_timeResolutions[0] = new QRadioButton(QStringLiteral("1/1000 seconds resolution (format 23:59:59.999)"), format);
    m_timeResolutions[1] =
        new QRadioButton(QStringLiteral("1/100 seconds resolution (23:59:59.99, as in Travinel V1.0-V1.8)"), format);
    m_timeResolutions[2] = new QRadioButton(QStringLiteral("1 seconds resolution (format 23:59:59)"), format);
    // Index 0 stands for thousandths, 1 for hundredths and 2 for whole seconds. The option values
    // are derived from these positions.
    for (size_t i = 0; i < m_timeResolutions.size(); ++i) {
        m_timeResolutions[i]->setObjectName(QStringLiteral("optTimeResolution%1").arg(i));
        formatLayout->addWidget(m_timeResolutions[i]);
    }
    layout->addWidget(format);
    layout->addStretch(1);

    connect(m_stampIntervals, &QCheckBox::clicked, this, &frmOptions::updateOptionControlStates);
    connect(m_stampPause, &QCheckBox::clicked, this, &frmOptions::updateOptionControlStates);
}

void frmOptions::Form_Load()
{
    const UserOptions& o = m_options.values;
    m_backColor->setColor(colorFromOption(o.colors.DispBack));
    for (size_t k = 0; k < 3; ++k) {
        m_textColors[k]->setColor(colorFromOption(o.colors.CommTextColor[k]));
        m_bold[k]->setChecked(o.textSetup.CommTextBold[k]);
        m_italic[k]->setChecked(o.textSetup.CommTextItalics[k]);
        m_underline[k]->setChecked(o.textSetup.CommTextUnderline[k]);
    }
    // Sets the text rather than a list entry, so a stored size outside the list, such as 14, is
    // shown as well.
    m_fontSize->setEditText(QString::number(o.textSetup.DispFontSize));
    for (size_t i = 0; i < 4; ++i)
        m_displayModes[i]->setChecked(o.textSetup.CommDisplayModeEnabled[i]);
    // Only the value 1 selects plain text; any other stored value shows as formatted output.
    m_outputFormats[o.textSetup.plainTextDisplay == 1 ? 1 : 0]->setChecked(true);
    m_controlCharNames->setChecked(o.textSetup.ControlCharNameInASCII);
    m_controlCharSuppress->setChecked(o.textSetup.ControlCharSuppress);
    m_dateStamp->setChecked(o.stamp.Date);
    m_timeStamp->setChecked(o.stamp.Time);
    m_stampNewLine->setChecked(o.stamp.NewLine);
    // Two flags are mapped to three buttons. Without MilliSeconds the choice is 2, whatever the
    // other flag says; with it, MilliSecondsV18Stamp decides between 1 and 0.
    m_timeResolutions[!o.stamp.MilliSeconds ? 2 : (o.stamp.MilliSecondsV18Stamp ? 1 : 0)]->setChecked(true);
    m_stampIntervals->setChecked(o.stamp.AdditionalStampIntervals);
    // The options hold milliseconds and the box shows seconds: 1500 becomes 1.5. Dividing by
    // 1000.0 rather than 1000 keeps the fraction.
    m_stampIntervalText->setText(intervalText(o.stamp.AdditionalStampIntervalsMs / 1000.0));
    m_stampPause->setChecked(o.stamp.AdditionalStampPause);
    m_stampPauseText->setText(intervalText(o.stamp.AdditionalStampPauseMs / 1000.0));

    // The page is filled from the stored string, not from the table in use, which this dialog
    // leaves alone until applyAndClose.
    ControlCharShortcutTable table;
    userShortcutsFromString(o.edit.userShortcuts, table);
    m_shortcutPage->load(table);
    showPage(0);
    // Needed after loading, because setting the check boxes and radio buttons from code does not
    // emit the clicked signals this is connected to.
    updateOptionControlStates();
}

QColor frmOptions::line1Color() const { return m_styleLine->palette().color(QPalette::WindowText); }

void frmOptions::updateOptionControlStates()
{
    const bool rich = m_outputFormats[0]->isChecked();
    QPalette p = m_styleLine->palette();
    // The line is greyed through its colour and stays enabled itself. The colour is read from the
    // dialog's palette, not the line's own, because the line's palette is overwritten here and
    // would no longer hold the normal colour to return to.
    p.setColor(QPalette::WindowText, palette().color(rich ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    m_styleLine->setPalette(p);
    for (size_t k = 0; k < 3; ++k) {
        m_textColorLabels[k]->setEnabled(rich);
        m_textColors[k]->setEnabled(rich);
        m_bold[k]->setEnabled(rich);
        m_italic[k]->setEnabled(rich);
        m_underline[k]->setEnabled(rich);
    }
    m_boldHead->setEnabled(rich);
    m_italicHead->setEnabled(rich);
    m_underlineHead->setEnabled(rich);
    // The two interval boxes depend on their own check boxes and not on the output format.
    m_stampIntervalText->setEnabled(m_stampIntervals->isChecked());
    m_stampPauseText->setEnabled(m_stampPause->isChecked());
}

QColor frmOptions::pickColor(const QColor& oldColor)
{
    try {
        const std::optional<QColor> chosen = m_ui.chooseColor(this, oldColor);
        // An empty result means that the user cancelled.
        return chosen ? *chosen : oldColor;
    } catch (const std::exception& error) {
        // A chooser that fails counts as cancelled: the swatch keeps its colour.
        logPassedOverFailure(QStringLiteral("Choosing a colour"), error);
        return oldColor;
    }
}

int frmOptions::fontSizeFromText() const
{
    const double size = roundHalfEven(lenientNumber(m_fontSize->currentText()));
    // Applies the same limits of 6 and 32 as checkFontSize, so the stored size is in range even if
    // the text has not been through that check. Clamping before the cast also keeps the conversion
    // to int within range.
    return static_cast<int>(std::clamp(size, 6.0, 32.0));
}

bool frmOptions::checkFontSize()
{
    // Only text outside the limits is replaced: 4 becomes 6 and 40 becomes 32. A size within them
    // stays as typed, even with a fraction, and is rounded by fontSizeFromText when it is stored.
    const double size = roundHalfEven(lenientNumber(m_fontSize->currentText()));
    if (size < 6)
        m_fontSize->setEditText(QStringLiteral("6"));
    else if (size > 32)
        m_fontSize->setEditText(QStringLiteral("32"));
    return true;
}

bool frmOptions::checkStampInterval(QLineEdit* box, QString& message)
{
    // The boxes differ in their lower limit only; the upper limit is the same for both.
    const double minimum = box == m_stampPauseText ? kPauseMinimum : kIntervalMinimum;
    double value = 0;
    bool ok = strictNumber(box->text(), value);
    if (!ok) {
        // Text that is not a number is replaced by the minimum, and ok stays false so that the
        // user is told.
        value = minimum;
    } else {
        // Both sides of the comparison are narrowed to single precision. With a minimum of 0.1,
        // for instance, a typed 0.1 would otherwise be compared as 0.10000000149 against 0.1;
        // narrowed alike, the two are equal and the limit itself is accepted.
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
    // The box is rewritten even when the value was fine, so it shows the number in its standard
    // form. After a refusal it already holds the nearest limit, or the minimum for unreadable
    // text, and message is set only in that case.
    box->setText(intervalText(static_cast<float>(value)));
    if (!ok)
        message = kIllegalValue;
    return ok;
}

bool frmOptions::checkDisplayMode(int index, QString& message)
{
    // One ticked box is enough, whichever it is, so this check passes for every box as long as any
    // mode remains.
    for (QCheckBox* box : m_displayModes)
        if (box->isChecked())
            return true;
    // Ticks the box being checked again, so that at least one mode is on before the message is
    // shown.
    m_displayModes[static_cast<size_t>(index)]->setChecked(true);
    message = QStringLiteral("At least one of the display modes (ASCII, HEX, ...) must be selected.");
    return false;
}

void frmOptions::applyAndClose()
{
    UserOptions& o = m_options.values;
    o.colors.DispBack = colorToOption(m_backColor->color());
    for (size_t k = 0; k < 3; ++k)
        o.colors.CommTextColor[k] = colorToOption(m_textColors[k]->color());
    for (size_t k = 0; k < 3; ++k) {
        // Anything but unticked counts as on, including a partly checked state.
        o.textSetup.CommTextBold[k] = m_bold[k]->checkState() != Qt::Unchecked;
        o.textSetup.CommTextItalics[k] = m_italic[k]->checkState() != Qt::Unchecked;
        o.textSetup.CommTextUnderline[k] = m_underline[k]->checkState() != Qt::Unchecked;
    }
    // Taken through fontSizeFromText and not from the raw text, so the stored size is a whole
    // number within the limits.
    o.textSetup.DispFontSize = fontSizeFromText();
    for (size_t i = 0; i < 4; ++i)
        o.textSetup.CommDisplayModeEnabled[i] = m_displayModes[i]->isChecked();
    o.textSetup.plainTextDisplay = m_outputFormats[1]->isChecked() ? 1 : 0;
    o.textSetup.ControlCharNameInASCII = m_controlCharNames->isChecked();
    o.textSetup.ControlCharSuppress = m_controlCharSuppress->isChecked();
    o.stamp.Date = m_dateStamp->isChecked();
    o.stamp.Time = m_timeStamp->isChecked();
    o.stamp.NewLine = m_stampNewLine->isChecked();
    // Reverses the mapping in Form_Load: thousandths give true and false for the two flags,
    // hundredths give true and true, whole seconds give false and false.
    o.stamp.MilliSeconds = m_timeResolutions[0]->isChecked() || m_timeResolutions[1]->isChecked();
    o.stamp.MilliSecondsV18Stamp = m_timeResolutions[1]->isChecked();
    double seconds = 0;
    o.stamp.AdditionalStampIntervals = m_stampIntervals->isChecked();
    // Unreadable text leaves the stored interval as it was. Rounding matters because the value
    // passes through single precision: 0.29 becomes about 0.28999999, or 289.99999 milliseconds,
    // which a plain cast would cut to 289 where lround gives 290.
    if (strictNumber(m_stampIntervalText->text(), seconds))
        o.stamp.AdditionalStampIntervalsMs = static_cast<int>(std::lround(static_cast<float>(seconds) * 1000.0));
    o.stamp.AdditionalStampPause = m_stampPause->isChecked();
    // The pause length is stored even when its check box is off, so the number is still there when
    // the option is turned on again.
    if (strictNumber(m_stampPauseText->text(), seconds))
        o.stamp.AdditionalStampPauseMs = static_cast<int>(std::lround(static_cast<float>(seconds) * 1000.0));

    // The shortcuts go to two places: as a string into the options, which has to happen before
    // they are saved, and into the shared table returned by userShortcutTable.
    o.edit.userShortcuts = userShortcutsToString(m_shortcutPage->workingShortcuts());
    copyUserShortcuts(userShortcutTable(), m_shortcutPage->workingShortcuts());
    const bool saved = m_options.saveAllSettings(false);
    m_host.clearDisplayOverload();
    // Runs whether or not the save worked, since the options in memory are already the new ones.
    // The warning follows afterwards, and the dialog closes in both cases.
    applyToWindow();
    if (!saved)
        warn(kOptionsNotSaved);
    accept();
}
