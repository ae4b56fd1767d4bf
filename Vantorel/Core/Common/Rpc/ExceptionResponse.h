#pragma once

#include <exception>
#include <string>

namespace Vantorel::Core::Common::Rpc
{
    // The response document whose "response" holds one "exception" element with "message" set to
    // the text unchanged and "exceptionType" always "std::exception".
    std::string MakeExceptionResponse(const std::string& message);
    std::string MakeExceptionResponseFromException(const std::exception& exception);
}
