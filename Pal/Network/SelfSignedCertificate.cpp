/*
 * Produces a new 2048-bit RSA key and an X.509 version 3 certificate signed with that same key,
 * and returns both as PEM text. Every OpenSSL step goes through Check, which on failure throws
 * with the step's name and the queued OpenSSL errors. The queue is cleared first, so only this
 * call's errors appear. The key and the certificate live in owning pointers, so a throw at any
 * step frees them.
 */
#include "Pal/Network/SelfSignedCertificate.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/Network/OpenSslErrors.h"
#include "Pal/Network/OpenSslPointers.h"
#include "Pal/RuntimeException.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>

namespace Pal::Network
{
    namespace
    {
        constexpr unsigned int KeyBits = 2048;
        constexpr long SecondsPerDay = 24L * 60L * 60L;

        [[noreturn]] void ThrowGenerationFailure(const char* step)
        {
            Pal::Throw("Cannot generate a self-signed certificate: ", step, ": ", TakeOpenSslErrors());
        }

        void Check(bool succeeded, const char* step)
        {
            if (!succeeded)
                ThrowGenerationFailure(step);
        }

        template <typename Writer>
        std::string WritePem(const Writer& write, const char* step)
        {
            // A memory BIO collects the PEM output. BIO_get_mem_data points into the BIO, so the
            // text is copied into the string before the BIO is freed.
            BioPointer bio(BIO_new(BIO_s_mem()));
            Check(bio != nullptr, "BIO_new");
            Check(write(bio.get()) == 1, step);
            char* data = nullptr;
            const long length = BIO_get_mem_data(bio.get(), &data);
            Check(length > 0 && data != nullptr, step);
            return std::string(data, static_cast<std::size_t>(length));
        }

        // A random positive serial number, so that two certificates made here never look alike.
        void SetRandomSerialNumber(X509* certificate)
        {
            BignumPointer serial(BN_new());
            Check(serial != nullptr, "BN_new");
            // With 63 random bits the value stays below 2^63. BN_RAND_TOP_ANY lets the top bit be
            // zero, so the number may be shorter.
            Check(BN_rand(serial.get(), 63, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1, "BN_rand");
            Check(BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(certificate)) != nullptr,
                  "BN_to_ASN1_INTEGER");
        }
    }

    PemCertificateAndKey GenerateSelfSignedCertificate(const std::string& commonName, int validDays)
    {
        Pal::CheckNotEmpty(commonName, "commonName");
        // With zero or negative days, notAfter would not lie after the moment of creation.
        if (validDays <= 0)
            Pal::Throw("Cannot generate a self-signed certificate: the validity must be at least one day");
        ClearOpenSslErrors();

        KeyPointer key(EVP_RSA_gen(KeyBits));
        Check(key != nullptr, "EVP_RSA_gen");

        X509Pointer certificate(X509_new());
        Check(certificate != nullptr, "X509_new");
        Check(X509_set_version(certificate.get(), X509_VERSION_3) == 1, "X509_set_version");
        SetRandomSerialNumber(certificate.get());
        // A day of slack for peers whose clock runs behind.
        Check(X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -SecondsPerDay) != nullptr, "notBefore");
        // notAfter counts from now, not from the back-dated notBefore: with validDays 30, the
        // certificate runs from one day ago to 30 days ahead, 31 days in all.
        Check(X509_gmtime_adj(X509_getm_notAfter(certificate.get()), SecondsPerDay * validDays) != nullptr,
              "notAfter");
        Check(X509_set_pubkey(certificate.get(), key.get()) == 1, "X509_set_pubkey");

        X509_NAME* const name = X509_get_subject_name(certificate.get());
        Check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                         reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0) == 1,
              "X509_NAME_add_entry_by_txt");
        // The issuer is set after the CN entry is added, so that the copied name carries it; an
        // issuer equal to the subject marks the certificate as self-signed.
        Check(X509_set_issuer_name(certificate.get(), name) == 1, "X509_set_issuer_name");
        // Signing comes last because the signature covers every field set before it.
        Check(X509_sign(certificate.get(), key.get(), EVP_sha256()) > 0, "X509_sign");

        PemCertificateAndKey pair;
        pair.certificateText =
            WritePem([&](BIO* bio) { return PEM_write_bio_X509(bio, certificate.get()); }, "PEM_write_bio_X509");
        // The traditional form is PKCS #1 for an RSA key, the form the TLS set-up accepts.
        pair.keyText = WritePem(
            [&](BIO* bio) {
                return PEM_write_bio_PrivateKey_traditional(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
            },
            "PEM_write_bio_PrivateKey_traditional");
        return pair;
    }
}
