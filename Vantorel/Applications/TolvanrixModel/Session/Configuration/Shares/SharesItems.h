#pragma once

#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Shares/SharesItem.h"
#include "Vantorel/Core/Types/IO/MountPointInformation.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Vantorel::Applications::TolvanrixModel::Session::Configuration::Shares
{
    // Told when a row's value was edited (the shares model).
    class ISharesItemsParentCallbacks
    {
    public:
        virtual ~ISharesItemsParentCallbacks() = default;
        virtual void OnSharesItemsChanged() = 0;
    };

    // The ordered share rows with a counter that rises with every change made through the list. A
    // load replaces the rows on the model's worker while the window reads them, so the rows sit
    // behind a lock that is never held while anyone is told.
    class SharesItems : public ISharesItemParentCallbacks, public std::enable_shared_from_this<SharesItems>
    {
    public:
        SharesItems() = default;
        SharesItems(const SharesItems&) = delete;
        SharesItems& operator=(const SharesItems&) = delete;

        void SetParent(std::weak_ptr<ISharesItemsParentCallbacks> parent);

        std::vector<SharesItem> GetRows(std::uint32_t* changeCounter) const;
        std::uint32_t GetChangeCounter() const;
        bool GetRowAt(int index, SharesItem& row) const;
        std::optional<int> FindByName(const std::wstring& name) const;
        bool IsAnyRowModified() const;
        // The edited values of every row, in order.
        std::vector<Core::Types::IO::MountPointInformation> GetMountPointInformation() const;

        // One row per share, loaded and edited alike; the counter rises only when the rows differ.
        void Load(const std::vector<Core::Types::IO::MountPointInformation>& shares);
        // Replaces the first row of the same name in any case, else appends; the counter rises.
        void AddOrReplace(const std::wstring& name, const std::wstring& path);
        // Edits name and path of the row, telling this list of each value that changed, and raises the
        // counter. False for an index outside the list.
        bool EditAt(int index, const std::wstring& name, const std::wstring& path);
        // False for an index outside the list.
        bool RemoveAt(int index);

        void OnSharesItemChanged(SharesItem& row) override;

    private:
        bool IsInRange(int index) const;

        std::weak_ptr<ISharesItemsParentCallbacks> parent_;
        mutable std::mutex mutex_;
        std::vector<SharesItem> rows_;
        std::uint32_t changeCounter_ = 0;
    };
}
