#pragma once

#include "Vantorel/Applications/Common/FolderWatching/FolderwatcherStateItem.h"

#include <memory>
#include <string>
#include <vector>

namespace Vantorel::Applications::Common::FolderWatching
{
    // The watch-folder list file as a program's settings see it: read and written whole. The
    // machine-wide file takes precedence over the per-user one.
    class IWatchFolderList
    {
    public:
        virtual ~IWatchFolderList() = default;
        // Every watch folder as the file held it when the list was opened, grouped by destination
        // server; a missing or damaged file gives none.
        virtual std::vector<FolderwatcherStateItem> ReadAll() = 0;
        // Replaces the file's list with these items; throws when the file cannot be written.
        virtual void WriteAll(const std::vector<FolderwatcherStateItem>& items) = 0;
    };

    // Opens (reads) the list kept at the machine-wide and the per-user path.
    std::unique_ptr<IWatchFolderList> OpenWatchFolderList(const std::wstring& commonPath, const std::wstring& userPath);
}
