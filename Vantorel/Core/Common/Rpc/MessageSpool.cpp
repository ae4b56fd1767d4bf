/*
 * Spools requests still arriving into unlinked temporary files and accounts for the disk they
 * take, per account and in total. Each SpooledMessage enters its MessageSpool when constructed and
 * leaves when destroyed. Append charges each chunk through Take before buffering it, and writes
 * full buffers to the file; Finish writes the rest and Load reads the whole message back. When the
 * spool bound or the disk runs short, MakeRoomLocked takes whole messages from accounts beyond an
 * equal share and marks them refused. Their files are emptied outside the lock, and their later
 * calls report GaveWay.
 */
#include "Vantorel/Core/Common/Rpc/MessageSpool.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/Text/Text.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

namespace Vantorel::Core::Common::Rpc
{
    namespace
    {
        const char* const AccountSpoolFull =
            "This account's requests still arriving take as much of the server's disk as one account may. "
            "Try again once they are answered.";
        const char* const SpoolFull =
            "The requests still arriving take as much of the server's disk as it gives them. Try again later.";
        const char* const CannotStore = "The server could not store this request to receive it. Try again later.";
        const char* const DiskFull = "The server's disk lacks the room to receive this request. Try again later.";
        const char* const GaveWay =
            "The server's disk for requests still arriving is shared among the accounts sending them, and this "
            "account held more than its part while another needed room. Try again later.";

        using EmptiedFiles = std::vector<std::shared_ptr<Pal::IO::UnlinkedTemporaryFile>>;

        // Outside the spool's lock: emptying a large file may take a while.
        void Empty(const EmptiedFiles& files)
        {
            for (const auto& file : files)
                file->ReleaseBlocks();
        }
    }

    MessageSpool::MessageSpool(std::string folder, std::size_t perAccount, std::size_t total, std::uint64_t keepFree)
        : folder_(std::move(folder)), perAccount_(perAccount), total_(total), keepFree_(keepFree)
    {
        Pal::CheckNonZeroSize(perAccount_, "perAccount");
        Pal::CheckNonZeroSize(total_, "total");
    }

    void MessageSpool::Enter(const SpooledMessage& message, const std::string& account,
                             std::shared_ptr<Pal::IO::UnlinkedTemporaryFile> file)
    {
        Holding holding;
        // The account is keyed through Pal::AccountKey, the same key that HeldBy looks up.
        holding.account = Pal::AccountKey(account);
        holding.file = std::move(file);
        const std::lock_guard<std::mutex> lock(mutex_);
        // Keyed by the message's address, which stays valid until its destructor calls Leave.
        messages_.emplace(&message, std::move(holding));
    }

