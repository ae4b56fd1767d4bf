// The stored user accounts file.

#include "FuzzSupport.h"

#include "Vantorel/Core/Common/User/UserAccountFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Static, so one path serves every input of the process and is unlinked at exit.
    static Fuzz::InputFile file("vantorel.passwd");
    Fuzz::Silence();
    file.Write(data, size);
    // The loaded accounts are discarded, because only a crash or a non-std::exception counts.
    Fuzz::Refusable([&] { Vantorel::Core::Common::User::UserAccountFile::Load(file.WidePath()); });
    return 0;
}
