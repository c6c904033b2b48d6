/*
 * Gathers, text by text, the characters that have no Windows-1252 byte, and builds one message
 * from them. Places add up over the life of the object and nothing resets them. The message's
 * opening sentence is built even when no place was noted, so ask isEmpty first.
 */
#include "settings/characterloss.h"

#include "core/ansi.h"


void CharacterLoss::check(const QString& text, const QString& where)
{
    QStringList lost;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character beyond the 16-bit range (two code units) never has a byte.
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (!pair && ansi::fromChar(text[i]) >= 0)
            continue;
        const QString character = text.mid(i, pair ? 2 : 1);
        // Steps over the low half of the pair, which would otherwise be tested again as a
        // character of its own.
        if (pair)
            ++i;
        if (!lost.contains(character))
            lost << character;
    }
    if (lost.isEmpty())
        return;
    // Counts places beyond the stored five too: with 7 places the message lists 5 and ends with "2
    // more places".
    ++m_placeCount;
    if (m_places.size() < kPlacesShown)
        m_places.append({lost, where});
}

QString CharacterLoss::message(const QString& fileKind) const
{
    QString text = QStringLiteral("Some characters cannot be kept in the ") + fileKind +
                   QStringLiteral(", which holds Windows-1252 text; they are saved as \"?\":");
    for (const Place& place : m_places) {
        QStringList quoted;
        for (const QString& c : place.characters)
            quoted << u'"' + c + u'"';
        text += QStringLiteral("\r\n- ") + quoted.join(QStringLiteral(", ")) + QStringLiteral(" in ") + place.where;
    }
    const qsizetype more = m_placeCount - m_places.size();
    if (more > 0)
        text += QStringLiteral("\r\n- and in %1 more place%2").arg(more).arg(more == 1 ? "" : "s");
    return text;
}
