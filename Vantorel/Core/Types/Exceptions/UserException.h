#pragma once

#include <cstdint>
#include <stdexcept>

namespace Vantorel::Core::Types::Exceptions
{
    // Codes 1 to 42 have a fixed English sentence; callers name a code by its number.
    enum class UserErrorCode : std::int32_t
    {
    };

    constexpr UserErrorCode MakeUserErrorCode(std::int32_t code)
    {
        return static_cast<UserErrorCode>(code);
    }

    // The sentence of a code, or "Unknown error"; never null.
    const char* GetUserErrorMessage(UserErrorCode code);
    const char* GetUserErrorMessage(std::int32_t code);

    // A failure meant for the user's eyes: its text is always the sentence of its code.
    class UserException : public std::runtime_error
    {
    public:
        explicit UserException(UserErrorCode code);
        explicit UserException(std::int32_t code);
        ~UserException() override;

        UserErrorCode GetCode() const { return code_; }

    private:
        UserErrorCode code_;
    };

    [[noreturn]] void ThrowUserException(UserErrorCode code);
    [[noreturn]] void ThrowUserException(std::int32_t code);
}
