/*
 * Moves each group of options between its struct and its section of the settings store, with a
 * load and a save function per group. Loading repairs as it goes: absent keys get defaults, and
 * numbers are clamped or replaced so that the rest of the program sees values in range. Saving
 * writes the fields mostly as they are and leaves range checks to the next load. Key names and
 * text forms must match between the two functions of a group. Multi-line texts travel in
 * hexadecimal form, and stamp times change unit between milliseconds in memory and hundredths of a
 * second in the store.
 */
#include "optiongroups.h"

#include "settings/optionconvert.h"
#include "settings/settingsstore.h"

#include "core/pathutil.h"

#include <cmath>

namespace {

// Section names as stored. Changing one makes the values users have already saved under it
// unreachable.
const QString kSettings = QStringLiteral("Settings");
const QString kScripting = QStringLiteral("Scripting");
const QString kTextSetup = QStringLiteral("TextSetup");
const QString kColors = QStringLiteral("Colors");
const QString kStamp = QStringLiteral("Stamp");
const QString kLogFile = QStringLiteral("LogFile");
const QString kEdit = QStringLiteral("Edit");
const QString kExpert = QStringLiteral("Expert");

// Line end of the HTML header template, the same on every platform.
const QString kCrLf = QStringLiteral("\r\n");

// Reads a key strictly; the held value stays when the text does not convert.
void readStrict(const SettingsStore& store, const QString& section, const QString& key, int defaultValue, int& value,
                NumberWidth width)
{
    // An absent key supplies the default as text and so overwrites the held value; a text that is
    // present but unreadable or too large for the width does not.
    strictConvert(getOption(store, section, key, QString::number(defaultValue)), value, width);
}

// A multi-line text in hexadecimal form; an absent key leaves the text (cut to the limit).
void readEncoded(const SettingsStore& store, const QString& section, const QString& key, QString& value)
{
    // The held text serves as its own default and makes the round trip through the hexadecimal
    // form, so for an absent key characters without a Windows-1252 code also come back as "?".
    value = decodeSettingText(getOption(store, section, key, encodeSettingText(value)));
}

// Stamp interval in milliseconds from its stored hundredths of a second.
int readStampMs(const SettingsStore& store, const QString& key, const QString& defaultText, int low, int high)
{
    // One hundredth is 10 ms: "500" gives 5000 ms and " 2.5" gives 25 ms. The lenient reading
    // accepts the leading blank that formatTenths writes and expects "." in every locale.
    const double ms = lenientNumber(getOption(store, kStamp, key, defaultText)) * 10.0;
    // Clamped while still a double, so a huge stored number cannot overflow the int.
    return int(qBound(double(low), roundHalfEven(ms), double(high)));
}

// The number follows the word directly, as in "CommTextBold2".
QString styleKey(const char* word, int style) { return QLatin1String(word) + QString::number(style); }
// The blank before the number is part of the stored key, as in "CommDisplayModeEnabled 0".
QString enabledKey(int index) { return QStringLiteral("CommDisplayModeEnabled ") + QString::number(index); }

// Runs in step with kColorDefaults: index n names the key, its default and the element of
// CommTextColor.
const char* const kColorKeys[] = {"CmtTextColor", "Dir1TextColor", "Dir2TextColor"};
constexpr int kColorDefaults[] = {426244, 10944549, 208};
// Largest 24-bit number, the upper limit for each loaded color.
constexpr int kMaxColor = 16777215;

// LogFile keys in their stored order, with the representation each one enables.
struct LogKey {
    const char* key;
    // Index into logRepresentationEnabled, which differs from the position in kLogKeys: "Decimal"
    // stands second but uses index 2, "HEX" third with index 1.
    int representation;
    bool defaultValue;
};
constexpr LogKey kLogKeys[] = {{"ASCII", 0, true}, {"Decimal", 2, false}, {"HEX", 1, false}, {"Binary", 3, false}};

} // namespace

// ---- HTML log templates ----

QString defaultHtmlLogHeaderTemplate()
{
    // The words between percent signs are placeholders and stay in the template as they are. The p
    // and span elements opened in the last line remain open for the log data; the footer template
    // closes them.
    const char* const lines[] = {
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" \"http://www.w3.org/TR/html4/loose.dtd\">",
        "<html>",
        "<head>",
        "<title>Travinel Log File</title>",
        "<meta name=\"description\" content=\"Travinel Log File\">",
        "</head>",
        "<body bgcolor=#%BACKCOLOR% text=#000000>",
        "<h3>%HEADERMSG%</h3>",
        "<p><span style=\"white-space:pre-wrap;font-family:'Courier New', Courier, monospace; font-size:small\">",
    };
    QString text;
    for (const char* line : lines)
        text += QLatin1String(line) + kCrLf;
    return text;
}

