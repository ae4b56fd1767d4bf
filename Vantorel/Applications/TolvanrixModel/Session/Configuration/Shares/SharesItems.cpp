/*
 * Holds the ordered share rows behind one mutex together with a change counter, so a reader gets
 * rows and counter from the same moment. Each method takes the lock only for its own read or
 * write. Rows reach the list's parent through OnSharesItemChanged, which runs outside the lock.
 * Load, AddOrReplace and RemoveAt tell no one, which leaves notification to the shares model that
 * calls them.
 */
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Shares/SharesItems.h"

#include "Pal/Text/Text.h"

#include <algorithm>
#include <utility>

namespace Vantorel::Applications::TolvanrixModel::Session::Configuration::Shares
{
    using Core::Types::IO::MountPointInformation;

    namespace
    {
        // Share names are told apart without regard to letter case.
        auto NamedAs(const std::wstring& name)
        {
            // The lambda holds name by reference, so it is only for use while the caller's name
            // lives, as in a single find_if.
            return [&name](const SharesItem& row) { return Pal::EqualsNoCase(row.GetName(), name); };
        }
    }

    void SharesItems::SetParent(std::weak_ptr<ISharesItemsParentCallbacks> parent)
    {
        parent_ = std::move(parent);
    }

    std::vector<SharesItem> SharesItems::GetRows(std::uint32_t* changeCounter) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (changeCounter != nullptr)
            *changeCounter = changeCounter_;
        return rows_;
    }

    std::uint32_t SharesItems::GetChangeCounter() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return changeCounter_;
    }

    bool SharesItems::GetRowAt(int index, SharesItem& row) const
    {
        // The row is emptied before the lock and the range check, so a failed call leaves an empty
        // row rather than the caller's old one.
        row = SharesItem();
        std::lock_guard<std::mutex> lock(mutex_);
        if (!IsInRange(index))
            return false;
        row = rows_[static_cast<std::size_t>(index)];
        return true;
    }

    std::optional<int> SharesItems::FindByName(const std::wstring& name) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = std::find_if(rows_.begin(), rows_.end(), NamedAs(name));
        if (found == rows_.end())
            return std::nullopt;
        return static_cast<int>(found - rows_.begin());
    }

    bool SharesItems::IsAnyRowModified() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::any_of(rows_.begin(), rows_.end(), [](const SharesItem& row) { return row.IsModified(); });
    }

    std::vector<MountPointInformation> SharesItems::GetMountPointInformation() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<MountPointInformation> shares;
        shares.reserve(rows_.size());
        for (const SharesItem& row : rows_)
            shares.emplace_back(row.GetName(), row.GetPath(), row.GetIsBuffered(), row.GetType());
        return shares;
    }

    void SharesItems::Load(const std::vector<MountPointInformation>& shares)
    {
        std::vector<SharesItem> rows;
        rows.reserve(shares.size());
        // Rows are built outside the lock; weak_from_this needs the list to be owned by a
        // shared_ptr, or the rows get no parent.
        for (const MountPointInformation& share : shares)
            rows.emplace_back(weak_from_this(), share.displayName, share.physicalRootPath, share.isBuffered, share.type);

        std::lock_guard<std::mutex> lock(mutex_);
        // Loaded and edited values are compared exactly. An identical, unedited reload leaves the
        // counter alone. A reload over pending edits differs, because the new rows have edited
        // equal to loaded, so the edits are dropped and the counter rises.
        if (rows == rows_)
            return;
        rows_ = std::move(rows);
        ++changeCounter_;
    }

    void SharesItems::AddOrReplace(const std::wstring& name, const std::wstring& path)
    {
        // The new row is unbuffered and has the file-system type. Replacing a row also replaces
        // its loaded values, so the row never looks modified by itself.
        SharesItem row(weak_from_this(), name, path, false, MountPointInformation::FileSystemType);

        std::lock_guard<std::mutex> lock(mutex_);
        const auto existing = std::find_if(rows_.begin(), rows_.end(), NamedAs(name));
        if (existing != rows_.end())
            *existing = std::move(row);
        else
            rows_.push_back(std::move(row));
        // The counter rises even when the replacement is identical.
        ++changeCounter_;
    }

    bool SharesItems::EditAt(int index, const std::wstring& name, const std::wstring& path)
    {
        bool nameChanged = false;
        bool pathChanged = false;
        SharesItem edited;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!IsInRange(index))
                return false;
            SharesItem& row = rows_[static_cast<std::size_t>(index)];
            nameChanged = row.AssignName(name);
            pathChanged = row.AssignPath(path);
            // The counter rises even when neither value changed.
            ++changeCounter_;
            edited = row;
        }
        // Told only after the lock is released: the listeners read the list again.
        if (nameChanged)
            OnSharesItemChanged(edited);
        // When both values changed, the parent is told twice. The copy is passed only because the
        // callback takes a row, which it ignores.
        if (pathChanged)
            OnSharesItemChanged(edited);
        return true;
    }

    bool SharesItems::RemoveAt(int index)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!IsInRange(index))
            return false;
        rows_.erase(rows_.begin() + index);
        ++changeCounter_;
        return true;
    }

    void SharesItems::OnSharesItemChanged(SharesItem&)
    {
        if (const auto parent = parent_.lock())
            parent->OnSharesItemsChanged();
    }

    bool SharesItems::IsInRange(int index) const
    {
        // This reads rows_, so callers hold mutex_; a negative index is rejected before the cast
        // to size_t.
        return index >= 0 && static_cast<std::size_t>(index) < rows_.size();
    }
}
