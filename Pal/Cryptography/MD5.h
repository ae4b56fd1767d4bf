/*
 * Declares the MD5 digest, usable incrementally through the IHash calls or in one shot through the
 * static helpers.
 */
#pragma once

#include "Pal/Cryptography/EvpHash.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Pal::Cryptography
{
    // MD5, 16-byte digest.
    class MD5 final : public EvpHash
    {
    public:
        MD5();

        // The string's bytes are hashed exactly as stored, with no encoding step.
        static std::vector<std::uint8_t> ComputeHash(const std::string& bytes);
        static std::vector<std::uint8_t> ComputeHashOfBytes(const std::vector<std::uint8_t>& bytes);
        // The digest as upper-case hexadecimal.
        static std::string ComputeHashHex(const std::string& bytes);
    };
}