QString defaultHtmlLogFooterTemplate()
{
    // Closes, in reverse order, what the header template leaves open, so a change to the elements
    // of one needs the same change in the other.
    return QStringLiteral("</span></p>\r\n<h3>%FOOTERMSG%</h3>\r\n</body>\r\n</html>\r\n");
}

QString defaultHtmlLogDataElementTemplate()
{
    // One colored span for a piece of data; it sits inside the span that the header template
    // opens.
    return QStringLiteral("<span style=\"color:#%TEXTCOLOR%\">%DATA%</span>");
}

void setDefaultHtmlTemplates(LogFileOptions& options)
{
    // Overwrites all three templates, including edited ones.
    options.htmlLogHeaderTemplate = defaultHtmlLogHeaderTemplate();
    options.htmlLogFooterTemplate = defaultHtmlLogFooterTemplate();
    options.htmlLogDataElementTemplate = defaultHtmlLogDataElementTemplate();
}

// ---- Settings (paths) ----

void loadPaths(const SettingsStore& store, PathOptions& o)
{
    // Fallback for both the project and the script directory; the log path falls back to an empty
    // text instead.
    const QString documents = getDocumentsFolder();
    o.projectDirectory = getOption(store, kSettings, QStringLiteral("ProjectPath"), documents);
    o.scriptDirectory = getOption(store, kSettings, QStringLiteral("ScriptPath"), documents);
    o.logBaseFilePath = getOption(store, kSettings, QStringLiteral("LogBaseFilePath"), QString());
    o.skipWelcomeScreen = getBoolSetting(store, kSettings, QStringLiteral("SkipScriptingWelcomeScreen"), false);
}

void savePaths(SettingsStore& store, const PathOptions& o)
{
    saveOption(store, kSettings, QStringLiteral("ProjectPath"), o.projectDirectory);
    saveOption(store, kSettings, QStringLiteral("ScriptPath"), o.scriptDirectory);
    saveOption(store, kSettings, QStringLiteral("LogBaseFilePath"), o.logBaseFilePath);
    saveBoolSetting(store, kSettings, QStringLiteral("SkipScriptingWelcomeScreen"), o.skipWelcomeScreen);
}

// ---- Scripting ----

void loadScriptEditorSettings(const SettingsStore& store, ScriptEditorOptions& o)
{
    // The word saved for this key begins with a capital letter, which reads back the same because
    // parseBoolText ignores case.
    o.externalEditorInUse = getBoolSetting(store, kScripting, QStringLiteral("UseExternalEditor"), false);
    // Without a stored key the text already held in o is kept, so the caller's initial value acts
    // as the default.
    readEncoded(store, kScripting, QStringLiteral("ExternalEditorConfig"), o.applicationControlText);
}

void saveScriptEditorSettings(SettingsStore& store, const ScriptEditorOptions& o)
{
    // This one key is written as a Boolean word, not as true/false.
    saveOption(store, kScripting, QStringLiteral("UseExternalEditor"), boolWord(o.externalEditorInUse));
    // Encoded because the text may hold line breaks; what lies beyond 4096 characters is not
    // saved.
    saveOption(store, kScripting, QStringLiteral("ExternalEditorConfig"), encodeSettingText(o.applicationControlText));
}

// ---- TextSetup ----

