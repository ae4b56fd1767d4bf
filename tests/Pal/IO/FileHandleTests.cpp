/*
 * Tests the file handle wrapper and the descriptor probes against real files in temporary folders,
 * checking each result both through the handle and through direct system calls. The table-driven
 * cases cover how the open flags create, truncate or refuse files. Later tests cover reading,
 * writing, seeking, moving a handle, timestamps and exclusive opens, with a forked child process
 * holding a file open where another process is needed. The direct-transfer tests write, overwrite
 * and read back page-aligned blocks, and print and record which path the handle took. They also
 * check that the handle falls back to the cache on a refused transfer without losing data.
 */
#include "Pal/IO/FileHandle.h"
#include "Pal/IO/OpenDescriptors.h"
#include "Pal/PageSize.h"
#include "Pal/RuntimeException.h"

#include "support/TemporaryFolder.h"
#include "support/ExceptionText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

using TestSupport::MessageOf;

namespace
{
    using namespace Pal::IO::OpenFlag;


    // Reads the whole file as raw bytes; a file that cannot be opened yields an empty string,
    // since the iterator range is then empty.
    std::string Contents(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Converted to size_t once so the allocation arithmetic below stays unsigned.
    std::size_t PageSize()
    {
        return static_cast<std::size_t>(Pal::GetPageSize());
    }

    // A zero-filled block aligned to the page size.
    struct AlignedBlock
    {
        // aligned_alloc needs a size that is a multiple of the alignment, so the request is
        // rounded up to whole pages: with 4096-byte pages, 5000 becomes 8192. Only the first size
        // bytes are zeroed, and the unique_ptr frees the block with std::free.
        explicit AlignedBlock(std::size_t size)
            : data(static_cast<std::uint8_t*>(std::aligned_alloc(PageSize(), (size + PageSize() - 1) / PageSize() * PageSize())),
                   &std::free)
        {
            std::memset(data.get(), 0, size);
        }
        // Owns the block; the free deleter matches aligned_alloc.
        std::unique_ptr<std::uint8_t, decltype(&std::free)> data;
    };

    // Byte i becomes (i*31 + seed) mod 256, so seed 1 gives 1, 32, 63, … . Different seeds give
    // different contents, so a stale or misplaced read fails the comparison.
    void FillPattern(std::uint8_t* data, std::size_t size, std::uint8_t seed)
    {
        for (std::size_t i = 0; i < size; ++i)
            data[i] = static_cast<std::uint8_t>((i * 31 + seed) & 0xFF);
    }

    // Whether the file system of the folder lets a file bypass the cache, asked of the system
    // directly rather than through the code under test.
    bool SystemAllowsDirect(const std::filesystem::path& folder)
    {
        // The probe is unlinked before its descriptor is checked, so no file is left behind
        // whether or not the open succeeded; an open descriptor stays valid after unlink.
        const std::string probe = (folder / "direct-probe").string();
        const int descriptor = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_DIRECT | O_CLOEXEC, 0644);
        ::unlink(probe.c_str());
        if (descriptor < 0)
            return false;
        ::close(descriptor);
        return true;
    }

    const char* FileSystemName(const std::filesystem::path& folder)
    {
        struct statfs info{};
        if (::statfs(folder.c_str(), &info) != 0)
            return "unknown";
        // Maps the statfs type to a short name, used only for reporting and for choosing folders;
        // any type not listed reports as "other".
        switch (info.f_type)
        {
        case 0xEF53:
            return "ext4";
        case 0x58465342:
            return "xfs";
        case 0x01021994:
            return "tmpfs";
        case 0x794c7630:
            return "overlay";
        case 0x9123683E:
            return "btrfs";
        default:
            return "other";
        }
    }

