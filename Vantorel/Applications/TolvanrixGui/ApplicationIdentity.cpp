#include "Vantorel/Applications/TolvanrixGui/ApplicationIdentity.h"

#include <QGuiApplication>
#include <QIcon>

namespace Vantorel::Applications::TolvanrixGui
{
    void SetApplicationIdentity()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Vantorel"));
        QCoreApplication::setApplicationVersion(QStringLiteral("7.7.0.0"));
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Vantorel"));
        QGuiApplication::setDesktopFileName(QStringLiteral("vantorel"));
        QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/Icon.ico")));
    }
}
