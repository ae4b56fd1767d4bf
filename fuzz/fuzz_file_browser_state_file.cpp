// The desktop program's stored file-browser state.

#include "FuzzSupport.h"

#include "Pal/Time/DateTime.h"
#include "Vantorel/Applications/TolvanrixModel/Settings/FileBrowser/FileBrowserStateFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    namespace FileBrowserStateFile = Vantorel::Applications::TolvanrixModel::Settings::FileBrowser::FileBrowserStateFile;
    // One file per process, rewritten with each input before it is read.
    static Fuzz::InputFile file("vantorel.filebrowserstate");
    Fuzz::Silence();
    file.Write(data, size);
    // Only a crash or a non-std::exception matters; the DateTime argument stays
    // default-constructed for every input.
    Fuzz::Refusable([&] { FileBrowserStateFile::Read(file.WidePath(), Pal::DateTime()); });
    return 0;
}
