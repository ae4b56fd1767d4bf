// The server's memory while logged-in peers send it the largest messages it accepts, and while idle
// sessions hold the largest job snapshots. Starts BenchServer on 127.0.0.1, samples its resident
// memory every 20 ms, and meanwhile logs in from 127.0.0.2 every half second, which must stay answered.
//
// Usage: MessageMemoryBench BENCH_SERVER SCRATCH_FOLDER [CONTROL_PORT]

#include "Pal/Guid.h"
#include "Pal/Network/NetworkInitializer.h"
#include "Pal/Network/Socket.h"
#include "Pal/Network/SslStream.h"
#include "Pal/Network/TlsSetup.h"
#include "Vantorel/Core/Client/RemoteRequests.h"
#include "Vantorel/Core/Common/Rpc/ControlChannelReader.h"
#include "Vantorel/Core/Common/Rpc/FileSystemMessages.h"
#include "Vantorel/Core/Common/Rpc/ReceivedAttributes.h"
#include "Vantorel/Core/Common/Rpc/SessionMessages.h"
#include "Vantorel/Core/Common/Rpc/StatusMessages.h"
#include "Vantorel/Core/Types/Transfer/PendingJobsSnapshot.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace
{
    using namespace Vantorel::Core;
    using Clock = std::chrono::steady_clock;

    constexpr const char* Password = "vantorel";
    int controlPort = 41303;
    pid_t serverPid = 0;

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

    std::unique_ptr<Pal::Network::SslStream> Connect(const std::string& fromAddress)
    {
        std::unique_ptr<Pal::Network::Socket> socket = Pal::Network::Socket::Create();
        socket->SetProtocolTcp();
        socket->Open();
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, fromAddress.c_str(), &local.sin_addr);
        if (::bind(socket->GetDescriptor(), reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0)
            throw std::runtime_error("cannot bind to " + fromAddress);
        socket->Connect("127.0.0.1", controlPort);
        socket->SetReceiveTimeout(600000);
        socket->SetNoDelay(true);
        return Pal::Network::SslStream::CreateClient(socket);
    }

    // One control connection of the benchmark: a login, then requests written as they come.
    class Session
    {
    public:
        Session(const std::string& userName, const std::string& fromAddress = "127.0.0.1")
            : stream_(Connect(fromAddress)), reader_([this] { return stream_->Read(); })
        {
            stream_->Write(Client::Detail::MakeRequestText<Common::Rpc::AuthenticationRequest>(
                userName, std::string(Password), Types::GetSoftwareVersionString(), Types::Network::ClientType::Unattended,
                Pal::Guid::NewGuid(), std::optional<Pal::Guid>()));
            const std::string answer = reader_.ReadMessage();
            if (answer.find("<authentication") == std::string::npos)
                throw std::runtime_error("login refused: " + answer.substr(0, 300));
        }

        Pal::Network::SslStream& Stream() { return *stream_; }
        std::string ReadAnswer() { return reader_.ReadMessage(); }
        void Close()
        {
            stream_->Write(Client::Detail::MakeRequestText<Common::Rpc::CloseControllerRequest>());
            reader_.ReadMessage();
            stream_->Close();
        }

    private:
        std::unique_ptr<Pal::Network::SslStream> stream_;
        Common::Rpc::ControlChannelReader reader_;
    };

    // A "removeFilesOrDirectories" request of exactly MessageLimit bytes: paths of 3,990 characters
    // (near the longest a share holds, the worst case for the server's wide strings), written a MiB
    // at a time so that the benchmark itself holds little.
    class LargestRequest
    {
    public:
        LargestRequest()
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
            const std::size_t room = Common::Rpc::MessageLimit - head_.size() - tail_.size();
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

        std::size_t Size() const { return head_.size() + blocks_ * block_.size() + tail_.size(); }

    private:
        std::string head_;
        std::string block_;
        std::size_t blocks_ = 0;
        std::string tail_;
    };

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

    struct Outcome
    {
        std::atomic<int> answered{0};
        std::atomic<int> busy{0};
        std::atomic<int> failed{0};
        std::mutex mutex;
        std::string lastFailure;
    };

    void SendLargest(const std::vector<std::string>& users, const LargestRequest& request, RssSampler& rss,
                     std::size_t baselineMib, const char* name)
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
                    const std::string answer = session->ReadAnswer();
                    if (answer.find("The server is busy") != std::string::npos)
                        ++outcome.busy;
                    else
                        ++outcome.answered;
                }
                catch (const std::exception& exception)
                {
                    ++outcome.failed;
                    std::lock_guard<std::mutex> lock(outcome.mutex);
                    outcome.lastFailure = exception.what();
                }
            });
        }
        for (std::thread& sender : senders)
            sender.join();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::cout << "| " << name << " | " << rss.PeakMib() << " MiB (" << rss.PeakMib() - baselineMib
                  << " over idle) | " << outcome.answered << " answered, " << outcome.busy << " refused as busy, "
                  << outcome.failed << " failed" << (outcome.lastFailure.empty() ? "" : " (" + outcome.lastFailure + ")")
                  << ", " << static_cast<int>(seconds) << " s | " << probe.Summary() << " |" << std::endl;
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

    void WaitForServer()
    {
        std::string lastFailure;
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            try
            {
                Session session("bench0");
                session.Close();
                return;
            }
            catch (const std::exception& exception)
            {
                lastFailure = exception.what();
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        throw std::runtime_error("BenchServer did not answer: " + lastFailure);
    }
}

