#pragma once

#include "Vantorel/Applications/TolvanrixModel/FailureReason.h"

#include <QString>

namespace Vantorel::Applications::TolvanrixGui::ViewModels
{
    // Why something failed, in the installed language ("QObject" translation context), from the kind of
    // the failure and its fields: a refused user name or password, a changed server certificate (with the
    // line to remove and its file), a server at its session limit, no server listening, two items of an
    // upload that would arrive at one path, a welcome that could not be marked as done, the watch folders
    // stopping. A failure of no known kind is given back as the server or the system worded it.
    QString FailureReasonText(const TolvanrixModel::FailureReason& reason);
}
