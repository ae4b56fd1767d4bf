#pragma once

#include <exception>
#include <string>

namespace Vantorel::Core::Common::Rpc
{
    // What the server answers a request it failed to carry out; the reason goes only to its log.
    constexpr const char* InternalServerErrorMessage = "Internal Server Error.";

    // The response document whose "response" holds one "exception" element with "message" set to
    // the text unchanged and "exceptionType" always "std::exception".
    std::string MakeExceptionResponse(const std::string& message);
    std::string MakeExceptionResponseFromException(const std::exception& exception);
}
