/*
 * Binds EvpHash to SHA-1 under the name "sha1". Each static helper builds its own object, so calls
 * share no state.
 */
#include "Pal/Cryptography/SHA1.h"

#include "Pal/Text/Text.h"

namespace Pal::Cryptography
{
    SHA1::SHA1() : EvpHash(Algorithm::Sha1, "sha1") {}

    std::vector<std::uint8_t> SHA1::ComputeHash(const std::string& bytes)
    {
        SHA1 hash;
        return ComputeOneShot(hash, bytes.data(), bytes.size());
    }

    std::vector<std::uint8_t> SHA1::ComputeHashOfBytes(const std::vector<std::uint8_t>& bytes)
    {
        SHA1 hash;
        return ComputeOneShot(hash, bytes.data(), bytes.size());
    }

    std::string SHA1::ComputeHashHex(const std::string& bytes)
    {
        // Lower-cased after ToHex, so the result is lower-case whatever case ToHex produces.
        return ToLower(ToHex(ComputeHash(bytes)));
    }
}
