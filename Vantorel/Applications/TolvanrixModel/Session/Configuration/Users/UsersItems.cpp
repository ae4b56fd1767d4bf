/*
 * Holds the user rows behind one mutex and hands out copies of the list together with a change
 * counter, so a reader can tell whether rows were added, removed or replaced since its last copy.
 * Load and Add build their rows before taking the lock, then swap or insert them and raise the
 * counter. Edits inside a row arrive through OnUsersItemChanged and go straight to the parent;
 * they leave the list and the counter untouched. Rows made before SetSharesModel keep the empty
 * share pointer they were given.
 */
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Users/UsersItems.h"

#include "Pal/RuntimeException.h"
#include "Pal/Text/Text.h"

#include <algorithm>
#include <utility>

namespace Vantorel::Applications::TolvanrixModel::Session::Configuration::Users
{
    using Core::Common::User::UserAccountData;

    void UsersItems::SetParent(std::weak_ptr<IUsersItemsParentCallbacks> parent)
    {
        parent_ = std::move(parent);
    }

    void UsersItems::SetSharesModel(std::weak_ptr<Shares::ISharesModel> shares)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        shares_ = std::move(shares);
    }

    std::vector<std::shared_ptr<UsersItem>> UsersItems::GetRows(std::uint32_t* changeCounter) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A null pointer means the caller wants only the rows. The copy shares its UsersItem
        // objects with the list, so edits made through it reach the held rows.
        if (changeCounter != nullptr)
            *changeCounter = changeCounter_;
        return rows_;
    }

    std::shared_ptr<UsersItem> UsersItems::At(int index) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The negative check comes first, so a negative index is never cast into a huge size_t.
        if (index < 0 || static_cast<std::size_t>(index) >= rows_.size())
            return nullptr;
        return rows_[static_cast<std::size_t>(index)];
    }

    void UsersItems::Load(const std::vector<UserAccountData>& accounts)
    {
        // The rows are made outside the lock: a new row finds its share in the share list and tells
        // this list about it.
        std::vector<std::shared_ptr<UsersItem>> rows;
        rows.reserve(accounts.size());
        for (const UserAccountData& account : accounts)
            rows.push_back(MakeRow(account));

        std::lock_guard<std::mutex> lock(mutex_);
        // Only an empty load over an empty list leaves the counter alone; any other load counts as
        // a change, even when it brings the same accounts again.
        if (rows.empty() && rows_.empty())
            return;
        rows_ = std::move(rows);
        ++changeCounter_;
    }

    std::shared_ptr<UsersItem> UsersItems::MakeRow(const UserAccountData& account)
    {
        // Only the copy of shares_ is taken under the lock. std::mutex is not recursive, so
        // MakeRow must not be called while this list already holds mutex_, which is why Load
        // builds its rows first.
        std::weak_ptr<Shares::ISharesModel> shares;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            shares = shares_;
        }
        return std::make_shared<UsersItem>(weak_from_this(), shares, account);
    }

    int UsersItems::Add(const UsersItem& base, const std::string& userName, const std::string& passwordHash)
    {
        // The name is stored lower-cased, but the duplicate test ignores case anyway, so adding
        // "Bob" is refused when "bob" or "BOB" exists.
        const std::string name = Pal::ToLower(userName);
        auto row = std::make_shared<UsersItem>(base, name, passwordHash);

        std::lock_guard<std::mutex> lock(mutex_);
        const auto sameName = [&name](const std::shared_ptr<UsersItem>& r) { return Pal::EqualsNoCase(r->GetUserName(), name); };
        // The throw comes before push_back, so a duplicate leaves both the rows and the counter as
        // they were.
        if (std::any_of(rows_.begin(), rows_.end(), sameName))
            Pal::Throw("A user with that name already exists.");
        rows_.push_back(std::move(row));
        ++changeCounter_;
        // The list is re-sorted after every add, and the new row is then found again by name. For
        // example, adding "carol" to ["alice", "dave"] appends it at 2, the sort moves it to 1,
        // and 1 is returned.
        std::stable_sort(rows_.begin(), rows_.end(), [](const std::shared_ptr<UsersItem>& a, const std::shared_ptr<UsersItem>& b) {
            return Pal::CompareNoCase(a->GetUserName(), b->GetUserName()) < 0;
        });
        const auto found = std::find_if(rows_.begin(), rows_.end(), sameName);
        return found == rows_.end() ? -1 : static_cast<int>(found - rows_.begin());
    }

    bool UsersItems::RemoveAt(int index)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (index < 0 || static_cast<std::size_t>(index) >= rows_.size())
            return false;
        // The iterator arithmetic is safe because index was checked against size just above.
        rows_.erase(rows_.begin() + index);
        ++changeCounter_;
        return true;
    }

    void UsersItems::OnUsersItemChanged(UsersItem&)
    {
        // No lock of this list is taken, so the parent's handler may read the rows.
        if (const auto parent = parent_.lock())
            parent->OnUsersItemsChanged();
    }
}