void loadTextSetup(const SettingsStore& store, TextSetupOptions& o)
{
    readStrict(store, kTextSetup, QStringLiteral("DispSequListRepresentation"), 0, o.sequenceDisplayMode,
               NumberWidth::Int32);
    // Only ASCII, HEX, Decimal and Binary exist.
    if (o.sequenceDisplayMode < 0 || o.sequenceDisplayMode > 3)
        o.sequenceDisplayMode = 0;
    // The edit mode has no key of its own. It restarts from the display mode at each load, so it
    // must be set after the range check.
    o.sequenceEditMode = o.sequenceDisplayMode;
    for (int n = 0; n < 3; ++n) {
        // An unreadable Boolean gives the default named here, unlike readStrict, which would keep
        // the held value.
        o.CommTextBold[n] = getBoolSetting(store, kTextSetup, styleKey("CommTextBold", n), false);
        o.CommTextItalics[n] = getBoolSetting(store, kTextSetup, styleKey("CommTextItalics", n), false);
        o.CommTextUnderline[n] = getBoolSetting(store, kTextSetup, styleKey("CommTextUnderline", n), false);
    }
    // The width check comes first: "100" fits and is clamped to 32, while "70000" does not fit and
    // leaves the held size, which the next line still brings into 6 to 32.
    readStrict(store, kTextSetup, QStringLiteral("DispFontSize"), 10, o.DispFontSize, NumberWidth::Int16);
    o.DispFontSize = qBound(6, o.DispFontSize, 32);
    int format = 0;
    // Numbers above 0 count as 1, and 0 or less as 0.
    if (strictConvert(getOption(store, kTextSetup, QStringLiteral("DispCommWindowFormat"), QStringLiteral("0")), format,
                      NumberWidth::Int16))
        o.plainTextDisplay = format > 0 ? 1 : 0;
    // Also covers a text that did not convert, where the value held before may be something other
    // than 0 or 1.
    o.plainTextDisplay = o.plainTextDisplay > 0 ? 1 : 0;
    readStrict(store, kTextSetup, QStringLiteral("ActualCommDisplayMode"), 0, o.currentCommWindow, NumberWidth::Int32);
    // Keeps the number within the four indexes 0 to 3 that CommDisplayModeEnabled has.
    o.currentCommWindow = qBound(0, o.currentCommWindow, 3);
    for (int i = 0; i < 4; ++i) {
        int enabled = 0;
        // The first three modes default to on and the fourth to off. A nonzero number counts as
        // on, and an unreadable text leaves the held flag.
        if (strictConvert(getOption(store, kTextSetup, enabledKey(i), i < 3 ? QStringLiteral("1") : QStringLiteral("0")),
                          enabled, NumberWidth::Int16))
            o.CommDisplayModeEnabled[i] = enabled != 0;
    }
    o.ControlCharNameInASCII = getBoolSetting(store, kTextSetup, QStringLiteral("ControlCharNameInASCII"), true);
    o.ControlCharSuppress = getBoolSetting(store, kTextSetup, QStringLiteral("ControlCharSuppress"), false);
}

void saveTextSetup(SettingsStore& store, const TextSetupOptions& o)
{
    // sequenceEditMode is not written, so a differing edit mode does not outlast the session.
    saveOption(store, kTextSetup, QStringLiteral("DispSequListRepresentation"), QString::number(o.sequenceDisplayMode));
    for (int n = 0; n < 3; ++n) {
        saveBoolSetting(store, kTextSetup, styleKey("CommTextBold", n), o.CommTextBold[n]);
        saveBoolSetting(store, kTextSetup, styleKey("CommTextItalics", n), o.CommTextItalics[n]);
        saveBoolSetting(store, kTextSetup, styleKey("CommTextUnderline", n), o.CommTextUnderline[n]);
    }
    saveOption(store, kTextSetup, QStringLiteral("DispFontSize"), QString::number(o.DispFontSize));
    saveOption(store, kTextSetup, QStringLiteral("DispCommWindowFormat"), QString::number(o.plainTextDisplay));
    saveOption(store, kTextSetup, QStringLiteral("ActualCommDisplayMode"), QString::number(o.currentCommWindow));
    // Written as 1 or 0, not with saveBoolSetting: loadTextSetup reads these keys with
    // strictConvert, which refuses "true" and "false".
    for (int i = 0; i < 4; ++i)
        saveOption(store, kTextSetup, enabledKey(i),
                   o.CommDisplayModeEnabled[i] ? QStringLiteral("1") : QStringLiteral("0"));
    saveBoolSetting(store, kTextSetup, QStringLiteral("ControlCharNameInASCII"), o.ControlCharNameInASCII);
    saveBoolSetting(store, kTextSetup, QStringLiteral("ControlCharSuppress"), o.ControlCharSuppress);
}

// ---- Colors ----

