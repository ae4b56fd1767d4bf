// The server's memory while logged-in peers send it the largest messages it accepts, and while idle
// sessions hold the largest job snapshots; what a request costs in memory per byte; fairness between
// accounts; large requests over slow links. Starts BenchServer on 127.0.0.1 for each case (in a memory
// group of its own for "group"), samples its resident memory every 20 ms, and meanwhile logs in from
// 127.0.0.2 every half second, which must stay answered.
//
// Usage: MessageMemoryBench BENCH_SERVER SCRATCH_FOLDER [CONTROL_PORT [CASES]]
// BENCH_SERVER "pid:N" aims every case at a server already running as process N (such as Vantoreld,
// with BenchServer's accounts and share) at its own budget, instead of starting BenchServer.
// CASES: comma-separated, of shapes (in-process, no server), dense, cost, snapshots, default, group,
// trickle, holder, slow, stall, slow-long, starve (all but slow-long and starve by default); kept,
// listing, spool-share, spool (never by default).

#include "ControlLogin.h"
#include "Pal/Guid.h"
#include "Pal/Network/NetworkInitializer.h"
#include "Pal/Network/SslStream.h"
#include "Pal/Network/TlsSetup.h"
#include "Pal/SystemMemory.h"
#include "Pal/Text/Utf8.h"
#include "Pal/Time/DateTimeBase.h"
#include "Vantorel/Core/Client/RemoteRequests.h"
#include "Vantorel/Core/Common/Rpc/FileSystemMessages.h"
#include "Vantorel/Core/Common/Rpc/MessageMemoryBudget.h"
#include "Vantorel/Core/Common/Rpc/MessageMemoryCost.h"
#include "Vantorel/Core/Common/Rpc/ReceivedAttributes.h"
#include "Vantorel/Core/Common/Rpc/StatusMessages.h"
#include "Vantorel/Core/Common/Rpc/TransferMessages.h"
#include "Vantorel/Core/Server/ListingCost.h"
#include "Vantorel/Core/Types/Transfer/PendingJobsSnapshot.h"
#include "Vantorel/Core/Types/IO/PackedFileList.h"

#include "Vantorel/Core/Common/Rpc/ControlChannelReader.h"
#include "Vantorel/Core/Common/Rpc/Envelope.h"
#include "Vantorel/Core/Common/Rpc/MessageBudget.h"
#include "Vantorel/Core/Common/Rpc/XmlShapeMeter.h"

#include <malloc.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// The benchmark's own heap, counted for the "shapes" case: what is live through operator new (each
// block at its usable size and the allocator's 16 bytes beside it) and the most that was at once.
namespace HeapCount
{
    std::atomic<std::size_t> live{0};
    std::atomic<std::size_t> peak{0};

    void* Counted(void* block)
    {
        if (block == nullptr)
            throw std::bad_alloc();
        const std::size_t now = live += malloc_usable_size(block) + 16;
        std::size_t seen = peak.load();
        while (now > seen && !peak.compare_exchange_weak(seen, now))
        {
        }
        return block;
    }

    void Uncounted(void* block) noexcept
    {
        if (block == nullptr)
            return;
        live -= malloc_usable_size(block) + 16;
        std::free(block);
    }
}

