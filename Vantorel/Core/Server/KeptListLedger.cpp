/*
 * Counts bytes per account key and in total under one mutex. Keep checks a new charge against the
 * account's part and the capacity and, when it fits, returns a KeptList token for it. The token
 * gives bytes back through Uncharge when it shrinks, is released or is destroyed, and a move
 * passes the charge on without touching the ledger.
 */
#include "Vantorel/Core/Server/KeptListLedger.h"

#include "Pal/Text/Text.h"

#include <algorithm>
#include <utility>

namespace Vantorel::Core::Server
{
    namespace
    {
        // For a list larger than an account's whole part, for which no finished transfer could
        // make room.
        const char* const ListTooLarge =
            "The transfer's file list is too large for the server's memory. Send fewer files at a time.";
        const char* const AccountFull =
            "This account keeps as many prepared transfers' file lists as the server's memory allows it. Finish "
            "or cancel one of its transfers, or try again later.";
        const char* const ServerFull =
            "The server keeps as many prepared transfers' file lists as its memory allows. Try again later.";
    }

    KeptListLedger::KeptListLedger(std::size_t capacity) : capacity_(capacity) {}

    void KeptListLedger::SetCapacity(std::size_t capacity)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        capacity_ = capacity;
    }

    std::size_t KeptListLedger::Capacity() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return capacity_;
    }

    std::size_t KeptListLedger::AccountPart() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return capacity_ / AccountPartDivisor;
    }

    std::optional<KeptList> KeptListLedger::Keep(const std::string& account, std::size_t bytes, std::size_t replaces,
                                                 std::string& reason)
    {
        // Made before the lock is taken and kept by the token, so Uncharge later finds the account
        // under this same key.
        std::string key = Pal::AccountKey(account);
        std::lock_guard<std::mutex> lock(mutex_);
        const std::size_t accountPart = capacity_ / AccountPartDivisor;
        if (bytes > accountPart)
        {
            reason = ListTooLarge;
            return std::nullopt;
        }
        const auto found = accounts_.find(key);
        const std::size_t keptByAccount = found == accounts_.end() ? 0 : found->second;
        // Only what the account keeps can be replaced: a caller's figure never frees others' room.
        replaces = std::min(replaces, keptByAccount);
        // Every sum below stays within the capacity, so none of them overflows.
        if (keptByAccount - replaces > accountPart - bytes)
        {
            reason = AccountFull;
            return std::nullopt;
        }
        // Example with capacity 100 and part 50: an account keeping 30 asks for 40, replacing 30.
        // 0 is not above 10, so it passes and keeps 70 until the old token goes. This server check
        // nets the same 30 off kept_.
        if (kept_ - replaces > capacity_ - bytes)
        {
            reason = ServerFull;
            return std::nullopt;
        }
        accounts_[key] += bytes;
        kept_ += bytes;
        return KeptList(*this, std::move(key), bytes);
    }

    std::size_t KeptListLedger::Kept() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return kept_;
    }

    std::size_t KeptListLedger::KeptFor(const std::string& account) const
    {
        const std::string key = Pal::AccountKey(account);
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = accounts_.find(key);
        return found == accounts_.end() ? 0 : found->second;
    }

    // Reached only from KeptList::ShrinkTo. Both subtractions are clamped at what is recorded, so
    // neither wraps. An account that reaches zero is erased, so accounts_ holds only accounts that
    // keep something.
    void KeptListLedger::Uncharge(const std::string& accountKey, std::size_t bytes)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        kept_ -= std::min(bytes, kept_);
        const auto found = accounts_.find(accountKey);
        if (found == accounts_.end())
            return;
        found->second -= std::min(bytes, found->second);
        if (found->second == 0)
            accounts_.erase(found);
    }

    KeptList::KeptList(KeptListLedger& ledger, std::string accountKey, std::size_t held)
        : ledger_(&ledger), accountKey_(std::move(accountKey)), held_(held)
    {
    }

    KeptList::~KeptList()
    {
        Release();
    }

    // The source is left holding 0, so its destructor's Release gives nothing back.
    KeptList::KeptList(KeptList&& other) noexcept
        : ledger_(other.ledger_), accountKey_(std::move(other.accountKey_)), held_(std::exchange(other.held_, 0))
    {
    }

    KeptList& KeptList::operator=(KeptList&& other) noexcept
    {
        if (this != &other)
        {
            // The bytes this token held go back first, so assigning over a live token does not
            // strand its charge.
            Release();
            ledger_ = other.ledger_;
            accountKey_ = std::move(other.accountKey_);
            held_ = std::exchange(other.held_, 0);
        }
        return *this;
    }

    void KeptList::ShrinkTo(std::size_t bytes)
    {
        // A default-constructed token has no ledger, and a larger bytes never grows the charge.
        // For example, a token holding 40 that is shrunk to 10 uncharges 30.
        if (held_ <= bytes || ledger_ == nullptr)
            return;
        ledger_->Uncharge(accountKey_, held_ - bytes);
        held_ = bytes;
    }
}
