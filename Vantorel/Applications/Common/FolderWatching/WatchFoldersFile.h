#pragma once

#include "Pal/Guid.h"
#include "Vantorel/Applications/Common/FolderWatching/FolderwatcherStateItem.h"

#include <tinyxml2.h>

#include <map>
#include <string>
#include <vector>

// The watch-folder list file "vantorel.folderwatchers": the watch folders grouped by destination
// server, one "destination" element per server holding its "watchfolder" elements.
namespace Vantorel::Applications::Common::FolderWatching
{
    // The watch folders of each destination server, keyed by the server's application identifier;
    // each group keeps its order.
    using WatchFolderMap = std::map<Pal::Guid, std::vector<FolderwatcherStateItem>>;

    // Reads the machine-wide file when anything exists at its path, else the per-user file; neither
    // gives an empty map. A damaged file throws and nothing partial is returned. When two destinations
    // name the same server, the first one's watch folders are kept.
    WatchFolderMap ReadWatchFolders(const std::wstring& commonPath, const std::wstring& userPath);

    // Writes the whole map (groups without items are left out); each group is written with the host,
    // server, user and connection of its first item. Throws on failure.
    void WriteWatchFolders(const WatchFolderMap& watchFolders, const std::wstring& path);

    // The file that is written and watched: the machine-wide one when a regular file exists there,
    // else the per-user one.
    std::wstring GetWatchFoldersFilePath();

    // Loads the first of the two paths at which anything exists into the document; false, with the
    // document untouched, when neither exists.
    bool LoadFirstExistingFile(const std::wstring& firstPath, const std::wstring& secondPath,
                               tinyxml2::XMLDocument& document);
}
