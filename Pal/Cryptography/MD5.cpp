/*
 * Binds EvpHash to MD5 under the name "md5" and adds static one-shot helpers, each of which hashes
 * a whole string or byte vector on a fresh object.
 */
#include "Pal/Cryptography/MD5.h"

#include "Pal/Text/Text.h"

namespace Pal::Cryptography
{
    MD5::MD5() : EvpHash(Algorithm::Md5, "md5") {}

    std::vector<std::uint8_t> MD5::ComputeHash(const std::string& bytes)
    {
        MD5 hash;
        return ComputeOneShot(hash, bytes.data(), bytes.size());
    }

    std::vector<std::uint8_t> MD5::ComputeHashOfBytes(const std::vector<std::uint8_t>& bytes)
    {
        MD5 hash;
        return ComputeOneShot(hash, bytes.data(), bytes.size());
    }

    std::string MD5::ComputeHashHex(const std::string& bytes)
    {
        // ToHex's output is returned unchanged, without the ToLower that the SHA helpers apply.
        return ToHex(ComputeHash(bytes));
    }
}