    // Writes 1 MiB through a new direct handle (0x4241), overwrites it through a direct handle on
    // the existing file (0x4001) and reads it back directly (0x4000). Returns whether the handles
    // bypassed the cache.
    bool MoveOneMebibyteDirect(const std::filesystem::path& folder)
    {
        // 1 << 20 is 1048576 bytes, which is a whole number of pages for any page size up to that
        // amount, so direct transfers of it are not refused for their length.
        constexpr std::int32_t size = 1 << 20;
        const std::wstring path = (folder / "direct.bin").wstring();
        AlignedBlock first(size), second(size), readBack(size);
        FillPattern(first.data.get(), size, 1);
        FillPattern(second.data.get(), size, 7);

        Pal::IO::FileHandle handle;
        // The file does not exist yet, and the flags do not include Create, so the open must fail.
        EXPECT_FALSE(handle.TryOpen(path, WriteOnly | Direct)) << "0x4001 needs an existing file";

        EXPECT_TRUE(handle.TryOpen(path, WriteOnly | Create | Truncate | Direct));
        // Records whether this file system took the direct path; the reopens below must agree with
        // it.
        const bool direct = handle.IsDirect();
        EXPECT_TRUE(handle.Write(first.data.get(), size));
        handle.Close();

        EXPECT_TRUE(handle.TryOpen(path, WriteOnly | Direct));
        EXPECT_EQ(handle.IsDirect(), direct);
        // The reopened handle is moved to the start so the second pattern overwrites the first
        // rather than extending the file.
        EXPECT_TRUE(handle.Seek(0));
        EXPECT_TRUE(handle.Write(second.data.get(), size));
        handle.Close();

        EXPECT_TRUE(handle.TryOpen(path, ReadOnly | Direct));
        EXPECT_EQ(handle.IsDirect(), direct);
        EXPECT_EQ(handle.GetSize(), size);
        EXPECT_EQ(handle.Read(readBack.data.get(), size), size);
        EXPECT_EQ(std::memcmp(readBack.data.get(), second.data.get(), size), 0);
        // A second read at the end of the file returns 0 bytes.
        EXPECT_EQ(handle.Read(readBack.data.get(), size), 0);
        return direct;
    }

    // Prints the file system and the path taken, and stores the same text as the "io_path"
    // property in the test report.
    void ReportPath(const std::filesystem::path& folder, bool direct)
    {
        const std::string text = std::string(FileSystemName(folder)) + " at " + folder.string() + ": " +
                                  (direct ? "direct (O_DIRECT)" : "buffered fallback");
        std::cout << "[ io path  ] " << text << std::endl;
        ::testing::Test::RecordProperty("io_path", text);
    }

    // Keeps the file open in a child process until released.
    class ChildHoldingFile
    {
    public:
        // Uses two pipes. The child opens the file and sends 'y' or 'n' on the ready pipe, then
        // blocks on the release pipe. The parent waits up to 10 seconds for that byte. If a pipe
        // cannot be made, nothing is forked and IsHolding stays false.
        explicit ChildHoldingFile(const std::string& path)
        {
            int ready[2];
            int release[2];
            if (::pipe(ready) != 0 || ::pipe(release) != 0)
                return;
            pid_ = ::fork();
            if (pid_ == 0)
            {
                ::close(ready[0]);
                ::close(release[1]);
                const int descriptor = ::open(path.c_str(), O_RDONLY);
                const char signal = descriptor >= 0 ? 'y' : 'n';
                // The results of write and read in the child are ignored; the child only signals
                // and then waits.
                [[maybe_unused]] const auto written = ::write(ready[1], &signal, 1);
                char ignored;
                // Returns only when the parent closes its end of the release pipe, so the child
                // keeps the file open until then.
                [[maybe_unused]] const auto read = ::read(release[0], &ignored, 1);
                ::_exit(0);
            }
            ::close(ready[1]);
            ::close(release[0]);
            release_ = release[1];
            // A missing or late answer leaves holding_ false, which makes the tests' ASSERT on
            // IsHolding fail instead of hanging.
            pollfd wait{ready[0], POLLIN, 0};
            char signal = 'n';
            if (::poll(&wait, 1, 10000) == 1 && ::read(ready[0], &signal, 1) == 1)
                holding_ = signal == 'y';
            ::close(ready[0]);
        }

        // Closes the release pipe first so the child's read returns and the child exits. Waiting
        // first would block forever on a child that is itself waiting.
        ~ChildHoldingFile()
        {
            if (release_ >= 0)
                ::close(release_);
            if (pid_ > 0)
                ::waitpid(pid_, nullptr, 0);
        }

        bool IsHolding() const { return holding_; }

