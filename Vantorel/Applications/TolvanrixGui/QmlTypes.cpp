#include "Vantorel/Applications/TolvanrixGui/QmlTypes.h"

#include "Vantorel/Applications/TolvanrixGui/Enums/FileInformationType.h"

#include <QtQml>

namespace Vantorel::Applications::TolvanrixGui
{
    int RegisterQmlTypes(const QString& reason)
    {
        return qmlRegisterUncreatableType<Enums::Vantorel_Applications_Tolvanrix_Enums_FileInformationType>(
            QmlModuleUri, 1, 0, "FileInformationType", reason);
    }
}
