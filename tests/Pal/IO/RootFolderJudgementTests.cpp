#include "Pal/IO/RootFolderJudgement.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <cerrno>
#include <cstddef>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    namespace fs = std::filesystem;
    using Pal::IO::CheckRootInPlace;
    using Pal::IO::CheckRootInPlaceByWalk;
    using Pal::IO::JudgeRootFolder;
    using Pal::IO::RootFolderJudgement;

    // A folder "home" that others may write (as a user's own home is to the server), one "fixed" that
    // only this account may, each with a root folder "pub" in it, and a folder "outside".
    class RootFolderJudgementTest : public ::testing::Test
    {
    protected:
        RootFolderJudgementTest()
        {
            for (const char* folder : {"home/pub", "fixed/pub", "outside"})
                fs::create_directories(base() / folder);
            fs::permissions(base() / "home", fs::perms::all);
            fs::permissions(base() / "fixed", fs::perms(0755));
            fs::permissions(base(), fs::perms(0755));
        }

        fs::path base() const { return folder_.Path(); }

        RootFolderJudgement Judge(const fs::path& path) const { return JudgeRootFolder(path.string(), ::geteuid()); }

        TestSupport::TemporaryFolder folder_;
    };

    // The place of the temporary folders may itself lie behind links (a home folder moved elsewhere);
    // the judgement of a folder without links on the way is that folder's path as the system knows it.
    std::string Canonical(const fs::path& path)
    {
        return fs::canonical(path).string();
    }

    TEST_F(RootFolderJudgementTest, AFolderIsTakenWithItsIdentityAndTheFoldersOthersCanWrite)
    {
        const RootFolderJudgement judgement = Judge(base() / "home" / "pub");
        ASSERT_EQ(judgement.refusal, "");
        ASSERT_TRUE(judgement.folder.IsOpen());
        EXPECT_EQ(judgement.canonicalPath, Canonical(base() / "home" / "pub"));
        struct stat status{};
        ASSERT_EQ(::stat((base() / "home" / "pub").c_str(), &status), 0);
        EXPECT_EQ(judgement.device, static_cast<std::uint64_t>(status.st_dev));
        EXPECT_EQ(judgement.inode, static_cast<std::uint64_t>(status.st_ino));
        // Whoever can write "home" can move "pub" away.
        EXPECT_NE(std::find(judgement.writableByOthers.begin(), judgement.writableByOthers.end(),
                            Canonical(base() / "home")),
                  judgement.writableByOthers.end());

        const RootFolderJudgement fixed = Judge(base() / "fixed" / "pub");
        ASSERT_EQ(fixed.refusal, "");
        EXPECT_EQ(std::find(fixed.writableByOthers.begin(), fixed.writableByOthers.end(), Canonical(base() / "fixed")),
                  fixed.writableByOthers.end());
        EXPECT_EQ(std::find(fixed.writableByOthers.begin(), fixed.writableByOthers.end(),
                            Canonical(base() / "fixed" / "pub")),
                  fixed.writableByOthers.end());
    }

    TEST_F(RootFolderJudgementTest, ALinkOnTheWayIsTakenOnlyWhereNobodyElseCanChangeIt)
    {
        fs::create_directory_symlink(base() / "outside", base() / "fixed" / "to-outside");
        fs::create_directory_symlink(base() / "outside", base() / "home" / "to-outside");
        fs::create_directory_symlink("../fixed", base() / "fixed" / "back");
        fs::create_directory_symlink(base() / "fixed", base() / "home" / "to-fixed");

        // An administrator's link in a folder only root and the server may change resolves to its target.
        const RootFolderJudgement taken = Judge(base() / "fixed" / "to-outside");
        EXPECT_EQ(taken.refusal, "");
        EXPECT_EQ(taken.canonicalPath, Canonical(base() / "outside"));
        const RootFolderJudgement relative = Judge(base() / "fixed" / "back" / "pub");
        EXPECT_EQ(relative.refusal, "");
        EXPECT_EQ(relative.canonicalPath, Canonical(base() / "fixed" / "pub"));

        // A link that others could replace points the root wherever they like: refused, with the reason.
        for (const fs::path& path : {base() / "home" / "to-outside", base() / "home" / "to-fixed" / "pub"})
        {
            SCOPED_TRACE(path.string());
            const RootFolderJudgement refused = Judge(path);
            EXPECT_FALSE(refused.folder.IsOpen());
            EXPECT_NE(refused.refusal.find("passes through the link"), std::string::npos) << refused.refusal;
            EXPECT_FALSE(refused.missing);
        }

        // In a folder with the sticky bit others may write, but cannot replace what they do not own.
        fs::create_directories(base() / "sticky");
        fs::permissions(base() / "sticky", fs::perms(01777));
        fs::create_directory_symlink(base() / "outside", base() / "sticky" / "mine");
        EXPECT_EQ(Judge(base() / "sticky" / "mine").refusal, "");
    }

    TEST_F(RootFolderJudgementTest, AMissingFolderAFileAndARelativePathAreRefused)
    {
        const RootFolderJudgement missing = Judge(base() / "home" / "none");
        EXPECT_TRUE(missing.missing);
        EXPECT_NE(missing.refusal, "");
        std::ofstream(base() / "file") << "x";
        for (const std::string& path : {(base() / "file").string(), std::string("relative/path"), std::string()})
        {
            SCOPED_TRACE(path);
            const RootFolderJudgement refused = JudgeRootFolder(path, ::geteuid());
            EXPECT_NE(refused.refusal, "");
            EXPECT_FALSE(refused.folder.IsOpen());
            EXPECT_FALSE(refused.missing);
        }
    }

    TEST_F(RootFolderJudgementTest, ARootMovedReplacedOrLinkedAwayIsNoLongerInPlace)
    {
        using Check = std::function<std::error_code(const std::string&, std::uint64_t, std::uint64_t)>;
        const std::vector<std::pair<const char*, Check>> ways = {{"kernel", CheckRootInPlace},
                                                                  {"walk", CheckRootInPlaceByWalk}};
        const fs::path pub = base() / "home" / "pub";
        const fs::path moved = base() / "home" / "moved";
        // What a user who may write "home" does to the root, and what the check then answers.
        const std::vector<std::pair<const char*, std::function<void()>>> swaps = {
            {"renamed away", [&] { fs::rename(pub, moved); }},
            {"replaced by another folder",
             [&] {
                 fs::rename(pub, moved);
                 fs::create_directory(pub);
             }},
            {"replaced by a link to the folder outside",
             [&] {
                 fs::rename(pub, moved);
                 fs::create_directory_symlink(base() / "outside", pub);
             }},
            {"replaced by a link to /",
             [&] {
                 fs::rename(pub, moved);
                 fs::create_directory_symlink("/", pub);
             }},
            {"replaced by a link to itself moved",
             [&] {
                 fs::rename(pub, moved);
                 fs::create_directory_symlink("moved", pub);
             }},
        };
        const std::vector<int> expected = {ENOENT, ESTALE, ELOOP, ELOOP, ELOOP};
        for (const auto& [way, check] : ways)
        {
            for (std::size_t index = 0; index < swaps.size(); ++index)
            {
                SCOPED_TRACE(std::string(way) + ": " + swaps[index].first);
                const RootFolderJudgement judgement = Judge(pub);
                ASSERT_EQ(judgement.refusal, "");
                EXPECT_FALSE(check(judgement.canonicalPath, judgement.device, judgement.inode));
                swaps[index].second();
                EXPECT_EQ(check(judgement.canonicalPath, judgement.device, judgement.inode).value(), expected[index]);
                fs::remove(pub);
                fs::rename(moved, pub);
            }
            // A folder above the root replaced by a link to a copy of the way is no longer the way.
            SCOPED_TRACE(way);
            const RootFolderJudgement judgement = Judge(pub);
            fs::rename(base() / "home", base() / "home.old");
            fs::create_directory_symlink(base() / "home.old", base() / "home");
            EXPECT_EQ(check(judgement.canonicalPath, judgement.device, judgement.inode).value(), ELOOP);
            fs::remove(base() / "home");
            fs::rename(base() / "home.old", base() / "home");
        }
    }

    // In a child process, with openat2 answered ENOSYS as an older kernel does: the check still tells
    // the folder in place from one swapped for a link.
    bool ChecksWithoutOpenat2(const fs::path& pub)
    {
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA)),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        sock_fprog program{static_cast<unsigned short>(sizeof(filter) / sizeof(filter[0])), filter};
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            return false;
        const RootFolderJudgement judgement = JudgeRootFolder(pub.string(), ::geteuid());
        if (!judgement.refusal.empty() || CheckRootInPlace(judgement.canonicalPath, judgement.device, judgement.inode))
            return false;
        const fs::path aside = pub.parent_path() / "aside";
        if (::rename(pub.c_str(), aside.c_str()) != 0 || ::symlink(aside.c_str(), pub.c_str()) != 0)
            return false;
        return CheckRootInPlace(judgement.canonicalPath, judgement.device, judgement.inode).value() == ELOOP;
    }

    TEST_F(RootFolderJudgementTest, WithoutOpenat2TheCheckWalksWithoutFollowingLinks)
    {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            ::_exit(ChecksWithoutOpenat2(base() / "home" / "pub") ? 0 : 1);
        int status = 0;
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(0, WEXITSTATUS(status));
    }
}