    private:
        // Child process id; stays -1 if the pipes could not be made.
        pid_t pid_ = -1;
        // Parent's write end of the release pipe, closed in the destructor.
        int release_ = -1;
        // True only when the child reported opening the file within the wait.
        bool holding_ = false;
    };
}

// Each case gets a fresh folder, and an existing file holds "hello" (5 bytes). A size of 5
// afterwards means the file was left untouched, 0 means it was truncated or created, and nullopt
// means no file may exist afterwards.
TEST(FileHandle, CreationAndTruncationFollowTheFlags)
{
    struct Case
    {
        Pal::IO::OpenFlags flags;
        bool fileExists;
        bool opens;
        std::optional<std::uintmax_t> sizeAfter;
    };
    const std::vector<Case> cases = {
        {ReadOnly, false, false, std::nullopt},
        {ReadOnly, true, true, 5},
        {Create, false, true, 0},
        {Create, true, true, 5},
        {Create | Truncate, true, true, 0},
        {Create | Exclusive, true, false, 5},
        {Create | Exclusive, false, true, 0},
        {Create | Exclusive | Truncate, true, true, 0},
        {Truncate, false, false, std::nullopt},
        {Truncate, true, true, 0},
        {WriteOnly, true, true, 5},
        {WriteOnly, false, false, std::nullopt},
        {ReadWrite | Sync, true, true, 5},
    };
    for (const auto& c : cases)
    {
        TestSupport::TemporaryFolder folder;
        const auto path = folder.Path() / "f.txt";
        if (c.fileExists)
            folder.WriteFile("f.txt", "hello");

        Pal::IO::FileHandle handle;
        // On failure the flags are printed in hex to identify the case.
        EXPECT_EQ(handle.TryOpen(path.wstring(), c.flags), c.opens) << "flags 0x" << std::hex << c.flags;
        EXPECT_EQ(handle.IsOpen(), c.opens);
        // A handle that failed to open has a negative native descriptor.
        EXPECT_EQ(handle.GetNativeHandle() >= 0, c.opens);
        if (c.sizeAfter)
            EXPECT_EQ(std::filesystem::file_size(path), *c.sizeAfter) << "flags 0x" << std::hex << c.flags;
        else
            EXPECT_FALSE(std::filesystem::exists(path));
    }
}

TEST(FileHandle, NewFilesGetMode0644)
{
    TestSupport::TemporaryFolder folder;
    const auto path = folder.Path() / "new.bin";
    Pal::IO::FileHandle handle;
    ASSERT_TRUE(handle.TryOpen(path.wstring(), WriteOnly | Create));
    struct stat status{};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // The process umask may only take bits away.
    EXPECT_EQ(status.st_mode & 0777 & ~0644u, 0u);
    // The owner must keep read and write, whatever the umask removes.
    EXPECT_EQ(status.st_mode & 0600, 0600u);
}

TEST(FileHandle, ReadWriteSeekAndSize)
{
    TestSupport::TemporaryFolder folder;
    const std::wstring path = (folder.Path() / "data.bin").wstring();
    Pal::IO::FileHandle handle;
    handle.Open(path, ReadWrite | Create);

    // After this write the position is 6, at the end of the file, which is why the first read
    // below returns 0.
    EXPECT_TRUE(handle.Write("abcdef", 6));
    // A zero-length write succeeds and changes nothing.
    EXPECT_TRUE(handle.Write("", 0));
    EXPECT_EQ(handle.GetSize(), 6);

    char buffer[16] = {};
    EXPECT_EQ(handle.Read(buffer, 4), 0) << "at the end of the file";
    ASSERT_TRUE(handle.Seek(2));
    // From position 2, a 16-byte request returns only the 4 bytes left.
    EXPECT_EQ(handle.Read(buffer, 16), 4);
    EXPECT_EQ(std::string(buffer, 4), "cdef");

    // Beyond the end is allowed; a write there extends the file.
    ASSERT_TRUE(handle.Seek(100));
    EXPECT_EQ(handle.Read(buffer, 4), 0);
    EXPECT_TRUE(handle.Write("z", 1));
    EXPECT_EQ(handle.GetSize(), 101);

    // A negative seek throws; MessageOf returns the exception text.
    EXPECT_EQ(MessageOf([&] { handle.Seek(-1); }), "Cannot seek a value before the start of the file.");
    // With the position at 101 after the write at 100, Truncate reports false and the size stays
    // 101.
    EXPECT_FALSE(handle.Truncate());
    EXPECT_EQ(handle.GetSize(), 101);
}