int main(int argc, char* argv[])
{
    if (argc < 3)
    {
        std::cerr << "Usage: MessageMemoryBench BENCH_SERVER SCRATCH_FOLDER [CONTROL_PORT]\n";
        return 2;
    }
    if (argc > 3)
        controlPort = std::stoi(argv[3]);
    Pal::Network::NetworkInitializer network;
    const std::string control = std::to_string(controlPort);
    const std::string tcp = std::to_string(controlPort + 1);
    const std::string udp = std::to_string(controlPort + 2);
    std::vector<char*> arguments{argv[1], argv[2], const_cast<char*>(control.c_str()), const_cast<char*>(tcp.c_str()),
                                 const_cast<char*>(udp.c_str()), nullptr};
    if (posix_spawn(&serverPid, argv[1], nullptr, nullptr, arguments.data(), environ) != 0)
    {
        std::cerr << "cannot start " << argv[1] << "\n";
        return 1;
    }
    int status = 0;
    try
    {
        WaitForServer();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const std::size_t baselineMib = ReadStatusKib("VmRSS:") / 1024;
        RssSampler rss;
        const LargestRequest request;
        std::cout << "Largest request: " << request.Size() << " bytes; idle server: " << baselineMib << " MiB\n";
        std::cout << "| case | server's peak resident memory | requests | logins from 127.0.0.2 meanwhile |\n"
                  << "|---|---|---|---|\n";
        HoldLargestSnapshots(rss, baselineMib);
        SendLargest(std::vector<std::string>(16, "bench0"), request, rss, baselineMib,
                    "16 sessions of one user, each the largest request");
        std::vector<std::string> several;
        for (int index = 0; index < 50; ++index)
            several.push_back("bench" + std::to_string(1 + index % 4));
        SendLargest(several, request, rss, baselineMib, "50 sessions of four users, each the largest request");
        std::cout << "Server's high-water mark: " << ReadStatusKib("VmHWM:") / 1024 << " MiB" << std::endl;
    }
    catch (const std::exception& exception)
    {
        std::cerr << "failed: " << exception.what() << "\n";
        status = 1;
    }
    kill(serverPid, SIGTERM);
    waitpid(serverPid, nullptr, 0);
    return status;
}
