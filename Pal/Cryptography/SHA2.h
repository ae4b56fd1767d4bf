/*
 * Declares the SHA-256 digest, usable incrementally through the IHash calls or in one shot through
 * the static helpers.
 */
#pragma once

#include "Pal/Cryptography/EvpHash.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Pal::Cryptography
{
    // SHA-256, 32-byte digest.
    class SHA2 final : public EvpHash
    {
    public:
        SHA2();

        static std::vector<std::uint8_t> ComputeHash(const std::string& bytes);
        // Gives the same digest as ComputeHash, for binary input held in a vector.
        static std::vector<std::uint8_t> ComputeHashOfBytes(const std::vector<std::uint8_t>& bytes);
        // The digest as lower-case hexadecimal.
        static std::string ComputeHashHex(const std::string& bytes);
    };
}
