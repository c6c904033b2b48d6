#include "scripting/scriptdialogs.h"

#include <cstdio>

namespace {

enum MsgBoxResult { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

} // namespace

int msgBoxDefaultResult(int flags)
{
    static const std::vector<std::vector<int>> sets{{vbOK},           {vbOK, vbCancel},        {vbAbort, vbRetry, vbIgnore},
                                                    {vbYes, vbNo, vbCancel}, {vbYes, vbNo}, {vbRetry, vbCancel}};
    const int set = flags & 0x0F;
    const std::vector<int>& buttons = set < int(sets.size()) ? sets[size_t(set)] : sets[0];
    const int index = (flags >> 8) & 0x03;
    return index < int(buttons.size()) ? buttons[size_t(index)] : buttons[0];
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
    return true;
}
