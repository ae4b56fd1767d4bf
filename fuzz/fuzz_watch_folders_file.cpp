// The stored watch-folder list.

#include "FuzzSupport.h"

#include "Vantorel/Applications/Common/FolderWatching/WatchFoldersFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fuzz::InputFile file("vantorel.folderwatchers");
    Fuzz::Silence();
    file.Write(data, size);
    Fuzz::Refusable([&] {
        // Both path arguments name the same fuzzed file, rewritten for each input.
        Vantorel::Applications::Common::FolderWatching::ReadWatchFolders(file.WidePath(), file.WidePath());
    });
    return 0;
}
