/*
 * Builds the choices offered in the two channel boxes and keeps the result of checking what was
 * entered there. Both lists grow in step, so an index means the same kind of entry in each, and
 * tap partners share a position.
 */
#include "settings/dialogs/channellists.h"

#include "settings/programoptions.h"

ChannelLists buildChannelLists(const QStringList& serialPortLines, bool monitoring, const QStringList& taps1,
                               const QStringList& taps2, const QStringList& networks)
{
    ChannelLists lists;
    for (const QString& line : serialPortLines) {
        if (line.isEmpty())
            continue;
        lists.channel1.append(line);
        lists.channel2.append(line);
    }
    // The heading goes in only once a port is known to exist, so no section is left empty.
    if (!lists.channel1.isEmpty()) {
        lists.channel1.prepend(channellists::kSerialPortsSeparator);
        lists.channel2.prepend(channellists::kSerialPortsSeparator);
    }
    if (monitoring) {
        const qsizetype tapsAt = lists.channel1.size();
        // A tap without a partner is dropped: with 3 and 2 entries, two pairs are listed.
        const qsizetype pairs = std::min(taps1.size(), taps2.size());
        for (qsizetype i = 0; i < pairs; ++i) {
            lists.channel1.append(taps1[i]);
            lists.channel2.append(taps2[i]);
        }
        if (pairs > 0) {
            // Inserted at the place noted before the taps were added. With two ports and their
            // heading that is index 3 in both lists.
            lists.channel1.insert(tapsAt, channellists::kTapsSeparator);
            lists.channel2.insert(tapsAt, channellists::kTapsSeparator);
        }
    }
    if (!networks.isEmpty()) {
        lists.channel1.append(channellists::kNetworksSeparator);
        lists.channel2.append(channellists::kNetworksSeparator);
        lists.channel1.append(networks);
        lists.channel2.append(networks);
    }
    return lists;
}

bool isSeparatorLine(const QString& entry) { return entry.startsWith(QLatin1String("--- ")); }

QString stripPortDescription(const QString& text)
{
    QString result = text;
    const qsizetype open = text.indexOf(u'(');
    // Cuts at the first opening parenthesis, so "COM3 (USB (A))" gives "COM3". Text that does not
    // end in a closing one keeps its parentheses.
    if (text.endsWith(u')') && open >= 0)
        result = text.left(open);
    return result.trimmed();
}

void seedRecentNetworks(ProgramOptions& options)
{
    QStringList entries;
    // A filled first entry marks the list as in use, and the examples are then left out.
    if (options.getRecentList(RecentNetworks, entries) && !entries.value(0).isEmpty())
        return;
    for (const QString& example :
         {QStringLiteral("PIPE:MyNamedPipe"), QStringLiteral("USBHID:4D8:3F"), QStringLiteral("UDP:LOCALHOST:10001"),
          QStringLiteral("SERVER:504"), channellists::kExampleTcpClient, QStringLiteral("10.0.0.1:4001")})
        options.addToRecentList(RecentNetworks, example);
}

ChannelBoxCheck::ChannelBoxCheck()
{
    // Takes the canonical text from the same check that entered texts go through, so settings are
    // filled before the first check.
    const ChannelSettingsCheck start = checkChannelSettings(QStringLiteral("COM1"));
    m_type = start.type;
    m_settings = start.canonical;
}

void ChannelBoxCheck::check(const QString& text, const DevicePathResolver& resolveDevicePath)
{
    const ChannelSettingsCheck result = checkChannelSettings(text, resolveDevicePath);
    m_rejected = !result.accepted;
    m_message = result.message;
    // The verdict and message are already updated here, while type and settings keep the last
    // accepted text.
    if (m_rejected)
        return;
    m_type = result.type;
    m_settings = result.canonical;
}