    void MessageSpool::Leave(const SpooledMessage& message)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        const auto found = messages_.find(&message);
        if (found == messages_.end())
            return;
        const Holding& holding = found->second;
        // A refused message already holds 0, its bytes having left every total. Any message
        // holding bytes has its account in heldBy_, so the find below cannot miss.
        if (holding.bytes > 0)
        {
            held_ -= holding.bytes;
            const auto account = heldBy_.find(holding.account);
            account->second -= holding.bytes;
            if (account->second == 0)
                heldBy_.erase(account);
        }
        messages_.erase(found);
    }

    std::optional<std::string> MessageSpool::Take(const SpooledMessage& message, std::size_t bytes)
    {
        EmptiedFiles emptied;
        std::optional<std::string> reason;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            Holding& holding = messages_.at(&message);
            const auto account = heldBy_.find(holding.account);
            const std::size_t mine = account == heldBy_.end() ? 0 : account->second;
            // The checks run in order. A message already given away stays refused. Then comes the
            // account's bound, where min keeps the subtraction from wrapping: with perAccount_ 100
            // and 100 held, any non-zero chunk is refused. Then comes the total, where other
            // accounts must free the overshoot; for example, total 900 with 880 held and 50 more
            // needs 30 freed.
            if (holding.refused)
                reason = GaveWay;
            else if (bytes > perAccount_ - std::min(mine, perAccount_))
                reason = AccountSpoolFull;
            else if (bytes > total_ - std::min(held_, total_) &&
                     !MakeRoomLocked(holding.account, mine + bytes, total_, held_ + bytes - total_, emptied))
                reason = SpoolFull;
            else if (bytes > 0)
            {
                // Only a non-zero chunk is recorded, so heldBy_ never gains a zero entry that
                // MakeRoomLocked would count as an account in its shares.
                holding.bytes += bytes;
                heldBy_[holding.account] += bytes;
                held_ += bytes;
            }
        }
        // Files of refused messages are emptied only after the lock is released; the shared_ptrs
        // in emptied keep them alive even if their messages end meanwhile.
        Empty(emptied);
        return reason;
    }

    bool MessageSpool::MakeRoomOnDisk(const SpooledMessage& message, std::size_t lacking, std::uint64_t room)
    {
        EmptiedFiles emptied;
        bool made = false;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            const Holding& holding = messages_.at(&message);
            const auto account = heldBy_.find(holding.account);
            const std::size_t mine = account == heldBy_.end() ? 0 : account->second;
            // The spool's room is what it holds and what the disk has left, within its own bound.
            const std::size_t capacity =
                static_cast<std::size_t>(std::min<std::uint64_t>(total_, std::uint64_t{held_} + room));
            // Unlike Take, wouldHold here is what the account already holds, since the bytes being
            // written were charged by Take before they were buffered.
            made = !holding.refused && MakeRoomLocked(holding.account, mine, capacity, lacking, emptied);
        }
        Empty(emptied);
        return made;
    }

    std::optional<std::string> MessageSpool::Refusal(const SpooledMessage& message) const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (messages_.at(&message).refused)
            return std::string(GaveWay);
        return std::nullopt;
    }

    bool MessageSpool::MakeRoomLocked(const std::string& account, std::size_t wouldHold, std::size_t capacity,
                                      std::size_t needed, EmptiedFiles& emptied)
    {
        // The asking account counts toward the shares even when it holds nothing yet.
        const std::size_t accounts = heldBy_.size() + (heldBy_.count(account) == 0 ? 1 : 0);
        // For example, a capacity of 900 over three accounts gives parts of 300, and an asker that
        // would hold 301 is refused before anything is taken.
        const std::size_t part = capacity / accounts;
        if (wouldHold > part)
            return false;
        // Each account beyond its part gives up whole messages until it is within it, which frees at
        // least what it holds beyond: when that is enough in all, the loop below ends with the room made.
        std::size_t beyond = 0;
        for (const auto& [key, bytes] : heldBy_)
            if (key != account && bytes > part)
                beyond += bytes - part;
        // Checked before anything is taken, so a demand that cannot be met refuses no other
        // message.
        if (beyond < needed)
            return false;
        for (std::size_t freed = 0; freed < needed;)
        {
            // All parts are equal: the account most beyond its part holds most.
            auto most = heldBy_.end();
            for (auto other = heldBy_.begin(); other != heldBy_.end(); ++other)
                if (other->first != account && other->second > part &&
                    (most == heldBy_.end() || other->second > most->second))
                    most = other;
            Holding* largest = nullptr;
            if (most != heldBy_.end())
                for (auto& [spooled, holding] : messages_)
                    if (holding.account == most->first && holding.bytes > 0 &&
                        (largest == nullptr || holding.bytes > largest->bytes))
                        largest = &holding;
            // When no account beyond its part has a message holding bytes, the loop stops rather
            // than spinning.
            if (largest == nullptr)
                break;
            freed += largest->bytes;
            held_ -= largest->bytes;
            most->second -= largest->bytes;
            if (most->second == 0)
                heldBy_.erase(most);
            largest->bytes = 0;
            // Marking it refused makes its own next Take, Finish or Load report GaveWay; its file
            // is emptied after the lock.
            largest->refused = true;
            if (largest->file)
                emptied.push_back(largest->file);
        }
        return true;
    }

    std::size_t MessageSpool::Held() const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return held_;
    }

    std::size_t MessageSpool::HeldBy(const std::string& account) const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        const auto found = heldBy_.find(Pal::AccountKey(account));
        return found == heldBy_.end() ? 0 : found->second;
    }

    SpooledMessage::SpooledMessage(MessageSpool& spool, const std::string& account) : spool_(spool)
    {
        try
        {
            // On failure file_ stays null, but the message is still entered, so Leave and Refusal,
            // which uses at(), still find it.
            file_ = std::make_shared<Pal::IO::UnlinkedTemporaryFile>(spool_.Folder());
        }
        catch (const std::exception&)
        {
            // Append refuses every byte.
        }
        pending_.reserve(WriteBufferBytes);
        spool_.Enter(*this, account, file_);
    }

    SpooledMessage::~SpooledMessage()
    {
        spool_.Leave(*this);
    }

    std::optional<std::string> SpooledMessage::Append(const char* data, std::size_t size)
    {
        if (!file_)
            return std::string(CannotStore);
        // Bytes are charged before they are buffered or written, so a refused chunk leaves size_,
        // the meter and the buffer unchanged.
        if (std::optional<std::string> refusal = spool_.Take(*this, size))
            return refusal;
        size_ += size;
        meter_.Feed(data, size);
        while (size > 0)
        {
            // With a 4096-byte buffer holding 3000 and a 2000-byte chunk, 1096 bytes fill the
            // buffer, it is flushed, and 904 bytes remain pending.
            const std::size_t part = std::min(size, WriteBufferBytes - pending_.size());
            pending_.append(data, part);
            data += part;
            size -= part;
            if (pending_.size() == WriteBufferBytes)
            {
                if (std::optional<std::string> refusal = Flush())
                    return refusal;
            }
        }
        return std::nullopt;
    }

    std::optional<std::string> SpooledMessage::Flush()
    {
        if (!file_)
            return std::string(CannotStore);
        // What the disk keeps free for the rest of the system is never written on. When the rest is too
        // little, the spool's room is shared as its bound is.
        for (bool madeRoom = false;;)
        {
            const std::uint64_t free = file_->FreeBytes();
            // Room is what is free beyond KeepFree, and zero when less than that is free.
            const std::uint64_t room = free - std::min(free, spool_.KeepFree());
            if (room >= pending_.size())
                break;
            // Other accounts are asked once for what is lacking; if the disk still has too little
            // after that, the write is refused rather than retried.
            if (madeRoom || !spool_.MakeRoomOnDisk(*this, pending_.size() - static_cast<std::size_t>(room), room))
                return std::string(DiskFull);
            madeRoom = true;
        }
        if (!file_->Append(pending_.data(), pending_.size()))
            return std::string(DiskFull);
        pending_.clear();
        return std::nullopt;
    }

    std::optional<std::string> SpooledMessage::Finish()
    {
        meter_.Finish();
        // A message taken away while arriving reports GaveWay rather than the result of a write.
        if (std::optional<std::string> refusal = spool_.Refusal(*this))
            return refusal;
        return pending_.empty() ? std::nullopt : Flush();
    }

    std::optional<std::string> SpooledMessage::Load(std::string& message)
    {
        message.clear();
        // A read that throws is rethrown unless the message was refused meanwhile, in which case
        // the refusal below is returned.
        try
        {
            if (file_)
                message = file_->ReadAll();
        }
        catch (const std::exception&)
        {
            // The file was emptied as it was read.
            if (!spool_.Refusal(*this))
                throw;
        }
        // Refused before the read ended: what was read may lack what was emptied.
        if (std::optional<std::string> refusal = spool_.Refusal(*this))
        {
            // Swapping with an empty string frees the buffer, which clear() would keep.
            std::string().swap(message);
            return refusal;
        }
        return std::nullopt;
    }
}
