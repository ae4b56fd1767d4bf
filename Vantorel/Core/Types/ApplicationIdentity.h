#pragma once

#include "Pal/Guid.h"

#include <mutex>
#include <string>

// One GUID per installed application, kept in "<name>.applicationID" (the 36-character GUID text,
// no line end) and cached for the life of the process. The cache is keyed by the name alone: the
// first identity the process obtains for a name, from whichever folder, is the one it keeps.
namespace Vantorel::Core::Types::ApplicationIdentity
{
    // Serialises every identity lookup and creation in the process. Not recursive.
    std::mutex& GetIdentityMutex();

    // folder + "/" + applicationName + ".applicationID".
    std::wstring GetApplicationIDFilePath(const std::wstring& folder, const std::string& applicationName);

    // The cached identity, else the one in the folder's identity file (cached once read). False when
    // the file is missing or does not hold exactly a GUID text. The caller holds the identity mutex.
    // Throws for an empty folder or name and a null result.
    bool TryLoadApplicationID(const std::wstring& workingDirectory, const std::string& applicationName,
                              Pal::Guid* result);

    // TryLoadApplicationID under the identity mutex.
    bool TryGetApplicationID(const std::wstring& workingDirectory, const std::string& applicationName,
                             Pal::Guid* result);

    // The stored identity, or a new one written to the folder's identity file and cached. The file is
    // replaced in one step, so it never holds a partial text. A write failure passes to the caller
    // and nothing is cached.
    Pal::Guid GetOrCreateApplicationID(const std::wstring& workingDirectory, const std::string& applicationName);
}
