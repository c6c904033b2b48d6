#include "channelhost/modcommsrvmain.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    // No window: the host runs on the core event loop only.
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return channelhost::Main(arguments);
}
