#pragma once

#include <QString>

namespace Vantorel::Applications::TolvanrixGui
{
    // The program's own QML module; the views import it to read FileInformationType and to ask
    // LoginRules.
    constexpr const char* QmlModuleUri = "Vantorel.Tolvanrix";

    // Registers "FileInformationType" (version 1.0) as an uncreatable type of the program's QML module
    // (QML that tries to create one is told the reason) and the singleton "LoginRules". Returns the QML
    // type id of FileInformationType.
    int RegisterQmlTypes(const QString& reason);
}
