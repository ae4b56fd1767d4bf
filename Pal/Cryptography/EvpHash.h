#pragma once

#include "Pal/Cryptography/IHash.h"

#include <cstddef>
#include <memory>

struct evp_md_ctx_st;

namespace Pal::Cryptography
{
    // The digest over OpenSSL's EVP interface that MD5, SHA1 and SHA2 share; they differ only in the
    // algorithm and the name.
    class EvpHash : public IHash
    {
    public:
        enum class Algorithm
        {
            Md5,
            Sha1,
            Sha256,
        };

        ~EvpHash() override;
        EvpHash(const EvpHash&) = delete;
        EvpHash& operator=(const EvpHash&) = delete;

        void Initialize() override;
        void Update(const void* bytes, std::int32_t length) override;
        void Update(const std::vector<std::uint8_t>& bytes) override;
        std::vector<std::uint8_t> Finalize() override;
        const char* Name() const override;

    protected:
        EvpHash(Algorithm algorithm, const char* name);

        // The whole input, whatever its length, as one digest.
        static std::vector<std::uint8_t> ComputeOneShot(EvpHash& hash, const void* bytes, std::size_t length);

    private:
        void UpdateBytes(const void* bytes, std::size_t length);

        struct ContextDeleter
        {
            void operator()(evp_md_ctx_st* context) const;
        };

        std::unique_ptr<evp_md_ctx_st, ContextDeleter> context;
        Algorithm algorithm;
        const char* name;
        // Update and Finalize on a context that was never set up (or already finalised) would reach
        // OpenSSL without a digest; they fail instead.
        bool initialized = false;
    };
}
