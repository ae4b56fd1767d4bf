/*
 * End-to-end transfers between a DataChannelClient and a server-side DataChannel, with real files
 * on disk. Each test writes source files, starts the client's upload or download, and lets the
 * DataServer accept the connection and run the opposite direction. It then compares the bytes,
 * timestamps and names on both sides. Content gives position-dependent bytes, so misplaced pieces
 * show, and FilesBelow lists what a folder holds. ObservingProcessor wraps the disk side and
 * records the destination folder's files after each written segment, which shows how partial names
 * give way to final ones. Other cases cover resume from a partial file, a simulated transfer and a
 * UDT upload.
 */
#include "Vantorel/Core/Client/DataChannelClient.h"

#include "Pal/Network/NetworkInitializer.h"
#include "Pal/Network/UdtAcceptor.h"
#include "Pal/Network/UdtSocket.h"
#include "Vantorel/Core/Common/Disk/DiskSegmentProcessor.h"
#include "Vantorel/Core/Types/IO/PartialFiles.h"
#include "Vantorel/Core/Types/IO/ResumeData.h"
#include "Vantorel/Core/Types/Transfer/TransferStatus.h"

#include "DataServer.h"
#include "support/PartialFileMarks.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace
{
    using namespace DataChannelClientTests;
    using Vantorel::Core::Client::Detail::DataChannelClient;
    using Vantorel::Core::Common::Channel::ChannelType;
    using Vantorel::Core::Common::Disk::DiskSegmentProcessor;
    using Vantorel::Core::Common::Segments::DiskTransferState;
    using Vantorel::Core::Common::Segments::ISegmentProcessor;
    using Vantorel::Core::Types::Identifiers::SessionID;
    using Vantorel::Core::Types::Identifiers::TransferID;
    using Vantorel::Core::Types::IO::AbsoluteFileInformation;
    using Vantorel::Core::Types::IO::AbsoluteFileInformationWithResumeOffset;
    using Vantorel::Core::Types::IO::RelativeFileInformation;
    using Vantorel::Core::Types::IO::RelativeFileInformationWithResumeOffset;
    using Vantorel::Core::Types::Transfer::TransferPhase;
    using Vantorel::Core::Types::Transfer::TransferStatus;
    using Names = std::set<std::string>;

    // Fixed, non-empty session and transfer ids, checked again in the server's handshake and the
    // completion record.
    const SessionID Session(Pal::Guid("11111111-2222-3333-4444-555555555555"));
    const TransferID Transfer(Pal::Guid("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9"));

    // More than one 32 MiB segment, and not a whole number of pages.
    constexpr std::size_t BigSize = 40 * 1024 * 1024 + 12345;

    // Bytes that differ from one position to the next, so that a piece in the wrong place shows.
    std::string Content(std::size_t size, std::uint32_t seed)
    {
        // Each byte is the top 8 bits of a 32-bit state, advanced by a multiply-add that wraps
        // modulo 2^32. The same seed always gives the same bytes, and different seeds give
        // different files.
        std::string bytes(size, '\0');
        std::uint32_t state = seed;
        for (char& byte : bytes)
        {
            state = state * 1664525u + 1013904223u;
            // The high byte is taken because the low bits of this recurrence repeat with a short
            // period.
            byte = static_cast<char>(state >> 24);
        }
        return bytes;
    }

    std::string ReadFile(const std::filesystem::path& path)
    {
        // The file is read in binary mode so that no bytes are translated. The whole file becomes
        // one string, and a file that cannot be opened gives an empty one.
        std::ifstream stream(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    }

    // Every file below the folder, by its relative path.
    Names FilesBelow(const std::filesystem::path& folder)
    {
        Names names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        {
            // Only regular files count, so a folder such as "sub" is not listed itself.
            if (entry.is_regular_file())
                names.insert(std::filesystem::relative(entry.path(), folder).string());
        }
        return names;
    }

    // The file as the disk shows it, with the resume offset.
    AbsoluteFileInformationWithResumeOffset OnDisk(const std::filesystem::path& path, std::int64_t resumeOffset = 0)
    {
        return AbsoluteFileInformationWithResumeOffset(AbsoluteFileInformation(path.wstring()), resumeOffset);
    }

    // The same file under another folder, as a receiver lists it from the sender's description.
    AbsoluteFileInformationWithResumeOffset Under(const std::filesystem::path& folder, const std::string& name,
                                                  const AbsoluteFileInformationWithResumeOffset& source)
    {
        // Size, permissions, modification time and resume offset are copied; only the path moves
        // to the new folder.
        const AbsoluteFileInformation& file = source.fileInformation;
        return AbsoluteFileInformationWithResumeOffset(
            AbsoluteFileInformation((folder / name).wstring(), file.GetSize(), file.GetPermissions(),
                                    file.GetLastModifiedTime(), false),
            source.resumeOffset);
    }

    // A disk side that looks at the destination folder each time a received segment has been written.
    class ObservingProcessor : public ISegmentProcessor
    {
    public:
        ObservingProcessor(std::shared_ptr<ISegmentProcessor> inner, std::filesystem::path folder)
            : inner(std::move(inner)), folder(std::move(folder))
        {
        }

        BufferFuture WriteSegmentToDisk(const WorkUnits& workUnits, BufferPointer buffer,
                                        const TransferID& transferId, std::shared_ptr<DiskTransferState> state,
                                        std::shared_ptr<const std::atomic<bool>> running,
                                        std::function<void()> done) override
        {
            // The original done callback is wrapped so that the folder is listed once the inner
            // write calls back, and only then is the original callback run.
            auto observeThenDone = [this, done = std::move(done)]() {
                {
                    // The lock guards the list between this callback and Observations, which the
                    // test thread calls.
                    std::lock_guard<std::mutex> lock(mutex);
                    afterEachSegment.push_back(FilesBelow(folder));
                }
                if (done)
                    done();
            };
            return inner->WriteSegmentToDisk(workUnits, std::move(buffer), transferId, std::move(state),
                                             std::move(running), std::move(observeThenDone));
        }

        // Reads pass through unobserved, because only writes change the destination folder.
        BufferFuture ReadSegmentFromDisk(const WorkUnits& workUnits, BufferPointer buffer,
                                         const TransferID& transferId, std::shared_ptr<DiskTransferState> state,
                                         std::shared_ptr<const std::atomic<bool>> running,
                                         std::function<void()> done) override
        {
            return inner->ReadSegmentFromDisk(workUnits, std::move(buffer), transferId, std::move(state),
                                              std::move(running), std::move(done));
        }

        bool IsSimulated() const override { return inner->IsSimulated(); }

        // Returns a copy taken under the lock, so the caller can look at it without holding the
        // lock.
        std::vector<Names> Observations()
        {
            std::lock_guard<std::mutex> lock(mutex);
            return afterEachSegment;
        }

    private:
        std::shared_ptr<ISegmentProcessor> inner;
        std::filesystem::path folder;
        std::mutex mutex;
        std::vector<Names> afterEachSegment;
    };

    // Separate source and destination folders, so each side's files can be checked on their own.
    class DataChannelTransferTest : public ::testing::Test
    {
    protected:
        DataChannelTransferTest() { client.SetConnectionSettings("127.0.0.1", "alice", ChannelType::Tcp); }

        Pal::Network::NetworkInitializer network;
        TestSupport::TemporaryFolder source;
        TestSupport::TemporaryFolder destination;
        DataChannelClient client{false, ChannelType::Tcp, std::nullopt};
    };

    TEST_F(DataChannelTransferTest, AnUploadArrivesWithIdenticalBytesUnderPartialNamesUntilItsLastSegment)
    {
        // The big file spans segments, the empty file has no bytes, and the others are of
        // different sizes, one of them in a subfolder.
        const std::vector<std::pair<std::string, std::string>> contents = {
            {"sub/big.bin", Content(BigSize, 1)},
            {"small.txt", Content(100, 2)},
            {"empty.bin", std::string()},
            {"mid.bin", Content(70000, 3)},
        };
        DataChannelClient::AbsoluteFiles sent;
        WorkUnitList::Files expected;
        for (const auto& [name, bytes] : contents)
        {
            // Each source file is written, and the receiver is given the same file under the
            // destination folder.
            sent.push_back(OnDisk(source.WriteFile(name, bytes)));
            expected.push_back(Under(destination.Path(), name, sent.back()));
        }

        DataServer server;
        client.StartUpload(Transfer, Session, "upload", L"here", L"there", ChannelType::Tcp, sent, std::nullopt,
                           server.Port(), server.Port(), std::nullopt, false, false, nullptr);
        EXPECT_EQ(DataChannelClient::NetworkDirection::Send, client.GetNetworkDirection());
        EXPECT_EQ(Transfer, client.GetCurrentTransferId());
        // The client sends: it keeps no status of its own.
        TransferStatus status;
        // The sending client keeps no status, so GetStatus returns false instead of throwing.
        EXPECT_FALSE(client.GetStatus(status));

        server.Accept();
        EXPECT_EQ(Session.GetGuid(), server.handshake->GetSessionID());
        // The real disk processor is wrapped so the destination can be listed after each written
        // segment.
        auto processor = std::make_shared<ObservingProcessor>(DiskSegmentProcessor::Create(false, nullptr), destination.Path());
        server.StartChannel(NetworkDirection::Receive, expected, processor, false);
        ASSERT_TRUE(server.completion.Wait());

        EXPECT_EQ(TransferPhase::Completed, server.completion.lastRecord.transferState);
        EXPECT_EQ(contents.size(), server.completion.lastFiles.size());

        const std::vector<Names> observations = processor->Observations();
        // With 32 MiB segments, big.bin fills the first with 33,554,432 bytes. The second holds
        // its other 8,400,953 bytes plus 100, 0 and 70,000 from the other files, which is
        // 8,471,053 in all, so there are exactly two observations.
        ASSERT_EQ(2u, observations.size());
        // After the first segment only big.bin exists, and only under its partial name.
        EXPECT_EQ(Names{"sub/big.bin.vantorel_part"}, observations[0]);
        // After the last segment every file has its final name and no partial file remains.
        EXPECT_EQ((Names{"sub/big.bin", "small.txt", "empty.bin", "mid.bin"}), observations[1]);

        for (const auto& [name, bytes] : contents)
        {
            SCOPED_TRACE(name);
            EXPECT_TRUE(ReadFile(destination.Path() / name) == bytes);
            // The source's modification time carries over to the received file.
            EXPECT_EQ(AbsoluteFileInformation((source.Path() / name).wstring()).GetLastModifiedTime(),
                      AbsoluteFileInformation((destination.Path() / name).wstring()).GetLastModifiedTime());
        }
        client.CloseDataChannel();
    }

    TEST_F(DataChannelTransferTest, ADownloadResumesFromThePartialFileAtAWholePage)
    {
        const std::string big = Content(BigSize, 4);
        const std::string notes = Content(3000, 5);
        const auto bigSource = OnDisk(source.WriteFile("big.bin", big));
        const auto notesSource = OnDisk(source.WriteFile("notes.txt", notes));

        // What an earlier, interrupted download left: good bytes up to 5 MiB, then a page that is not.
        constexpr std::size_t Kept = 5 * 1024 * 1024;
        // The partial file holds the first 5,242,880 good bytes, then 1000 bytes of 0xFF, and it
        // is marked with big.bin's full size and source modification time.
        const auto bigPartial = destination.WriteFile("big.bin.vantorel_part", big.substr(0, Kept) + std::string(1000, '\xFF'));
        ASSERT_TRUE(TestSupport::MarkPartialOf(bigPartial.string(), static_cast<std::int64_t>(big.size()),
                                               TestSupport::ModifiedSecondsOf(bigSource.fileInformation.GetPath(), 0)));

        std::vector<RelativeFileInformation> listed;
        for (const auto* file : {&bigSource, &notesSource})
        {
            const AbsoluteFileInformation& info = file->fileInformation;
            listed.emplace_back(std::filesystem::path(info.GetPath()).filename().wstring(), info.GetSize(),
                                info.GetPermissions(), info.GetLastModifiedTime(), false);
        }
        const auto resume = Vantorel::Core::Types::IO::ComputeResumeData(destination.WidePath(), listed);
        // Only big.bin has a partial file, so only one resume entry comes back. Its offset is
        // 5,242,880, which is 1280 pages of 4096, and the 1000 trailing bytes are left behind.
        ASSERT_EQ(1u, resume.size());
        EXPECT_EQ(static_cast<std::int64_t>(Kept), resume[0].GetResumeOffset());
        const DataChannelClient::RelativeFiles requested =
            Vantorel::Core::Types::IO::AttachResumeOffsetsToRelative(listed, resume);

        CompletionWaiter completion;
        DataServer server;
        client.StartDownload(Transfer, Session, "download", L"there", L"here", ChannelType::Tcp, requested,
                             destination.WidePath(), std::nullopt, server.Port(), server.Port(), std::nullopt, false,
                             false, completion.Callback());
        EXPECT_EQ(DataChannelClient::NetworkDirection::Receive, client.GetNetworkDirection());

        server.Accept();
        // The server sends big.bin from the resume offset and notes.txt from its start.
        server.StartChannel(NetworkDirection::Send, {OnDisk(source.Path() / "big.bin", Kept), notesSource},
                            DiskSegmentProcessor::Create(false, nullptr), false);
        ASSERT_TRUE(completion.Wait());

        EXPECT_EQ(TransferPhase::Completed, completion.lastRecord.transferState);
        EXPECT_EQ(2u, completion.lastFiles.size());
        // The record's user is the one given to SetConnectionSettings in the fixture.
        EXPECT_EQ("alice", completion.lastRecord.userName);
        EXPECT_EQ(Transfer, completion.lastRecord.transferID);
        // The partial file has been replaced, so only the two final names remain.
        EXPECT_EQ((Names{"big.bin", "notes.txt"}), FilesBelow(destination.Path()));
        EXPECT_TRUE(ReadFile(destination.Path() / "big.bin") == big);
        EXPECT_TRUE(ReadFile(destination.Path() / "notes.txt") == notes);

        TransferStatus status;
        ASSERT_TRUE(client.GetStatus(status));
        EXPECT_EQ(TransferPhase::Completed, status.transferState);
        // A finished download reports every byte it counted as transferred.
        EXPECT_EQ(status.totalBytes, status.bytesTransferred);
        EXPECT_GE(status.totalBytes, static_cast<std::int64_t>(big.size() + notes.size()));
        client.CloseDataChannel();
    }

    TEST_F(DataChannelTransferTest, ASimulatedTransferMovesEverySegmentButTouchesNoFile)
    {
        DataChannelClient simulated(true, ChannelType::Tcp, std::nullopt);
        simulated.SetConnectionSettings("127.0.0.1", "alice", ChannelType::Tcp);
        // No ghost.bin is ever written, but it is declared at BigSize bytes.
        const auto ghost = AbsoluteFileInformationWithResumeOffset(
            AbsoluteFileInformation((source.Path() / "ghost.bin").wstring(), BigSize, 0644,
                                    Pal::UtcDateTime::FromSecondsSinceEpoch(1600000000), false),
            0);

        DataServer server;
        simulated.StartUpload(Transfer, Session, "simulated", L"here", L"there", ChannelType::Tcp, {ghost},
                              std::nullopt, server.Port(), server.Port(), std::nullopt, false, false, nullptr);
        server.Accept();
        // Both sides use a simulated disk processor, so the segments cross the channel without any
        // file being read or written.
        server.StartChannel(NetworkDirection::Receive, {Under(destination.Path(), "ghost.bin", ghost)},
                            DiskSegmentProcessor::Create(true, nullptr), true);
        // The test waits until the server's channel stops running, since the client was given no
        // completion callback.
        ASSERT_TRUE(WaitUntil([&] { return !server.channel->IsRunning(); }));

        EXPECT_EQ(TransferPhase::Completed, server.channel->GetState());
        TransferStatus status;
        ASSERT_TRUE(server.channel->GetStatus(status));
        EXPECT_EQ(static_cast<std::int64_t>(BigSize), status.totalBytes);
        EXPECT_EQ(status.totalBytes, status.bytesTransferred);
        // The server's completion waiter was never called, and no file appeared in either folder.
        EXPECT_EQ(0, server.completion.Calls());
        EXPECT_TRUE(FilesBelow(source.Path()).empty());
        EXPECT_TRUE(FilesBelow(destination.Path()).empty());
        simulated.CloseDataChannel();
    }

    TEST_F(DataChannelTransferTest, AnUploadOverUdtArrivesIntact)
    {
        const std::vector<std::pair<std::string, std::string>> contents = {
            {"one.bin", Content(300000, 6)},
            {"two.txt", Content(100, 7)},
        };
        DataChannelClient::AbsoluteFiles sent;
        WorkUnitList::Files expected;
        for (const auto& [name, bytes] : contents)
        {
            sent.push_back(OnDisk(source.WriteFile(name, bytes)));
            expected.push_back(Under(destination.Path(), name, sent.back()));
        }

        Pal::Network::UdtSocket listening;
        // Binding to port 0 lets the system choose a port, which is read back for the client.
        listening.Bind("127.0.0.1", 0);
        listening.Listen(10);
        const int port = listening.GetLocalPort();
        Pal::Network::UdtAcceptor acceptor(std::move(listening));

        DataChannelClient udt(false, ChannelType::Udt, 1 << 20);
        // With nullopt, the client keeps the UDT type it was built with.
        udt.SetConnectionSettings("127.0.0.1", "alice", std::nullopt);
        // The first port argument is 1 and the second is the listener's port; the connection the
        // acceptor receives shows the second is the one this UDT upload used.
        udt.StartUpload(Transfer, Session, "upload", L"here", L"there", ChannelType::Udt, sent, std::nullopt, 1, port,
                        std::nullopt, false, false, nullptr);

        Pal::Network::UdtSocket connection;
        // The socket is closed first, so IsOpen can only be true if the accept handler moved a
        // connection into it.
        connection.Close();
        ASSERT_TRUE(acceptor.WaitAndAccept([&](Pal::Network::UdtSocket&& socket) { connection = std::move(socket); }, 30));
        ASSERT_TRUE(connection.IsOpen());
        connection.SetReceiveTimeout(5);
        // The handshake is read straight from the socket before any channel is attached, and it
        // must carry this transfer's id.
        const TributaryHandshake handshake = TributaryHandshake::Read(connection);
        EXPECT_EQ(Transfer.GetGuid(), handshake.GetTransferID());

        CompletionWaiter completion;
        auto channel = DataChannel::Create(std::nullopt, DiskSegmentProcessor::Create(false, nullptr), std::nullopt);
        // The tributary's send and receive functions forward to the accepted UDT socket by
        // reference, so the socket must outlive the channel.
        channel->AttachTributary(
            std::make_unique<StreamTributary>(
                nullptr,
                [&connection](const void* bytes, int count, Pal::Network::NetworkError* error) {
                    return connection.Send(bytes, count, error);
                },
                [&connection](void* bytes, int count, Pal::Network::NetworkError* error) {
                    return connection.Receive(bytes, count, error);
                },
                std::nullopt),
            completion.Callback());
        // The server side receives the upload into the destination, using the expected file list.
        channel->Start(Session, "server user", L"here", L"there", "", false,
                       Vantorel::Core::Types::Transfer::DataTransferDirection::Upload, NetworkDirection::Receive,
                       Transfer, WorkUnitList("upload", expected));
        ASSERT_TRUE(completion.Wait());
        EXPECT_EQ(TransferPhase::Completed, completion.lastRecord.transferState);
        for (const auto& [name, bytes] : contents)
            EXPECT_TRUE(ReadFile(destination.Path() / name) == bytes) << name;
        // The channel and its references to the socket are released before the client closes its
        // side.
        channel.reset();
        udt.CloseDataChannel();
    }
}
