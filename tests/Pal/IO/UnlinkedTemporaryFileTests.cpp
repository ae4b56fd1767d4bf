#include "Pal/IO/UnlinkedTemporaryFile.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace
{
    using Pal::IO::UnlinkedTemporaryFile;

    // What is written comes back whole, and the folder never shows a name for it.
    TEST(UnlinkedTemporaryFileTests, KeepsItsBytesWithoutANameInTheFolder)
    {
        const TestSupport::TemporaryFolder folder;
        UnlinkedTemporaryFile file(folder.NarrowPath());
        std::string written;
        for (int piece = 0; piece < 40; ++piece)
        {
            const std::string bytes(4093, static_cast<char>('a' + piece % 26));
            ASSERT_TRUE(file.Append(bytes.data(), bytes.size()));
            written += bytes;
        }
        EXPECT_EQ(written.size(), file.Size());
        EXPECT_EQ(written, file.ReadAll());
        EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
        EXPECT_GT(file.FreeBytes(), 0u);

        UnlinkedTemporaryFile moved = std::move(file);
        EXPECT_EQ(written, moved.ReadAll());
    }

    TEST(UnlinkedTemporaryFileTests, AFolderThatDoesNotExistIsRefused)
    {
        const TestSupport::TemporaryFolder folder;
        EXPECT_THROW(UnlinkedTemporaryFile((folder.Path() / "missing").string()), std::exception);
    }

    // The blocks on disk of the one open file that lives in the folder, found by its descriptor.
    long long BlocksOfTheFileIn(const std::filesystem::path& folder)
    {
        long long blocks = -1;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        {
            std::error_code error;
            const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), error);
            struct stat status
            {
            };
            if (!error && target.parent_path() == folder && ::stat(entry.path().c_str(), &status) == 0)
            {
                EXPECT_EQ(-1, blocks) << "more than one file";
                blocks = static_cast<long long>(status.st_blocks);
            }
        }
        return blocks;
    }

    // Released, the file's room goes back to the disk at once while its owner may go on writing; it
    // no longer reads back whole.
    TEST(UnlinkedTemporaryFileTests, ReleasingItsBlocksGivesItsRoomBackAtOnce)
    {
        const TestSupport::TemporaryFolder folder;
        UnlinkedTemporaryFile file(folder.NarrowPath());
        const std::string bytes(1024 * 1024, 'a');
        ASSERT_TRUE(file.Append(bytes.data(), bytes.size()));
        ASSERT_GE(BlocksOfTheFileIn(folder.Path()) * 512, static_cast<long long>(bytes.size()));

        file.ReleaseBlocks();
        EXPECT_EQ(0, BlocksOfTheFileIn(folder.Path()));
        EXPECT_THROW(file.ReadAll(), std::exception);
        ASSERT_TRUE(file.Append(bytes.data(), 4096));
        EXPECT_LT(BlocksOfTheFileIn(folder.Path()) * 512, static_cast<long long>(bytes.size()));
        EXPECT_EQ(bytes.size() + 4096, file.Size());
    }
}
