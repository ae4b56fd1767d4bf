/*
 * Tests Pal::IO::ConfinedRoot, which carries out file operations on paths taken below one root
 * folder and refuses any that would lead outside it, whether by '..', an absolute or malformed
 * path, or a symbolic link. Most tests run twice through the parameterised fixture, once with
 * automatic resolution and once forcing the walk, against a HostileShare built in a temporary
 * folder with links that lead inside, outside, in loops and to nothing. Results come back as
 * std::error_code: a link leaving the root gives cross_device_link and a malformed path gives
 * invalid_argument. Further tests cover renaming an open file, folder caches, FIFOs, a
 * seccomp-forced fallback and very deep removal.
 */
#include "Pal/IO/ConfinedRoot.h"

#include "support/ExceptionText.h"
#include "support/HostileShare.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <cerrno>
#include <cstddef>

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using Pal::IO::ConfinedEntry;
using Pal::IO::ConfinedRoot;
using Pal::IO::ConfinedStatus;
using Pal::IO::FileHandle;
using Pal::IO::UniqueDescriptor;
namespace OpenFlag = Pal::IO::OpenFlag;
namespace fs = std::filesystem;

namespace
{
    // Widens byte by byte; every test path here is ASCII.
    std::wstring Wide(const std::string& text)
    {
        return std::wstring(text.begin(), text.end());
    }

