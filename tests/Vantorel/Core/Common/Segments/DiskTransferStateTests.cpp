/*
 * Tests DiskTransferState's bookkeeping of open streams, owner, counters and finished files, and
 * the default open mode of IStream. RecordingStream stands in for a file: it remembers the path
 * and mode it was opened with. It appends its name to a shared list when closed, so a test sees
 * which streams were closed and in what order. Reset is checked to close every stream and clear
 * all state, and ResetCounters to clear only the counters and the finished list. GetFinishedFiles
 * is checked to return indices sorted.
 */
#include "Vantorel/Core/Common/Segments/DiskTransferState.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Vantorel::Core::Common::Segments::DiskTransferState;
using Vantorel::Core::Common::Segments::IStream;
using Vantorel::Core::Common::Segments::OpenStreamEntry;

namespace
{
    // Records the order in which streams are closed.
    class RecordingStream : public IStream
    {
    public:
        // closed is held by reference, so the vector must outlive the stream; each test declares
        // it before the state that owns the streams.
        RecordingStream(std::wstring name, std::vector<std::wstring>& closed) : name_(std::move(name)), closed_(closed) {}

        void Open(const std::wstring& path, Pal::IO::OpenFlags, std::int32_t mode) override
        {
            path_ = path;
            mode_ = mode;
        }
        void Close() override
        {
            // Only an open stream records its close, so a second Close or a Close before Open adds
            // nothing, and a name appears once per open.
            if (!path_.empty())
                closed_.push_back(name_);
            path_.clear();
        }
        bool IsOpen() const override { return !path_.empty(); }
        bool IsUnbuffered() const override { return false; }
        void Seek(std::int64_t) override {}
        void Write(const void*, std::int32_t) override {}
        // Reports every requested byte as read without touching the buffer.
        std::int32_t Read(void*, std::int32_t count) override { return count; }
        std::int64_t GetSize() override { return 0; }
        const std::wstring& GetPath() const override { return path_; }
        bool IsSimulated() const override { return false; }

        // Public so a test can check the mode that OpenDefaultMode passed on to Open.
        std::int32_t mode_ = 0;

    private:
        std::wstring name_;
        std::wstring path_;
        std::vector<std::wstring>& closed_;
    };
}

TEST(IStream, OpenDefaultModeOpensWithMode0644)
{
    std::vector<std::wstring> closed;
    RecordingStream stream(L"a", closed);
    // OpenDefaultMode is IStream's own method; it reaches this Open override, which is how mode_
    // shows the 0644 permission bits it picked.
    stream.OpenDefaultMode(L"/x/a", Pal::IO::OpenFlag::Direct);
    EXPECT_EQ(L"/x/a", stream.GetPath());
    EXPECT_EQ(0644, stream.mode_);
}

TEST(DiskTransferState, ResetClosesEveryStreamInOrderAndClearsEverything)
{
    std::vector<std::wstring> closed;
    DiskTransferState state;
    for (const wchar_t* name : {L"first", L"second"})
    {
        OpenStreamEntry entry;
        entry.stream = std::make_unique<RecordingStream>(name, closed);
        // Each stream is opened first, since RecordingStream records a close only for an open
        // stream.
        entry.stream->Open(std::wstring(L"/x/") + name, 0, 0644);
        state.openStreams.push_back(std::move(entry));
    }
    // Every field gets a non-default value so Reset is seen to clear each one.
    state.lastUnitCutShort = true;
    state.SetOwner(Pal::IO::FileOwner{1000, 1000});
    state.filesCompleted = 3;
    state.bytesCompleted = 12345;

    state.Reset();

    EXPECT_EQ((std::vector<std::wstring>{L"first", L"second"}), closed);
    EXPECT_TRUE(state.openStreams.empty());
    EXPECT_FALSE(state.lastUnitCutShort);
    EXPECT_FALSE(state.GetOwner().has_value());
    EXPECT_EQ(0, state.filesCompleted);
    EXPECT_EQ(0, state.bytesCompleted);
}

TEST(DiskTransferState, ResetCountersLeavesTheFilesAlone)
{
    std::vector<std::wstring> closed;
    DiskTransferState state;
    OpenStreamEntry entry;
    entry.stream = std::make_unique<RecordingStream>(L"open", closed);
    entry.stream->Open(L"/x/open", 0, 0644);
    state.openStreams.push_back(std::move(entry));
    // Two finished files raise filesCompleted to 2 and fill the finished list, so clearing both is
    // visible.
    state.FileFinished(0);
    state.FileFinished(1);
    state.bytesCompleted = 10;

    state.ResetCounters();

    EXPECT_EQ(0, state.filesCompleted);
    EXPECT_EQ(0, state.bytesCompleted);
    EXPECT_TRUE(state.GetFinishedFiles().empty());
    EXPECT_EQ(1u, state.openStreams.size());
    // The one open entry is still held and was never closed.
    EXPECT_TRUE(closed.empty());
}

TEST(DiskTransferState, FinishedFilesAreNamedInListOrderWhicheverWorkerFinishedThemFirst)
{
    DiskTransferState state;
    // A segment's files finish side by side; a folder at index 0 and a file left unfinished at 4 are
    // never reported.
    for (const std::int32_t index : {3, 1, 2, 5})
        state.FileFinished(index);
    // The indices come back sorted whatever order FileFinished was called in, and each call adds
    // one to filesCompleted.
    EXPECT_EQ((std::vector<std::int32_t>{1, 2, 3, 5}), state.GetFinishedFiles());
    EXPECT_EQ(4, state.filesCompleted);
}
