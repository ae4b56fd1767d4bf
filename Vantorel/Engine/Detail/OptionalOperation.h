#pragma once

#include <type_traits>

// The remote client's status, administration and transfer operations are still being finished. The
// engine's client reaches them through this seam: an operation the wrapped client has is called; one
// it does not have yet fails with "Not available on this client: " and the operation's name. Once the
// wrapped client has them all, the calls become direct.
namespace Vantorel::Engine::Detail
{
    [[noreturn]] void ThrowOperationNotAvailable(const char* operation);

    template <typename Result, typename Wrapped, typename Call>
    Result CallIfAvailable(Wrapped& client, Call&& call, const char* operation)
    {
        if constexpr (std::is_invocable_v<Call&, Wrapped&>)
            return call(client);
        else
            ThrowOperationNotAvailable(operation);
    }
}

// Calls client.Operation(arguments...) when the wrapped client has that operation.
#define VANTOREL_ENGINE_CALL_IF_AVAILABLE(Result, client, Operation, ...)                                     \
    ::Vantorel::Engine::Detail::CallIfAvailable<Result>(                                                      \
        client, [&](auto& wrapped) -> decltype(wrapped.Operation(__VA_ARGS__)) { return wrapped.Operation(__VA_ARGS__); }, \
        #Operation)
