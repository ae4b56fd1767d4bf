#include "Vantorel/Core/Common/Rpc/MessageSpool.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/Text/Text.h"

#include <algorithm>
#include <exception>
#include <utility>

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
    }

    MessageSpool::MessageSpool(std::string folder, std::size_t perAccount, std::size_t total, std::uint64_t keepFree)
        : folder_(std::move(folder)), perAccount_(perAccount), total_(total), keepFree_(keepFree)
    {
        Pal::CheckNonZeroSize(perAccount_, "perAccount");
        Pal::CheckNonZeroSize(total_, "total");
    }

    std::optional<std::string> MessageSpool::Take(const std::string& account, std::size_t bytes)
    {
        const std::string key = Pal::AccountKey(account);
        const std::lock_guard<std::mutex> lock(mutex_);
        std::size_t& mine = heldBy_[key];
        std::optional<std::string> reason;
        if (bytes > perAccount_ - std::min(mine, perAccount_))
            reason = AccountSpoolFull;
        else if (bytes > total_ - std::min(held_, total_))
            reason = SpoolFull;
        else
        {
            mine += bytes;
            held_ += bytes;
        }
        if (mine == 0)
            heldBy_.erase(key);
        return reason;
    }

    void MessageSpool::Give(const std::string& account, std::size_t bytes)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        const auto found = heldBy_.find(Pal::AccountKey(account));
        if (found == heldBy_.end())
            return;
        const std::size_t given = std::min(bytes, found->second);
        found->second -= given;
        held_ -= given;
        if (found->second == 0)
            heldBy_.erase(found);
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

    SpooledMessage::SpooledMessage(MessageSpool& spool, const std::string& account) : spool_(spool), account_(account)
    {
        pending_.reserve(WriteBufferBytes);
    }

    SpooledMessage::~SpooledMessage()
    {
        spool_.Give(account_, size_);
    }

    std::optional<std::string> SpooledMessage::Append(const char* data, std::size_t size)
    {
        if (std::optional<std::string> refusal = spool_.Take(account_, size))
            return refusal;
        size_ += size;
        meter_.Feed(data, size);
        while (size > 0)
        {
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
        try
        {
            if (!file_)
                file_.emplace(spool_.Folder());
        }
        catch (const std::exception&)
        {
            return std::string(CannotStore);
        }
        // What the disk keeps free for the rest of the system is never written on.
        const std::uint64_t free = file_->FreeBytes();
        if (free < spool_.KeepFree() || free - spool_.KeepFree() < pending_.size() ||
            !file_->Append(pending_.data(), pending_.size()))
            return std::string(DiskFull);
        pending_.clear();
        return std::nullopt;
    }

    std::optional<std::string> SpooledMessage::Finish()
    {
        meter_.Finish();
        return pending_.empty() ? std::nullopt : Flush();
    }

    std::string SpooledMessage::Load()
    {
        return file_ ? file_->ReadAll() : std::string();
    }
}
