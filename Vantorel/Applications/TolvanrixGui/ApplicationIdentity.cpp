#include "Vantorel/Applications/TolvanrixGui/ApplicationIdentity.h"

#include <QGuiApplication>
#include <QIcon>

namespace Vantorel::Applications::TolvanrixGui
{
    void SetApplicationIdentity()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Vantorel"));
        QCoreApplication::setApplicationVersion(QStringLiteral("7.7.0.0"));
        // No display name of its own: the platform would append it to every window's title. The
        // display name is then the application's name.
        QGuiApplication::setDesktopFileName(QStringLiteral("vantorel"));
        QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/Icon.ico")));
    }
}
