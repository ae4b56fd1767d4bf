// What the server's answer to the largest listing costs: a "listFileOrDirectory" of one folder of
// 200,000 files with the large job's long non-ASCII names (60 characters of three bytes, then a number),
// from the walk of the folder to the printed answer, in this process, without a network. Prints the
// processor time (user + system) and the peak memory above the process's before each run. Large heap
// blocks are mapped on their own, as in the server.
//
//   ListingBench [FOLDER [RUNS [FILES]]]
//
// FOLDER (default /tmp/vantorel-listing-bench) holds the share; its folder "Many" is made with FILES
// (default 200,000) empty files when missing, and kept for the next run. RUNS (default 3) listings are
// made one after another.

#include "Pal/IO/ConfinedRoot.h"
#include "Pal/SystemUtilities.h"
#include "Pal/Text/Utf8.h"
#include "Vantorel/Core/Common/Rpc/FileSystemMessages.h"
#include "Vantorel/Core/Types/SoftwareVersion.h"
#include "Vantorel/Host/ShareFiles.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
    // The large job's names: 183 bytes of UTF-8 before the number.
    std::wstring LongName(std::size_t index)
    {
        std::wstring name;
        for (int repeat = 0; repeat < 12; ++repeat)
            name += L"\u6587\u66f8\u30d5\u30a1\u30a4";
        return name + L"-" + std::to_wstring(index) + L".txt";
    }

    void MakeFolder(const std::filesystem::path& folder, std::size_t files)
    {
        const std::filesystem::path done = folder / ".made";
        if (std::filesystem::exists(done))
            return;
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        for (std::size_t index = 0; index < files; ++index)
        {
            const std::string path = (folder / Pal::ToUtf8(LongName(index))).string();
            const int descriptor = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (descriptor < 0)
                throw std::runtime_error("cannot make " + path);
            ::close(descriptor);
        }
        std::ofstream(done.string()) << files << "\n";
    }

    double ProcessorSeconds()
    {
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        const auto seconds = [](const timeval& time) { return time.tv_sec + time.tv_usec / 1e6; };
        return seconds(usage.ru_utime) + seconds(usage.ru_stime);
    }

    long ReadStatusKib(const char* field)
    {
        std::ifstream status("/proc/self/status");
        std::string line;
        const std::string prefix(field);
        while (std::getline(status, line))
        {
            if (line.compare(0, prefix.size(), prefix) == 0)
                return std::atol(line.c_str() + prefix.size());
        }
        return 0;
    }

    // FNV-1a of the answer, so that runs of different builds show the same text.
    std::uint64_t Fingerprint(const std::string& text)
    {
        std::uint64_t hash = 14695981039346656037ull;
        for (const char c : text)
            hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        return hash;
    }

    // Starts the peak anew from the present size.
    void ResetPeak()
    {
        std::ofstream("/proc/self/clear_refs") << "5";
    }
}

int main(int argc, char** argv)
{
    try
    {
        const std::filesystem::path share = argc > 1 ? argv[1] : "/tmp/vantorel-listing-bench";
        const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
        const std::size_t files = argc > 3 ? static_cast<std::size_t>(std::atol(argv[3])) : 200000;
        MakeFolder(share / "Many", files);
        // As the server runs: large blocks always mapped on their own.
        Pal::MapLargeHeapBlocksAlways();

        const Pal::IO::ConfinedRoot root(share.wstring());

        for (int run = 0; run < runs; ++run)
        {
            ::malloc_trim(0);
            ResetPeak();
            const long before = ReadStatusKib("VmRSS:");
            const double startProcessor = ProcessorSeconds();
            const auto startWall = std::chrono::steady_clock::now();

            std::vector<Vantorel::Core::Types::IO::RelativeFileInformation> entries =
                Vantorel::Host::ShareFiles::List(root, L"Many", false,
                                                 Vantorel::Core::Types::IO::FileFolderTypes::FilesAndDirectories);
            const double walked = ProcessorSeconds() - startProcessor;
            const std::size_t count = entries.size();
            std::size_t bytes = 0;
            std::uint64_t hash = 0;
            double processor = 0;
            double wall = 0;
            {
                const Vantorel::Core::Common::Rpc::ListFileOrDirectoryResponse response(
                    std::nullopt, Vantorel::Core::Types::SenderSoftwareVersion, std::move(entries));
                const std::string answer = Vantorel::Core::Common::Rpc::ListFileOrDirectoryResponse::ToXml(response);
                processor = ProcessorSeconds() - startProcessor;
                wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - startWall).count();
                bytes = answer.size();
                hash = Fingerprint(answer);
            }

            std::printf("run %d: %zu entries, answer %zu bytes (fingerprint %016llx), processor %.2f s (walk %.2f s, "
                        "answer %.2f s), wall %.2f s, peak %ld MiB above %ld MiB\n",
                        run + 1, count, bytes, static_cast<unsigned long long>(hash), processor, walked,
                        processor - walked, wall,
                        (ReadStatusKib("VmHWM:") - before) / 1024, before / 1024);
            std::fflush(stdout);
        }
        return 0;
    }
    catch (const std::exception& exception)
    {
        std::fprintf(stderr, "ListingBench: %s\n", exception.what());
        return 1;
    }
}
