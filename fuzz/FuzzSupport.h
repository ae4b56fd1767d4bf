#pragma once

#include "Pal/Logging/Logging.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>
#include <unistd.h>

// What the fuzzers share. A parser may refuse its input with any std::exception; anything else (a
// crash, a sanitizer report, an exception of another kind, running out of memory) is a fault.
namespace Fuzz
{
    inline std::string Text(const std::uint8_t* data, std::size_t size)
    {
        return std::string(reinterpret_cast<const char*>(data), size);
    }

    // Runs the parser; a refusal is an ordinary outcome.
    template <typename Call>
    void Refusable(Call&& call)
    {
        try
        {
            call();
        }
        catch (const std::exception&)
        {
        }
    }

    // Logging stays silent: the fuzzers would spend their time formatting refusals.
    inline void Silence()
    {
        static const bool silenced = [] {
            Pal::Logging::SetLogCallback(nullptr, nullptr);
            return true;
        }();
        static_cast<void>(silenced);
    }

    // A file of this process under the temporary folder, rewritten for every input, for readers
    // that take a path.
    class InputFile
    {
    public:
        explicit InputFile(const char* name)
        {
            const char* folder = std::getenv("TMPDIR");
            path_ = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/vantorel-fuzz-" +
                    std::to_string(::getpid()) + "-" + name;
        }
        ~InputFile() { ::unlink(path_.c_str()); }

        const std::string& Write(const std::uint8_t* data, std::size_t size)
        {
            std::ofstream out(path_, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
            return path_;
        }

        std::wstring WidePath() const { return std::wstring(path_.begin(), path_.end()); }

    private:
        std::string path_;
    };
}
