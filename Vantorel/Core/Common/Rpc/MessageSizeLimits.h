#pragma once

#include "Vantorel/Core/Common/Rpc/ControlChannelReader.h"
#include "Vantorel/Core/Common/Rpc/MessageSizeCap.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The most bytes a control-channel message may hold, by its method: what its largest legitimate form
// needs, as each message class declares it (SizeCap). A method that no class declares keeps
// SmallMessageLimit, so that a peer cannot make its reader hold more for it.
namespace Vantorel::Core::Common::Rpc
{
    // A session's 16 job snapshots (five texts each at their attribute limits, about 200 KB) or a
    // server's share names, with room to spare.
    constexpr std::size_t ShortListMessageLimit = 4 * 1024 * 1024;

    constexpr std::size_t BytesOf(MessageSizeCap cap)
    {
        return cap == MessageSizeCap::List        ? MessageLimit
               : cap == MessageSizeCap::ShortList ? ShortListMessageLimit
                                                  : SmallMessageLimit;
    }

    // The limit of a request that the server reads after login.
    std::size_t RequestLimitFor(const std::string& methodName);
    // The limit of the answer that the client reads to a request of the method.
    std::size_t AnswerLimitFor(const std::string& methodName);

    // One method as its two message classes declare it.
    struct DeclaredMethodCaps
    {
        std::string method;
        MessageSizeCap request;
        MessageSizeCap answer;
    };
    // Every method of the control channel.
    const std::vector<DeclaredMethodCaps>& AllDeclaredMethodCaps();

    // Why the client would refuse the answer on receipt (beyond the cap of its method, an attribute
    // longer than its limit, or the limits of every message), in words for the user; nothing when it
    // would read it.
    std::optional<std::string> WhyClientWouldRefuseAnswer(const std::string& answer);
}
