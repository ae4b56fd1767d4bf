#pragma once

#include <cstdint>
#include <vector>

namespace Pal::Cryptography
{
    // A message digest: Initialize, any number of Update calls, Finalize; Initialize again before the
    // next digest. Failures throw Pal::RuntimeException.
    struct IHash
    {
        virtual ~IHash() = default;

        virtual void Initialize() = 0;
        // A negative length, or a null pointer with a positive length, fails with "Digest update failed.".
        virtual void Update(const void* bytes, std::int32_t length) = 0;
        virtual void Update(const std::vector<std::uint8_t>& bytes) = 0;
        // The digest, of the algorithm's full length.
        virtual std::vector<std::uint8_t> Finalize() = 0;
        // "md5", "sha1" or "sha2".
        virtual const char* Name() const = 0;
    };
}
