#pragma once

#include "Vantorel/Core/Common/Rpc/ControlChannelReader.h"

#include <cstddef>
#include <string>

// The most bytes a control-channel message may hold, by its method: what its largest legitimate form
// needs. Only the messages that carry a file list, a log or every account or session may grow to
// MessageLimit; those whose lists are short by nature to ShortListMessageLimit; every other one keeps
// SmallMessageLimit, so that a peer cannot make its reader hold more for it.
namespace Vantorel::Core::Common::Rpc
{
    // A session's 16 job snapshots (five texts each at their attribute limits, about 200 KB) or a
    // server's share names, with room to spare.
    constexpr std::size_t ShortListMessageLimit = 4 * 1024 * 1024;

    // The limit of a request that the server reads after login.
    std::size_t RequestLimitFor(const std::string& methodName);
    // The limit of the answer that the client reads to a request of the method.
    std::size_t AnswerLimitFor(const std::string& methodName);
}