void loadColors(const SettingsStore& store, ColorOptions& o)
{
    readStrict(store, kColors, QStringLiteral("DispBack"), kMaxColor, o.DispBack, NumberWidth::Int32);
    // Clamps negative numbers to 0 and larger ones to kMaxColor, whether they were just read or
    // already held.
    o.DispBack = qBound(0, o.DispBack, kMaxColor);
    for (int n = 0; n < 3; ++n) {
        readStrict(store, kColors, QLatin1String(kColorKeys[n]), kColorDefaults[n], o.CommTextColor[n],
                   NumberWidth::Int32);
        o.CommTextColor[n] = qBound(0, o.CommTextColor[n], kMaxColor);
    }
}

void saveColors(SettingsStore& store, const ColorOptions& o)
{
    // Colors are stored as plain decimal numbers, the form readStrict expects.
    saveOption(store, kColors, QStringLiteral("DispBack"), QString::number(o.DispBack));
    for (int n = 0; n < 3; ++n)
        saveOption(store, kColors, QLatin1String(kColorKeys[n]), QString::number(o.CommTextColor[n]));
}

// ---- Stamp ----

void loadStampSettings(const SettingsStore& store, StampOptions& o)
{
    o.Date = getBoolSetting(store, kStamp, QStringLiteral("Date"), true);
    o.Time = getBoolSetting(store, kStamp, QStringLiteral("Time"), true);
    o.NewLine = getBoolSetting(store, kStamp, QStringLiteral("NewLine"), true);
    o.MilliSeconds = getBoolSetting(store, kStamp, QStringLiteral("MilliSeconds"), true);
    o.MilliSecondsV18Stamp = getBoolSetting(store, kStamp, QStringLiteral("MilliSecondsV18Stamp"), false);
    o.AdditionalStampIntervals = getBoolSetting(store, kStamp, QStringLiteral("AdditionalStampIntervals"), false);
    // The default "500" means 5000 ms. A stored "5" gives 50 ms and is raised to the lower limit
    // of 100 ms.
    o.AdditionalStampIntervalsMs =
        readStampMs(store, QStringLiteral("AdditionalStampIntervalsSeconds"), QStringLiteral("500"), 100, 99000);
    o.AdditionalStampPause = getBoolSetting(store, kStamp, QStringLiteral("AdditionalStampPause"), false);
    // The default "50" means 500 ms. The lower limit of 2 ms matches the smallest pause that
    // saveStampSettings writes.
    o.AdditionalStampPauseMs =
        readStampMs(store, QStringLiteral("AdditionalStampPauseSeconds"), QStringLiteral("50"), 2, 99000);
}

void saveStampSettings(SettingsStore& store, const StampOptions& o)
{
    saveBoolSetting(store, kStamp, QStringLiteral("Date"), o.Date);
    saveBoolSetting(store, kStamp, QStringLiteral("Time"), o.Time);
    saveBoolSetting(store, kStamp, QStringLiteral("NewLine"), o.NewLine);
    saveBoolSetting(store, kStamp, QStringLiteral("MilliSeconds"), o.MilliSeconds);
    saveBoolSetting(store, kStamp, QStringLiteral("MilliSecondsV18Stamp"), o.MilliSecondsV18Stamp);
    saveBoolSetting(store, kStamp, QStringLiteral("AdditionalStampIntervals"), o.AdditionalStampIntervals);
    // Whole hundredths for the clock interval, never below one.
    const qint64 intervalHundredths = o.AdditionalStampIntervalsMs >= 10 ? o.AdditionalStampIntervalsMs / 10 : 1;
    // formatTenths counts in tenths, so the factor 10 yields a number without a fraction: 500 is
    // passed as 5000 and written " 500".
    saveOption(store, kStamp, QStringLiteral("AdditionalStampIntervalsSeconds"), formatTenths(intervalHundredths * 10));
    saveBoolSetting(store, kStamp, QStringLiteral("AdditionalStampPause"), o.AdditionalStampPause);
    // The pause is written exactly (25 ms as 2.5); 1 ms and less as 0.2.
    const qint64 pauseTenths = o.AdditionalStampPauseMs > 1 ? o.AdditionalStampPauseMs : 2;
    saveOption(store, kStamp, QStringLiteral("AdditionalStampPauseSeconds"), formatTenths(pauseTenths));
}

// ---- LogFile ----

