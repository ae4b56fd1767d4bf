#include "Vantorel/Tools/Morvadel/ChangeCheck.h"

#include "Pal/IO/File.h"
#include "Pal/IO/FileSystem.h"
#include "Pal/IO/Path.h"
#include "Pal/Text/Text.h"
#include "Vantorel/Core/Common/User/PasswordHash.h"
#include "Vantorel/Core/Paths.h"
#include "Vantorel/Tools/Morvadel/SourceFile.h"

namespace Morvadel
{
    std::wstring GetChangeCheckFilePath()
    {
        return Pal::IO::Combine(Vantorel::Core::Paths::GetUserDataFolder(), ChangeCheckFileName);
    }

    namespace
    {
        std::wstring RunOptionsPath(const ChangeCheckArguments& settings)
        {
            return settings.copyPath + RunOptionsFileSuffix;
        }
    }

    std::string RunOptionsText(const std::string& userName, const std::string& password, std::int32_t replace)
    {
        const std::string name = Pal::ToLower(userName);
        return "user=" + name + "\npassword=" +
               Vantorel::Core::Common::User::PasswordHash::ComputeSha2(name, password) +
               "\nreplace=" + (replace != 0 ? "1" : "0") + "\n";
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
        if (!Pal::IO::IsFile(settings.copyPath) || !Pal::IO::IsFile(RunOptionsPath(settings)))
            return false;
        return Pal::IO::ReadAllText(settings.copyPath) == sourceContent &&
               Pal::IO::ReadAllText(RunOptionsPath(settings)) == settings.runOptions;
    }

    void WriteChangeCheckCopy(const ChangeCheckArguments& settings, const std::string& sourceContent)
    {
        // The list holds plain passwords: only its owner may read the copy.
        Pal::IO::WriteAllText(RunOptionsPath(settings), settings.runOptions, Pal::IO::NewFileAccess::Private);
        Pal::IO::WriteAllText(settings.copyPath, sourceContent, Pal::IO::NewFileAccess::Private);
    }

    ChangeCheckArguments GetChangeCheckArguments(const std::string& runOptions)
    {
        ChangeCheckArguments settings;
        settings.windowSeconds = ChangeCheckWindowSeconds;
        settings.copyPath = GetChangeCheckFilePath();
        settings.runOptions = runOptions;
        return settings;
    }

    bool IsSourceUnchanged(const std::wstring& sourceFile, const std::string& runOptions, std::string& content)
    {
        OpenSourceFile(sourceFile);
        content = Pal::IO::ReadAllText(sourceFile);
        return ChangeCheckFile(GetChangeCheckArguments(runOptions), content);
    }
}
