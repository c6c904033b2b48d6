/*
 * Defines the two functions whose bodies need headers that the declarations do without.
 */
#include "comm/channelenvironment.h"

#include "comm/helperlibrarybinding.h"

#include "buildconfig.h"

#include <QUrl>

HelperLibrary& ChannelEnvironment::library() const { return m_binding.library(); }

QString productWebHostName()
{
    const QUrl url(QStringLiteral(TRAVINEL_WEB_URL));
    const QString host = url.host();
    // Text without a scheme parses to an empty host and is returned whole.
    return host.isEmpty() ? QStringLiteral(TRAVINEL_WEB_URL) : host;
}
