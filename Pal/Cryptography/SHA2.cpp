/*
 * Binds EvpHash to SHA-256 under the name "sha2". Each static helper builds its own object, so
 * calls share no state.
 */
#include "Pal/Cryptography/SHA2.h"

#include "Pal/Text/Text.h"

namespace Pal::Cryptography
{
    SHA2::SHA2() : EvpHash(Algorithm::Sha256, "sha2") {}

    std::vector<std::uint8_t> SHA2::ComputeHash(const std::string& bytes)
    {
        SHA2 hash;
        return ComputeOneShot(hash, bytes.data(), bytes.size());
    }

    std::vector<std::uint8_t> SHA2::ComputeHashOfBytes(const std::vector<std::uint8_t>& bytes)
    {
        SHA2 hash;
        return ComputeOneShot(hash, bytes.data(), bytes.size());
    }

    std::string SHA2::ComputeHashHex(const std::string& bytes)
    {
        // Lower-cased after ToHex, so the result is lower-case whatever case ToHex produces.
        return ToLower(ToHex(ComputeHash(bytes)));
    }
}
