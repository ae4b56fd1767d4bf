#pragma once

#include "Pal/IO/UnlinkedTemporaryFile.h"
#include "Vantorel/Core/Common/Rpc/XmlShapeMeter.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Vantorel::Core::Common::Rpc
{
    class SpooledMessage;

    // The disk that requests still arriving may take, per account and in all, in a folder only the
    // server writes: large requests wait there, costing no memory, until they are whole. Shared by
    // every session; mutex_ guards held_, heldBy_ and messages_ (what each message holds, and whether
    // it was refused for another account).
    //
    // The spool is shared as places are: when a message needs room and the spool (or its disk) is full,
    // its account takes the room if, with it, the account holds no more than its part (the spool's room,
    // total or what the disk leaves, over the number of accounts holding bytes in it, itself included).
    // The room comes from the account holding most beyond its part: its largest message is refused and
    // its bytes go back at once; again while more room is needed. An account within its part is never
    // refused for another, and always finds the room within the total: with N accounts spooling, each
    // keeps total / N however slowly the others send. An attacker with many accounts shrinks that part,
    // and can refuse an honest request larger than it again and again, but no request within it.
    class MessageSpool
    {
    public:
        // keepFree is what the folder's file system keeps free for everything else.
        MessageSpool(std::string folder, std::size_t perAccount, std::size_t total, std::uint64_t keepFree);
        MessageSpool(const MessageSpool&) = delete;
        MessageSpool& operator=(const MessageSpool&) = delete;

        const std::string& Folder() const { return folder_; }
        std::uint64_t KeepFree() const { return keepFree_; }
        std::size_t Held() const;
        std::size_t HeldBy(const std::string& account) const;

    private:
        friend class SpooledMessage;

        struct Holding
        {
            std::string account;
            std::size_t bytes = 0;
            bool refused = false;
            std::shared_ptr<Pal::IO::UnlinkedTemporaryFile> file;
        };

        void Enter(const SpooledMessage& message, const std::string& account,
                   std::shared_ptr<Pal::IO::UnlinkedTemporaryFile> file);
        // Gives back what the message still holds.
        void Leave(const SpooledMessage& message);
        // Takes bytes more for the message, making room as the class says when the spool is full; the
        // reason, with nothing taken, when a bound would be passed or the message was refused.
        std::optional<std::string> Take(const SpooledMessage& message, std::size_t bytes);
        // The disk lacks bytes for the message while it has room bytes beyond what it keeps free: makes
        // room as the class says; whether messages were refused for it.
        bool MakeRoomOnDisk(const SpooledMessage& message, std::size_t lacking, std::uint64_t room);
        // Why the message may not be kept: it was refused for another account.
        std::optional<std::string> Refusal(const SpooledMessage& message) const;

        // Refuses messages of the accounts beyond their parts of capacity until needed bytes went back,
        // for the account that would then hold its own; nothing when that account would pass its part
        // or the others' bytes beyond their parts are too few. The refused messages' files are added to
        // emptied, to be emptied once the lock is let go. Needs mutex_.
        bool MakeRoomLocked(const std::string& account, std::size_t wouldHold, std::size_t capacity,
                            std::size_t needed,
                            std::vector<std::shared_ptr<Pal::IO::UnlinkedTemporaryFile>>& emptied);

        const std::string folder_;
        const std::size_t perAccount_;
        const std::size_t total_;
        const std::uint64_t keepFree_;
        mutable std::mutex mutex_;
        std::size_t held_ = 0;
        std::map<std::string, std::size_t> heldBy_;
        std::map<const SpooledMessage*, Holding> messages_;
    };

    // One request on its way to disk: a write buffer of fixed size in front of an unlinked file, with
    // its room taken from the spool and its shape measured as the bytes pass. Gives the room back when
    // destroyed. One thread at a time; the spool outlives it.
    //
    // The spool may refuse it for another account, on that account's thread: the file is emptied there
    // at once, and this message's next call returns the reason; its owner then drops it, closing the
    // file. What the owner writes in between is one write buffer at most, and that call comes soon: a
    // server's reader appends at every read slice, and a message ends after a minute without a byte.
    // The file_ pointer does not change once made; the spool's copy of it only empties the file.
    class SpooledMessage
    {
    public:
        static constexpr std::size_t WriteBufferBytes = 256 * 1024;

        SpooledMessage(MessageSpool& spool, const std::string& account);
        ~SpooledMessage();
        SpooledMessage(const SpooledMessage&) = delete;
        SpooledMessage& operator=(const SpooledMessage&) = delete;

        // The reason, when the bytes would pass a bound of the spool, the disk lacks the room for them or
        // the message was refused; what was appended before stays.
        std::optional<std::string> Append(const char* data, std::size_t size);
        std::size_t Size() const { return size_; }
        // The message is whole: the rest goes to disk (the reason when it cannot or the message was
        // refused) and the measure ends.
        std::optional<std::string> Finish();
        // The measure of every byte appended, once finished.
        const XmlShapeMeter& Meter() const { return meter_; }
        // Reads every byte appended back into message (charged to the budget first); the reason, with
        // message empty, when the message was refused before all of it was read.
        std::optional<std::string> Load(std::string& message);

    private:
        std::optional<std::string> Flush();

        MessageSpool& spool_;
        // Null when the file could not be made: every append is refused.
        std::shared_ptr<Pal::IO::UnlinkedTemporaryFile> file_;
        std::string pending_;
        std::size_t size_ = 0;
        XmlShapeMeter meter_;
    };
}
