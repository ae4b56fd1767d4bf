#pragma once

#include "Pal/IO/UnlinkedTemporaryFile.h"
#include "Vantorel/Core/Common/Rpc/XmlShapeMeter.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace Vantorel::Core::Common::Rpc
{
    // The disk that requests still arriving may take, per account and in all, in a folder only the
    // server writes: large requests wait there, costing no memory, until they are whole. Shared by
    // every session; mutex_ guards held_ and heldBy_.
    class MessageSpool
    {
    public:
        // keepFree is what the folder's file system keeps free for everything else.
        MessageSpool(std::string folder, std::size_t perAccount, std::size_t total, std::uint64_t keepFree);
        MessageSpool(const MessageSpool&) = delete;
        MessageSpool& operator=(const MessageSpool&) = delete;

        const std::string& Folder() const { return folder_; }
        std::uint64_t KeepFree() const { return keepFree_; }
        // Takes bytes more for the account; the reason, with nothing taken, when a bound would be passed.
        std::optional<std::string> Take(const std::string& account, std::size_t bytes);
        void Give(const std::string& account, std::size_t bytes);
        std::size_t Held() const;
        std::size_t HeldBy(const std::string& account) const;

    private:
        const std::string folder_;
        const std::size_t perAccount_;
        const std::size_t total_;
        const std::uint64_t keepFree_;
        mutable std::mutex mutex_;
        std::size_t held_ = 0;
        std::map<std::string, std::size_t> heldBy_;
    };

    // One request on its way to disk: a write buffer of fixed size in front of an unlinked file, with
    // its room taken from the spool and its shape measured as the bytes pass. Gives the room back when
    // destroyed. One thread at a time; the spool outlives it.
    class SpooledMessage
    {
    public:
        static constexpr std::size_t WriteBufferBytes = 256 * 1024;

        SpooledMessage(MessageSpool& spool, const std::string& account);
        ~SpooledMessage();
        SpooledMessage(const SpooledMessage&) = delete;
        SpooledMessage& operator=(const SpooledMessage&) = delete;

        // The reason, when the bytes would pass a bound of the spool or the disk lacks the room for
        // them; what was appended before stays.
        std::optional<std::string> Append(const char* data, std::size_t size);
        std::size_t Size() const { return size_; }
        // The message is whole: the rest goes to disk (the reason when it cannot) and the measure ends.
        std::optional<std::string> Finish();
        // The measure of every byte appended, once finished.
        const XmlShapeMeter& Meter() const { return meter_; }
        // Every byte appended, read back into memory (charged to the budget first).
        std::string Load();

    private:
        std::optional<std::string> Flush();

        MessageSpool& spool_;
        const std::string account_;
        std::optional<Pal::IO::UnlinkedTemporaryFile> file_;
        std::string pending_;
        std::size_t size_ = 0;
        XmlShapeMeter meter_;
    };
}
