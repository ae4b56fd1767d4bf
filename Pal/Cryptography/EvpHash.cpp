/*
 * Drives OpenSSL's EVP digest interface for the three algorithms. The constructor allocates one
 * context, owned by a unique_ptr with a deleter that frees it. Initialize resets that context and
 * binds the digest, Update feeds bytes, and Finalize writes the digest and clears the initialized
 * flag, so Initialize must run again before the object is reused. Every OpenSSL failure, and any
 * call out of that order, throws through Throw.
 */
#include "Pal/Cryptography/EvpHash.h"

#include "Pal/RuntimeException.h"

#include <openssl/evp.h>

#include <algorithm>
#include <limits>

namespace Pal::Cryptography
{
    namespace
    {
        const EVP_MD* DigestOf(EvpHash::Algorithm algorithm)
        {
            switch (algorithm)
            {
            case EvpHash::Algorithm::Md5:
                return EVP_md5();
            case EvpHash::Algorithm::Sha1:
                return EVP_sha1();
            case EvpHash::Algorithm::Sha256:
                return EVP_sha256();
            }
            // Reached only for a value outside the enumerators; Initialize then treats the null
            // digest as a failure.
            return nullptr;
        }

        [[noreturn]] void ThrowUpdateFailed()
        {
            Throw("Digest update failed.");
        }
    }

    void EvpHash::ContextDeleter::operator()(evp_md_ctx_st* context) const
    {
        EVP_MD_CTX_free(context);
    }

    EvpHash::EvpHash(Algorithm algorithm, const char* name)
        : context(EVP_MD_CTX_new()), algorithm(algorithm), name(name)
    {
        // A failed allocation throws here, so every constructed object holds a context.
        if (!context)
            Throw("Digest initialization failed.");
    }

    EvpHash::~EvpHash() = default;

    void EvpHash::Initialize()
    {
        // Cleared first so that a failed setup leaves the object refusing Update and Finalize.
        initialized = false;
        const EVP_MD* digest = DigestOf(algorithm);
        if (digest == nullptr || EVP_MD_CTX_reset(context.get()) != 1
            || EVP_DigestInit_ex(context.get(), digest, nullptr) != 1)
            Throw("Digest initialization failed.");
        initialized = true;
    }

    void EvpHash::Update(const void* bytes, std::int32_t length)
    {
        // Negative lengths are rejected here because converting them to size_t would turn them
        // into huge counts.
        if (length < 0)
            ThrowUpdateFailed();
        UpdateBytes(bytes, static_cast<std::size_t>(length));
    }

    void EvpHash::Update(const std::vector<std::uint8_t>& bytes)
    {
        UpdateBytes(bytes.data(), bytes.size());
    }

    void EvpHash::UpdateBytes(const void* bytes, std::size_t length)
    {
        // A null pointer with zero length is accepted, so the data() of an empty string or vector
        // can be hashed.
        if (!initialized || (bytes == nullptr && length > 0))
            ThrowUpdateFailed();
        if (EVP_DigestUpdate(context.get(), bytes, length) != 1)
            ThrowUpdateFailed();
    }

    std::vector<std::uint8_t> EvpHash::Finalize()
    {
        if (!initialized)
            ThrowUpdateFailed();
        // Cleared before the final call, so the context must be set up again even if finalisation
        // fails.
        initialized = false;
        // The buffer is sized from the context's digest, e.g. 32 bytes for SHA-256, and the
        // written count must match it exactly.
        std::vector<std::uint8_t> digest(static_cast<std::size_t>(EVP_MD_CTX_get_size(context.get())), 0);
        unsigned int written = 0;
        if (EVP_DigestFinal_ex(context.get(), digest.data(), &written) != 1 || written != digest.size())
            ThrowUpdateFailed();
        return digest;
    }

    const char* EvpHash::Name() const
    {
        return name;
    }

    // Runs Initialize, one update and Finalize on the same object; the size_t length avoids the
    // int32 limit of the public Update.
    std::vector<std::uint8_t> EvpHash::ComputeOneShot(EvpHash& hash, const void* bytes, std::size_t length)
    {
        hash.Initialize();
        hash.UpdateBytes(bytes, length);
        return hash.Finalize();
    }
}