TEST(FileHandle, AppendHandleCannotRead)
{
    TestSupport::TemporaryFolder folder;
    const auto path = folder.WriteFile("log.txt", "one");
    Pal::IO::FileHandle handle;
    // Even after Seek(0), an Append handle writes at the end, which gives "onetwo".
    handle.Open(path.wstring(), ReadWrite | Create | Append);
    ASSERT_TRUE(handle.Seek(0));
    EXPECT_TRUE(handle.Write("two", 3));
    char buffer[8];
    ASSERT_TRUE(handle.Seek(0));
    // Reading throws even though ReadWrite was asked for together with Append.
    EXPECT_EQ(MessageOf([&] { handle.Read(buffer, 3); }), "Cannot read from handle.");
    handle.Close();
    EXPECT_EQ(Contents(path), "onetwo");
}

TEST(FileHandle, ArgumentAndStateFailures)
{
    TestSupport::TemporaryFolder folder;
    const auto path = folder.WriteFile("x.bin", "x");
    char buffer[4];

    Pal::IO::FileHandle closed;
    // Every operation on a handle that was never opened throws this same text.
    const std::string closedText = "FileHandle is null, the object is closed/disposed.";
    const std::vector<std::function<void()>> closedOperations = {
        [&] { closed.Read(buffer, 1); },
        [&] { closed.Write(buffer, 1); },
        [&] { closed.Seek(0); },
        [&] { closed.GetSize(); },
        [&] { closed.SetLastModifiedTime(0); },
        [&] { closed.Truncate(); },
    };
    for (const auto& operation : closedOperations)
        EXPECT_EQ(MessageOf(operation), closedText);
    // Closing a handle that is already closed does not throw.
    EXPECT_NO_THROW(closed.Close());

    Pal::IO::FileHandle open;
    open.Open(path.wstring(), ReadWrite);
    EXPECT_EQ(MessageOf([&] { open.Read(nullptr, 1); }), "Null buffer argument");
    EXPECT_EQ(MessageOf([&] { open.Read(buffer, -1); }), "Invalid read request, count was negative");
    EXPECT_EQ(MessageOf([&] { open.Write(nullptr, 1); }), "Null buffer argument");
    // A negative write count only has to throw; its text is not pinned.
    EXPECT_NE(MessageOf([&] { open.Write(buffer, -1); }), "<nothing thrown>");
    EXPECT_EQ(MessageOf([&] { open.SetLastModifiedTime(-1); }), "Epoch timestamp cannot be negative.");

    // An empty path throws before anything else is done.
    EXPECT_EQ(MessageOf([&] { open.TryOpen(L"", ReadOnly); }), "Empty pathname.");
    EXPECT_TRUE(open.IsOpen()) << "an empty path is refused before the held file is closed";
}

TEST(FileHandle, OpenFailureNamesTheQuotedPath)
{
    TestSupport::TemporaryFolder folder;
    // The name holds an ampersand and a double quote to test how the message escapes them.
    const std::wstring missing = (folder.Path() / "a&b\"c").wstring();
    Pal::IO::FileHandle handle;
    EXPECT_EQ(MessageOf([&] { handle.Open(missing, ReadOnly); }),
              "Cannot open file \"" + folder.NarrowPath() + "/a&&b&\"c\"");
    EXPECT_FALSE(handle.IsOpen());
}

TEST(FileHandle, FoldersFifosAndRefusedLinksDoNotOpen)
{
    TestSupport::TemporaryFolder folder;
    const auto target = folder.WriteFile("target.txt", "t");
    const auto link = folder.Path() / "link.txt";
    std::filesystem::create_symlink(target, link);

    const auto fifo = folder.Path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);

    Pal::IO::FileHandle handle;
    // A folder is refused as a file.
    EXPECT_FALSE(handle.TryOpen(folder.WidePath(), ReadOnly));
    EXPECT_FALSE(handle.TryOpen(fifo.wstring(), ReadOnly)) << "and does not wait for a writer";
    EXPECT_FALSE(handle.TryOpen(fifo.wstring(), WriteOnly | Create)) << "nor for a reader";
    // NoFollow refuses a symbolic link; without it the link's target opens.
    EXPECT_FALSE(handle.TryOpen(link.wstring(), ReadOnly | NoFollow));
    EXPECT_TRUE(handle.TryOpen(link.wstring(), ReadOnly));
    // A file is opened without waiting for a FIFO's other end, but read and written as usual.
    EXPECT_EQ(::fcntl(handle.GetNativeHandle(), F_GETFL) & O_NONBLOCK, 0);
}

