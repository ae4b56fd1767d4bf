#pragma once

#include <cstdint>
#include <string>

namespace Vantorel::Core::Common::User
{
    // Password-hash strings: "$", a letter naming the algorithm, "$", then the digest in upper-case
    // hexadecimal. "S" (2) is SHA-256 over a fixed prefix, the user name and the password; "M" (0) is
    // the MD5 of user name and password that older servers stored. The user name is part of the
    // digest input, so a hash only verifies under the exact name it was made with.
    class PasswordHash
    {
    public:
        static constexpr std::int32_t Md5Algorithm = 0;
        static constexpr std::int32_t Sha2Algorithm = 2;

        // The algorithm number of a stored hash. Throws "Bad hash string: " followed by the text when it
        // is not of the form "$<letter>$...", and "Unsupported hash algorithm '<letter>'" for a letter
        // other than S and M.
        static std::int32_t Parse(const std::string& hash);

        // An empty user name throws "Object is not expected to be empty: username"; an algorithm other
        // than 0 and 2 throws "Unexpected".
        static std::string Compute(const std::string& userName, const std::string& password, std::int32_t algorithm);
        static std::string ComputeSha2(const std::string& userName, const std::string& password);

        // Whether the password matches the stored hash. The hexadecimal digits compare without regard
        // to letter case, and in time that does not depend on where the texts differ.
        static bool Verify(const std::string& userName, const std::string& password, const std::string& storedHash);
    };
}
