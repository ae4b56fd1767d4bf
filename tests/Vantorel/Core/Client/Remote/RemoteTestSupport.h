#pragma once

#include "Vantorel/Core/Types/Exceptions/UserException.h"

#include <cstdint>
#include <exception>
#include <string>

namespace RemoteClientTests
{
    // The text of the exception the call throws, or a marker when it throws none.
    template <typename Call>
    std::string FailureText(Call&& call)
    {
        try
        {
            call();
        }
        catch (const std::exception& exception)
        {
            return exception.what();
        }
        return "(no exception)";
    }

    // The code of the user error the call throws; 0 when it throws none, -1 for any other failure.
    template <typename Call>
    std::int32_t UserErrorOf(Call&& call)
    {
        try
        {
            call();
        }
        catch (const Vantorel::Core::Types::Exceptions::UserException& exception)
        {
            return static_cast<std::int32_t>(exception.GetCode());
        }
        catch (const std::exception&)
        {
            return -1;
        }
        return 0;
    }
}
