/*
 * Wraps the share rows with a structure flag and routes their changes upward. Adding, removing and
 * loading set or clear the flag and then run OnSharesChanged. That tells the parent first, then
 * the listener with a copy of the rows and their counter. An edit of a row's values reaches the
 * parent through the rows and again through OnSharesChanged.
 */
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Shares/SharesModel.h"

#include "Pal/Text/PathText.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Users/IUsersModel.h"

#include <utility>

namespace Vantorel::Applications::TolvanrixModel::Session::Configuration::Shares
{
    std::shared_ptr<SharesModel> SharesModel::Create()
    {
        auto model = std::make_shared<SharesModel>();
        // This is done after construction because the model can hand out a weak pointer to itself
        // only once a shared_ptr owns it.
        model->items_->SetParent(model);
        return model;
    }

    SharesModel::SharesModel()
        : items_(std::make_shared<SharesItems>())
    {
    }

    void SharesModel::SetParent(std::weak_ptr<ISharesParentCallbacks> parent)
    {
        parent_ = std::move(parent);
    }

    void SharesModel::SetUsersModel(std::weak_ptr<Users::IUsersModel> users)
    {
        users_ = std::move(users);
    }

    void SharesModel::SetSharesChanged(ISharesChanged* listener)
    {
        listener_ = listener;
    }

    std::vector<SharesItem> SharesModel::GetShares(std::uint32_t* changeCounter) const
    {
        return items_->GetRows(changeCounter);
    }

    bool SharesModel::GetShareAt(int index, SharesItem& row) const
    {
        return items_->GetRowAt(index, row);
    }

    std::optional<int> SharesModel::FindShareByName(const std::wstring& name) const
    {
        return items_->FindByName(name);
    }

    void SharesModel::AddShare(const std::wstring& name, const std::wstring& path)
    {
        items_->AddOrReplace(name, Pal::IO::WithForwardSlashes(path));
        // The flag is needed because a replacing row's loaded values equal its edited ones, so
        // only this flag keeps the model modified.
        structureChanged_ = true;
        OnSharesChanged();
    }

    std::string SharesModel::GetUsersDependentOnShare(int index) const
    {
        if (const auto users = users_.lock())
            return users->GetUsersDependentOnShare(index);
        return std::string();
    }

    void SharesModel::RemoveShareAt(int index)
    {
        if (!items_->RemoveAt(index))
            return;
        structureChanged_ = true;
        OnSharesChanged();
    }

    // For a valid index the parent hears once per changed value through the rows, then once more
    // here. Even when nothing changed, it hears once and the listener gets the rows.
    void SharesModel::EditShare(int index, const std::wstring& name, const std::wstring& path)
    {
        // An edit leaves the structure alone: the row itself knows it differs from what was loaded.
        if (items_->EditAt(index, name, Pal::IO::WithForwardSlashes(path)))
            OnSharesChanged();
    }

    void SharesModel::SetMountPointInformation(const std::vector<Core::Types::IO::MountPointInformation>& shares)
    {
        items_->Load(shares);
        // The flag is cleared after the rows are replaced. OnSharesChanged runs even when the rows
        // were equal and the counter did not rise.
        structureChanged_ = false;
        OnSharesChanged();
    }

    std::vector<Core::Types::IO::MountPointInformation> SharesModel::GetMountPointInformation() const
    {
        return items_->GetMountPointInformation();
    }

    bool SharesModel::IsModified() const
    {
        // Removing a share and adding it back still counts as modified until the next load.
        return structureChanged_ || items_->IsAnyRowModified();
    }

    void SharesModel::OnSharesItemsChanged()
    {
        if (const auto parent = parent_.lock())
            parent->OnSharesChanged();
    }

    void SharesModel::OnSharesChanged()
    {
        if (const auto parent = parent_.lock())
            parent->OnSharesChanged();
        // The listener is loaded once into a local, so the check and the call use the same pointer
        // even if it is detached meanwhile.
        if (ISharesChanged* listener = listener_)
        {
            std::uint32_t changeCounter = 0;
            const std::vector<SharesItem> rows = items_->GetRows(&changeCounter);
            listener->SharesChanged(rows, changeCounter);
        }
    }
}
