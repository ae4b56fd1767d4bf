#pragma once

#include "Vantorel/Applications/TolvanrixModel/FailureReason.h"

#include <QString>

namespace Vantorel::Applications::TolvanrixGui::ViewModels
{
    // Why something failed, in the installed language ("QObject" translation context), from the kind of
    // the failure and its fields: a refused user name or password, a changed server certificate (with the
    // line to remove and its file), a server at its session limit, no server listening, two items of an
    // upload that would arrive at one path, a welcome that could not be marked as done or whose share was
    // not added, the watch folders stopping. A server's words of no known kind are shown as what the
    // server answered; any other failure of no known kind as the system worded it.
    QString FailureReasonText(const TolvanrixModel::FailureReason& reason);
}
