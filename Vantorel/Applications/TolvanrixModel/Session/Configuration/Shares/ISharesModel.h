#pragma once

#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Shares/SharesItem.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Vantorel::Applications::TolvanrixModel::Session::Configuration::Shares
{
    // Told of every change of the share list, with a copy of the rows and the list's change counter
    // (the shares view model, which skips a counter it has already applied).
    class ISharesChanged
    {
    public:
        virtual ~ISharesChanged() = default;
        virtual void SharesChanged(const std::vector<SharesItem>& rows, std::uint32_t changeCounter) = 0;
    };

    // What the shares model reports to the configuration that owns it.
    class ISharesParentCallbacks
    {
    public:
        virtual ~ISharesParentCallbacks() = default;
        virtual void OnSharesChanged() = 0;
    };

    // The editable copy of a server's shares.
    class ISharesModel
    {
    public:
        virtual ~ISharesModel() = default;

        // Null detaches the listener.
        virtual void SetSharesChanged(ISharesChanged* listener) = 0;
        // A copy of the rows; the list's change counter goes to changeCounter unless it is null.
        virtual std::vector<SharesItem> GetShares(std::uint32_t* changeCounter) const = 0;
        // The row is first emptied; false for an index outside the list.
        virtual bool GetShareAt(int index, SharesItem& row) const = 0;
        // The first row whose edited name equals the name without regard to (ASCII) case.
        virtual std::optional<int> FindShareByName(const std::wstring& name) const = 0;
        // A share of the same name in any case is replaced, loaded values included; otherwise the
        // share is appended. The path is stored with forward slashes.
        virtual void AddShare(const std::wstring& name, const std::wstring& path) = 0;
        // The users locked to that share, "'a', 'b'"; empty when none or when the users are gone.
        virtual std::string GetUsersDependentOnShare(int index) const = 0;
        // An index outside the list does nothing.
        virtual void RemoveShareAt(int index) = 0;
        // Name and path (forward slashes) of the row; an index outside the list does nothing.
        virtual void EditShare(int index, const std::wstring& name, const std::wstring& path) = 0;
    };
}
