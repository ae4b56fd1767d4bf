/*
 * Tests the path-based file system functions against one fixture folder that holds a file, a
 * folder, a FIFO, links to the file and the folder, a broken link and a name that is never
 * created. Each test checks the functions' results against the entries on disk, read through
 * std::filesystem and stat. The tables cover kinds, hidden names and clamped timestamps. Other
 * tests cover what the functions refuse, which ones throw on an empty path and which merely return
 * false, and which properties survive a move or a copy.
 */
#include "Pal/IO/FileHandle.h"
#include "Pal/IO/FileSystem.h"
#include "Pal/RuntimeException.h"

#include "support/TemporaryFolder.h"
#include "support/ExceptionText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using TestSupport::MessageOf;

namespace fs = std::filesystem;

namespace
{
    // Reads the file as raw bytes; an unreadable file gives an empty string.
    std::string Contents(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Wraps the path in double quotes, as the error messages print it.
    std::string Quoted(const fs::path& path)
    {
        return "\"" + path.string() + "\"";
    }

    // UTIME_OMIT leaves the access time alone while the modification time is set to whole seconds.
    // AT_SYMLINK_NOFOLLOW changes a link itself, not its target. The ASSERT returns only from this
    // helper.
    void SetModifiedSeconds(const fs::path& path, std::int64_t seconds)
    {
        timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    }

    // The stat result is not checked; on failure the zeroed struct gives 0.
    std::int64_t ModifiedSeconds(const fs::path& path)
    {
        struct stat status{};
        ::stat(path.c_str(), &status);
        return status.st_mtim.tv_sec;
    }

    // Masks with 07777 so special bits such as set-uid would show up in a comparison.
    mode_t ModeOf(const fs::path& path)
    {
        struct stat status{};
        ::stat(path.c_str(), &status);
        return status.st_mode & 07777;
    }

    // A folder holding one entry of every kind the queries tell apart.
    class FileSystemTest : public ::testing::Test
    {
    protected:
        // The broken link points at "nothing", which is never made, and missing is only a path.
        // Every test starts from this same set of seven names.
        void SetUp() override
        {
            file = folder.WriteFile("file.txt", "12345");
            directory = folder.Path() / "dir";
            fs::create_directory(directory);
            fifo = folder.Path() / "fifo";
            ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
            linkToFile = folder.Path() / "link-file";
            fs::create_symlink(file, linkToFile);
            linkToDirectory = folder.Path() / "link-dir";
            fs::create_symlink(directory, linkToDirectory);
            brokenLink = folder.Path() / "broken";
            fs::create_symlink(folder.Path() / "nothing", brokenLink);
            missing = folder.Path() / "missing";
        }

        TestSupport::TemporaryFolder folder;
        fs::path file, directory, fifo, linkToFile, linkToDirectory, brokenLink, missing;
    };
}

// Links are followed, so a link takes its target's kind. A broken link, a missing name and an
// empty path are all false, and a FIFO counts only as "other".
TEST_F(FileSystemTest, KindsOfEntries)
{
    struct Case
    {
        std::wstring path;
        bool exists, isFile, isDirectory, isOther;
    };
    const std::vector<Case> cases = {
        {file.wstring(), true, true, false, false},
        {directory.wstring(), true, false, true, false},
        {fifo.wstring(), true, false, false, true},
        {linkToFile.wstring(), true, true, false, false},
        {linkToDirectory.wstring(), true, false, true, false},
        {brokenLink.wstring(), false, false, false, false},
        {missing.wstring(), false, false, false, false},
        {L"", false, false, false, false},
        {folder.WidePath() + L"\\file.txt", true, true, false, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Pal::IO::Exists(c.path), c.exists) << fs::path(c.path);
        EXPECT_EQ(Pal::IO::IsFile(c.path), c.isFile) << fs::path(c.path);
        // FileExists must agree with IsFile in every case.
        EXPECT_EQ(Pal::IO::FileExists(c.path), c.isFile) << fs::path(c.path);
        EXPECT_EQ(Pal::IO::IsDirectory(c.path), c.isDirectory) << fs::path(c.path);
        EXPECT_EQ(Pal::IO::IsDirectoryEntry(c.path), c.isDirectory) << fs::path(c.path);
        EXPECT_EQ(Pal::IO::IsOtherFile(c.path), c.isOther) << fs::path(c.path);
    }
}

TEST_F(FileSystemTest, HiddenEntries)
{
    folder.WriteFile(".profile", "p");
    fs::create_directory(folder.Path() / "$RECYCLE.BIN");
    struct Case
    {
        std::wstring path;
        bool hidden;
    };
    // Missing names and the empty path count as hidden, while a broken link does not. The last
    // case ends in .profile after the ".." step, so it is hidden.
    const std::vector<Case> cases = {
        {(folder.Path() / ".profile").wstring(), true},
        {(folder.Path() / "$RECYCLE.BIN").wstring(), true},
        {missing.wstring(), true},
        {L"", true},
        {file.wstring(), false},
        {directory.wstring(), false},
        {brokenLink.wstring(), false},
        {directory.wstring() + L"/", false},
        {folder.WidePath() + L"/dir/../.profile", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Pal::IO::IsHiddenEntry(c.path), c.hidden) << fs::path(c.path);
    // IsExistingHiddenEntry also needs the entry to exist.
    EXPECT_TRUE(Pal::IO::IsExistingHiddenEntry((folder.Path() / ".profile").wstring()));
    EXPECT_FALSE(Pal::IO::IsExistingHiddenEntry(missing.wstring()));
    // A trailing carriage return hides an entry before its characters are checked; other forbidden
    // characters in an existing name are refused.
    folder.WriteFile("cr\r", "");
    folder.WriteFile("a|b", "");
    EXPECT_TRUE(Pal::IO::IsHiddenEntry(folder.WidePath() + L"/cr\r"));
    // The invalid character is reported by throwing, not by returning false.
    EXPECT_EQ(MessageOf([&] { Pal::IO::IsHiddenEntry(folder.WidePath() + L"/a|b"); }), "Path has invalid characters");
}

TEST_F(FileSystemTest, DotDirectories)
{
    const std::wstring base = directory.wstring();
    // The backslash form of ".." is recognised as well.
    EXPECT_TRUE(Pal::IO::IsDotDirectory(base + L"/.."));
    EXPECT_TRUE(Pal::IO::IsDotDirectory(base + L"/."));
    EXPECT_TRUE(Pal::IO::IsDotDotDirectory(base + L"\\.."));
    EXPECT_FALSE(Pal::IO::IsDotDotDirectory(base + L"/."));
    EXPECT_TRUE(Pal::IO::IsSingleDotDirectory(base + L"/."));
    EXPECT_FALSE(Pal::IO::IsSingleDotDirectory(base + L"/.."));
    // A folder whose name merely ends with a dot is an ordinary folder here.
    fs::create_directory(folder.Path() / "v1.");
    EXPECT_FALSE(Pal::IO::IsDotDirectory((folder.Path() / "v1.").wstring()));
    // A ".." below a folder that does not exist is not reported as a dot folder.
    EXPECT_FALSE(Pal::IO::IsDotDirectory(missing.wstring() + L"/.."));
}

TEST_F(FileSystemTest, EmptyFolders)
{
    EXPECT_TRUE(Pal::IO::IsDirectoryEmpty(directory.wstring()));
    // A hidden file still makes the folder non-empty.
    folder.WriteFile("dir/.hidden", "");
    EXPECT_FALSE(Pal::IO::IsDirectoryEmpty(directory.wstring()));
    // A file and a missing path both throw the same message.
    EXPECT_EQ(MessageOf([&] { Pal::IO::IsDirectoryEmpty(file.wstring()); }), "Not a directory.");
    EXPECT_EQ(MessageOf([&] { Pal::IO::IsDirectoryEmpty(missing.wstring()); }), "Not a directory.");
}

TEST_F(FileSystemTest, SizesAndPermissions)
{
    EXPECT_EQ(Pal::IO::GetFileSize(file.wstring()), 5u);
    // The link is followed to its 5-byte target; a folder and a missing name report 0.
    EXPECT_EQ(Pal::IO::GetFileSize(linkToFile.wstring()), 5u);
    EXPECT_EQ(Pal::IO::GetFileSize(directory.wstring()), 0u);
    EXPECT_EQ(Pal::IO::GetFileSize(missing.wstring()), 0u);

    // Requests 04751 and reports success, but only 0751 is applied.
    EXPECT_TRUE(Pal::IO::SetPermissions(file.wstring(), 04751));
    EXPECT_EQ(ModeOf(file), 0751u) << "set-uid is never applied";
    EXPECT_EQ(Pal::IO::GetPermissions(file.wstring()), 0751);
    EXPECT_TRUE(Pal::IO::SetPermissions(directory.wstring(), 0700));
    EXPECT_EQ(Pal::IO::GetPermissions(directory.wstring()), 0700);
    // Reading the permissions of a missing or empty path gives 0, but setting them on an empty
    // path throws.
    EXPECT_EQ(Pal::IO::GetPermissions(missing.wstring()), 0);
    EXPECT_EQ(Pal::IO::GetPermissions(L""), 0);
    EXPECT_FALSE(Pal::IO::SetPermissions(missing.wstring(), 0644));
    EXPECT_EQ(MessageOf([] { Pal::IO::SetPermissions(L"", 0644); }), "Object is not expected to be empty: fullpath");
}

TEST_F(FileSystemTest, LastWriteTimesAreClampedNeverRefused)
{
    struct Case
    {
        std::int64_t stored;
        std::int64_t read;
    };
    // A time before the epoch (one day before it) reads back as 0, and a value beyond 32 bits
    // reads back unchanged.
    const std::vector<Case> cases = {
        {0, 0},
        {1000000000, 1000000000},
        {-86400, 0},                     // 1969
        {4102444800, 4102444800},         // 2100, beyond 32 bits
    };
    for (const auto& c : cases)
    {
        SetModifiedSeconds(file, c.stored);
        EXPECT_EQ(Pal::IO::GetLastWriteTime(file.wstring()).SecondsSinceEpoch(), c.read) << c.stored;
    }
    // A missing or empty path gives a default-constructed UtcDateTime rather than throwing.
    EXPECT_EQ(Pal::IO::GetLastWriteTime(missing.wstring()), Pal::UtcDateTime());
    EXPECT_EQ(Pal::IO::GetLastWriteTime(L""), Pal::UtcDateTime());

    // Seconds and UtcDateTime are both accepted, and a value beyond 32 bits is stored unchanged.
    EXPECT_TRUE(Pal::IO::SetLastWriteTime(file.wstring(), std::int64_t{1234567890}));
    EXPECT_EQ(ModifiedSeconds(file), 1234567890);
    EXPECT_TRUE(Pal::IO::SetLastWriteTime(file.wstring(), Pal::UtcDateTime::FromSecondsSinceEpoch(4102444800)));
    EXPECT_EQ(ModifiedSeconds(file), 4102444800);
    EXPECT_FALSE(Pal::IO::SetLastWriteTime(missing.wstring(), std::int64_t{0}));
    EXPECT_EQ(MessageOf([] { Pal::IO::SetLastWriteTime(L"", std::int64_t{0}); }),
              "Object is not expected to be empty: fullpath");
}

TEST_F(FileSystemTest, OneStatusLookGivesWhatTheSingleQueriesGive)
{
    EXPECT_TRUE(Pal::IO::SetPermissions(file.wstring(), 0640));
    // The pre-epoch time checks that the combined query clamps the same way GetLastWriteTime does.
    SetModifiedSeconds(file, -86400);
    // The paths include a missing one and an empty one, so the defaults must match as well.
    for (const std::filesystem::path& path : {file, linkToFile, directory, missing, std::filesystem::path()})
    {
        const std::wstring wide = path.wstring();
        const Pal::IO::FileStatus status = Pal::IO::GetFileStatus(wide);
        EXPECT_EQ(Pal::IO::GetFileSize(wide), status.size) << path;
        EXPECT_EQ(Pal::IO::GetLastWriteTime(wide), status.lastWriteTime) << path;
        EXPECT_EQ(Pal::IO::GetPermissions(wide), status.permissions) << path;
        EXPECT_EQ(Pal::IO::IsDirectory(wide), status.isDirectory) << path;
    }
    EXPECT_EQ(5u, Pal::IO::GetFileStatus(file.wstring()).size);
    EXPECT_TRUE(Pal::IO::GetFileStatus(directory.wstring()).isDirectory);
}

TEST(BytesTotalAndFree, KeepsFreeWithinTotal)
{
    struct Case
    {
        std::int64_t total, free;
        std::string failure;
    };
    // {-1, -1} reports the free bytes, so free is checked before total, and free equal to total is
    // allowed.
    const std::vector<Case> cases = {
        {10, 4, "<nothing thrown>"},
        {0, 0, "<nothing thrown>"},
        {10, 10, "<nothing thrown>"},
        {10, -1, "Cannot have a negative number of free bytes."},
        {-1, -1, "Cannot have a negative number of free bytes."},
        {-1, 0, "Cannot have a negative number of total bytes."},
        {10, 11, "Number of free bytes cannot exceed the total number of bytes."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf([&] { Pal::IO::BytesTotalAndFree(c.total, c.free); }), c.failure) << c.total << "/" << c.free;
    const Pal::IO::BytesTotalAndFree space(10, 4);
    EXPECT_EQ(space.GetBytesTotal(), 10);
    EXPECT_EQ(space.GetBytesFree(), 4);
}

TEST_F(FileSystemTest, DiskSpaceOfTheVolume)
{
    const auto space = Pal::IO::GetDiskSpace(file.wstring());
    ASSERT_TRUE(space.has_value());
    EXPECT_GT(space->GetBytesTotal(), 0);
    EXPECT_LE(space->GetBytesFree(), space->GetBytesTotal());
    // A path under a missing folder gives no value instead of throwing.
    EXPECT_FALSE(Pal::IO::GetDiskSpace((missing / "deeper").wstring()).has_value());
    EXPECT_EQ(MessageOf([] { Pal::IO::GetDiskSpace(L""); }), "Object is not expected to be empty: fullpath");
}

TEST_F(FileSystemTest, ExclusiveOpenProbe)
{
    // Only a regular file that nobody holds passes; a folder, a missing name and a FIFO all fail.
    EXPECT_TRUE(Pal::IO::CanOpenExclusively(file.wstring()));
    EXPECT_FALSE(Pal::IO::CanOpenExclusively(directory.wstring()));
    EXPECT_FALSE(Pal::IO::CanOpenExclusively(missing.wstring()));
    EXPECT_FALSE(Pal::IO::CanOpenExclusively(fifo.wstring()));
    {
        Pal::IO::FileHandle writer;
        writer.Open(file.wstring(), Pal::IO::OpenFlag::WriteOnly);
        // While this writer is open the probe fails; it passes again once the scope ends and the
        // writer's destructor closes it.
        EXPECT_FALSE(Pal::IO::CanOpenExclusively(file.wstring()));
    }
    EXPECT_TRUE(Pal::IO::CanOpenExclusively(file.wstring()));
}

TEST_F(FileSystemTest, CurrentDirectory)
{
    // The working folder belongs to the whole process, so it is saved here and restored at the end
    // of the test.
    const std::wstring before = Pal::IO::GetCurrentDirectory();
    ASSERT_FALSE(before.empty());
    EXPECT_TRUE(Pal::IO::SetCurrentDirectory(directory.wstring()));
    // canonical resolves any links in the fixture path, since the reported working folder is
    // resolved.
    EXPECT_EQ(fs::path(Pal::IO::GetCurrentDirectory()), fs::canonical(directory));
    EXPECT_FALSE(Pal::IO::SetCurrentDirectory(file.wstring()));
    EXPECT_FALSE(Pal::IO::SetCurrentDirectory(missing.wstring()));
    EXPECT_EQ(MessageOf([] { Pal::IO::SetCurrentDirectory(L""); }), "Object is not expected to be empty: fullpath");
    EXPECT_TRUE(Pal::IO::SetCurrentDirectory(before));
}

TEST_F(FileSystemTest, CreateDirectories)
{
    const fs::path chain = folder.Path() / "a" / "b" / "c";
    // Creates all three missing levels, each with mode 0755.
    EXPECT_TRUE(Pal::IO::CreateDirectories(chain.wstring()));
    EXPECT_TRUE(fs::is_directory(chain));
    EXPECT_EQ(ModeOf(chain), 0755u);

    // An existing folder is left as it is.
    fs::permissions(chain, fs::perms(0700));
    // An existing folder counts as success, and its 0700 mode is not reset.
    EXPECT_TRUE(Pal::IO::CreateDirectories(chain.wstring(), Pal::IO::FileOwner{1000, 1000}));
    EXPECT_EQ(ModeOf(chain), 0700u);

    // Backslash separators and a trailing separator are accepted.
    EXPECT_TRUE(Pal::IO::CreateDirectories(folder.WidePath() + L"\\x\\y\\", Pal::IO::FileOwner{}));
    EXPECT_TRUE(fs::is_directory(folder.Path() / "x" / "y"));

    // The message puts the quoted path inside single quotes, as in 'Make directory '"…/file.txt"'
    // failed.'.
    EXPECT_EQ(MessageOf([&] { Pal::IO::CreateDirectories(file.wstring()); }), "Make directory '" + Quoted(file) + "' failed.");
    const fs::path belowFile = file / "sub";
    EXPECT_EQ(MessageOf([&] { Pal::IO::CreateDirectories(belowFile.wstring()); }),
              "Make directory '" + Quoted(belowFile) + "' failed.");
    EXPECT_EQ(MessageOf([] { Pal::IO::CreateDirectories(L""); }), "Object is not expected to be empty: fullpath");
}

TEST_F(FileSystemTest, DeletingAndRemoving)
{
    // DeleteFile refuses a folder and a missing name.
    EXPECT_FALSE(Pal::IO::DeleteFile(directory.wstring()));
    EXPECT_FALSE(Pal::IO::DeleteFile(missing.wstring()));
    EXPECT_TRUE(Pal::IO::DeleteFile(linkToFile.wstring()));
    EXPECT_TRUE(fs::exists(file)) << "deleting a link leaves its target";
    EXPECT_TRUE(Pal::IO::DeleteFile(file.wstring()));
    EXPECT_FALSE(fs::exists(file));

    folder.WriteFile("dir/inner/deep.txt", "d");
    // RemoveDirectory refuses a FIFO, and removing a link to a folder removes only the link.
    EXPECT_FALSE(Pal::IO::RemoveDirectory(fifo.wstring()));
    EXPECT_TRUE(Pal::IO::RemoveDirectory(linkToDirectory.wstring()));
    EXPECT_TRUE(fs::exists(directory / "inner" / "deep.txt")) << "removing a link leaves its target";
    // A folder that still has a nested file is removed with its contents.
    EXPECT_TRUE(Pal::IO::RemoveDirectory(directory.wstring()));
    EXPECT_FALSE(fs::exists(directory));
    // A folder that is already gone gives false.
    EXPECT_FALSE(Pal::IO::TryRemoveDirectory(directory.wstring()));

    folder.WriteFile("tree/a/b.txt", "b");
    EXPECT_TRUE(Pal::IO::TryRemoveDirectory((folder.Path() / "tree").wstring()));
    EXPECT_FALSE(fs::exists(folder.Path() / "tree"));

    // RemovePath takes any kind of entry: the broken link itself, the FIFO and a whole tree; only
    // a missing name gives false.
    EXPECT_FALSE(Pal::IO::RemovePath(missing.wstring()));
    EXPECT_TRUE(Pal::IO::RemovePath(brokenLink.wstring()));
    EXPECT_FALSE(fs::is_symlink(brokenLink));
    EXPECT_TRUE(Pal::IO::RemovePath(fifo.wstring()));
    folder.WriteFile("other/x.txt", "x");
    EXPECT_TRUE(Pal::IO::RemovePath((folder.Path() / "other").wstring()));
    EXPECT_FALSE(fs::exists(folder.Path() / "other"));

    // All three removal functions throw on an empty path.
    for (const auto& remove : std::vector<std::function<void()>>{[] { Pal::IO::RemovePath(L""); },
                                                                  [] { Pal::IO::RemoveDirectory(L""); },
                                                                  [] { Pal::IO::TryRemoveDirectory(L""); }})
        EXPECT_EQ(MessageOf(remove), "Object is not expected to be empty: fullpath");
}

TEST_F(FileSystemTest, MoveReplacesAFileButNeverAFolder)
{
    const auto source = folder.WriteFile("source.txt", "new");
    const auto target = folder.WriteFile("target.txt", "old");
    // An existing target file is replaced by the source.
    EXPECT_TRUE(Pal::IO::MoveFile(source.wstring(), target.wstring()));
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(Contents(target), "new");

    // A failed move leaves the target as it was.
    EXPECT_FALSE(Pal::IO::MoveFile(missing.wstring(), target.wstring()));
    EXPECT_EQ(Contents(target), "new");

    folder.WriteFile("dir/keep.txt", "k");
    // Moving a file onto a folder fails and leaves both as they were.
    EXPECT_FALSE(Pal::IO::MoveFile(target.wstring(), directory.wstring()));
    EXPECT_TRUE(fs::exists(target));
    EXPECT_TRUE(fs::exists(directory / "keep.txt"));

    const fs::path renamed = folder.Path() / "renamed-dir";
    EXPECT_TRUE(Pal::IO::MoveFile(directory.wstring(), renamed.wstring()));
    EXPECT_EQ(Contents(renamed / "keep.txt"), "k");

    // The message names the empty parameter: sourcePath here, targetPath below.
    EXPECT_EQ(MessageOf([&] { Pal::IO::MoveFile(L"", target.wstring()); }),
              "Object is not expected to be empty: sourcePath");
    EXPECT_EQ(MessageOf([&] { Pal::IO::MoveFile(target.wstring(), L""); }),
              "Object is not expected to be empty: targetPath");
}

TEST_F(FileSystemTest, MoveAcrossFileSystems)
{
    struct stat here{}, there{};
    // Runs only when /dev/shm is on a different device from the fixture folder, so the move must
    // cross file systems.
    if (::stat("/dev/shm", &there) != 0 || ::stat(folder.Path().c_str(), &here) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system to move across";

    const fs::path shared = "/dev/shm/vantorel-move-" + std::to_string(::getpid());
    fs::create_directories(shared);
    const fs::path source = shared / "source.bin";
    std::ofstream(source, std::ios::binary) << "moved across";
    // A mode and a modification time are set so the test can check that both carry over the move.
    fs::permissions(source, fs::perms(0640));
    SetModifiedSeconds(source, 1500000000);

    const auto target = folder.WriteFile("target.bin", "old");
    EXPECT_TRUE(Pal::IO::MoveFile(source.wstring(), target.wstring()));
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(Contents(target), "moved across");
    EXPECT_EQ(ModeOf(target), 0640u);
    EXPECT_EQ(ModifiedSeconds(target), 1500000000);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.Path()))
        ++entries;
    // Seven entries: the six made in SetUp (missing is never created) plus target.bin.
    EXPECT_EQ(entries, 7u) << "no temporary file is left behind";

    // A folder cannot move to another file system.
    fs::create_directories(shared / "folder");
    // Moving a folder to another file system fails, and the source stays in place.
    EXPECT_FALSE(Pal::IO::MoveFile((shared / "folder").wstring(), (folder.Path() / "folder").wstring()));
    EXPECT_TRUE(fs::exists(shared / "folder"));
    fs::remove_all(shared);
}

TEST_F(FileSystemTest, CopyNeverOverwrites)
{
    SetModifiedSeconds(file, 1400000000);
    fs::permissions(file, fs::perms(0600));
    const fs::path copy = folder.Path() / "copy.txt";
    // The copy keeps the source's contents, mode (0600) and modification time.
    EXPECT_TRUE(Pal::IO::CopyFile(file.wstring(), copy.wstring()));
    EXPECT_EQ(Contents(copy), "12345");
    EXPECT_EQ(ModeOf(copy), 0600u);
    EXPECT_EQ(ModifiedSeconds(copy), 1400000000);

    const auto existing = folder.WriteFile("existing.txt", "keep");
    // An existing target is never overwritten, and neither is the name of a broken link; a target
    // under a missing folder fails too.
    EXPECT_FALSE(Pal::IO::CopyFile(file.wstring(), existing.wstring()));
    EXPECT_EQ(Contents(existing), "keep");
    EXPECT_FALSE(Pal::IO::CopyFile(file.wstring(), brokenLink.wstring()));
    EXPECT_FALSE(Pal::IO::CopyFile(file.wstring(), (missing / "x.txt").wstring()));

    // A missing source and a folder source throw the same message.
    EXPECT_EQ(MessageOf([&] { Pal::IO::CopyFile(missing.wstring(), copy.wstring()); }), "Source file does not exist");
    EXPECT_EQ(MessageOf([&] { Pal::IO::CopyFile(directory.wstring(), copy.wstring()); }), "Source file does not exist");
}

TEST_F(FileSystemTest, ResizeFile)
{
    // The file is shrunk to 3 bytes, then grown to 8192.
    EXPECT_TRUE(Pal::IO::ResizeFile(file.wstring(), 3));
    EXPECT_EQ(Contents(file), "123");
    EXPECT_TRUE(Pal::IO::ResizeFile(file.wstring(), 8192));
    EXPECT_EQ(fs::file_size(file), 8192u);
    EXPECT_FALSE(Pal::IO::ResizeFile(missing.wstring(), 0));
    EXPECT_EQ(MessageOf([&] { Pal::IO::ResizeFile(file.wstring(), -1); }), "Invalid length value, cannot be negative.");
    // With an empty path and a negative length, the path message wins, so the path is checked
    // first.
    EXPECT_EQ(MessageOf([] { Pal::IO::ResizeFile(L"", -1); }), "Object is not expected to be empty: pathname");
}

TEST_F(FileSystemTest, OwnershipAndVolumeFlushOnlyCheckTheirPath)
{
    // Only the absence of an exception is checked. FlushVolume does not throw even for a path
    // under folders that do not exist.
    EXPECT_NO_THROW(Pal::IO::ApplyFileOwnership(file.wstring()));
    EXPECT_NO_THROW(Pal::IO::FlushVolume(file.wstring()));
    EXPECT_NO_THROW(Pal::IO::FlushVolume((missing / "deeper" / "still").wstring()));
    EXPECT_EQ(MessageOf([] { Pal::IO::ApplyFileOwnership(L""); }), "Object is not expected to be empty: fullpath");
    EXPECT_EQ(MessageOf([] { Pal::IO::FlushVolume(L""); }), "Object is not expected to be empty: fullpath");
}