TEST(FileHandle, BackslashesSeparateComponents)
{
    TestSupport::TemporaryFolder folder;
    folder.WriteFile("sub/f.txt", "abc");
    Pal::IO::FileHandle handle;
    // Backslashes are taken as separators, so this reaches sub/f.txt; a size of 3 confirms the
    // right file was opened.
    EXPECT_TRUE(handle.TryOpen(folder.WidePath() + L"\\sub\\f.txt", ReadOnly));
    EXPECT_EQ(handle.GetSize(), 3);
}

TEST(FileHandle, MovingTransfersTheDescriptor)
{
    TestSupport::TemporaryFolder folder;
    const auto path = folder.WriteFile("m.txt", "m");
    Pal::IO::FileHandle first;
    first.Open(path.wstring(), ReadOnly);
    // The descriptor number is kept to check that moving passes on the same descriptor rather than
    // reopening.
    const int descriptor = first.GetNativeHandle();

    Pal::IO::FileHandle second(std::move(first));
    // A moved-from handle reports closed.
    EXPECT_FALSE(first.IsOpen());
    EXPECT_EQ(second.GetNativeHandle(), descriptor);

    Pal::IO::FileHandle third;
    third = std::move(second);
    EXPECT_FALSE(second.IsOpen());
    EXPECT_EQ(third.GetNativeHandle(), descriptor);
    third.Close();
    // F_GETFD fails on a descriptor that is not open, which shows that closing the final owner
    // released it.
    EXPECT_EQ(::fcntl(descriptor, F_GETFD), -1) << "closed for good";
}

TEST(FileHandle, LastModifiedTimeIsSetAlone)
{
    TestSupport::TemporaryFolder folder;
    const auto path = folder.WriteFile("t.txt", "t");
    struct stat before{};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);

    Pal::IO::FileHandle handle;
    handle.Open(path.wstring(), ReadOnly);
    // 2100-01-01: beyond the 32-bit range of seconds.
    for (const std::int64_t seconds : {std::int64_t{0}, std::int64_t{1000000000}, std::int64_t{4102444800}})
    {
        // Each value is applied in turn; the access time is compared with its value from before
        // the loop every time.
        handle.SetLastModifiedTime(seconds);
        struct stat after{};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_mtim.tv_sec, seconds);
        EXPECT_EQ(after.st_atim.tv_sec, before.st_atim.tv_sec);
    }
}

TEST(FileHandle, ExclusiveOpenFailsWhileTheFileIsOpenElsewhere)
{
    TestSupport::TemporaryFolder folder;
    const auto path = folder.WriteFile("busy.txt", "keep me");

    Pal::IO::FileHandle other;
    other.Open(path.wstring(), ReadOnly);

    Pal::IO::FileHandle probe;
    // Exclusive without Create is refused while another descriptor in this process has the file
    // open.
    EXPECT_FALSE(probe.TryOpen(path.wstring(), Exclusive));
    // A refused open with truncation destroys nothing.
    EXPECT_FALSE(probe.TryOpen(path.wstring(), Create | Exclusive | Truncate));
    EXPECT_EQ(Contents(path), "keep me");

    other.Close();
    // Once the other handle is closed, an Exclusive open of the existing file succeeds.
    EXPECT_TRUE(probe.TryOpen(path.wstring(), Exclusive));
    probe.Close();

    // The same refusal must hold when the other holder is a separate process.
    ChildHoldingFile child(path.string());
    ASSERT_TRUE(child.IsHolding());
    EXPECT_FALSE(probe.TryOpen(path.wstring(), Exclusive)) << "another process holds the file";
}

