#include "Vantorel/Tools/Morvadel/ChangeCheck.h"

#include "Pal/IO/File.h"
#include "Pal/IO/FileSystem.h"
#include "Pal/IO/Path.h"
#include "Vantorel/Core/Paths.h"
#include "Vantorel/Tools/Morvadel/SourceFile.h"

namespace Morvadel
{
    std::wstring GetChangeCheckFilePath()
    {
        return Pal::IO::Combine(Vantorel::Core::Paths::GetUserDataFolder(), ChangeCheckFileName);
    }

    bool ChangeCheckFile(const ChangeCheckArguments& settings, const std::string& sourceContent)
    {
        if (!Pal::IO::Exists(settings.copyPath))
            return false;
        return ChangeCheckFile(settings, sourceContent, Pal::DateTime::UtcNow());
    }

    bool ChangeCheckFile(const ChangeCheckArguments& settings, const std::string& sourceContent,
                         const Pal::DateTime& now)
    {
        if (!Pal::IO::Exists(settings.copyPath))
            return false;

        const Pal::DateTime threshold =
            Pal::DateTime::SubtractSeconds(now, static_cast<std::uint64_t>(settings.windowSeconds));
        const std::int64_t written = Pal::IO::GetLastWriteTime(settings.copyPath).SecondsSinceEpoch();
        if (written < threshold.ToUtcSeconds())
            return false;

        // A folder or unreadable file of that name is no copy.
        if (!Pal::IO::IsFile(settings.copyPath))
            return false;
        return Pal::IO::ReadAllText(settings.copyPath) == sourceContent;
    }

    void WriteChangeCheckCopy(const ChangeCheckArguments& settings, const std::string& sourceContent)
    {
        // The list holds plain passwords: only its owner may read the copy.
        Pal::IO::WriteAllText(settings.copyPath, sourceContent, Pal::IO::NewFileAccess::Private);
    }

    ChangeCheckArguments GetChangeCheckArguments()
    {
        ChangeCheckArguments settings;
        settings.windowSeconds = ChangeCheckWindowSeconds;
        settings.copyPath = GetChangeCheckFilePath();
        return settings;
    }

    bool IsSourceUnchanged(const std::wstring& sourceFile, std::string& content)
    {
        OpenSourceFile(sourceFile);
        content = Pal::IO::ReadAllText(sourceFile);
        return ChangeCheckFile(GetChangeCheckArguments(), content);
    }
}
