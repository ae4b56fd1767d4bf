/*
 * Registers the program's QML types: a LoginRules singleton, which the lambda below creates for
 * each engine, and FileInformationType, which QML can read but not create.
 */
#include "Vantorel/Applications/TolvanrixGui/QmlTypes.h"

#include "Vantorel/Applications/TolvanrixGui/Enums/FileInformationType.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/LoginRules.h"

#include <QtQml>

namespace Vantorel::Applications::TolvanrixGui
{
    int RegisterQmlTypes(const QString& reason)
    {
        // Each engine makes its own instance and owns it.
        qmlRegisterSingletonType<ViewModels::LoginRules>(QmlModuleUri, 1, 0, "LoginRules",
                                                         [](QQmlEngine*, QJSEngine*) -> QObject* {
                                                             return new ViewModels::LoginRules();
                                                         });
        // Only this registration's type id is returned. The singleton's id is dropped.
        return qmlRegisterUncreatableType<Enums::Vantorel_Applications_Tolvanrix_Enums_FileInformationType>(
            QmlModuleUri, 1, 0, "FileInformationType", reason);
    }
}