TEST(FileHandle, BothProbesSeeOtherDescriptors)
{
    TestSupport::TemporaryFolder folder;
    const auto path = folder.WriteFile("probe.txt", "p");
    // The probes are passed this descriptor as the caller's own, so it must not count as another
    // holder.
    const int own = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(own, 0);

    EXPECT_FALSE(Pal::IO::HasOtherOpenDescriptorsByScan(own));
    EXPECT_FALSE(Pal::IO::HasOtherOpenDescriptors(own));
    // Returns an empty optional when no write lease is permitted; only a returned value is
    // checked.
    const auto leaseAlone = Pal::IO::HasOtherOpenDescriptorsByLease(own);
    std::cout << "[ probe    ] write lease " << (leaseAlone ? "permitted" : "not permitted, /proc scan used")
              << std::endl;
    if (leaseAlone)
    {
        EXPECT_FALSE(*leaseAlone);
    }

    // A second descriptor in the same process counts as another holder for every probe.
    const int other = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    EXPECT_TRUE(Pal::IO::HasOtherOpenDescriptorsByScan(own));
    EXPECT_TRUE(Pal::IO::HasOtherOpenDescriptors(own));
    const auto leaseShared = Pal::IO::HasOtherOpenDescriptorsByLease(own);
    if (leaseShared)
    {
        EXPECT_TRUE(*leaseShared);
    }
    ::close(other);

    {
        ChildHoldingFile child(path.string());
        ASSERT_TRUE(child.IsHolding());
        EXPECT_TRUE(Pal::IO::HasOtherOpenDescriptorsByScan(own));
        EXPECT_TRUE(Pal::IO::HasOtherOpenDescriptors(own));
    }
    ::close(own);
}

// Picks the first writable ext4 or xfs folder among the temporary folder, /var/tmp and the working
// folder, or else keeps the temporary folder. The process id in the folder name keeps concurrent
// runs apart.
TEST(FileHandle, DirectTransfersOnADiskFileSystem)
{
    // A real disk file system (ext4 or xfs) if one of these folders is on one.
    std::filesystem::path chosen = std::filesystem::temp_directory_path();
    for (const auto& candidate : {std::filesystem::temp_directory_path(), std::filesystem::path("/var/tmp"),
                                  std::filesystem::current_path()})
    {
        const std::string kind = FileSystemName(candidate);
        if ((kind == "ext4" || kind == "xfs") && ::access(candidate.c_str(), W_OK) == 0)
        {
            chosen = candidate;
            break;
        }
    }
    const std::filesystem::path folder = chosen / ("vantorel-direct-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const bool direct = MoveOneMebibyteDirect(folder);
    // Whichever path was taken, the handle's IsDirect must agree with the raw O_DIRECT probe on
    // the same folder.
    EXPECT_EQ(direct, SystemAllowsDirect(folder));
    ReportPath(folder, direct);
    std::filesystem::remove_all(folder);
}

TEST(FileHandle, DirectTransfersOnSharedMemory)
{
    // The test is skipped where /dev/shm is missing.
    if (!std::filesystem::is_directory("/dev/shm"))
        GTEST_SKIP() << "no /dev/shm";
    const std::filesystem::path folder = "/dev/shm/vantorel-direct-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    const bool direct = MoveOneMebibyteDirect(folder);
    EXPECT_EQ(direct, SystemAllowsDirect(folder));
    ReportPath(folder, direct);
    std::filesystem::remove_all(folder);
}

TEST(FileHandle, RefusedDirectTransferContinuesBuffered)
{
    // A buffer that is not aligned is refused by a file system doing direct I/O; the handle then
    // goes on buffered with the same file and loses no byte.
    TestSupport::TemporaryFolder folder;
    const std::wstring path = (folder.Path() / "fallback.bin").wstring();
    // 3 * 4096 = 12288 bytes, a whole number of 4096-byte pages, so only the buffer's alignment
    // can cause a refusal.
    constexpr std::int32_t size = 3 * 4096;
    // One extra byte lets the buffer start one byte past a page boundary.
    AlignedBlock block(size + 1);
    std::uint8_t* unaligned = block.data.get() + 1;
    FillPattern(unaligned, size, 3);

    Pal::IO::FileHandle handle;
    ASSERT_TRUE(handle.TryOpen(path, ReadWrite | Create | Truncate | Direct));
    const bool startedDirect = handle.IsDirect();
    EXPECT_TRUE(handle.Write(unaligned, size));
    // After the write the handle is buffered, whether it started direct or not.
    EXPECT_FALSE(handle.IsDirect());
    std::cout << "[ io path  ] started " << (startedDirect ? "direct, fell back to buffered" : "buffered")
              << std::endl;

    std::vector<std::uint8_t> readBack(size);
    ASSERT_TRUE(handle.Seek(0));
    // Reading back through the same handle shows that none of the 12288 bytes were lost in the
    // fallback.
    EXPECT_EQ(handle.Read(readBack.data(), size), size);
    EXPECT_EQ(std::memcmp(readBack.data(), unaligned, size), 0);
}

TEST(FileHandle, DirectReadStopsAtAnUnalignedEnd)
{
    TestSupport::TemporaryFolder folder;
    // 5000 bytes is not a multiple of the page size.
    const auto path = folder.WriteFile("short.bin", std::string(5000, 'q'));
    const std::int32_t page = Pal::GetPageSize();
    // The request is two pages (8192 with 4096-byte pages), more than the file holds, so the read
    // stops at 5000.
    AlignedBlock block(static_cast<std::size_t>(page) * 2);

    Pal::IO::FileHandle handle;
    ASSERT_TRUE(handle.TryOpen(path.wstring(), ReadOnly | Direct));
    const bool direct = handle.IsDirect();
    EXPECT_EQ(handle.Read(block.data.get(), page * 2), 5000);
    EXPECT_EQ(handle.IsDirect(), direct) << "the end of the file is no reason to fall back";
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block.data.get()), 5000), std::string(5000, 'q'));
}

