/*
 * Builds a tagged password hash from a user name and password, and checks a password against a
 * stored one. Parse reads the algorithm letter from the stored text, Compute makes the digest
 * under that algorithm and puts the same "$X$" tag in front, and Verify compares the whole result
 * with the stored text. Letter case is folded in that comparison, so a stored digest written in
 * lower-case hexadecimal still matches.
 */
#include "Vantorel/Core/Common/User/PasswordHash.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/Cryptography/MD5.h"
#include "Pal/Cryptography/SHA2.h"
#include "Pal/RuntimeException.h"
#include "Pal/Text/Encoding.h"

#include <cstddef>

namespace Vantorel::Core::Common::User
{
    namespace
    {
        // Shared by every program that reads the same accounts; changing it invalidates every stored "S" hash.
        constexpr const char* Sha2Prefix = "q7#Lw9!Rz2@Kp4&Nx";

        bool IsAsciiLetter(char character)
        {
            // Explicit ranges rather than a library test, so the result does not depend on the
            // locale.
            return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z');
        }

        unsigned char FoldAscii(char character)
        {
            const auto byte = static_cast<unsigned char>(character);
            // Only A to Z are folded: 'F' (0x46) becomes 'f' (0x66), while digits, '$' and bytes
            // above 0x7F pass through unchanged.
            return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
        }

        // Compares every byte even after a difference, so the time taken tells nothing about where
        // a guessed hash first went wrong. The lengths are not secret: they follow from the algorithm.
        bool EqualsNoCaseConstantTime(const std::string& a, const std::string& b)
        {
            // This early return reveals only the length, which the algorithm already fixes.
            if (a.size() != b.size())
                return false;
            unsigned char difference = 0;
            // Each byte pair ORs its XOR into difference, so a single differing bit anywhere
            // leaves it non-zero.
            for (std::size_t i = 0; i < a.size(); ++i)
                difference |= static_cast<unsigned char>(FoldAscii(a[i]) ^ FoldAscii(b[i]));
            return difference == 0;
        }
    }

    std::int32_t PasswordHash::Parse(const std::string& hash)
    {
        // "$S$" (length 3) passes with an empty digest and later fails in Verify on length; "$S"
        // or "S$x" throws here.
        if (hash.size() <= 2 || hash[0] != '$' || !IsAsciiLetter(hash[1]) || hash[2] != '$')
            Pal::Throw("Bad hash string: ", hash);
        // A lower-case 's' passes IsAsciiLetter but reaches default and throws as unsupported.
        switch (hash[1])
        {
        case 'M':
            return Md5Algorithm;
        case 'S':
            return Sha2Algorithm;
        default:
            Pal::Throw("Unsupported hash algorithm '", hash[1], "'");
        }
    }

    std::string PasswordHash::Compute(const std::string& userName, const std::string& password, std::int32_t algorithm)
    {
        // This check runs before the algorithm switch, so an empty name throws the username error
        // even with an unknown algorithm.
        Pal::CheckNotEmpty(userName, "username");
        switch (algorithm)
        {
        case Sha2Algorithm:
            // The prefix, the user name and the password are concatenated in this order; any other
            // order gives a different digest, and no stored "S" hash would verify.
            return "$S$" + Pal::ToHex(Pal::Cryptography::SHA2::ComputeHash(Sha2Prefix + userName + password));
        case Md5Algorithm:
            return "$M$" + Pal::ToHex(Pal::Cryptography::MD5::ComputeHash(userName + password));
        default:
            Pal::Throw("Unexpected");
        }
    }

    std::string PasswordHash::ComputeSha2(const std::string& userName, const std::string& password)
    {
        return Compute(userName, password, Sha2Algorithm);
    }

    bool PasswordHash::Verify(const std::string& userName, const std::string& password, const std::string& storedHash)
    {
        // A malformed stored hash throws here instead of making Verify return false.
        const std::int32_t algorithm = Parse(storedHash);
        // Compute's output carries the "$X$" tag, so the tag is compared along with the digest.
        return EqualsNoCaseConstantTime(Compute(userName, password, algorithm), storedHash);
    }
}
