#pragma once

#include "Vantorel/Applications/TolvanrixModel/Settings/FileBrowser/LastLocation.h"
#include "Vantorel/Core/Types/Identifiers/IDType.h"

#include <map>
#include <string>

// The XML of "vantorel.filebrowserstate": a "data" root (version "1.0") with one "id" element per
// server, holding its "lastLocation".
namespace Vantorel::Applications::TolvanrixModel::Settings::FileBrowser::FileBrowserStateFile
{
    using Locations = std::map<Core::Types::Identifiers::ServerApplicationID, LastLocation>;

    // Entries are forgotten this long after they were recorded: 30 days.
    constexpr std::uint64_t MaximumAgeSeconds = 2592000;

    // The entries of the file recorded at or after cutOff; a later entry for the same server replaces an
    // earlier one. A missing file or one without "data" gives no entries. An entry that cannot be read
    // (no GUID, no location, no readable time) is skipped, so one damaged entry does not cost the others.
    // Throws when the file cannot be read or parsed.
    Locations Read(const std::wstring& path, const Pal::DateTime& cutOff);

    // Creates or replaces the file with the entries in map order.
    void Write(const Locations& locations, const std::wstring& path);
}
