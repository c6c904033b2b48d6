/*
 * Builds the record of tuning options by starting from its member defaults and replacing the
 * values the store has a usable text for. Each number passes through readNumber with one of two
 * range rules, made by clampTo and orDefault. The tap descriptions are separate: plain texts,
 * taken without a check.
 */
#include "tweaks.h"

#include "settings/optionconvert.h"

namespace {

const QString kSection = QStringLiteral("Tweaks");

// The default stays unless the text converts; rule() then brings it into range.
template <typename Rule>
void readNumber(const SettingsStore& store, const char* key, int& value, NumberWidth width, Rule rule)
{
    // Converting into a copy keeps the default in value when the conversion fails, whatever that
    // leaves in its output.
    int read = value;
    if (strictConvert(getOption(store, kSection, QLatin1String(key), QString()), read, width))
        value = rule(read);
}

bool readBool(const SettingsStore& store, const char* key, bool defaultValue)
{
    return getBoolSetting(store, kSection, QLatin1String(key), defaultValue);
}

} // namespace

Tweaks loadTweaks(const SettingsStore& store)
{
    Tweaks t;
    // Moves a value to the nearest bound: for MaximumSequenceLen 100 becomes 1024 and 9000 becomes
    // 4096. The inner lambda copies the bounds, as it outlives this call.
    const auto clampTo = [](int low, int high) { return [=](int v) { return qBound(low, v, high); }; };
    // Gives up an out-of-range value for the fallback instead of the nearest bound: a
    // KavrinTimeMode of 3 becomes 1, not 2.
    const auto orDefault = [](int low, int high, int fallback) {
        return [=](int v) { return v < low || v > high ? fallback : v; };
    };
    t.ScriptSafeSubset = readBool(store, "ScriptSafeSubset", t.ScriptSafeSubset);
    readNumber(store, "MaximumSequenceLen", t.MaximumSequenceLen, NumberWidth::Int32, clampTo(1024, 4096));
    readNumber(store, "MaximumSequenceListSize", t.MaximumSequenceListSize, NumberWidth::Int32, clampTo(1024, 2048));
    readNumber(store, "TimingTxFifoSize", t.TimingTxFifoSize, NumberWidth::Int16, clampTo(0, 256));
    readNumber(store, "TimingBreakBitLength", t.TimingBreakBitLength, NumberWidth::Int16, clampTo(1, 256));
    readNumber(store, "EditCharacterColorMode", t.EditCharacterColorMode, NumberWidth::Int16, orDefault(0, 1, 0));
    readNumber(store, "KavrinTimeMode", t.KavrinTimeMode, NumberWidth::Int16, orDefault(0, 2, 1));
    readNumber(store, "RtfAnsiCodepage", t.RtfAnsiCodepage, NumberWidth::Int16, orDefault(437, 1361, 1252));
    t.FrameBasedMatching = readBool(store, "FrameBasedMatching", t.FrameBasedMatching);
    t.NoParallelMatching = readBool(store, "NoParallelMatching", t.NoParallelMatching);
    t.ShowFrameErrors = readBool(store, "ShowFrameErrors", t.ShowFrameErrors);
    readNumber(store, "ComWaitTimeout", t.ComWaitTimeout, NumberWidth::Int16, clampTo(1, 1000));
    return t;
}

FtdiTapDescriptions readFtdiTapDescriptions(const SettingsStore& store)
{
    // The order has to follow the members A, B and Pro, since nothing here names them.
    return {getOption(store, kSection, QStringLiteral("FTDITapDescriptionA"), QStringLiteral("Dual RS232 A")),
            getOption(store, kSection, QStringLiteral("FTDITapDescriptionB"), QStringLiteral("Dual RS232 B")),
            getOption(store, kSection, QStringLiteral("FTDITapDescriptionPro"), QStringLiteral("FT245R USB FIFO"))};
}
