/*
 * Gives unique_ptr aliases for BIO, X509, EVP_PKEY and BIGNUM objects. Each has a deleter that
 * calls the matching OpenSSL free function when its owner goes out of scope, so an early return or
 * an exception still releases the object.
 */
#pragma once

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

// Owners of OpenSSL objects that free them the way OpenSSL requires.
namespace Pal::Network
{
    struct BioDeleter
    {
        void operator()(BIO* bio) const noexcept { BIO_free(bio); }
    };
    struct X509Deleter
    {
        void operator()(X509* certificate) const noexcept { X509_free(certificate); }
    };
    struct KeyDeleter
    {
        void operator()(EVP_PKEY* key) const noexcept { EVP_PKEY_free(key); }
    };
    struct BignumDeleter
    {
        void operator()(BIGNUM* number) const noexcept { BN_free(number); }
    };

    using BioPointer = std::unique_ptr<BIO, BioDeleter>;
    using X509Pointer = std::unique_ptr<X509, X509Deleter>;
    using KeyPointer = std::unique_ptr<EVP_PKEY, KeyDeleter>;
    using BignumPointer = std::unique_ptr<BIGNUM, BignumDeleter>;
}
