#pragma once

#include "Pal/Time/DateTime.h"

#include <cstdint>
#include <string>

// The change check skips a run when the same CSV content was synced a short while ago. Its copy,
// "morvadel.temp" in the per-user data folder, holds the bytes of the last CSV file synced; its
// last-write time is the time of that sync.
namespace Morvadel
{
    constexpr std::int64_t ChangeCheckWindowSeconds = 300;
    constexpr const wchar_t* ChangeCheckFileName = L"morvadel.temp";

    struct ChangeCheckArguments
    {
        std::int64_t windowSeconds = ChangeCheckWindowSeconds;
        std::wstring copyPath;
    };

    // The per-user data folder joined with "morvadel.temp".
    std::wstring GetChangeCheckFilePath();

    // The settings of every run: 300 seconds and the copy in the per-user data folder.
    ChangeCheckArguments GetChangeCheckArguments();

    // True (unchanged) when the copy exists, was written no earlier than the window before now (whole
    // seconds, UTC) and holds exactly the source content. Throws "Invalid state." when the current
    // time cannot be a date-time. Only reads.
    bool ChangeCheckFile(const ChangeCheckArguments& settings, const std::string& sourceContent);
    // The same against the given current time (UTC).
    bool ChangeCheckFile(const ChangeCheckArguments& settings, const std::string& sourceContent,
                         const Pal::DateTime& now);

    // Records the content as the last one synced: the copy then holds exactly these bytes, and its
    // last-write time is now.
    void WriteChangeCheckCopy(const ChangeCheckArguments& settings, const std::string& sourceContent);

    // Tests that the source file exists ("Cannot open file: '"...), reads it whole into content and
    // compares it with the copy. The copy is written only once a run has synced the content, so that a
    // failed run is never taken for a synced one.
    bool IsSourceUnchanged(const std::wstring& sourceFile, std::string& content);
}
