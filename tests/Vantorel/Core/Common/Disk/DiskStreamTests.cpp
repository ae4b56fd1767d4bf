/*
 * Tests DiskStream, a file stream with Open, Seek, Read, Write and Close that can open a file for
 * direct I/O. Reads are checked from an offset and across a drop of the system cache in the middle
 * of the stream. Writes are checked with a piece that is not a whole page: the file goes on
 * buffered while IsUnbuffered stays true. Close and a failed Open both leave the stream closed
 * with an empty path and let go of a file held before, and a read or write on a closed stream
 * throws.
 */
#include "Vantorel/Core/Common/Disk/DiskStream.h"

#include "Pal/AlignedBuffer.h"
#include "Pal/IO/FileSystem.h"
#include "Pal/IO/Path.h"
#include "Pal/RuntimeException.h"
#include "support/ExceptionText.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <unistd.h>

using Vantorel::Core::Common::Disk::DiskStream;
namespace OpenFlag = Pal::IO::OpenFlag;

using TestSupport::MessageOf;

namespace
{
    // Whole file in binary mode; a path that cannot be opened reads as an empty string.
    std::string ReadAll(const std::wstring& path)
    {
        std::ifstream in(Pal::IO::ToSystemPath(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Repeats 'a' to 'z', so a shifted byte shows up in the comparison.
    std::string Pattern(std::size_t size)
    {
        std::string text(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            text[i] = static_cast<char>('a' + i % 26);
        return text;
    }

    // The state of a stream with no file: not open, not unbuffered, no path.
    void ExpectClosed(const DiskStream& stream)
    {
        EXPECT_FALSE(stream.IsOpen());
        EXPECT_FALSE(stream.IsUnbuffered());
        EXPECT_TRUE(stream.GetPath().empty());
    }

    class DiskStreamTest : public ::testing::Test
    {
    protected:
        TestSupport::TemporaryFolder folder;
        std::wstring Path(const std::string& name) const { return (folder.Path() / name).wstring(); }
    };
}

TEST_F(DiskStreamTest, ReadsAFileFromAnOffsetWithDirectIo)
{
    const std::string content = Pattern(10000);
    const std::wstring path = folder.WriteFile("source.bin", content).wstring();
    // Direct reads need an aligned buffer; AlignedBuffer provides 8192 bytes of it.
    Pal::AlignedBuffer buffer(8192);

    DiskStream stream;
    stream.Open(path, OpenFlag::Direct, 0644);
    EXPECT_TRUE(stream.IsOpen());
    EXPECT_TRUE(stream.IsUnbuffered());
    EXPECT_FALSE(stream.IsSimulated());
    EXPECT_EQ(path, stream.GetPath());
    EXPECT_EQ(10000, stream.GetSize());

    // A page-aligned offset, as direct reads require.
    stream.Seek(4096);
    // Whole pages are asked for; the end of the file gives fewer bytes.
    ASSERT_EQ(10000 - 4096, stream.Read(buffer.GetData(), 8192));
    EXPECT_EQ(0, std::memcmp(buffer.GetData(), content.data() + 4096, 10000 - 4096));
    // At the end of the file a read returns 0 rather than failing.
    EXPECT_EQ(0, stream.Read(buffer.GetData(), 4096));
}

TEST_F(DiskStreamTest, ReadsTheSameBytesWhetherTheFileIsCachedOrNot)
{
    // A large source is read from the system cache while it is there and directly once the system
    // has let go of it, in one stream, without a byte lost or moved.
    const std::string content = Pattern(3 * 4096 + 500);
    const std::wstring path = folder.WriteFile("source.bin", content).wstring();
    Pal::AlignedBuffer buffer(4 * 4096);

    DiskStream stream;
    stream.Open(path, OpenFlag::Direct, 0644);
    // The first two pages are read while the file is still in the cache.
    ASSERT_EQ(8192, stream.Read(buffer.GetData(), 8192));
    {
        // A second descriptor flushes the file and asks the system to drop its cached pages, so
        // the rest has to come from the disk.
        const int other = ::open(Pal::IO::ToSystemPath(path).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(other, 0);
        ::fdatasync(other);
        ::posix_fadvise(other, 0, 0, POSIX_FADV_DONTNEED);
        ::close(other);
    }
    // The last 4096 + 500 bytes follow the first 8192 with nothing lost or moved.
    ASSERT_EQ(4096 + 500, stream.Read(buffer.GetData() + 8192, 8192));
    EXPECT_EQ(0, std::memcmp(buffer.GetData(), content.data(), content.size()));
    // The stream still reports unbuffered after the cache was dropped.
    EXPECT_TRUE(stream.IsUnbuffered());
}

TEST_F(DiskStreamTest, WritesWholePagesAndKeepsWorkingWhereDirectIoIsRefused)
{
    const std::wstring path = Path("target.bin");
    Pal::AlignedBuffer buffer(8192);
    const std::string content = Pattern(8192);
    std::memcpy(buffer.GetData(), content.data(), content.size());

    DiskStream stream;
    // Creates or truncates the file for direct writing, with a mode of 0600.
    stream.Open(path, OpenFlag::WriteOnly | OpenFlag::Create | OpenFlag::Truncate | OpenFlag::Direct, 0600);
    stream.Write(buffer.GetData(), 8192);
    // Not a whole page: direct I/O refuses it, and the file goes on buffered, still reported unbuffered
    // so that its writer keeps covering whole pages.
    stream.Write(buffer.GetData(), 5000);
    // After the refused direct write, the stream still reports unbuffered.
    EXPECT_TRUE(stream.IsUnbuffered());
    // 8192 + 5000 = 13192 bytes: nothing was dropped at the refused write.
    EXPECT_EQ(8192 + 5000, stream.GetSize());
    stream.Close();

    EXPECT_EQ(content + content.substr(0, 5000), ReadAll(path));
    // The mode is not used: new files get 0644.
    EXPECT_EQ(0644, Pal::IO::GetPermissions(path));
}

TEST_F(DiskStreamTest, BufferedOpenIsNotUnbufferedAndContinuesAnExistingFile)
{
    const std::wstring path = folder.WriteFile("partial.bin", "0123456789").wstring();
    DiskStream stream;
    stream.OpenDefaultMode(path, OpenFlag::WriteOnly);
    EXPECT_FALSE(stream.IsUnbuffered());
    // Without Truncate the existing bytes stay; the write replaces only offsets 4 and 5.
    stream.Seek(4);
    stream.Write("ab", 2);
    stream.Close();
    EXPECT_EQ("0123ab6789", ReadAll(path));
}

TEST_F(DiskStreamTest, CloseForgetsThePathAndMayBeRepeated)
{
    const std::wstring path = folder.WriteFile("a.bin", "a").wstring();
    DiskStream stream;
    stream.Open(path, OpenFlag::Direct, 0644);
    stream.Close();
    ExpectClosed(stream);
    // A second Close on a closed stream changes nothing and does not throw.
    stream.Close();
    ExpectClosed(stream);
}

TEST_F(DiskStreamTest, AFileThatCannotBeOpenedLeavesTheStreamClosed)
{
    const std::wstring missing = Path("missing.bin");
    DiskStream stream;
    // With flags 0 a missing file is not created; the open throws with the quoted path.
    EXPECT_EQ("Cannot open file " + Pal::IO::QuotePath(missing), MessageOf([&] { stream.Open(missing, 0, 0644); }));
    ExpectClosed(stream);
}

TEST_F(DiskStreamTest, OpenOnAnOpenStreamClosesTheFirstFileFirst)
{
    const std::wstring first = folder.WriteFile("first.bin", "1").wstring();
    const std::wstring second = folder.WriteFile("second.bin", "22").wstring();
    DiskStream stream;
    stream.Open(first, OpenFlag::Direct, 0644);
    // While the stream holds first.bin, the file cannot be opened exclusively.
    ASSERT_FALSE(Pal::IO::CanOpenExclusively(first));

    stream.Open(second, 0, 0644);
    EXPECT_TRUE(Pal::IO::CanOpenExclusively(first));
    EXPECT_EQ(second, stream.GetPath());
    // Opened without Direct, so the stream does not report unbuffered.
    EXPECT_FALSE(stream.IsUnbuffered());
    EXPECT_EQ(2, stream.GetSize());

    // A second open that fails still lets go of the file held before.
    EXPECT_NE("<nothing thrown>", MessageOf([&] { stream.Open(Path("missing.bin"), 0, 0644); }));
    // The failed open leaves the stream closed and second.bin free again.
    ExpectClosed(stream);
    EXPECT_TRUE(Pal::IO::CanOpenExclusively(second));
}

TEST_F(DiskStreamTest, ReadsAndWritesOfAClosedStreamFail)
{
    DiskStream stream;
    char byte = 0;
    // Neither call on a stream that was never opened returns quietly.
    EXPECT_NE("<nothing thrown>", MessageOf([&] { stream.Read(&byte, 1); }));
    EXPECT_NE("<nothing thrown>", MessageOf([&] { stream.Write(&byte, 1); }));
}
