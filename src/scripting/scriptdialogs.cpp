/*
 * Answers message and input boxes without showing them. The button set and the default button are
 * worked out from the flags, so that a box returns what pressing its default button would.
 */
#include "scripting/scriptdialogs.h"

#include <cstdio>

std::vector<int> msgBoxButtons(int flags)
{
    static const std::vector<std::vector<int>> sets{{vbOK},           {vbOK, vbCancel},        {vbAbort, vbRetry, vbIgnore},
                                                    {vbYes, vbNo, vbCancel}, {vbYes, vbNo}, {vbRetry, vbCancel}};
    // The low four bits choose the set: 4 gives Yes and No. Values from 6 up have no set and fall
    // back to OK alone.
    const int set = flags & 0x0F;
    return set < int(sets.size()) ? sets[size_t(set)] : sets[0];
}

int msgBoxDefaultIndex(int flags)
{
    // Flags 260 (256 + 4) give index 1, which is No. An index beyond the set falls back to the
    // first button.
    const int index = (flags >> 8) & 0x03;
    return index < int(msgBoxButtons(flags).size()) ? index : 0;
}

int msgBoxDefaultResult(int flags)
{
    return msgBoxButtons(flags)[size_t(msgBoxDefaultIndex(flags))];
}

void HeadlessScriptDialogs::echo(const QString& kind, const QString& title, const QString& text) const
{
    if (!m_echo)
        return;
    const QString caption = title.isEmpty() && m_appTitle ? m_appTitle() : title;
    std::fprintf(stderr, "%s [%s]: %s\n", qPrintable(caption), qPrintable(kind), qPrintable(text));
    std::fflush(stderr);
}

int HeadlessScriptDialogs::messageBox(const QString& prompt, int buttons, const QString& title)
{
    echo(QStringLiteral("script message"), title, prompt);
    return msgBoxDefaultResult(buttons);
}

bool HeadlessScriptDialogs::inputBox(const QString& prompt, const QString& title, const QString& defaultText,
                                     QString& answer)
{
    echo(QStringLiteral("script input"), title, prompt + QStringLiteral(" -> ") + defaultText);
    answer = defaultText;
    // Counts as confirmed even when the default text is empty.
    return true;
}
