#pragma once

#include <string>

namespace TlsTests
{
    // A self-signed certificate issued for a name other than the loopback address, its 2048-bit RSA
    // key in PKCS #1 form, and a second key of the same kind that belongs to no certificate here.
    // Made once per test program with the openssl command; the files live until the program ends.
    struct TlsCredentials
    {
        std::wstring certificatePath;
        std::wstring keyPath;
        std::wstring otherKeyPath;
        std::string certificateText;
        std::string keyText;
        std::string otherKeyText;
    };

    const TlsCredentials& GetCredentials();

    // The narrow form of a credential path, for the openssl command line.
    std::string NarrowPath(const std::wstring& path);
}
