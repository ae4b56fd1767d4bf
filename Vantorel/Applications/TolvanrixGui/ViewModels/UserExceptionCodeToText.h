#pragma once

#include <QString>

namespace Vantorel::Applications::TolvanrixGui::ViewModels
{
    // The sentence of a user error code in the installed language ("QObject" translation context),
    // "Unknown error" for a code without one. The English sentences are the core's.
    QString UserExceptionCodeToText(int code);
}
