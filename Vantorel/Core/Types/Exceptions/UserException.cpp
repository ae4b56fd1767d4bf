/*
 * Maps numeric user error codes to fixed English sentences and builds the exceptions that carry
 * them. A code n from 1 to 42 reads entry n − 1 of the table; any other code reads "Unknown
 * error". Both constructors and both throw helpers go through the UserErrorCode form, so the
 * message and GetCode always come from the same value.
 */
#include "Vantorel/Core/Types/Exceptions/UserException.h"

#include <array>

namespace Vantorel::Core::Types::Exceptions
{
    namespace
    {
        // Position is the code: the sentence for code 1 comes first and code 42 last, so inserting
        // or removing an entry renumbers every later one.
        constexpr std::array<const char*, 42> sentences = {
            "Must specify at least one file or directory to transfer.",
            "The source file list should not be empty.",
            "At least one item in the list is not a relative path.",
            "Cannot locate mount point for transfer.",
            "The requested mount point is not available on the remote server.",
            "The Vantorel Server is out of date, please update it.",
            "Cannot get status, not currently connected to a Vantorel server.",
            "Cannot create directory, the relative path must be specified.",
            "Cannot remove files, the relative path must be specified.",
            "From date must be specified.",
            "To date must be specified.",
            "Start date must be before the end date.",
            "Maximum UDP segment size must be in the range [1024, 9000].",
            "The server does not support UDP transfers, please update the server software.",
            "Server-To-Server transfers are not currently implemented.",
            "Not expecting the local file system to be on the right (destination) side of the user interface.",
            "Unable to transfer files.",
            "Must specify the remote server host address.",
            "Username must be specified.",
            "Password must be specified.",
            "The Vantorel server is running an old version of software that is no longer compatible.",
            "Cannot save the updated list of shares to the remote server.",
            "Cannot save the updated list of users to the remote server.",
            "Cannot establish a new bandwidth limit.",
            "Cannot determine the current bandwidth limit.",
            "Cannot add initial tab for the local computer.",
            "Cannot transfer items.",
            "Unable to remove or cancel transfer.",
            "Cannot activate tab.",
            "Error closing tab.",
            "Cannot reset password.",
            "Cannot add share.",
            "Cannot select directory.",
            "Unable to rename item.",
            "Unable to delete item.",
            "Unable to create new folder.",
            "Unable to refresh file listing.",
            "Cannot connect to remote server.",
            "Cannot save configuration to remote server.",
            "Cannot get configuration from remote server.",
            "Cannot get the transfer report from the remote server.",
            "Cannot request new watch folder data.",
        };
    }

    const char* GetUserErrorMessage(std::int32_t code)
    {
        // Code 0, negative codes and codes from 43 upward all land here; code 1 yields the first
        // sentence and code 42 the last.
        if (code < 1 || code > static_cast<std::int32_t>(sentences.size()))
            return "Unknown error";
        return sentences[static_cast<std::size_t>(code - 1)];
    }

    const char* GetUserErrorMessage(UserErrorCode code)
    {
        // The enum can carry any int32 value, so the same range check covers it.
        return GetUserErrorMessage(static_cast<std::int32_t>(code));
    }

    // The code is stored as given even when out of range: UserException(99) has the text "Unknown
    // error", yet GetCode still returns 99.
    UserException::UserException(UserErrorCode code) : std::runtime_error(GetUserErrorMessage(code)), code_(code)
    {
    }

    // Delegates, so a number and the same code as a UserErrorCode build identical exceptions.
    UserException::UserException(std::int32_t code) : UserException(MakeUserErrorCode(code))
    {
    }

    UserException::~UserException() = default;

    void ThrowUserException(UserErrorCode code)
    {
        throw UserException(code);
    }

    // Converts first, so both overloads throw the same exception type with the same text.
    void ThrowUserException(std::int32_t code)
    {
        throw UserException(MakeUserErrorCode(code));
    }
}
