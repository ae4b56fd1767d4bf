#pragma once

#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Shares/ISharesModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Shares/SharesItems.h"
#include "Vantorel/Core/Types/IO/MountPointInformation.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Vantorel::Applications::TolvanrixModel::Session::Configuration::Users
{
    class IUsersModel;
}

namespace Vantorel::Applications::TolvanrixModel::Session::Configuration::Shares
{
    // The shares of one server's configuration as the administrator edits them. It is modified once a
    // share was added or removed since the last load, or while a row differs from its loaded values.
    class SharesModel : public ISharesModel,
                        public ISharesItemsParentCallbacks,
                        public std::enable_shared_from_this<SharesModel>
    {
    public:
        // Makes the model together with its rows, whose parent it is.
        static std::shared_ptr<SharesModel> Create();

        SharesModel();
        SharesModel(const SharesModel&) = delete;
        SharesModel& operator=(const SharesModel&) = delete;

        void SetParent(std::weak_ptr<ISharesParentCallbacks> parent);
        void SetUsersModel(std::weak_ptr<Users::IUsersModel> users);

        void SetSharesChanged(ISharesChanged* listener) override;
        std::vector<SharesItem> GetShares(std::uint32_t* changeCounter) const override;
        bool GetShareAt(int index, SharesItem& row) const override;
        std::optional<int> FindShareByName(const std::wstring& name) const override;
        void AddShare(const std::wstring& name, const std::wstring& path) override;
        std::string GetUsersDependentOnShare(int index) const override;
        void RemoveShareAt(int index) override;
        void EditShare(int index, const std::wstring& name, const std::wstring& path) override;

        // The load: the rows take the server's shares and the model is no longer modified.
        void SetMountPointInformation(const std::vector<Core::Types::IO::MountPointInformation>& shares);
        // The edited values of every row, in order: what a save sends.
        std::vector<Core::Types::IO::MountPointInformation> GetMountPointInformation() const;
        bool IsModified() const;

        // A row's value changed: the parent is told, the listener is not.
        void OnSharesItemsChanged() override;

    private:
        // The parent is told, then the listener with the rows.
        void OnSharesChanged();

        std::weak_ptr<ISharesParentCallbacks> parent_;
        std::atomic<ISharesChanged*> listener_{nullptr};
        std::weak_ptr<Users::IUsersModel> users_;
        std::shared_ptr<SharesItems> items_;
        std::atomic<bool> structureChanged_{false};
    };
}
