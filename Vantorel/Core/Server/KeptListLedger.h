#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Vantorel::Core::Server
{
    class KeptList;

    // The memory that prepared and running transfers keep of their file lists between requests (a
    // transfer's list, a download's files waiting for its second step), charged per account, apart
    // from the memory that requests take while they are read and answered. Its rules:
    // - all accounts together keep at most Capacity(), one account at most AccountPart() (a
    //   1 / AccountPartDivisor part of it); a list larger than an account's part is refused outright;
    // - a session's next list is judged net of the list it replaces (the session's transfer): a
    //   session can always keep a list as large as its last. The replaced list's charge goes when
    //   the caller lets its token go, once the new one is in place; until then an account may keep
    //   up to twice its part, and all of them the capacity and one account's part;
    // - a refusal says why, and advises finishing or cancelling a transfer only when the account's
    //   own other lists are what fills its part.
    // Accounts are told apart by name in any letter case. mutex_ guards capacity_, kept_ and
    // accounts_; a KeptList may outlive the ledger's users but not the ledger.
    class KeptListLedger
    {
    public:
        static constexpr std::size_t AccountPartDivisor = 2;

        explicit KeptListLedger(std::size_t capacity);
        KeptListLedger(const KeptListLedger&) = delete;
        KeptListLedger& operator=(const KeptListLedger&) = delete;

        // Lists kept already stay; new ones are judged against the new figure.
        void SetCapacity(std::size_t capacity);
        std::size_t Capacity() const;
        std::size_t AccountPart() const;

        // Charges bytes to the account, judged as though replaces (what the session keeps now for the
        // list this one replaces; at most what the account keeps) were gone. Empty, with the reason,
        // when the bounds do not allow it; nothing is charged then.
        std::optional<KeptList> Keep(const std::string& account, std::size_t bytes, std::size_t replaces,
                                     std::string& reason);

        std::size_t Kept() const;
        std::size_t KeptFor(const std::string& account) const;

    private:
        friend class KeptList;

        void Uncharge(const std::string& accountKey, std::size_t bytes);

        mutable std::mutex mutex_;
        std::size_t capacity_;
        std::size_t kept_ = 0;
        // Only accounts that keep something.
        std::map<std::string, std::size_t> accounts_;
    };

    // One list's charge in a KeptListLedger: given back when this goes or on Release. An empty one
    // charges nothing. Used by one thread at a time.
    class KeptList
    {
    public:
        KeptList() = default;
        ~KeptList();
        KeptList(KeptList&& other) noexcept;
        KeptList& operator=(KeptList&& other) noexcept;
        KeptList(const KeptList&) = delete;
        KeptList& operator=(const KeptList&) = delete;

        std::size_t Held() const { return held_; }
        // Gives back what it holds beyond bytes; nothing when it holds no more.
        void ShrinkTo(std::size_t bytes);
        void Release() { ShrinkTo(0); }

    private:
        friend class KeptListLedger;
        KeptList(KeptListLedger& ledger, std::string accountKey, std::size_t held);

        KeptListLedger* ledger_ = nullptr;
        std::string accountKey_;
        std::size_t held_ = 0;
    };
}
