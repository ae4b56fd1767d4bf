/*
 * Builds the exception so that what() returns the whole message while the server's own words stay
 * separate in serverText_.
 */
#include "Vantorel/Core/Common/Rpc/ServerAnswerException.h"

#include <utility>

namespace Vantorel::Core::Common::Rpc
{
    ServerAnswerException::ServerAnswerException(const std::string& message, std::string serverText)
        : Pal::RuntimeException(message), serverText_(std::move(serverText))
    {
    }

    ServerAnswerException::~ServerAnswerException() = default;
}
