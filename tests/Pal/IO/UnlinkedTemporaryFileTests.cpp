#include "Pal/IO/UnlinkedTemporaryFile.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
}