    // Reads a file directly, without ConfinedRoot, so results are checked from outside the code
    // under test.
    std::string Contents(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Reads at most 64 bytes, enough for the short test files; the count Read returns sets the
    // final length.
    std::string ReadAll(FileHandle& file)
    {
        std::string text(64, '\0');
        text.resize(static_cast<std::size_t>(file.Read(text.data(), static_cast<std::int32_t>(text.size()))));
        return text;
    }

    // Both ways of resolving: the kernel's, and the walk used where the kernel lacks openat2.
    class ConfinedRootTest : public ::testing::TestWithParam<ConfinedRoot::Resolution>
    {
    protected:
        // share is built inside folder and root is opened on the share, so the members must stay
        // declared in the order folder, share, root, which is the order they are initialised in.
        ConfinedRootTest() : share(folder.Path()), root(share.Share().wstring(), GetParam()) {}

        TestSupport::TemporaryFolder folder;
        TestSupport::HostileShare share;
        ConfinedRoot root;
    };

    // Gives the two instances readable names; Automatic is named Kernel.
    std::string ResolutionName(const ::testing::TestParamInfo<ConfinedRoot::Resolution>& info)
    {
        return info.param == ConfinedRoot::Resolution::Walk ? "Walk" : "Kernel";
    }

    INSTANTIATE_TEST_SUITE_P(Resolutions, ConfinedRootTest,
                             ::testing::Values(ConfinedRoot::Resolution::Automatic, ConfinedRoot::Resolution::Walk),
                             ResolutionName);

    // error is only checked when contents is null; the {} of a successful case is the no-error
    // value.
    struct OpenCase
    {
        const char* path;
        // The contents read, or empty when the open must fail with the error.
        const char* contents;
        std::errc error;
    };

    TEST_P(ConfinedRootTest, ReadsThroughLinksThatStayInsideAndRefusesTheRest)
    {
        // "notes..txt" shows that two dots inside a name are an ordinary name, here a missing one;
        // only '..', '.', absolute, doubled-slash and backslash paths give invalid_argument.
        const std::vector<OpenCase> cases = {
            {"inside.txt", "inside", {}},
            {"sub/file.txt", "file", {}},
            {"insideFile", "file", {}},
            {"insideDir/file.txt", "file", {}},
            {"sub/back", "inside", {}},
            {"insideDir/back", "inside", {}},
            {"notes..txt", nullptr, std::errc::no_such_file_or_directory},
            {"up/outside/secret.txt", nullptr, std::errc::cross_device_link},
            {"up/share/inside.txt", nullptr, std::errc::cross_device_link},
            {"top/outside/secret.txt", nullptr, std::errc::cross_device_link},
            {"outsideDir/secret.txt", nullptr, std::errc::cross_device_link},
            {"outsideRel/secret.txt", nullptr, std::errc::cross_device_link},
            {"outsideFile", nullptr, std::errc::cross_device_link},
            {"sub/escape/secret.txt", nullptr, std::errc::cross_device_link},
            {"insideDir/escape/secret.txt", nullptr, std::errc::cross_device_link},
            {"loop", nullptr, std::errc::too_many_symbolic_link_levels},
            {"loop/x", nullptr, std::errc::too_many_symbolic_link_levels},
            {"dangling", nullptr, std::errc::no_such_file_or_directory},
            {"inside.txt/x", nullptr, std::errc::not_a_directory},
            {"sub", nullptr, std::errc::is_a_directory},
            {"../outside/secret.txt", nullptr, std::errc::invalid_argument},
            {"sub/../inside.txt", nullptr, std::errc::invalid_argument},
            {"./inside.txt", nullptr, std::errc::invalid_argument},
            {"/etc/hostname", nullptr, std::errc::invalid_argument},
            {"sub//file.txt", nullptr, std::errc::invalid_argument},
            {"sub\\..\\inside.txt", nullptr, std::errc::invalid_argument},
        };
        for (const OpenCase& test : cases)
        {
            SCOPED_TRACE(test.path);
            FileHandle file;
            // On failure the handle must stay closed, which the else branch checks.
            const std::error_code error = root.OpenFile(Wide(test.path), OpenFlag::ReadOnly, file);
            if (test.contents != nullptr)
            {
                ASSERT_FALSE(error) << error.message();
                EXPECT_EQ(ReadAll(file), test.contents);
            }
            else
            {
                EXPECT_EQ(error, test.error) << error.message();
                EXPECT_FALSE(file.IsOpen());
            }
        }
    }

    TEST_P(ConfinedRootTest, NoChangeReachesOutsideThroughAnyLink)
    {
        // A snapshot of everything outside the share, compared at the end, catches any change made
        // through a link, whatever operation made it.
        const std::string before = share.SnapshotOutside();
        for (const std::string& link : TestSupport::HostileShare::EscapingLinks())
        {
            SCOPED_TRACE(link);
            const std::wstring through = Wide(link);
            FileHandle file;
            // EXPECT_TRUE on an error_code means an error was returned: every operation through an
            // escaping link must fail.
            EXPECT_TRUE(root.OpenFile(through + L"/new.txt", OpenFlag::WriteOnly | OpenFlag::Create, file));
            EXPECT_TRUE(root.OpenFile(through + L"/secret.txt", OpenFlag::WriteOnly | OpenFlag::Truncate, file));
            EXPECT_TRUE(root.OpenFile(through + L"/outside/secret.txt",
                                      OpenFlag::WriteOnly | OpenFlag::Create | OpenFlag::Truncate, file));
            EXPECT_TRUE(root.MakeDirectory(through + L"/made"));
            EXPECT_TRUE(root.CreateDirectories(through + L"/made/deeper"));
            EXPECT_TRUE(root.Rename(L"inside.txt", through + L"/moved.txt"));
            EXPECT_TRUE(root.Rename(through + L"/secret.txt", L"stolen.txt"));
            EXPECT_TRUE(root.Remove(through + L"/secret.txt"));
            EXPECT_TRUE(root.RemoveRecursive(through + L"/deep"));
            EXPECT_TRUE(root.SetPermissions(through, 0777));
            EXPECT_TRUE(root.SetPermissions(through + L"/secret.txt", 0777));
            EXPECT_TRUE(root.SetLastWriteTime(through + L"/secret.txt", 1000));
            std::vector<ConfinedEntry> entries;
            EXPECT_TRUE(root.List(through, entries));
            // Listing through an escaping link must fail and leave no entries behind.
            EXPECT_TRUE(entries.empty());
        }
        // Writing through the link to a file, and the link's own name with NoFollow.
        FileHandle file;
        EXPECT_EQ(root.OpenFile(L"outsideFile", OpenFlag::WriteOnly | OpenFlag::Truncate, file),
                  std::errc::cross_device_link);
        // With NoFollow a link at the final name is refused as too_many_symbolic_link_levels, even
        // one that leads nowhere.
        EXPECT_EQ(root.OpenFile(L"outsideFile", OpenFlag::WriteOnly | OpenFlag::Create | OpenFlag::NoFollow, file),
                  std::errc::too_many_symbolic_link_levels);
        EXPECT_EQ(root.OpenFile(L"dangling", OpenFlag::WriteOnly | OpenFlag::Create | OpenFlag::NoFollow, file),
                  std::errc::too_many_symbolic_link_levels);
        EXPECT_EQ(share.SnapshotOutside(), before);
        EXPECT_EQ(Contents(share.Share() / "inside.txt"), "inside");
        EXPECT_FALSE(fs::exists(share.Share() / "stolen.txt"));
    }

    TEST_P(ConfinedRootTest, RemovingAFolderRemovesItsLinksButNothingTheyLeadTo)
    {
        const std::string before = share.SnapshotOutside();
        // The link itself goes; what it points at stays.
        EXPECT_FALSE(root.Remove(L"outsideDir"));
        EXPECT_FALSE(fs::exists(fs::symlink_status(share.Share() / "outsideDir")));
        // Removing "sub" removes its escaping links, not the files they point at, which the
        // snapshot below confirms.
        EXPECT_FALSE(root.RemoveRecursive(L"sub"));
        EXPECT_FALSE(fs::exists(fs::symlink_status(share.Share() / "sub")));
        EXPECT_FALSE(root.RemoveRecursive(L"top"));
        EXPECT_EQ(share.SnapshotOutside(), before);
        // The empty path names the root itself, which RemoveRecursive refuses, leaving the share
        // in place.
        EXPECT_EQ(root.RemoveRecursive(L""), std::errc::invalid_argument);
        EXPECT_TRUE(fs::exists(share.Share()));
    }

    TEST_P(ConfinedRootTest, ChangesThroughLinksThatStayInsideWork)
    {
        // insideDir links to sub, so the new folders appear under sub; a second call on folders
        // that exist also succeeds.
        EXPECT_FALSE(root.CreateDirectories(L"insideDir/new/deeper"));
        EXPECT_TRUE(fs::is_directory(share.Share() / "sub/new/deeper"));
        EXPECT_FALSE(root.CreateDirectories(L"insideDir/new/deeper"));
        EXPECT_EQ(root.CreateDirectories(L"inside.txt/x"), std::errc::not_a_directory);
        // MakeDirectory, unlike CreateDirectories, fails when the folder already exists.
        EXPECT_EQ(root.MakeDirectory(L"sub"), std::errc::file_exists);

        FileHandle file;
        ASSERT_FALSE(root.OpenFile(L"insideDir/new/made.txt", OpenFlag::WriteOnly | OpenFlag::Create, file));
        ASSERT_TRUE(file.Write("made", 4));
        file.Close();
        EXPECT_EQ(Contents(share.Share() / "sub/new/made.txt"), "made");

        // insideFile links to sub/file.txt; the set-user-ID bit asked for alongside 0600 is not
        // kept, leaving 0600.
        EXPECT_FALSE(root.SetPermissions(L"insideFile", 0600 | 04000));
        struct stat status{};
        ASSERT_EQ(::stat((share.Share() / "sub/file.txt").c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0600u);
        EXPECT_FALSE(root.SetLastWriteTime(L"insideFile", 1234567));
        ASSERT_EQ(::stat((share.Share() / "sub/file.txt").c_str(), &status), 0);
        EXPECT_EQ(status.st_mtim.tv_sec, 1234567);

        EXPECT_FALSE(root.Rename(L"insideDir/new/made.txt", L"renamed.txt"));
        EXPECT_EQ(Contents(share.Share() / "renamed.txt"), "made");
        // With overwrite false, renaming onto an existing name fails and the target keeps its
        // contents.
        EXPECT_EQ(root.Rename(L"renamed.txt", L"inside.txt", false), std::errc::file_exists);
        EXPECT_EQ(Contents(share.Share() / "inside.txt"), "inside");

        ConfinedStatus found;
        ASSERT_FALSE(root.Stat(L"insideDir", found));
        EXPECT_EQ(found.kind, ConfinedStatus::Kind::Directory);
        // Passing false stats the link itself instead of its target.
        ASSERT_FALSE(root.Stat(L"insideDir", found, false));
        EXPECT_EQ(found.kind, ConfinedStatus::Kind::Link);
        // The empty path stats the root folder.
        ASSERT_FALSE(root.Stat(L"", found));
        EXPECT_EQ(found.kind, ConfinedStatus::Kind::Directory);
        EXPECT_EQ(root.Stat(L"outsideDir", found), std::errc::cross_device_link);
    }

    TEST_P(ConfinedRootTest, ListingTellsWhichLinksCannotBeFollowed)
    {
        std::vector<ConfinedEntry> entries;
        // Listing the root gives one entry per name in the share, eleven in the HostileShare.
        ASSERT_FALSE(root.List(L"", entries));
        std::map<std::wstring, ConfinedEntry> byName;
        for (const ConfinedEntry& entry : entries)
            byName[entry.name] = entry;
        ASSERT_EQ(byName.size(), 11u);
        EXPECT_FALSE(byName[L"inside.txt"].isLink);
        // status is an optional filled for entries that can be followed; inside.txt holds six
        // bytes.
        EXPECT_EQ(byName[L"inside.txt"].status->kind, ConfinedStatus::Kind::File);
        EXPECT_EQ(byName[L"inside.txt"].status->size, 6u);
        EXPECT_TRUE(byName[L"insideDir"].isLink);
        EXPECT_EQ(byName[L"insideDir"].status->kind, ConfinedStatus::Kind::Directory);
        EXPECT_EQ(byName[L"insideFile"].status->kind, ConfinedStatus::Kind::File);
        for (const char* leaving : {"up", "top", "outsideDir", "outsideRel", "outsideFile"})
        {
            SCOPED_TRACE(leaving);
            const ConfinedEntry& entry = byName[Wide(leaving)];
            EXPECT_TRUE(entry.isLink);
            // A link that leaves the share has no status and carries the error that following it
            // gives.
            EXPECT_FALSE(entry.status.has_value());
            EXPECT_EQ(entry.error, std::errc::cross_device_link);
        }
        EXPECT_EQ(byName[L"loop"].error, std::errc::too_many_symbolic_link_levels);
        EXPECT_EQ(byName[L"dangling"].error, std::errc::no_such_file_or_directory);

        ASSERT_FALSE(root.List(L"insideDir", entries));
        // insideDir resolves to sub, which holds file.txt, back and escape.
        EXPECT_EQ(entries.size(), 3u);
        EXPECT_EQ(root.List(L"inside.txt", entries), std::errc::not_a_directory);
    }

    TEST_P(ConfinedRootTest, RenamingAnOpenFileRefusesWhatWasSwappedIn)
    {
        FileHandle file;
        ASSERT_FALSE(root.OpenFile(L"sub/x.part", OpenFlag::WriteOnly | OpenFlag::Create | OpenFlag::NoFollow, file));
        ASSERT_TRUE(file.Write("data", 4));
        // Another process moves the file away and leaves a link to a file outside in its place.
        fs::rename(share.Share() / "sub/x.part", share.Share() / "sub/moved");
        fs::create_symlink(share.Outside() / "secret.txt", share.Share() / "sub/x.part");
        // The name now holds a link to a file outside instead of the file that was opened, so the
        // rename is refused with ESTALE and nothing appears at the target.
        EXPECT_EQ(root.RenameOpenFile(file, L"sub/x.part", L"sub/x"), std::error_code(ESTALE, std::system_category()));
        EXPECT_FALSE(fs::exists(fs::symlink_status(share.Share() / "sub/x")));

        fs::remove(share.Share() / "sub/x.part");
        fs::rename(share.Share() / "sub/moved", share.Share() / "sub/x.part");
        // Once the opened file is back under its name, the same rename goes through with its
        // contents.
        EXPECT_FALSE(root.RenameOpenFile(file, L"sub/x.part", L"sub/x"));
        EXPECT_EQ(Contents(share.Share() / "sub/x"), "data");
        EXPECT_EQ(Contents(share.Outside() / "secret.txt"), "secret");
    }

    TEST_P(ConfinedRootTest, CreatingANewFileNeverOpensWhatHasTheName)
    {
        FileHandle file;
        ASSERT_FALSE(root.CreateNewFile(L"sub/new.part", OpenFlag::WriteOnly, file));
        ASSERT_TRUE(file.Write("new", 3));
        file.Close();
        EXPECT_EQ(Contents(share.Share() / "sub/new.part"), "new");

        fs::create_symlink(share.Outside() / "secret.txt", share.Share() / "sub/escape.part");
        fs::create_symlink("missing", share.Share() / "sub/dangling.part");
        fs::create_directory(share.Share() / "sub/folder.part");
        // Each taken name, whether a file, an escaping or dangling link, or a folder, makes
        // CreateNewFile fail with file_exists even with Truncate, and nothing is opened.
        for (const char* taken : {"sub/new.part", "sub/escape.part", "sub/dangling.part", "sub/folder.part"})
        {
            SCOPED_TRACE(taken);
            EXPECT_EQ(root.CreateNewFile(Wide(taken), OpenFlag::WriteOnly | OpenFlag::Truncate, file), std::errc::file_exists);
            EXPECT_FALSE(file.IsOpen());
        }
        EXPECT_EQ(Contents(share.Share() / "sub/new.part"), "new");
        EXPECT_EQ(Contents(share.Outside() / "secret.txt"), "secret");
        // The dangling link was not followed to create the file it names.
        EXPECT_FALSE(fs::exists(share.Share() / "sub/missing"));
    }

    TEST_P(ConfinedRootTest, RenamingAnOpenFileIntoAnotherFolderStillChecksItIsThatFile)
    {
        FileHandle file;
        ASSERT_FALSE(root.CreateNewFile(L"sub/y.part", OpenFlag::WriteOnly, file));
        ASSERT_TRUE(file.Write("data", 4));
        fs::create_directories(share.Share() / "other");
        fs::rename(share.Share() / "sub/y.part", share.Share() / "sub/moved");
        std::ofstream(share.Share() / "sub/y.part") << "swapped";
        // A regular file swapped in at the partial name is refused just as a link is, also when
        // the target is in another folder.
        EXPECT_EQ(root.RenameOpenFile(file, L"sub/y.part", L"other/y"), std::error_code(ESTALE, std::system_category()));
        fs::remove(share.Share() / "sub/y.part");
        fs::rename(share.Share() / "sub/moved", share.Share() / "sub/y.part");
        EXPECT_FALSE(root.RenameOpenFile(file, L"sub/y.part", L"other/y"));
        EXPECT_EQ(Contents(share.Share() / "other/y"), "data");
    }

    TEST_P(ConfinedRootTest, StatThroughAFolderCacheAnswersAsStatWithoutFollowing)
    {
        fs::create_directories(share.Share() / "sub/deeper");
        std::ofstream(share.Share() / "sub/deeper/a.bin") << "a";
        fs::create_symlink(share.Outside() / "secret.txt", share.Share() / "sub/deeper/out.part");
        // In a row as a transfer list has them: several entries of one folder, then others, then
        // the first folder again, through links inside, out of the share, loops and missing folders.
        const std::vector<std::string> paths = {
            "sub/deeper/a.bin", "sub/deeper/missing", "sub/deeper/out.part", "sub/file.txt", "sub/back",
            "sub/escape",       "sub/escape/secret.txt", "outsideDir/secret.txt", "up/share/inside.txt",
            "insideDir/file.txt", "insideDir/deeper/a.bin", "missing/a", "missing/b", "inside.txt/x",
            "loop/x", "dangling/x", "inside.txt", "sub/deeper/a.bin", ""};
        // For every path, StatEntry through one shared folder cache must give the same error as
        // Stat without following the final link and, on success, the same kind, inode and size.
        Pal::IO::ConfinedFolderCache folders;
        for (const std::string& path : paths)
        {
            SCOPED_TRACE(path);
            ConfinedStatus expected, found;
            const std::error_code expectedError = root.Stat(Wide(path), expected, false);
            const std::error_code error = root.StatEntry(Wide(path), found, folders);
            EXPECT_EQ(error, expectedError);
            if (!error && !expectedError)
            {
                EXPECT_EQ(found.kind, expected.kind);
                EXPECT_EQ(found.inode, expected.inode);
                EXPECT_EQ(found.size, expected.size);
            }
        }
    }

    TEST_P(ConfinedRootTest, RenamingThroughAFolderCacheRenamesInTheFolderThePathNamesNow)
    {
        fs::create_directories(share.Share() / "other");
        Pal::IO::ConfinedFolderCache folders;
        // Creates the partial file, writes the bytes, then renames it to the final name through
        // the shared cache and returns the rename's result.
        const auto receive = [&](const std::string& name, const std::string& bytes) {
            FileHandle file;
            EXPECT_FALSE(root.CreateNewFile(Wide(name + ".part"), OpenFlag::WriteOnly, file));
            EXPECT_TRUE(file.Write(bytes.data(), static_cast<std::int32_t>(bytes.size())));
            return root.RenameOpenFile(file, Wide(name + ".part"), Wide(name), folders);
        };
        // Files of two folders in turn each get their own folder's name.
        for (const char* name : {"sub/a", "sub/b", "other/c", "sub/d", "other/e"})
        {
            SCOPED_TRACE(name);
            EXPECT_FALSE(receive(name, name));
            EXPECT_EQ(Contents(share.Share() / name), name);
            EXPECT_FALSE(fs::exists(share.Share() / (std::string(name) + ".part")));
        }

        // The folder held since "other/e" is moved away and another takes its name.
        fs::rename(share.Share() / "other", share.Share() / "moved");
        fs::create_directories(share.Share() / "other");
        // After "other" is replaced, the file lands in the new "other", not in the moved folder
        // the cache held before.
        EXPECT_FALSE(receive("other/f", "f"));
        EXPECT_EQ(Contents(share.Share() / "other/f"), "f");
        EXPECT_FALSE(fs::exists(share.Share() / "moved/f"));

        // Nor does a held folder let a name swapped in at the partial name be renamed.
        FileHandle file;
        ASSERT_FALSE(root.CreateNewFile(L"other/g.part", OpenFlag::WriteOnly, file));
        fs::rename(share.Share() / "other/g.part", share.Share() / "other/kept");
        fs::create_symlink(share.Outside() / "secret.txt", share.Share() / "other/g.part");
        // Even with the folder cached, a link put in place of the partial file is refused with
        // ESTALE and the file outside keeps its text.
        EXPECT_EQ(root.RenameOpenFile(file, L"other/g.part", L"other/g", folders),
                  std::error_code(ESTALE, std::system_category()));
        EXPECT_FALSE(fs::exists(fs::symlink_status(share.Share() / "other/g")));
        EXPECT_EQ(Contents(share.Outside() / "secret.txt"), "secret");
    }

    TEST_P(ConfinedRootTest, RefusesFifosWithoutWaitingForTheirOtherEnd)
    {
        ASSERT_EQ(::mkfifo((share.Share() / "fifo").c_str(), 0644), 0);
        FileHandle file;
        // Opening a FIFO for reading is refused as invalid_argument and returns at once, though no
        // writer holds its other end.
        EXPECT_EQ(root.OpenFile(L"fifo", OpenFlag::ReadOnly, file), std::errc::invalid_argument);
        EXPECT_FALSE(file.IsOpen());
    }

    TEST_P(ConfinedRootTest, NeverOpensWhatIsNoRegularFileEvenToRefuseIt)
    {
        // Opening a FIFO for reading would let a writer that waits for a reader go on, just as
        // opening a device has effects of its own: the check comes before any open.
        ASSERT_EQ(::mkfifo((share.Share() / "fifo").c_str(), 0644), 0);
        ASSERT_EQ(::symlink("fifo", (share.Share() / "to-fifo").c_str()), 0);
        std::atomic<bool> writerIn{false};
        // The writer's open waits until some reader opens the FIFO, so writerIn stays false as
        // long as ConfinedRoot never opened it.
        std::thread writer([&]() {
            const int descriptor = ::open((share.Share() / "fifo").c_str(), O_WRONLY | O_CLOEXEC);
            writerIn = true;
            if (descriptor >= 0)
                ::close(descriptor);
        });
        // The FIFO is tried by its own name and through a link, for reading and for read-write
        // with Create.
        for (const wchar_t* name : {L"fifo", L"to-fifo"})
        {
            FileHandle file;
            EXPECT_EQ(root.OpenFile(name, OpenFlag::ReadOnly, file), std::errc::invalid_argument);
            EXPECT_EQ(root.OpenFile(name, OpenFlag::ReadWrite | OpenFlag::Create, file),
                      std::errc::invalid_argument);
        }
        // Gives the writer time to set the flag had any of the opens above let it in.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_FALSE(writerIn) << "the FIFO was opened";
        // This reader releases the waiting writer, so the thread can be joined.
        const int reader = ::open((share.Share() / "fifo").c_str(), O_RDONLY | O_CLOEXEC);
        writer.join();
        ::close(reader);

        // A regular file opens as asked, also one made by the open; a folder is refused as one.
        FileHandle file;
        ASSERT_FALSE(root.OpenFile(L"made.txt", OpenFlag::ReadWrite | OpenFlag::Create, file));
        file.Write("made", 4);
        file.Close();
        // Truncate on an existing regular file empties it, as the size of 0 shows.
        ASSERT_FALSE(root.OpenFile(L"made.txt", OpenFlag::WriteOnly | OpenFlag::Create | OpenFlag::Truncate,
                                   file));
        file.Close();
        EXPECT_EQ(fs::file_size(share.Share() / "made.txt"), 0u);
        fs::create_directory(share.Share() / "folder");
        // A folder is refused as is_a_directory, not as invalid_argument.
        EXPECT_EQ(root.OpenFile(L"folder", OpenFlag::ReadOnly, file), std::errc::is_a_directory);
    }

    // In a child process: openat2 refused with EPERM for every call, as an older container profile does.
    bool OpensAndConfinesWithOpenat2Refused(const fs::path& share)
    {
        // The filter loads the system call number; openat2 returns EPERM and every other call is
        // allowed.
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        sock_fprog program{static_cast<unsigned short>(sizeof(filter) / sizeof(filter[0])), filter};
        // no_new_privs must be set before an unprivileged process may install a filter; if either
        // call fails the child reports failure.
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            return false;
        const ConfinedRoot root(share.wstring(), ConfinedRoot::Resolution::Automatic);
        FileHandle inside;
        FileHandle outside;
        // True only if a link that stays inside still opens and reads "file" while the escaping
        // link is still refused.
        return !root.OpenFile(L"insideFile", OpenFlag::ReadOnly, inside) && ReadAll(inside) == "file" &&
               root.OpenFile(L"outsideRel/secret.txt", OpenFlag::ReadOnly, outside);
    }

    TEST(ConfinedRoot, AnOpenat2RefusedAsAWholeFallsBackToTheWalk)
    {
        TestSupport::TemporaryFolder folder;
        TestSupport::HostileShare share(folder.Path());
        ASSERT_EQ(Contents(share.Share() / "insideFile"), "file");
        // Forked because a seccomp filter cannot be removed, so it must stay within the child.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            ::_exit(OpensAndConfinesWithOpenat2Refused(share.Share()) ? 0 : 1);
        int status = 0;
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(0, WEXITSTATUS(status));
    }

    // A chain of that many folders named "d" below the open folder, made by descriptor (its path is
    // longer than the system takes), with a file, and a side folder holding a file and a link to the
    // folder above, every hundredth level; the descriptor of the bottom folder.
    int MakeDeepTree(int top, int levels)
    {
        // Works on a duplicate so the caller's descriptor stays open; each step opens the next "d"
        // and closes the one above, so only one folder descriptor is held.
        int folder = ::dup(top);
        for (int level = 0; level < levels && folder >= 0; ++level)
        {
            // Levels 0, 100, 200 and so on also get a file "f" and a folder "side" holding a file
            // "g" and a link "up" to "..".
            if (level % 100 == 0)
            {
                ::close(::openat(folder, "f", O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
                ::mkdirat(folder, "side", 0755);
                // side is closed right after its two entries are made, so it does not add to the
                // held descriptors.
                const int side = ::openat(folder, "side", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                ::close(::openat(side, "g", O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
                ::symlinkat("..", side, "up");
                ::close(side);
            }
            ::mkdirat(folder, "d", 0755);
            const int next = ::openat(folder, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(folder);
            folder = next;
        }
        return folder;
    }

    // The number of descriptors the process has open.
    int OpenDescriptors()
    {
        int count = 0;
        // Counts the entries of /proc/self/fd, one per open descriptor.
        for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd"))
        {
            static_cast<void>(entry);
            ++count;
        }
        return count;
    }

    // Deeper than any path reaches, and than the descriptors the process may open: the removal holds
    // a few folders open whatever the depth.
    TEST_P(ConfinedRootTest, RemovesATreeDeeperThanAnyPathWithFewDescriptors)
    {
        // "deep" and 3000 levels of "/d" make a path of over 6000 characters, longer than the
        // 4096-byte PATH_MAX of Linux.
        constexpr int Levels = 3000;
        const int top = ::open(share.Share().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // The tree is built by descriptor, since no single path reaches its bottom.
        ASSERT_EQ(0, ::mkdirat(top, "deep", 0755));
        const int deep = ::openat(top, "deep", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int bottom = MakeDeepTree(deep, Levels);
        ASSERT_GE(bottom, 0);
        ::close(::openat(bottom, "last.txt", O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
        ::close(bottom);
        ::close(deep);
        ::close(top);
        const std::string before = share.SnapshotOutside();

        // In a child whose descriptor limit leaves room for only a few more than it holds.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            // The limit is the current open count plus 24, so a removal holding one descriptor per
            // level would run out long before 3000.
            const rlimit low{static_cast<rlim_t>(OpenDescriptors() + 24), static_cast<rlim_t>(OpenDescriptors() + 24)};
            // Exit 2 if the limit cannot be set, 1 if the removal returns an error, and 0 on
            // success.
            if (::setrlimit(RLIMIT_NOFILE, &low) != 0)
                ::_exit(2);
            ::_exit(root.RemoveRecursive(L"deep") ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        // A child that did not exit normally was ended by a signal instead.
        ASSERT_TRUE(WIFEXITED(status)) << "the removal crashed";
        EXPECT_EQ(0, WEXITSTATUS(status));
        // The whole tree is gone and nothing outside the share changed.
        EXPECT_FALSE(fs::exists(fs::symlink_status(share.Share() / "deep")));
        EXPECT_EQ(share.SnapshotOutside(), before);
    }

    TEST(ConfinedRoot, RefusesARootThatIsNotAnAbsoluteFolder)
    {
        TestSupport::TemporaryFolder folder;
        // Empty and relative roots are refused with the path quoted in the message.
        EXPECT_EQ(TestSupport::MessageOf([] { ConfinedRoot root(L""); }), "Root folder is not an absolute path: \"\"");
        EXPECT_EQ(TestSupport::MessageOf([] { ConfinedRoot root(L"relative/share"); }),
                  "Root folder is not an absolute path: \"relative/share\"");
        const std::wstring missing = folder.WidePath() + L"/missing";
        // A missing absolute root fails when opened; only the start of that message is checked.
        EXPECT_NE(TestSupport::MessageOf([&] { ConfinedRoot root(missing); }).find("Cannot open root folder"),
                  std::string::npos);
    }

    TEST(ConfinedRoot, GivesThePathBelowItsRoot)
    {
        TestSupport::TemporaryFolder folder;
        // A trailing slash on the root does not change what counts as below it.
        const ConfinedRoot root(folder.WidePath() + L"/");
        EXPECT_EQ(root.RelativePathOf(folder.WidePath() + L"/a/b"), std::optional<std::wstring>(L"a/b"));
        EXPECT_EQ(root.RelativePathOf(folder.WidePath()), std::optional<std::wstring>(L""));
        // A name that merely begins with the root's text is not below it, nor is any path holding
        // a '..' or '.' component.
        EXPECT_EQ(root.RelativePathOf(folder.WidePath() + L"x/a"), std::nullopt);
        EXPECT_EQ(root.RelativePathOf(L"/elsewhere/a"), std::nullopt);
        EXPECT_EQ(root.RelativePathOf(folder.WidePath() + L"/../elsewhere"), std::nullopt);
        EXPECT_EQ(root.RelativePathOf(folder.WidePath() + L"/a/./b"), std::nullopt);
    }
}
