#include "comm/channelenvironment.h"

#include "comm/helperlibrarybinding.h"
#include "platform/helperlib/helperlibrary.h"

#include "buildconfig.h"

#include <QUrl>

HelperLibraryBinding& ChannelEnvironment::libraryBinding() const
{
    if (binding)
        return *binding;
    static HelperLibraryBinding processLibrary(HelperLibrary::instance());
    return processLibrary;
}

HelperLibrary& ChannelEnvironment::library() const { return libraryBinding().library(); }

ChannelEnvironment& ChannelEnvironment::defaults()
{
    static ChannelEnvironment environment;
    return environment;
}

QString productWebHostName()
{
    const QUrl url(QStringLiteral(TRAVINEL_WEB_URL));
    const QString host = url.host();
    return host.isEmpty() ? QStringLiteral(TRAVINEL_WEB_URL) : host;
}