TEST(FileHandle, CachedBytesAreReadThroughTheCacheAndTheRestDirectly)
{
    TestSupport::TemporaryFolder folder;
    const std::int32_t page = Pal::GetPageSize();
    // With 4096-byte pages this is 12388 bytes: three full pages and 100 bytes more.
    const std::int32_t size = page * 3 + 100;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    FillPattern(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size(), 5);
    // Written through the cache, so the system holds every page of it.
    const auto path = folder.WriteFile("cached.bin", bytes);
    AlignedBlock block(static_cast<std::size_t>(page) * 4);

    Pal::IO::FileHandle handle;
    ASSERT_TRUE(handle.TryOpen(path.wstring(), ReadOnly | Direct));
    const bool direct = handle.IsDirect();
    // Asking about zero bytes ahead reports false.
    EXPECT_FALSE(handle.IsCachedAhead(0));
    ASSERT_TRUE(handle.IsCachedAhead(size)) << "the owner of a file just written is told it is cached";

    // Two pages through the cache, then the rest (to the page after the end) as any read: the
    // position moves on as with Read and the handle bypasses the cache as before.
    EXPECT_EQ(handle.ReadThroughCache(block.data.get(), page * 2), page * 2);
    EXPECT_EQ(handle.IsDirect(), direct);
    // Asks for two pages but only page + 100 bytes remain (4196 with 4096-byte pages).
    EXPECT_EQ(handle.Read(block.data.get() + page * 2, page * 2), size - page * 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block.data.get()), static_cast<std::size_t>(size)), bytes);
    // At the end of the file nothing is left, so nothing counts as cached.
    EXPECT_FALSE(handle.IsCachedAhead(page)) << "nothing is left to read at the end";

    // Pages the system let go of are not cached, and a closed handle knows of nothing.
    const std::string kind = FileSystemName(folder.Path());
    // The drop is checked only on these disk file systems. fdatasync writes the dirty pages first,
    // because POSIX_FADV_DONTNEED does not drop dirty pages.
    if (kind == "ext4" || kind == "xfs" || kind == "btrfs")
    {
        ASSERT_TRUE(handle.Seek(0));
        ::fdatasync(handle.GetNativeHandle());
        ::posix_fadvise(handle.GetNativeHandle(), 0, 0, POSIX_FADV_DONTNEED);
        EXPECT_FALSE(handle.IsCachedAhead(size));
    }
    handle.Close();
    // A closed handle reports nothing as cached.
    EXPECT_FALSE(handle.IsCachedAhead(size));
}