void loadLogFileSettings(const SettingsStore& store, LogFileOptions& o)
{
    for (const LogKey& k : kLogKeys)
        o.logRepresentationEnabled[k.representation] =
            getBoolSetting(store, kLogFile, QLatin1String(k.key), k.defaultValue);
    // Read leniently, so a text that is no number gives 0. "1.5" rounds to 2 and "7" is cut to 2,
    // again before the cast to int.
    const double format = roundHalfEven(lenientNumber(getOption(store, kLogFile, QStringLiteral("Format"), QStringLiteral("0"))));
    o.logFormat = int(qBound(0.0, format, 2.0));
    o.logDisablesCommWindow = getBoolSetting(store, kLogFile, QStringLiteral("CommWindowDisabled"), false);
    o.logNoHeaders = getBoolSetting(store, kLogFile, QStringLiteral("NoHeaders"), false);
    o.logAppendMode = getBoolSetting(store, kLogFile, QStringLiteral("AppendMode"), true);
    // Must come before the three reads below: readEncoded takes the held text as its default, so
    // an absent key would otherwise keep the template of an earlier load.
    setDefaultHtmlTemplates(o);
    readEncoded(store, kLogFile, QStringLiteral("LogHTMLHeader"), o.htmlLogHeaderTemplate);
    readEncoded(store, kLogFile, QStringLiteral("LogHTMLFooter"), o.htmlLogFooterTemplate);
    readEncoded(store, kLogFile, QStringLiteral("LogHTMLDataElement"), o.htmlLogDataElementTemplate);
}

void saveLogFileSettings(SettingsStore& store, const LogFileOptions& o)
{
    // Walks the same table as the load, so a key cannot be paired with a different representation
    // index there and here.
    for (const LogKey& k : kLogKeys)
        saveBoolSetting(store, kLogFile, QLatin1String(k.key), o.logRepresentationEnabled[k.representation]);
    saveOption(store, kLogFile, QStringLiteral("Format"), QString::number(o.logFormat));
    saveBoolSetting(store, kLogFile, QStringLiteral("CommWindowDisabled"), o.logDisablesCommWindow);
    saveBoolSetting(store, kLogFile, QStringLiteral("NoHeaders"), o.logNoHeaders);
    saveBoolSetting(store, kLogFile, QStringLiteral("AppendMode"), o.logAppendMode);
    // The templates contain line breaks, which the hexadecimal form turns into codes. A template
    // longer than 4096 characters is saved without its end.
    saveOption(store, kLogFile, QStringLiteral("LogHTMLHeader"), encodeSettingText(o.htmlLogHeaderTemplate));
    saveOption(store, kLogFile, QStringLiteral("LogHTMLFooter"), encodeSettingText(o.htmlLogFooterTemplate));
    saveOption(store, kLogFile, QStringLiteral("LogHTMLDataElement"), encodeSettingText(o.htmlLogDataElementTemplate));
}

// ---- Edit ----

void loadUserShortcuts(const SettingsStore& store, EditOptions& o)
{
    // The text is taken over as stored, with no check or conversion; kDefaultUserShortcuts stands
    // in for an absent key.
    o.userShortcuts = getOption(store, kEdit, QStringLiteral("Usershortcuts"), kDefaultUserShortcuts);
}

void saveUserShortcuts(SettingsStore& store, const EditOptions& o)
{
    // Written as plain text, not in hexadecimal form, to match the plain read in
    // loadUserShortcuts.
    saveOption(store, kEdit, QStringLiteral("Usershortcuts"), o.userShortcuts);
}

// ---- Expert ----

void loadExpertOptions(const SettingsStore& store, ExpertOptions& o)
{
    // All three switches are off unless the store holds a text that reads as true.
    o.ExpertNoDataForwarding = getBoolSetting(store, kExpert, QStringLiteral("ExpertNoDataForwarding"), false);
    o.ExpertExternalProcessMode = getBoolSetting(store, kExpert, QStringLiteral("ExpertExternalProcessMode"), false);
    o.ExpertDisableComHotplug = getBoolSetting(store, kExpert, QStringLiteral("ExpertDisableComHotplug"), false);
}

void saveExpertOptions(SettingsStore& store, const ExpertOptions& o)
{
    // Saved as lower-case true or false, which getBoolSetting reads back without loss.
    saveBoolSetting(store, kExpert, QStringLiteral("ExpertNoDataForwarding"), o.ExpertNoDataForwarding);
    saveBoolSetting(store, kExpert, QStringLiteral("ExpertExternalProcessMode"), o.ExpertExternalProcessMode);
    saveBoolSetting(store, kExpert, QStringLiteral("ExpertDisableComHotplug"), o.ExpertDisableComHotplug);
}
