/*
 * Turns the command line into a descriptor and a port map, then runs the server on the Qt event
 * loop until its connection closes. All arguments are parsed before the library is touched, so a
 * bad one returns kExitUsage with nothing to undo. The port map enters the shared library object
 * before the server that works with it is built.
 */
#include "channelhost/modcommsrvmain.h"

#include "channelhost/channelhostserver.h"
#include "platform/system/processpriority.h"
#include "comm/helperlibrarybinding.h"
#include "core/internalerror.h"
#include "platform/helperlib/comportmap.h"
#include "platform/helperlib/helperlibrary.h"
#include "platform/system/packetsocket.h"

#include <QCoreApplication>
#include <QMap>

#include <cstdio>

namespace channelhost {

namespace {

int usage(const char* why)
{
    std::fprintf(stderr, "TravinelChannelHost: %s\nThe channel host is started by Travinel Studio.\n", why);
    return kExitUsage;
}

} // namespace

int Main(const QStringList& arguments)
{
    setProgramName(QStringLiteral("TravinelChannelHost"));
    setInternalErrorPresenter(nullptr);

    int fd = -1;
    QMap<int, QString> ports;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--fd") && i + 1 < arguments.size()) {
            bool ok = false;
            fd = arguments[++i].toInt(&ok);
            if (!ok)
                fd = -1;
        } else if (argument == QLatin1String("--comport") && i + 1 < arguments.size()) {
            const QString entry = arguments[++i];
            // Splits at the first '=', so a path may contain another: "3=/dev/ttyS2" gives 3 and
            // "/dev/ttyS2", while "=x" and "a=b" leave ok false and end the program.
            const qsizetype eq = entry.indexOf(QLatin1Char('='));
            bool ok = false;
            const int number = eq > 0 ? entry.left(eq).toInt(&ok) : 0;
            if (!ok)
                return usage("bad serial-port entry");
            ports.insert(number, entry.mid(eq + 1));
        } else {
            return usage("unknown argument");
        }
    }
    // A missing or non-numeric --fd arrives here as -1, so this one test covers those cases too.
    if (!isPacketSocket(fd))
        return usage("no connection to the program");
    HelperLibrary& library = HelperLibrary::instance();
    library.comPortMap().setOverrides(ports);

    SystemPriorityControl priority;
    ChannelHostServer server(library, priority);
    server.listen(fd);
    server.onClosed = [] { QCoreApplication::exit(kExitNormal); };
    return QCoreApplication::exec();
}

} // namespace channelhost
