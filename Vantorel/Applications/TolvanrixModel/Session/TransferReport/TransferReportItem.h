#pragma once

#include "Vantorel/Core/Types/Logging/UserReportLogInformation.h"

namespace Vantorel::Applications::TolvanrixModel::Session::TransferReport
{
    // One row of the transfer report: a user report record exactly as the server sent it.
    using TransferReportItem = Core::Types::Logging::UserReportLogInformation;
}
