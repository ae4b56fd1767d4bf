/*
 * Keeps one GUID per application name: a process-wide cache in front of a per-folder identity
 * file, with one mutex serialising all use of both. TryLoadApplicationID expects its caller to
 * hold that mutex. TryGetApplicationID and GetOrCreateApplicationID take the mutex and then call
 * it; the latter writes and caches a fresh GUID when loading fails.
 */
#include "Vantorel/Core/Types/ApplicationIdentity.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/IO/File.h"
#include "Pal/IO/FileSystem.h"
#include "Pal/IO/Path.h"
#include "Pal/Text/Utf8.h"

#include <map>

namespace Vantorel::Core::Types::ApplicationIdentity
{
    namespace
    {
        // Guarded by the identity mutex.
        std::map<std::string, Pal::Guid>& Cache()
        {
            // A function-local static, built on first use and never cleared, so its entries last
            // for the process.
            static std::map<std::string, Pal::Guid> cache;
            return cache;
        }
    }

    std::mutex& GetIdentityMutex()
    {
        static std::mutex mutex;
        return mutex;
    }

    std::wstring GetApplicationIDFilePath(const std::wstring& folder, const std::string& applicationName)
    {
        return Pal::IO::Combine(folder, Pal::ToUtf16(applicationName + ".applicationID"));
    }

    bool TryLoadApplicationID(const std::wstring& workingDirectory, const std::string& applicationName,
                              Pal::Guid* result)
    {
        Pal::CheckNotEmpty(workingDirectory, "workingDirectory");
        Pal::CheckNotEmpty(applicationName, "applicationName");
        Pal::CheckNotNull(result, "result");
        *result = Pal::Guid();

        // A cache hit returns without touching the disk, even if the file has since changed or
        // gone.
        auto& cache = Cache();
        const auto cached = cache.find(applicationName);
        if (cached != cache.end())
        {
            *result = cached->second;
            return true;
        }

        const std::wstring path = GetApplicationIDFilePath(workingDirectory, applicationName);
        // On every false return, result stays the empty Guid set above.
        if (!Pal::IO::FileExists(path))
            return false;
        Pal::Guid loaded;
        try
        {
            // Exactly the GUID text: a line end or blank makes the file unreadable.
            const std::string text = Pal::IO::ReadAllText(path);
            Pal::Guid::CheckString(text);
            loaded = Pal::Guid::Parse(text);
        }
        catch (const std::exception&)
        {
            // Any read or parse exception gives false and leaves no cache entry, so a later call
            // tries the file again.
            return false;
        }
        *result = loaded;
        cache[applicationName] = loaded;
        return true;
    }

    bool TryGetApplicationID(const std::wstring& workingDirectory, const std::string& applicationName,
                             Pal::Guid* result)
    {
        std::lock_guard<std::mutex> lock(GetIdentityMutex());
        return TryLoadApplicationID(workingDirectory, applicationName, result);
    }

    Pal::Guid GetOrCreateApplicationID(const std::wstring& workingDirectory, const std::string& applicationName)
    {
        std::lock_guard<std::mutex> lock(GetIdentityMutex());
        Pal::Guid identity;
        // Calls TryLoadApplicationID rather than TryGetApplicationID, as the non-recursive mutex
        // is already held here.
        if (TryLoadApplicationID(workingDirectory, applicationName, &identity))
            return identity;
        // Also reached when the file exists but is unreadable, so such a file is overwritten with
        // the new identity.
        identity = Pal::Guid::NewGuid();
        // Replaced as a whole, so a crash never leaves an empty or half-written identity behind.
        Pal::IO::WriteAllText(GetApplicationIDFilePath(workingDirectory, applicationName), identity.ToString());
        // Cached only after the write returns, so a throwing write leaves the cache as it was.
        Cache()[applicationName] = identity;
        return identity;
    }
}