void* operator new(std::size_t size)
{
    return HeapCount::Counted(std::malloc(size == 0 ? 1 : size));
}
void* operator new[](std::size_t size)
{
    return HeapCount::Counted(std::malloc(size == 0 ? 1 : size));
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return HeapCount::Counted(std::aligned_alloc(static_cast<std::size_t>(alignment),
                                                 (size + static_cast<std::size_t>(alignment) - 1) /
                                                     static_cast<std::size_t>(alignment) * static_cast<std::size_t>(alignment)));
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return operator new(size, alignment);
}
void operator delete(void* block) noexcept
{
    HeapCount::Uncounted(block);
}
void operator delete[](void* block) noexcept
{
    HeapCount::Uncounted(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    HeapCount::Uncounted(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    HeapCount::Uncounted(block);
}
void operator delete(void* block, std::align_val_t) noexcept
{
    HeapCount::Uncounted(block);
}
void operator delete[](void* block, std::align_val_t) noexcept
{
    HeapCount::Uncounted(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept
{
    HeapCount::Uncounted(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept
{
    HeapCount::Uncounted(block);
}

namespace
{
    using namespace Vantorel::Core;
    using Clock = std::chrono::steady_clock;

    constexpr const char* Password = "vantorel";
    int controlPort = 41303;
    pid_t serverPid = 0;

    std::string GroupPeak(const std::string& group);

    std::size_t ReadStatusKib(const char* field)
    {
        std::ifstream status("/proc/" + std::to_string(serverPid) + "/status");
        std::string line;
        while (std::getline(status, line))
        {
            if (line.rfind(field, 0) == 0)
                return std::stoul(line.substr(std::string(field).size()));
        }
        return 0;
    }

    // The server's resident memory, sampled every 20 ms: the peak since the last Reset.
    class RssSampler
    {
    public:
        RssSampler()
            : thread_([this] {
                  while (!stop_)
                  {
                      const std::size_t rss = ReadStatusKib("VmRSS:");
                      std::size_t peak = peak_.load();
                      while (rss > peak && !peak_.compare_exchange_weak(peak, rss))
                      {
                      }
                      std::this_thread::sleep_for(std::chrono::milliseconds(20));
                  }
              })
        {
        }
        ~RssSampler()
        {
            stop_ = true;
            thread_.join();
        }
        void Reset() { peak_ = ReadStatusKib("VmRSS:"); }
        std::size_t PeakMib() const { return peak_ / 1024; }

    private:
        std::atomic<bool> stop_{false};
        std::atomic<std::size_t> peak_{0};
        std::thread thread_;
    };

    // One logged-in control connection of the benchmark, whose requests are written as they come;
    // a refused login throws.
    class Session : public BenchSupport::ControlLogin
    {
    public:
        explicit Session(const std::string& userName, const std::string& fromAddress = "127.0.0.1")
            : ControlLogin(controlPort, fromAddress, userName, Password, 600000)
        {
            if (!Refusal().empty())
                throw std::runtime_error("login refused: " + Refusal());
        }
    };

    // A "removeFilesOrDirectories" request of exactly the given size: paths of 3,990 characters
    // (near the longest a share holds, the worst case for the server's wide strings), written a MiB
    // at a time so that the benchmark itself holds little.
    class LargestRequest
    {
    public:
        explicit LargestRequest(std::size_t size = Common::Rpc::MessageLimit)
        {
            std::wstring path;
            while (path.size() + 201 < 3990)
                path += std::wstring(200, L'd') + L"/";
            path += std::wstring(3990 - path.size(), L'f');
            const std::string one = Client::Detail::MakeRequestText<Common::Rpc::RemoveFilesOrDirectoriesRequest>(
                std::wstring(L"Bench"), std::vector<std::wstring>{path});
            const std::size_t begin = one.find("<relativePath ");
            const std::size_t end = one.find("/>", begin) + 2;
            head_ = one.substr(0, begin);
            const std::string entry = one.substr(begin, end - begin);
            tail_ = one.substr(end);
            while (block_.size() + entry.size() <= 1024 * 1024)
                block_ += entry;
            const std::size_t room = size - head_.size() - tail_.size();
            blocks_ = room / block_.size();
            // The rest in whole entries, then blanks between elements up to the limit.
            std::string rest;
            while (rest.size() + entry.size() <= room - blocks_ * block_.size())
                rest += entry;
            rest += std::string(room - blocks_ * block_.size() - rest.size(), ' ');
            tail_ = rest + tail_;
        }

        void WriteTo(Pal::Network::SslStream& stream) const
        {
            stream.Write(head_);
            for (std::size_t block = 0; block < blocks_; ++block)
                stream.Write(block_);
            stream.Write(tail_);
        }

        // All but its last 1,000 bytes; then those one at a time, every interval, until stop is set,
        // and then the rest at once. Counts sent up once all but those bytes are written.
        void TrickleTo(Pal::Network::SslStream& stream, std::chrono::milliseconds interval,
                       const std::atomic<bool>& stop, std::atomic<int>* sent = nullptr) const
        {
            stream.Write(head_);
            for (std::size_t block = 0; block < blocks_; ++block)
                stream.Write(block_);
            const std::string held = tail_.substr(0, tail_.size() - std::min<std::size_t>(1000, tail_.size()));
            stream.Write(held);
            if (sent != nullptr)
                ++*sent;
            std::size_t at = held.size();
            for (; at < tail_.size() && !stop; ++at)
            {
                std::this_thread::sleep_for(interval);
                stream.Write(tail_.substr(at, 1));
            }
            stream.Write(tail_.substr(at));
        }

        // All but the rest after its whole blocks at once, then that rest at the given pace (in
        // pieces every 100 ms) until stop is set, and then what is left at once.
        void PaceTailTo(Pal::Network::SslStream& stream, std::size_t bytesPerSecond, const std::atomic<bool>& stop) const
        {
            stream.Write(head_);
            for (std::size_t block = 0; block < blocks_; ++block)
                stream.Write(block_);
            const std::size_t piece = std::max<std::size_t>(1, bytesPerSecond / 10);
            std::size_t at = 0;
            for (; at + piece < tail_.size() && !stop; at += piece)
            {
                stream.Write(tail_.substr(at, piece));
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            stream.Write(tail_.substr(at));
        }

        // All but its last 1,000 bytes, then nothing.
        void StallTo(Pal::Network::SslStream& stream) const
        {
            stream.Write(head_);
            for (std::size_t block = 0; block < blocks_; ++block)
                stream.Write(block_);
            stream.Write(tail_.substr(0, tail_.size() - std::min<std::size_t>(1000, tail_.size())));
        }

        std::size_t Size() const { return head_.size() + blocks_ * block_.size() + tail_.size(); }

        std::string Text() const
        {
            std::string text;
            text.reserve(Size());
            text += head_;
            for (std::size_t block = 0; block < blocks_; ++block)
                text += block_;
            return text + tail_;
        }

    private:
        std::string head_;
        std::string block_;
        std::size_t blocks_ = 0;
        std::string tail_;
    };

    // About the largest removal list of the longest paths that a budget of that capacity accepts: it
    // is charged a little over MessageMemoryPerByte a byte (an element and an attribute every 4,000
    // bytes).
    std::size_t LargestAcceptedBytes(std::size_t capacity)
    {
        return capacity / (Common::Rpc::MessageMemoryPerByte + 1);
    }

    // Logs in from another address every half second while a case runs: the slowest answer and failures.
    class LoginProbe
    {
    public:
        LoginProbe()
            : thread_([this] {
                  while (!stop_)
                  {
                      const auto start = Clock::now();
                      try
                      {
                          Session session("probe", "127.0.0.2");
                          const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
                          slowest_ = std::max<long>(slowest_, took.count());
                          ++answered_;
                          session.Close();
                      }
                      catch (const std::exception& exception)
                      {
                          ++failed_;
                          std::lock_guard<std::mutex> lock(mutex_);
                          lastFailure_ = exception.what();
                      }
                      std::this_thread::sleep_for(std::chrono::milliseconds(500));
                  }
              })
        {
        }
        ~LoginProbe()
        {
            stop_ = true;
            thread_.join();
        }
        std::string Summary()
        {
            std::ostringstream text;
            text << answered_ << " answered, slowest " << slowest_ << " ms, " << failed_ << " failed";
            std::lock_guard<std::mutex> lock(mutex_);
            if (!lastFailure_.empty())
                text << " (" << lastFailure_ << ")";
            return text.str();
        }

    private:
        std::atomic<bool> stop_{false};
        std::atomic<long> slowest_{0};
        std::atomic<int> answered_{0};
        std::atomic<int> failed_{0};
        std::mutex mutex_;
        std::string lastFailure_;
        std::thread thread_;
    };

    // The paths of a list: the entry's path by its index; every 'Q' of the printed request is then
    // written as the escape "%51" when the names are to be escaped throughout.
    struct Names
    {
        std::string label;
        std::function<std::wstring(std::size_t)> path;
        bool escapeEveryQ = false;
    };

    Names NamesOfLength(std::size_t nameLength)
    {
        return {nameLength == 1 ? ", short names" : ", names of " + std::to_string(nameLength),
                [nameLength](std::size_t index) {
                    std::wstring name = std::to_wstring(index);
                    if (name.size() < nameLength)
                        name = std::wstring(nameLength - name.size(), L'n') + name;
                    return std::to_wstring(index / 500) + L"/" + name;
                }};
    }

    // The names of the largest job users make (the end-to-end large job's): 183 bytes of UTF-8, 60
    // characters of three bytes, 549 bytes once URL-encoded, before the number that makes each its own.
    Names LongNonAsciiNames()
    {
        return {", long non-ASCII names", [](std::size_t index) {
                    std::wstring name;
                    for (int repeat = 0; repeat < 12; ++repeat)
                        name += L"\u6587\u66f8\u30d5\u30a1\u30a4";
                    return L"Many/" + name + L"-" + std::to_wstring(index) + L".txt";
                }};
    }

    // The densest escapes a path holds: two names of the longest a file system allows (255 bytes),
    // every byte of them an escape of an ASCII letter, which widens to a whole wide character (but for
    // the number that makes each path its own).
    Names EscapedAsciiNames()
    {
        return {", names of 255 escaped ASCII bytes", [](std::size_t index) {
                    const std::wstring number = std::to_wstring(index);
                    return std::wstring(255, L'Q') + L"/" + std::wstring(255 - number.size(), L'Q') + number;
                },
                true};
    }

    std::string Escaped(std::string text, const Names& names)
    {
        if (!names.escapeEveryQ)
            return text;
        std::string escaped;
        escaped.reserve(text.size() + 2 * static_cast<std::size_t>(std::count(text.begin(), text.end(), 'Q')));
        for (const char character : text)
        {
            if (character == 'Q')
                escaped += "%51";
            else
                escaped += character;
        }
        return escaped;
    }

    std::vector<Types::IO::RelativeFileInformation> FileList(std::size_t files, const Names& names)
    {
        std::vector<Types::IO::RelativeFileInformation> list;
        list.reserve(files);
        const Pal::UtcDateTime time = Pal::UtcDateTime::FromSecondsSinceEpoch(1700000000);
        for (std::size_t index = 0; index < files; ++index)
            list.emplace_back(names.path(index), 4096, 0644, time, false);
        return list;
    }

    std::vector<std::wstring> PathList(std::size_t paths, const Names& names)
    {
        std::vector<std::wstring> list;
        list.reserve(paths);
        for (std::size_t index = 0; index < paths; ++index)
            list.push_back(names.path(index));
        return list;
    }

    std::string UploadOf(std::size_t files, const Names& names)
    {
        return Escaped(Client::Detail::MakeRequestText<Common::Rpc::UploadRequest>(
                           std::string("Bench list"), std::wstring(L"Local"), std::wstring(L"Bench"),
                           std::wstring(L"Bench"), FileList(files, names), Common::Channel::ChannelType::Tcp,
                           Types::Network::OptionalBandwidth(), true, 1048576, true),
                       names);
    }

    // An "upload" request of the given number of files, shaped as the desktop program sends one
    // (paths of about 60 characters in a few hundred folders).
    std::string UploadList(std::size_t files, bool shortNames = false)
    {
        std::vector<Types::IO::RelativeFileInformation> list;
        list.reserve(files);
        const Pal::UtcDateTime time = Pal::UtcDateTime::FromSecondsSinceEpoch(1700000000);
        for (std::size_t index = 0; index < files; ++index)
        {
            const std::wstring path = shortNames ? std::to_wstring(index / 500) + L"/" + std::to_wstring(index)
                                                 : L"Projects/folder-" + std::to_wstring(index / 500) + L"/document-" +
                                                       std::to_wstring(index) + L"-of-the-upload-list.dat";
            list.emplace_back(path, 4096, 0644, time, false);
        }
        return Client::Detail::MakeRequestText<Common::Rpc::UploadRequest>(
            std::string("Bench list"), std::wstring(L"Local"), std::wstring(L"Bench"), std::wstring(L"Bench"),
            std::move(list), Common::Channel::ChannelType::Tcp, Types::Network::OptionalBandwidth(), true, 1048576,
            true);
    }

    // Writes the text at the given rate (bits per second), a TLS record at a time.
    void WritePaced(Pal::Network::SslStream& stream, const std::string& text, double bitsPerSecond)
    {
        const auto start = Clock::now();
        for (std::size_t at = 0; at < text.size(); at += 16384)
        {
            const std::string record = text.substr(at, 16384);
            stream.Write(record);
            const auto due = start + std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double>(8.0 * (at + record.size()) / bitsPerSecond));
            std::this_thread::sleep_until(due);
        }
    }

    std::string Outline(const std::string& answer)
    {
        if (answer.find("<exception") == std::string::npos)
            return "answered";
        const std::size_t message = answer.find("message=\"");
        return "refused: " + answer.substr(message == std::string::npos ? 0 : message + 9, 60);
    }

    // One request in a session of its own: the answer's outline or why it failed, and the whole
    // seconds from before the login to after the logout.
    struct Exchanged
    {
        std::string outcome;
        long seconds = 0;
    };

    Exchanged Exchange(const std::string& userName, const std::function<void(Pal::Network::SslStream&)>& write)
    {
        const auto start = Clock::now();
        Exchanged exchanged;
        try
        {
            Session session(userName);
            write(session.Stream());
            exchanged.outcome = Outline(session.ReadAnswer());
            session.Close();
        }
        catch (const std::exception& exception)
        {
            exchanged.outcome = std::string("failed: ") + exception.what();
        }
        exchanged.seconds = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count();
        return exchanged;
    }

    Exchanged Exchange(const std::string& userName, const std::string& request)
    {
        return Exchange(userName, [&request](Pal::Network::SslStream& stream) { stream.Write(request); });
    }

    struct Outcome
    {
        std::atomic<int> answered{0};
        std::atomic<int> busy{0};
        std::atomic<int> tooLarge{0};
        std::atomic<int> failed{0};
        std::mutex mutex;
        std::string lastFailure;

        void Count(const std::string& answer)
        {
            if (answer.find("The server is busy") != std::string::npos)
                ++busy;
            else if (answer.find("too large for this server") != std::string::npos)
                ++tooLarge;
            else if (answer.find("<exception") != std::string::npos)
                Fail(answer.substr(0, 300));
            else
                ++answered;
        }
        void Fail(const std::string& text)
        {
            ++failed;
            std::lock_guard<std::mutex> lock(mutex);
            lastFailure = text;
        }
        std::string Summary()
        {
            std::ostringstream text;
            text << answered << " answered";
            if (busy > 0)
                text << ", " << busy << " refused as busy";
            if (tooLarge > 0)
                text << ", " << tooLarge << " refused as too large";
            text << ", " << failed << " failed";
            std::lock_guard<std::mutex> lock(mutex);
            if (!lastFailure.empty())
                text << " (" << lastFailure << ")";
            return text.str();
        }
    };

    // Every session sends the request at once; another user's upload list of 100,000 files is sent
    // a second later when asked. One row of the table.
    void SendLargest(const std::vector<std::string>& users, const LargestRequest& request, RssSampler& rss,
                     std::size_t baselineMib, const std::string& name, bool withOtherUsersList)
    {
        Outcome outcome;
        LoginProbe probe;
        rss.Reset();
        const auto start = Clock::now();
        std::vector<std::unique_ptr<Session>> sessions;
        for (const std::string& user : users)
            sessions.push_back(std::make_unique<Session>(user));
        std::vector<std::thread> senders;
        for (auto& session : sessions)
        {
            senders.emplace_back([&outcome, &request, session = session.get()] {
                try
                {
                    request.WriteTo(session->Stream());
                    outcome.Count(session->ReadAnswer());
                }
                catch (const std::exception& exception)
                {
                    outcome.Fail(exception.what());
                }
            });
        }
        std::string otherList;
        if (withOtherUsersList)
        {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const std::string list = UploadList(100000);
            const Exchanged listAnswer = Exchange("bench9", list);
            otherList = listAnswer.outcome + " after " + std::to_string(listAnswer.seconds) + " s (" +
                        std::to_string(list.size() / 1000000) + " MB)";
        }
        for (std::thread& sender : senders)
            sender.join();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::cout << "| " << name << " (" << request.Size() / 1000000 << " MB) | " << rss.PeakMib() << " MiB ("
                  << rss.PeakMib() - baselineMib << " over idle) | " << outcome.Summary() << ", "
                  << static_cast<int>(seconds) << " s | " << probe.Summary()
                  << (otherList.empty() ? "" : "; another user's 100,000-file upload list: " + otherList) << " |"
                  << std::endl;
        for (auto& session : sessions)
        {
            try
            {
                session->Close();
            }
            catch (const std::exception&)
            {
            }
        }
    }

    void HoldLargestSnapshots(RssSampler& rss, std::size_t baselineMib)
    {
        LoginProbe probe;
        rss.Reset();
        std::vector<Types::Transfer::PendingJobsSnapshot> snapshots(Types::Transfer::PendingJobsSnapshot::MaximumListSize);
        for (auto& snapshot : snapshots)
        {
            snapshot.vantorelID = Types::Identifiers::ServerApplicationID(Pal::Guid::NewGuid());
            snapshot.clientID = Types::Identifiers::SessionID(Pal::Guid::NewGuid());
            snapshot.name = std::string(Common::Rpc::PathAttributeLimit, 'n');
            snapshot.sourceLabel = std::wstring(Common::Rpc::PathAttributeLimit, L's');
            snapshot.destinationLabel = std::wstring(Common::Rpc::PathAttributeLimit, L'd');
            snapshot.sourceMountPoint = std::wstring(Common::Rpc::NameAttributeLimit, L'm');
            snapshot.destinationMountPoint = std::wstring(Common::Rpc::NameAttributeLimit, L'm');
        }
        const std::string request = Client::Detail::MakeRequestText<Common::Rpc::OverallStatusRequest>(snapshots);
        std::vector<std::unique_ptr<Session>> sessions;
        int answered = 0;
        for (int index = 0; index < 16; ++index)
        {
            sessions.push_back(std::make_unique<Session>("bench0"));
            sessions.back()->Stream().Write(request);
            if (sessions.back()->ReadAnswer().find("overallStatus") != std::string::npos)
                ++answered;
        }
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const std::size_t heldMib = ReadStatusKib("VmRSS:") / 1024;
        std::cout << "| 16 idle sessions, 16 snapshots each with texts at their limits (request " << request.size() / 1024
                  << " KiB) | " << rss.PeakMib() << " MiB peak, " << heldMib << " MiB held (" << heldMib - baselineMib
                  << " over idle) | " << answered << " answered | " << probe.Summary() << " |" << std::endl;
        for (auto& session : sessions)
            session->Close();
    }

    std::string benchServer;
    std::string scratch;
    // A server already running ("pid:N"), which the cases share; 0 when each starts a BenchServer.
    pid_t runningServer = 0;

    // One BenchServer for a case: with its requests' budget when given, in the memory group when given.
    // Or the running server as it is, whose budget and group are its own.
    class Server
    {
    public:
        Server(const std::string& requestMemory, const std::string& memoryGroup = std::string())
        {
            if (runningServer != 0)
            {
                if (!requestMemory.empty() || !memoryGroup.empty())
                    std::cout << "(the running server keeps its own budget and memory group)\n";
                serverPid = runningServer;
                BenchSupport::WaitForServer(controlPort, "bench0", Password);
                baselineMib = ReadStatusKib("VmRSS:") / 1024;
                return;
            }
            const std::string control = std::to_string(controlPort);
            const std::string tcp = std::to_string(controlPort + 1);
            const std::string udp = std::to_string(controlPort + 2);
            std::vector<std::string> arguments;
            if (!memoryGroup.empty())
                arguments = {"/bin/sh", "-c", "echo $$ > " + memoryGroup + "/cgroup.procs && exec \"$0\" \"$@\"",
                             benchServer};
            else
                arguments = {benchServer};
            for (const std::string& argument : {scratch, control, tcp, udp})
                arguments.push_back(argument);
            std::vector<char*> argv;
            for (std::string& argument : arguments)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            std::vector<std::string> environment;
            for (char** variable = environ; *variable != nullptr; ++variable)
            {
                if (std::string(*variable).rfind("BENCH_REQUEST_MEMORY=", 0) != 0)
                    environment.emplace_back(*variable);
            }
            if (!requestMemory.empty())
                environment.push_back("BENCH_REQUEST_MEMORY=" + requestMemory);
            std::vector<char*> envp;
            for (std::string& variable : environment)
                envp.push_back(variable.data());
            envp.push_back(nullptr);
            if (posix_spawn(&serverPid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
                throw std::runtime_error("cannot start " + arguments[0]);
            BenchSupport::WaitForServer(controlPort, "bench0", Password);
            std::this_thread::sleep_for(std::chrono::seconds(1));
            baselineMib = ReadStatusKib("VmRSS:") / 1024;
        }
        ~Server()
        {
            if (runningServer != 0)
                return;
            kill(serverPid, SIGTERM);
            waitpid(serverPid, nullptr, 0);
        }
        // Whether the server is still running (it may have been killed by its memory group).
        bool Alive() const { return kill(serverPid, 0) == 0 && ReadStatusKib("VmRSS:") > 0; }

        std::size_t baselineMib = 0;
    };

    constexpr std::size_t MiB = 1024 * 1024;

    void Header()
    {
        std::cout << "| case | server's peak resident memory | requests | logins from 127.0.0.2 meanwhile |\n"
                  << "|---|---|---|---|\n";
    }

    // What a request costs the server's memory per byte of it, from its first byte to its answer.
    void MeasureCost()
    {
        using Common::Rpc::MessageMemoryBudget;
        using Common::Rpc::MessageMemoryCostOf;
        Server server(std::to_string(std::size_t{8} * 1024 * MiB));
        RssSampler rss;
        std::cout << "What a request costs (a budget of 8 GiB, one session; idle server " << server.baselineMib
                  << " MiB):\n\n| request | bytes | server's peak over idle | per byte | charged a byte |\n"
                  << "|---|---|---|---|---|\n";
        const auto measure = [&](const std::string& name, const auto& send, const std::string& text) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            rss.Reset();
            const std::size_t before = ReadStatusKib("VmRSS:") / 1024;
            Session session("bench0");
            const std::string answer = send(session);
            const std::size_t over = rss.PeakMib() - before;
            const double bytes = static_cast<double>(text.size());
            const std::size_t charged =
                MessageMemoryCostOf(text.size(), Common::Rpc::MeasureXml(text),
                                            Common::Rpc::XmlShapeMeter::Measure(text).Escapes());
            std::cout << "| " << name << " (" << Outline(answer) << ") | " << text.size() << " | " << over << " MiB | "
                      << static_cast<double>(over) * MiB / bytes << " | " << static_cast<double>(charged) / bytes
                      << (charged >= over * MiB ? "" : " (BELOW THE COST)") << " |" << std::endl;
            session.Close();
        };
        const auto whole = [](const std::string& text) {
            return [&text](Session& session) {
                session.Stream().Write(text);
                return session.ReadAnswer();
            };
        };
        for (const std::size_t size : {std::size_t{32} * MiB, std::size_t{96} * MiB})
        {
            const std::string request = LargestRequest(size).Text();
            measure("removal list, paths of 3,990 characters", whole(request), request);
        }
        for (const std::size_t files : {std::size_t{100000}, std::size_t{200000}})
        {
            const std::string list = UploadList(files);
            measure("upload list of " + std::to_string(files) + " files", whole(list), list);
        }
        // The densest list: the shortest paths, so the most entries a byte, as many as the node limit
        // lets through (six nodes an entry).
        const std::string dense = UploadList(249000, true);
        measure("upload list of 249000 files with short paths", whole(dense), dense);
        // Names whose bytes come as escapes: the largest job's, and the densest escapes a path holds.
        const std::string job = UploadOf(200000, LongNonAsciiNames());
        measure("upload list of 200000 files with long non-ASCII names", whole(job), job);
        const std::string escaped = UploadOf(50000, EscapedAsciiNames());
        measure("upload list of 50000 files, names of 255 escaped ASCII bytes", whole(escaped), escaped);
        std::cout << std::endl;
    }

    // The default budget (1 GiB on a machine of 4 GiB or more): the largest request the server
    // accepts, from one session and from 16 of one account while another user sends its list, and the
    // largest it reads.
    void AtTheDefault(const std::string& memoryGroup, const std::string& title)
    {
        Server server("", memoryGroup);
        RssSampler rss;
        const std::uint64_t usable = memoryGroup.empty() ? Pal::GetUsableMemoryBytes() : 2048 * MiB;
        const std::size_t capacity = Common::Rpc::MessageMemoryBudget::DefaultCapacityFor(usable);
        const LargestRequest accepted(LargestAcceptedBytes(capacity));
        std::cout << title << " (budget " << capacity / MiB << " MiB; idle server " << server.baselineMib
                  << " MiB):\n\n";
        Header();
        SendLargest({"bench0"}, accepted, rss, server.baselineMib, "one session, the largest request accepted", false);
        SendLargest(std::vector<std::string>(16, "bench0"), accepted, rss, server.baselineMib,
                    "16 sessions of one user, each the largest request accepted", true);
        const LargestRequest largest;
        SendLargest({"bench0"}, largest, rss, server.baselineMib, "one session, the largest request read", false);
        std::cout << "\nServer " << (server.Alive() ? "alive" : "GONE") << " afterwards; high-water mark "
                  << ReadStatusKib("VmHWM:") / 1024 << " MiB";
        if (!memoryGroup.empty())
        {
            std::cout << GroupPeak(memoryGroup);
        }
        std::cout << "\n" << std::endl;
    }

    void Snapshots()
    {
        Server server("");
        RssSampler rss;
        Header();
        HoldLargestSnapshots(rss, server.baselineMib);
        std::cout << std::endl;
    }

    // The largest request the server's default budget accepts on this machine, less a MiB.
    LargestRequest NearlyTheLargestAccepted()
    {
        const std::size_t capacity = Common::Rpc::MessageMemoryBudget::DefaultCapacityFor(Pal::GetUsableMemoryBytes());
        return LargestRequest(LargestAcceptedBytes(capacity) - MiB);
    }

    // One account sends the largest request the default budget accepts fast, then a byte every 5 s;
    // another sends its upload list.
    void Trickle()
    {
        Server server("");
        const LargestRequest trickled = NearlyTheLargestAccepted();
        std::atomic<bool> stop{false};
        std::string trickledOutcome;
        std::thread trickler([&] {
            try
            {
                Session session("bench1");
                trickled.TrickleTo(session.Stream(), std::chrono::seconds(5), stop);
                trickledOutcome = Outline(session.ReadAnswer());
            }
            catch (const std::exception& exception)
            {
                trickledOutcome = std::string("failed: ") + exception.what();
            }
        });
        std::this_thread::sleep_for(std::chrono::seconds(5));
        const std::string list = UploadList(100000);
        const Exchanged listAnswer = Exchange("bench2", list);
        stop = true;
        trickler.join();
        std::cout << "Trickle: one user sends " << trickled.Size() / 1000000
                  << " MB of a request, then a byte every 5 s; another user's upload list of 100,000 files ("
                  << list.size() / 1000000 << " MB): " << listAnswer.outcome << " after " << listAnswer.seconds
                  << " s; the trickled request: " << trickledOutcome << "\n" << std::endl;
    }

    // One user sends 132 MB of a request, then keeps sending 5 kB/s; 5 s later another user sends an
    // upload list of 100,000 files, twice.
    void Holder()
    {
        Server server("");
        for (int round = 0; round < 2; ++round)
        {
            // The rest after the whole MiB blocks, about 900 kB, lasts three minutes at 5 kB/s.
            const LargestRequest held(132 * MiB + 900 * 1024);
            std::atomic<bool> stop{false};
            std::string heldOutcome;
            std::thread holder([&] {
                try
                {
                    Session session("bench1");
                    held.PaceTailTo(session.Stream(), 5000, stop);
                    heldOutcome = Outline(session.ReadAnswer());
                }
                catch (const std::exception& exception)
                {
                    heldOutcome = std::string("failed: ") + exception.what();
                }
            });
            std::this_thread::sleep_for(std::chrono::seconds(5));
            const std::string list = UploadList(100000);
            const Exchanged listAnswer = Exchange("bench2", list);
            stop = true;
            holder.join();
            std::cout << "Holder: one user sends " << held.Size() / 1000000
                      << " MB of a request, then 5 kB/s; another user's upload list of 100,000 files ("
                      << list.size() / 1000000 << " MB): " << listAnswer.outcome << " after " << listAnswer.seconds
                      << " s; the held request: " << heldOutcome << std::endl;
        }
        std::cout << std::endl;
    }

    // One session of the user that sends request after request on the same connection, logging in
    // again only when the connection fails; each request's answer, or why it failed, and its seconds
    // from the first byte sent to the answer.
    class LoopingSession
    {
    public:
        explicit LoopingSession(std::string userName) : userName_(std::move(userName)) {}

        Exchanged Send(const std::string& request)
        {
            const auto start = Clock::now();
            Exchanged exchanged;
            try
            {
                if (!session_)
                    session_ = std::make_unique<Session>(userName_);
                session_->Stream().Write(request);
                exchanged.outcome = session_->ReadAnswer();
            }
            catch (const std::exception& exception)
            {
                exchanged.outcome = std::string("failed: ") + exception.what();
                session_.reset();
            }
            exchanged.seconds = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count();
            return exchanged;
        }

        ~LoopingSession()
        {
            try
            {
                if (session_)
                    session_->Close();
            }
            catch (const std::exception&)
            {
            }
        }

    private:
        std::string userName_;
        std::unique_ptr<Session> session_;
    };

    // Seven users, sixteen sessions each, send upload lists of 32,000 files (5.5 MB) one after another
    // on the same connections while an eighth sends the 200,000-file job's list again and again; for a
    // bounded time.
    void Starve()
    {
        Server server("");
        constexpr auto Duration = std::chrono::seconds(150);
        const std::string small = UploadList(32000);
        const std::string job = UploadList(200000);
        const auto end = Clock::now() + Duration;
        Outcome others;
        std::atomic<int> sessionsFailed{0};
        std::vector<std::thread> senders;
        for (int user = 1; user <= 7; ++user)
        {
            for (int session = 0; session < 16; ++session)
            {
                senders.emplace_back([&, user] {
                    LoopingSession looping("bench" + std::to_string(user));
                    while (Clock::now() < end)
                    {
                        const Exchanged exchanged = looping.Send(small);
                        if (exchanged.outcome.rfind("failed: ", 0) == 0)
                        {
                            ++sessionsFailed;
                            others.Fail(exchanged.outcome);
                            std::this_thread::sleep_for(std::chrono::seconds(1));
                        }
                        else
                            others.Count(exchanged.outcome);
                    }
                });
            }
        }
        std::this_thread::sleep_for(std::chrono::seconds(5));
        int sent = 0;
        int answeredInAMinute = 0;
        std::ostringstream outcomes;
        LoopingSession jobSession("bench8");
        while (Clock::now() < end)
        {
            const Exchanged exchanged = jobSession.Send(job);
            ++sent;
            const bool failed = exchanged.outcome.rfind("failed: ", 0) == 0;
            const bool answered = !failed && exchanged.outcome.find("<exception") == std::string::npos;
            if (answered && exchanged.seconds <= 60)
                ++answeredInAMinute;
            outcomes << (sent > 1 ? "; " : "")
                     << (answered ? std::string("answered") : failed ? exchanged.outcome.substr(0, 80) : Outline(exchanged.outcome))
                     << " after " << exchanged.seconds << " s";
            if (failed)
                std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        for (std::thread& sender : senders)
            sender.join();
        std::cout << "Starve: 7 users x 16 sessions loop upload lists of 32,000 files (" << small.size() / 1000000.0
                  << " MB) on their connections: " << others.Summary() << " (" << sessionsFailed
                  << " connections failed); another user's 200,000-file list (" << job.size() / 1000000 << " MB), sent "
                  << sent << " times in " << Duration.count() << " s: answered within 60 s " << answeredInAMinute
                  << " times (" << outcomes.str() << ")" << std::endl
                  << std::endl;
    }

    void SlowLinks(bool longOne)
    {
        Server server("");
        struct Link
        {
            std::size_t files;
            double bitsPerSecond;
        };
        std::vector<Link> links{{30000, 500000}};
        if (longOne)
            links.push_back({200000, 1000000});
        for (const Link& link : links)
        {
            const std::string list = UploadList(link.files);
            const Exchanged answer =
                Exchange("bench0", [&](auto& stream) { WritePaced(stream, list, link.bitsPerSecond); });
            std::cout << "Slow link: upload list of " << link.files << " files (" << list.size() / 1000000 << " MB) at "
                      << link.bitsPerSecond / 1e6 << " Mbit/s: " << answer.outcome << " after " << answer.seconds
                      << " s" << std::endl;
        }
        std::cout << std::endl;
    }

    // Four users, four sessions each, send requests of 128 MiB but their last 1,000 bytes, then a byte
    // every 5 s: together they hold the whole disk the server gives requests still arriving (2 GiB). Then
    // a fifth user sends a 100 MB removal list.
    void SpoolShare()
    {
        Server server("");
        const LargestRequest trickled(128 * MiB);
        std::atomic<bool> stop{false};
        std::atomic<int> sent{0};
        std::mutex mutex;
        std::mutex loginMutex;
        std::map<std::string, int> trickledOutcomes;
        std::vector<std::thread> tricklers;
        for (int user = 0; user < 4; ++user)
        {
            for (int session = 0; session < 4; ++session)
            {
                tricklers.emplace_back([&, user] {
                    std::string outcome;
                    try
                    {
                        // One login at a time: the server lets an address hold only a few handshakes.
                        std::unique_lock<std::mutex> login(loginMutex);
                        Session trickling("bench" + std::to_string(user));
                        login.unlock();
                        trickled.TrickleTo(trickling.Stream(), std::chrono::seconds(5), stop, &sent);
                        outcome = Outline(trickling.ReadAnswer());
                    }
                    catch (const std::exception& exception)
                    {
                        ++sent;
                        outcome = std::string("failed: ") + exception.what();
                    }
                    const std::lock_guard<std::mutex> lock(mutex);
                    ++trickledOutcomes[outcome];
                });
            }
        }
        const auto start = Clock::now();
        while (sent < 16 && Clock::now() - start < std::chrono::minutes(5))
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const LargestRequest list(100 * 1000 * 1000);
        const Exchanged listAnswer = Exchange("bench4", [&list](Pal::Network::SslStream& stream) { list.WriteTo(stream); });
        stop = true;
        for (std::thread& trickler : tricklers)
            trickler.join();
        std::cout << "Spool share: 4 users x 4 sessions send " << trickled.Size() / 1000000
                  << " MB each but the last 1,000 bytes, then a byte every 5 s (" << sent
                  << " sent); another user's removal list of " << list.Size() / 1000000
                  << " MB: " << listAnswer.outcome << " after " << listAnswer.seconds << " s; the trickled requests:";
        for (const auto& [outcome, count] : trickledOutcomes)
            std::cout << " " << count << " " << outcome << ";";
        std::cout << " server " << (server.Alive() ? "alive" : "GONE") << "\n" << std::endl;
    }

    // One user sends all but the end of the largest request the default budget accepts, then
    // nothing; 5 s later another user sends an upload list, which waits for the memory the silent one
    // holds. The server ends the silent session a minute after its last byte.
    void Stall()
    {
        Server server("");
        const LargestRequest stalled = NearlyTheLargestAccepted();
        std::atomic<bool> sent{false};
        Clock::time_point lastByte{};
        std::string stalledOutcome;
        std::thread staller([&] {
            try
            {
                Session session("bench1");
                stalled.StallTo(session.Stream());
                lastByte = Clock::now();
                sent = true;
                stalledOutcome = Outline(session.ReadAnswer());
            }
            catch (const std::exception& exception)
            {
                stalledOutcome = std::string("connection ended (") + exception.what() + ")";
            }
            sent = true;
            stalledOutcome += " after " +
                              std::to_string(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - lastByte).count()) +
                              " s";
        });
        while (!sent)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::this_thread::sleep_for(std::chrono::seconds(5));
        const std::string list = UploadList(100000);
        const Exchanged listAnswer = Exchange("bench2", list);
        staller.join();
        std::cout << "Stall: one user sends " << stalled.Size() / 1000000
                  << " MB of a request, all but its last 1,000 bytes, then nothing; 5 s later another user's upload "
                  << "list of 100,000 files (" << list.size() / 1000000 << " MB): " << listAnswer.outcome << " after "
                  << listAnswer.seconds << " s; the silent request: " << stalledOutcome << "\n"
                  << std::endl;
    }

    // A request larger than the room left in the server's data folder (run it with that folder on a
    // small file system): refused with the reason, and the same session's next request, which fits,
    // answered.
    void SpoolFull()
    {
        Server server("");
        LoginProbe probe;
        const LargestRequest large(96 * MiB);
        const std::string list = UploadList(100000);
        const auto reason = [](const std::string& answer) {
            const std::size_t message = answer.find("message=\"");
            if (answer.find("<exception") == std::string::npos || message == std::string::npos)
                return std::string("answered");
            return "refused: " + answer.substr(message + 9, answer.find('"', message + 9) - message - 9);
        };
        Session session("bench1");
        auto start = Clock::now();
        large.WriteTo(session.Stream());
        const std::string first = reason(session.ReadAnswer());
        const auto firstSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        start = Clock::now();
        session.Stream().Write(list);
        const std::string second = reason(session.ReadAnswer());
        const auto secondSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        session.Close();
        std::cout << "Spool: one session sends a " << large.Size() / 1000000 << " MB request: " << first << " (after "
                  << firstSeconds << " s); then a 100,000-file upload list (" << list.size() / 1000000 << " MB): "
                  << second << " (after " << secondSeconds << " s); logins from 127.0.0.2: " << probe.Summary()
                  << "; server " << (server.Alive() ? "alive" : "GONE") << "\n" << std::endl;
    }

    // A memory group of that many bytes below the benchmark's own (control group v1 or v2); empty when
    // none can be made.
    std::string MakeMemoryGroup(std::uint64_t bytes)
    {
        std::ifstream membership("/proc/self/cgroup");
        std::string line;
        while (std::getline(membership, line))
        {
            const std::size_t first = line.find(':');
            const std::size_t second = line.find(':', first + 1);
            const std::string controllers = line.substr(first + 1, second - first - 1);
            const std::string path = line.substr(second + 1);
            std::string group;
            std::string limitFile;
            if (controllers.empty() && std::ifstream("/sys/fs/cgroup/cgroup.controllers"))
            {
                group = "/sys/fs/cgroup" + path + "/vantorel-bench-" + std::to_string(::getpid());
                limitFile = "memory.max";
            }
            else if (controllers.find("memory") != std::string::npos)
            {
                group = "/sys/fs/cgroup/memory" + path + "/vantorel-bench-" + std::to_string(::getpid());
                limitFile = "memory.limit_in_bytes";
            }
            else
                continue;
            ::mkdir(group.c_str(), 0755);
            std::ofstream limit(group + "/" + limitFile);
            limit << bytes << std::flush;
            if (limit)
                return group;
        }
        return std::string();
    }

    // The memory group's peak and the processes its limit killed, as "; ..." (empty when it says none).
    std::string GroupPeak(const std::string& group)
    {
        std::uint64_t bytes = 0;
        std::ostringstream text;
        if ((std::ifstream(group + "/memory.max_usage_in_bytes") >> bytes) || (std::ifstream(group + "/memory.peak") >> bytes))
            text << "; the memory group's peak " << bytes / MiB << " MiB";
        for (const char* events : {"/memory.oom_control", "/memory.events"})
        {
            std::ifstream file(group + events);
            std::string name;
            std::uint64_t count = 0;
            while (file >> name >> count)
            {
                if (name == "oom_kill")
                    text << ", " << count << " killed by its limit";
            }
        }
        return text.str();
    }
}

namespace
{
    // A request of the method whose body repeats the piece until the message holds about the given
    // number of nodes (or bytes, for the lists the benchmark builds whole).
    std::string Repeated(const std::string& method, const std::string& piece, std::size_t count)
    {
        std::string text = "<data version=\"1.0\">\n    <request>\n        <" + method + " protocolVersion=\"1\">";
        text.reserve(text.size() + piece.size() * count + 64);
        for (std::size_t index = 0; index < count; ++index)
            text += piece;
        return text + "</" + method + ">\n    </request>\n</data>\n";
    }

    // What the server holds of one request from its first byte until the handler has its decoded
    // values: the reader's buffer as it grows, the text, the parsed document and the decoded request
    // (the text let go once parsed, as the server does). The most that was live at once, over what
    // was live before.
    template <typename Request>
    std::size_t PeakCostOf(const std::string& source)
    {
        std::vector<std::string> records;
        for (std::size_t at = 0; at < source.size(); at += 16384)
            records.push_back(source.substr(at, 16384));
        std::size_t next = 0;
        Common::Rpc::ControlChannelReader reader(
            [&]() -> std::optional<std::string> { return next < records.size() ? records[next++] : std::string(); });
        const std::size_t before = HeapCount::live.load();
        HeapCount::peak = before;
        {
            std::string text = reader.ReadMessage();
            tinyxml2::XMLDocument document;
            const tinyxml2::XMLElement* method = Common::Rpc::ParsePayloadElement(text, true, &document);
            std::string().swap(text);
            if constexpr (!std::is_void_v<Request>)
            {
                try
                {
                    const auto decoded = Request::FromXml(method);
                    (void)decoded;
                }
                catch (const std::exception& exception)
                {
                    // A shape of no such request: the parse is its cost. A list's should decode.
                    std::cout << "  (not decoded: " << std::string(exception.what()).substr(0, 120) << ")\n";
                }
            }
        }
        return HeapCount::peak.load() - before;
    }

    struct Shape
    {
        std::string name;
        std::string text;
        std::function<std::size_t(const std::string&)> cost;
    };

    // Every shape a request may take, sized to the node limit where it is markup alone: what the
    // server really holds for it against what the budget charges.
    void Shapes()
    {
        using namespace Common::Rpc;
        const std::size_t nodes = MaximumXmlNodes - 100;
        std::string nested;
        for (int level = 0; level < 26; ++level)
            nested += "<a>";
        for (int level = 0; level < 26; ++level)
            nested += "</a>";
        std::string attributes = "<a";
        for (int index = 0; index < 31; ++index)
            attributes += " b" + std::to_string(index) + "=\"\"";
        attributes += "/>";
        const auto parseOnly = [](const std::string& text) { return PeakCostOf<void>(text); };
        const auto upload = [](const std::string& text) { return PeakCostOf<UploadRequest>(text); };
        const auto download = [](const std::string& text) { return PeakCostOf<DownloadPart1Request>(text); };
        const auto removal = [](const std::string& text) { return PeakCostOf<RemoveFilesOrDirectoriesRequest>(text); };
        const auto resolve = [](const std::string& text) { return PeakCostOf<ResolveFileDifferenceRequest>(text); };
        const std::size_t entries = 200000;
        std::vector<Shape> shapes;
        shapes.push_back({"<a/>x repeated", Repeated("upload", "<a/>x", nodes / 2), parseOnly});
        shapes.push_back({"<a/> repeated", Repeated("upload", "<a/>", nodes), parseOnly});
        shapes.push_back({"nesting 26 deep", Repeated("upload", nested, nodes / 26), parseOnly});
        shapes.push_back({"31 attributes an element", Repeated("upload", attributes, nodes / 32), parseOnly});
        // Escapes are dense: fewer entries hold as many bytes.
        const std::vector<std::pair<Names, std::size_t>> lists{{NamesOfLength(1), entries},
                                                               {NamesOfLength(200), entries},
                                                               {LongNonAsciiNames(), entries},
                                                               {EscapedAsciiNames(), entries / 4}};
        for (const auto& [names, count] : lists)
        {
            shapes.push_back({"upload list" + names.label, UploadOf(count, names), upload});
            shapes.push_back({"ResolveFileDifference list" + names.label,
                              Escaped(Client::Detail::MakeRequestText<ResolveFileDifferenceRequest>(
                                          std::wstring(L"Bench"), FileList(count, names)),
                                      names),
                              resolve});
            shapes.push_back({"downloadPart1 list" + names.label,
                              Escaped(Client::Detail::MakeRequestText<DownloadPart1Request>(
                                          std::wstring(L"Bench"), PathList(count, names), true),
                                      names),
                              download});
            shapes.push_back({"removal list" + names.label,
                              Escaped(Client::Detail::MakeRequestText<RemoveFilesOrDirectoriesRequest>(
                                          std::wstring(L"Bench"), PathList(count, names)),
                                      names),
                              removal});
        }
        // Escapes that nothing decodes: the texts of elements, held as they came.
        std::string escapedText;
        for (int index = 0; index < 1000; ++index)
            escapedText += "%51";
        shapes.push_back({"escapes in texts", Repeated("upload", "<a>" + escapedText + "</a>", 20000), parseOnly});
        std::cout << "Request shapes: what the server holds from the first byte to the decoded request, "
                     "against the charge\n";
        std::cout << "shape | bytes | nodes | elements | held | per byte | charged | charge / held\n";
        bool allCovered = true;
        for (const Shape& shape : shapes)
        {
            const XmlShape measured = MeasureXml(shape.text);
            const std::size_t held = shape.cost(shape.text);
            const std::size_t charged =
                MessageMemoryCostOf(shape.text.size(), measured,
                                            Common::Rpc::XmlShapeMeter::Measure(shape.text).Escapes());
            allCovered = allCovered && charged >= held;
            std::cout << shape.name << " | " << shape.text.size() << " | " << measured.nodes << " | "
                      << measured.elements << " | " << held << " | "
                      << static_cast<double>(held) / static_cast<double>(shape.text.size()) << " | " << charged
                      << " | " << static_cast<double>(charged) / static_cast<double>(held) << std::endl;
        }
        std::cout << (allCovered ? "Every shape is charged at least what it holds.\n\n"
                                 : "SOME SHAPE HOLDS MORE THAN IT IS CHARGED.\n\n");
    }
}

namespace
{
    // Sixteen sessions of one user each send the same dense request at once, at the server's default
    // budget: the server's peak, and how the requests ended (a handler's refusal of markup that is
    // no request counts as read).
    void DenseAtOnce(const std::string& memoryGroup)
    {
        using namespace Common::Rpc;
        Server server("", memoryGroup);
        RssSampler rss;
        const std::uint64_t usable = memoryGroup.empty() ? Pal::GetUsableMemoryBytes() : 4096 * MiB;
        const std::size_t capacity = MessageMemoryBudget::DefaultCapacityFor(usable);
        std::string attributes = "<a";
        for (int index = 0; index < 31; ++index)
            attributes += " b" + std::to_string(index) + "=\"\"";
        attributes += "/>";
        // The densest shapes the node limit and the budget accept: 31 attributes an element holds
        // the most the server holds for its charge, "<a/>x" the most a byte.
        std::size_t pieces = (MaximumXmlNodes - 100) / 2;
        std::string dense = Repeated("upload", "<a/>x", pieces);
        while (MessageMemoryCostOf(dense.size(), MeasureXml(dense)) > capacity)
        {
            pieces = pieces * 95 / 100;
            dense = Repeated("upload", "<a/>x", pieces);
        }
        const std::vector<std::pair<std::string, std::string>> cases{
            {"31 attributes an element, at the node limit", Repeated("upload", attributes, (MaximumXmlNodes - 100) / 32)},
            {"<a/>x repeated, the most the budget accepts", dense},
        };
        std::cout << "Sixteen sessions of one user, each a dense request at once (budget " << capacity / MiB
                  << " MiB; idle server " << server.baselineMib << " MiB"
                  << (memoryGroup.empty() ? "" : "; memory group of 4 GiB") << "):\n\n";
        Header();
        for (const auto& [name, text] : cases)
        {
            if (!server.Alive())
                break;
            std::this_thread::sleep_for(std::chrono::seconds(1));
            LoginProbe probe;
            rss.Reset();
            const auto start = Clock::now();
            std::atomic<int> read{0};
            std::atomic<int> busy{0};
            std::atomic<int> failed{0};
            std::vector<std::unique_ptr<Session>> sessions;
            for (int index = 0; index < 16; ++index)
                sessions.push_back(std::make_unique<Session>("bench0"));
            std::vector<std::thread> senders;
            for (auto& session : sessions)
            {
                senders.emplace_back([&, session = session.get()] {
                    try
                    {
                        session->Stream().Write(text);
                        const std::string answer = session->ReadAnswer();
                        if (answer.find("The server is busy") != std::string::npos ||
                            answer.find("too large for this server") != std::string::npos)
                            ++busy;
                        else
                            ++read;
                    }
                    catch (const std::exception&)
                    {
                        ++failed;
                    }
                });
            }
            for (std::thread& sender : senders)
                sender.join();
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            const bool alive = ::kill(serverPid, 0) == 0;
            std::cout << "| " << name << " (" << text.size() / 1000 << " kB, charged "
                      << MessageMemoryCostOf(text.size(), MeasureXml(text)) / MiB << " MiB) | "
                      << rss.PeakMib() << " MiB (" << rss.PeakMib() - server.baselineMib << " over idle) | " << read
                      << " read, " << busy << " refused as busy, " << failed << " failed, "
                      << static_cast<int>(seconds) << " s" << (alive ? "" : "; THE SERVER DIED") << " | "
                      << probe.Summary() << " |" << std::endl;
            for (auto& session : sessions)
            {
                try
                {
                    session->Close();
                }
                catch (const std::exception&)
                {
                }
            }
        }
        const bool alive = server.Alive();
        std::cout << "\nServer " << (alive ? "alive" : "GONE") << " afterwards";
        if (alive)
            std::cout << "; high-water mark " << ReadStatusKib("VmHWM:") / 1024 << " MiB";
        if (!memoryGroup.empty())
            std::cout << GroupPeak(memoryGroup);
        std::cout << "\n" << std::endl;
    }
}

namespace
{
    // Upload lists of the shapes a prepared transfer keeps: each path made of that many folder names
    // of that length, the last one unique.
    std::vector<Types::IO::RelativeFileInformation> KeptShapeList(std::size_t files, std::size_t names,
                                                                    std::size_t nameLength)
    {
        std::wstring folders;
        for (std::size_t name = 1; name < names; ++name)
            folders += std::wstring(nameLength, L'd') + L"/";
        std::vector<Types::IO::RelativeFileInformation> list;
        list.reserve(files);
        const Pal::UtcDateTime time = Pal::UtcDateTime::FromSecondsSinceEpoch(1700000000);
        for (std::size_t index = 0; index < files; ++index)
        {
            std::wstring last = std::to_wstring(index);
            last = std::wstring(nameLength - last.size(), L'n') + last;
            list.emplace_back(folders + last, 4096, 0644, time, false);
        }
        return list;
    }

    // What a prepared transfer keeps of its request (the absolute paths as wide strings, as the
    // handler makes them), measured on the benchmark's heap against what it is charged; then one
    // account that prepares such an upload in each of 8 sessions against a BenchServer with the
    // default budget, and another account after it.
    void KeptLists()
    {
        struct Shape
        {
            const char* name;
            std::size_t files;
            std::size_t names;
            std::size_t nameLength;
        };
        const Shape shapes[] = {
            {"38,000 files, 16 names of 255 characters", 38000, 16, 255},
            {"38,000 files, 1 name of 255 characters", 38000, 1, 255},
            {"100,000 files, 2 names of 30 characters", 100000, 2, 30},
            {"200,000 files, 1 name of 8 characters", 200000, 1, 8},
        };
        const std::wstring root = std::wstring(std::filesystem::absolute(scratch).wstring());
        std::cout << "What a prepared transfer's kept list holds on the heap, against its charge:\n\n"
                  << "| list | held (upload record) | charged | held (download, packed) | charged |\n"
                  << "|---|---|---|---|---|\n";
        for (const Shape& shape : shapes)
        {
            const std::vector<Types::IO::RelativeFileInformation> relative =
                KeptShapeList(shape.files, shape.names, shape.nameLength);
            const std::size_t before = HeapCount::live;
            std::vector<Types::IO::AbsoluteFileInformationWithResumeOffset> files;
            files.reserve(relative.size());
            for (const Types::IO::RelativeFileInformation& file : relative)
                files.emplace_back(Types::IO::AbsoluteFileInformation(root + L"/" + file.GetRelativePath(), file.GetSize(),
                                                                      file.GetPermissions(), file.GetLastModifiedTime(),
                                                                      false),
                                   0);
            const std::size_t held = HeapCount::live - before;
            // As the server charges it: the records, and two positions a file for the channel.
            const std::size_t charged = Types::IO::HeldBytesOf(files) + files.size() * 2 * sizeof(std::int64_t);
            const std::size_t beforePacked = HeapCount::live;
            const Types::IO::PackedFileList packed(files);
            const std::size_t heldPacked = HeapCount::live - beforePacked;
            std::cout << "| " << shape.name << " | " << held / 1000 << " kB | " << charged / 1000 << " kB | "
                      << heldPacked / 1000 << " kB | " << packed.HeldBytes() / 1000 << " kB |" << std::endl;
        }

        Server server("");
        RssSampler rss;
        const std::size_t capacity = Common::Rpc::MessageMemoryBudget::DefaultCapacityFor(Pal::GetUsableMemoryBytes());
        std::cout << "\nOne account prepares a simulated TCP upload in each of 8 sessions, which stay open; then another "
                  << "account one (budget " << capacity / MiB << " MiB; idle server " << server.baselineMib << " MiB):\n\n"
                  << "| list | request | bench1's 8 sessions | bench2 | server's peak | held after |\n"
                  << "|---|---|---|---|---|---|\n";
        for (const Shape& shape : shapes)
        {
            const std::string request = Client::Detail::MakeRequestText<Common::Rpc::UploadRequest>(
                std::string("Kept list"), std::wstring(L"Local"), std::wstring(L"Bench"), std::wstring(L"Bench"),
                KeptShapeList(shape.files, shape.names, shape.nameLength), Common::Channel::ChannelType::Tcp,
                Types::Network::OptionalBandwidth(), true, 1048576, true);
            rss.Reset();
            std::vector<std::unique_ptr<Session>> sessions;
            std::map<std::string, int> outcomes;
            const auto prepare = [&](const std::string& user) {
                std::string answer;
                try
                {
                    sessions.push_back(std::make_unique<Session>(user));
                    sessions.back()->Stream().Write(request);
                    answer = Outline(sessions.back()->ReadAnswer());
                }
                catch (const std::exception& exception)
                {
                    answer = std::string("failed: ") + exception.what();
                }
                ++outcomes[answer];
                return answer;
            };
            for (int session = 0; session < 8; ++session)
                prepare("bench1");
            std::ostringstream first;
            for (const auto& outcome : outcomes)
                first << outcome.second << " \"" << outcome.first << "\" ";
            const std::string other = prepare("bench2");
            std::this_thread::sleep_for(std::chrono::seconds(1));
            std::cout << "| " << shape.name << " | " << request.size() / 1000000 << " MB | " << first.str() << "| "
                      << other << " | " << rss.PeakMib() << " MiB | " << ReadStatusKib("VmRSS:") / 1024
                      << " MiB |" << std::endl;
            for (auto& session : sessions)
            {
                try
                {
                    session->Close();
                }
                catch (const std::exception&)
                {
                }
            }
            std::this_thread::sleep_for(std::chrono::seconds(2));
        }
        std::cout << "\nServer " << (server.Alive() ? "alive" : "GONE") << " afterwards; high-water mark "
                  << ReadStatusKib("VmHWM:") / 1024 << " MiB\n" << std::endl;
    }
}

namespace
{
    // Makes the tree once (kept in the scratch folder for later runs): folders of files, each path
    // `depth` folders of names `nameLength` long, then the file's name as long.
    std::size_t MakeListingTree(const std::filesystem::path& top, std::size_t folders, std::size_t filesEach,
                                std::size_t nameLength, std::size_t depth)
    {
        std::size_t pathCharacters = 0;
        const bool made = std::filesystem::exists(top / "done");
        for (std::size_t folder = 0; folder < folders; ++folder)
        {
            std::filesystem::path place = top;
            for (std::size_t level = 0; level < depth; ++level)
            {
                std::string name = "d" + std::to_string(folder) + "_" + std::to_string(level);
                name.resize(std::max(name.size(), nameLength), 'x');
                place /= name;
            }
            if (!made)
                std::filesystem::create_directories(place);
            for (std::size_t file = 0; file < filesEach; ++file)
            {
                std::string name = "f" + std::to_string(file);
                name.resize(std::max(name.size(), nameLength), 'y');
                // Long names before the number: 60 three-byte characters (a large job's in Japanese,
                // 183 bytes of UTF-8) for a name length of 0, 60 four-byte ones (emoji) for 1, 80
                // three-byte ones for 2.
                if (nameLength <= 2)
                {
                    name.clear();
                    for (int repeat = 0; repeat < (nameLength == 2 ? 16 : 12); ++repeat)
                        name += nameLength != 1 ? "\u6587\u66f8\u30d5\u30a1\u30a4" : "\U0001F600\U0001F4C1\U0001F5C2\U0001F4C4\U0001F3B5";
                    name += "-" + std::to_string(file) + ".txt";
                }
                const std::filesystem::path path = place / name;
                if (!made)
                    std::ofstream(path).flush();
                const std::string beneath = path.string().substr(top.parent_path().string().size() + 1);
                pathCharacters += Pal::Utf16LengthOfUtf8(beneath);
            }
        }
        if (!made)
            std::ofstream(top / "done").flush();
        return pathCharacters;
    }

    // What a "downloadPart1" naming a whole folder costs the server against what it charges the request
    // (ListingCostOf), on a folder of many short paths and on one of fewer long ones; then 4
    // accounts x 10 sessions ask for the larger listing and do not read their answers for 30 s.
    void Listings()
    {
        struct Tree
        {
            std::string name;
            std::size_t folders, filesEach, nameLength, depth;
        };
        const std::vector<Tree> trees{
            {"listing-short", 200, 1000, 6, 1}, {"listing-long", 50, 400, 200, 4}, {"listing-japanese", 1, 200000, 0, 0},
            {"listing-emoji", 1, 100000, 1, 0}, {"listing-cjk80", 1, 100000, 2, 0}};
        std::vector<std::size_t> characters;
        for (const Tree& tree : trees)
            characters.push_back(
                MakeListingTree(std::filesystem::path(scratch) / tree.name, tree.folders, tree.filesEach, tree.nameLength, tree.depth));
        {
            // Room for every listing alone, so that what each costs is seen.
            Server server(std::to_string(8192 * MiB));
            RssSampler rss;
            const std::size_t rootCharacters = std::filesystem::absolute(scratch).string().size();
            std::cout << "A download's listing of a whole folder (one session; idle server " << server.baselineMib
                      << " MiB):\n\n| folder | files | answer | server's peak above idle | charged |\n|---|---|---|---|---|\n";
            for (std::size_t at = 0; at < trees.size(); ++at)
            {
                const Tree& tree = trees[at];
                const std::size_t files = tree.folders * tree.filesEach;
                const std::size_t entries = files + tree.folders * tree.depth;
                const std::string request = Client::Detail::MakeRequestText<Common::Rpc::DownloadPart1Request>(
                    std::wstring(L"Bench"), std::vector<std::wstring>{std::wstring(tree.name.begin(), tree.name.end())}, true);
                Session session("bench1");
                const std::size_t before = ReadStatusKib("VmRSS:") / 1024;
                rss.Reset();
                session.Stream().Write(request);
                const std::string answer = session.ReadAnswer();
                std::cout << "| " << tree.name << " | " << files << " | " << Outline(answer) << ", " << answer.size() / 1000000
                          << " MB | " << rss.PeakMib() - std::min(rss.PeakMib(), before) << " MiB | "
                          << Vantorel::Core::Server::ListingCostOf(
                                 entries, characters[at] + tree.folders * tree.depth * (tree.nameLength + 8),
                                 rootCharacters) / MiB
                          << " MiB |" << std::endl;
                session.Close();
            }
        }

        // The unread answers at the default budget.
        Server server("");
        RssSampler rss;
        const std::string request = Client::Detail::MakeRequestText<Common::Rpc::DownloadPart1Request>(
            std::wstring(L"Bench"), std::vector<std::wstring>{std::wstring(L"listing-short")}, true);
        std::vector<std::unique_ptr<Session>> sessions;
        rss.Reset();
        for (int account = 1; account <= 4; ++account)
        {
            for (int session = 0; session < 10; ++session)
            {
                sessions.push_back(std::make_unique<Session>("bench" + std::to_string(account)));
                sessions.back()->Stream().Write(request);
            }
        }
        std::this_thread::sleep_for(std::chrono::seconds(30));
        const std::size_t peak = rss.PeakMib();
        std::map<std::string, int> outcomes;
        for (auto& session : sessions)
        {
            try
            {
                ++outcomes[Outline(session->ReadAnswer())];
                session->Close();
            }
            catch (const std::exception& exception)
            {
                ++outcomes[std::string("failed: ") + exception.what()];
            }
        }
        std::cout << "\n40 sessions of 4 accounts ask for listing-short and read nothing for 30 s: server's peak " << peak
                  << " MiB (idle " << server.baselineMib << " MiB);";
        for (const auto& [outcome, count] : outcomes)
            std::cout << " " << count << " " << outcome << ";";
        std::cout << " server " << (server.Alive() ? "alive" : "GONE") << "\n" << std::endl;
    }
}

int main(int argc, char* argv[])
{
    if (argc < 3)
    {
        std::cerr << "Usage: MessageMemoryBench BENCH_SERVER SCRATCH_FOLDER [CONTROL_PORT [CASES]]\n";
        return 2;
    }
    benchServer = argv[1];
    if (benchServer.rfind("pid:", 0) == 0)
        runningServer = static_cast<pid_t>(std::stol(benchServer.substr(4)));
    scratch = argv[2];
    if (argc > 3)
        controlPort = std::stoi(argv[3]);
    const std::string cases = argc > 4 ? argv[4] : "shapes,dense,cost,snapshots,default,group,trickle,holder,slow,stall";
    const auto wanted = [&cases](const std::string& name) { return ("," + cases + ",").find("," + name + ",") != std::string::npos; };
    Pal::Network::NetworkInitializer network;
    int status = 0;
    try
    {
        // The default budget the cases size their requests by is the one this usable memory gives.
        std::cout << "Largest request read: " << LargestRequest().Size() << " bytes; "
                  << (runningServer != 0 ? "the benchmark's" : "the server's") << " usable memory "
                  << Pal::GetUsableMemoryBytes() / MiB << " MiB\n\n";
        if (wanted("shapes"))
            Shapes();
        if (wanted("dense"))
            DenseAtOnce("");
        if (wanted("dense-group"))
        {
            const std::string group = MakeMemoryGroup(4096 * MiB);
            if (group.empty())
                std::cout << "No memory group could be made here.\n" << std::endl;
            else
            {
                DenseAtOnce(group);
                ::rmdir(group.c_str());
            }
        }
        if (wanted("cost"))
            MeasureCost();
        if (wanted("snapshots"))
            Snapshots();
        if (wanted("default"))
            AtTheDefault("", "At the default");
        if (wanted("group"))
        {
            const std::string group = MakeMemoryGroup(2048 * MiB);
            if (group.empty())
                std::cout << "No memory group could be made here.\n" << std::endl;
            else
            {
                AtTheDefault(group, "In a memory group of 2 GiB (" + group + ")");
                ::rmdir(group.c_str());
            }
        }
        if (wanted("trickle"))
            Trickle();
        if (wanted("holder"))
            Holder();
        if (wanted("slow") || wanted("slow-long"))
            SlowLinks(wanted("slow-long"));
        if (wanted("stall"))
            Stall();
        if (wanted("spool-share"))
            SpoolShare();
        if (wanted("starve"))
            Starve();
        if (wanted("kept"))
            KeptLists();
        if (wanted("listing"))
            Listings();
        if (wanted("spool"))
            SpoolFull();
    }
    catch (const std::exception& exception)
    {
        std::cerr << "failed: " << exception.what() << "\n";
        status = 1;
    }
    return status;
}
