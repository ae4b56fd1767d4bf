#pragma once

#include "Pal/Time/DateTime.h"

#include <cstdint>
#include <string>

// The change check skips a run when the same CSV content was synced a short while ago with the same
// options. Its copy, "morvadel.temp" in the per-user data folder, holds the bytes of the last CSV file
// synced; its last-write time is the time of that sync. Beside it, "morvadel.temp.run" holds what else
// made that run (user name, a hash of the password, the replace flag), so that a run with other options
// (--replace, another user or a wrong password) is never taken for one already done.
namespace Morvadel
{
    constexpr std::int64_t ChangeCheckWindowSeconds = 300;
    constexpr const wchar_t* ChangeCheckFileName = L"morvadel.temp";
    constexpr const wchar_t* RunOptionsFileSuffix = L".run";

    struct ChangeCheckArguments
    {
        std::int64_t windowSeconds = ChangeCheckWindowSeconds;
        std::wstring copyPath;
        // What identifies the run besides the content (RunOptionsText); kept at copyPath + ".run".
        std::string runOptions;
    };

    // The run's options as kept beside the copy: the user name (letter case ignored, as the server
    // does), the password's salted hash and the replace flag. Never the password itself.
    std::string RunOptionsText(const std::string& userName, const std::string& password, std::int32_t replace);

    // The per-user data folder joined with "morvadel.temp".
    std::wstring GetChangeCheckFilePath();

    // The settings of every run: 300 seconds, the copy in the per-user data folder and the run's options.
    ChangeCheckArguments GetChangeCheckArguments(const std::string& runOptions);

    // True (unchanged) when the copy exists, was written no earlier than the window before now (whole
    // seconds, UTC), holds exactly the source content and the options kept beside it equal the run's.
    // Throws "Invalid state." when the current time cannot be a date-time. Only reads.
    bool ChangeCheckFile(const ChangeCheckArguments& settings, const std::string& sourceContent);
    // The same against the given current time (UTC).
    bool ChangeCheckFile(const ChangeCheckArguments& settings, const std::string& sourceContent,
                         const Pal::DateTime& now);

    // Records the content and the run's options as the last ones synced: the copy then holds exactly
    // these bytes, and its last-write time is now. Both files are readable by their owner only.
    void WriteChangeCheckCopy(const ChangeCheckArguments& settings, const std::string& sourceContent);

    // Tests that the source file exists ("Cannot open file: '"...), reads it whole into content and
    // compares it with the copy. The copy is written only once a run has synced the content, so that a
    // failed run is never taken for a synced one.
    bool IsSourceUnchanged(const std::wstring& sourceFile, const std::string& runOptions, std::string& content);
}
