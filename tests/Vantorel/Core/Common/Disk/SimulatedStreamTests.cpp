/*
 * Checks that SimulatedStream keeps an open state and a path but never creates, sizes or fills a
 * real file. It also checks that reads report their full length while zeroing only the requested
 * bytes.
 */
#include "Vantorel/Core/Common/Disk/SimulatedStream.h"

#include "Pal/IO/FileSystem.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>

using Vantorel::Core::Common::Disk::SimulatedStream;

TEST(SimulatedStream, RemembersAPathAndTouchesNoFile)
{
    TestSupport::TemporaryFolder folder;
    const std::wstring path = (folder.Path() / "never.bin").wstring();
    SimulatedStream stream;
    EXPECT_FALSE(stream.IsOpen());

    // Even with Direct among the flags, the stream reports itself as not unbuffered.
    stream.OpenDefaultMode(path, Pal::IO::OpenFlag::WriteOnly | Pal::IO::OpenFlag::Create | Pal::IO::OpenFlag::Direct);
    EXPECT_TRUE(stream.IsOpen());
    EXPECT_TRUE(stream.IsSimulated());
    EXPECT_FALSE(stream.IsUnbuffered());
    EXPECT_EQ(path, stream.GetPath());

    const std::string data(5000, 'x');
    // Writing 5000 bytes at offset 8192 would make a real file 13192 bytes long; here the size
    // stays 0 and no file appears on disk.
    stream.Seek(8192);
    stream.Write(data.data(), static_cast<std::int32_t>(data.size()));
    EXPECT_EQ(0, stream.GetSize());
    EXPECT_FALSE(Pal::IO::Exists(path));

    // Opening an already open stream is expected to replace the remembered path.
    stream.Open(L"/elsewhere", 0, 0);
    EXPECT_EQ(L"/elsewhere", stream.GetPath());
    stream.Close();
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_TRUE(stream.GetPath().empty());
    // A second Close on a closed stream must leave it closed without failing.
    stream.Close();
    EXPECT_FALSE(stream.IsOpen());
}

TEST(SimulatedStream, ReadReportsEveryByteAndFillsItWithZerosWhateverTheBufferHeld)
{
    SimulatedStream stream;
    stream.Open(L"/source.bin", Pal::IO::OpenFlag::Direct, 0644);
    // The buffer holds another transfer's bytes; what is read goes on the wire.
    std::string buffer(8192 + 10, 'q');
    EXPECT_EQ(8192, stream.Read(buffer.data(), 8192));
    // Only the first 8192 of the 8202 bytes are zeroed; the 10 trailing 'q' bytes show that Read
    // writes no further than its count.
    EXPECT_EQ(std::string(8192, '\0') + std::string(10, 'q'), buffer) << "exactly the bytes read are zeros";
}
