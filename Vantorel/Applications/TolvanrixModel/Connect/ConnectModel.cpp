/*
 * Holds the connect dialog's fields and tells the listener of each change. The setters go through
 * AssignIfChanged, so only real changes are reported, and each change of server, user name or
 * password is followed by CanConnectChanged. Bookmarks come from the parent after one empty row
 * that stands for no bookmark; choosing a row fills server and user name and clears the password.
 * Initialize refreshes the bookmarks and then restores the last server and user name from the
 * settings. The parent is held weakly: without it the list is only the empty row, and connecting
 * sends nothing.
 */
#include "Vantorel/Applications/TolvanrixModel/Connect/ConnectModel.h"

#include "Vantorel/Applications/TolvanrixModel/AssignIfChanged.h"

namespace Vantorel::Applications::TolvanrixModel::Connect
{
    using Core::Common::Channel::ChannelType;

    void ConnectModel::SetParentCallbacks(std::weak_ptr<IConnectParentCallbacks> parent)
    {
        parent_ = std::move(parent);
    }

    void ConnectModel::SetConnectChanged(IConnectChanged* listener)
    {
        // The listener may be null; every notice below checks it first.
        listener_ = listener;
    }

    void ConnectModel::Initialize(bool isSource)
    {
        // Only a real change of isSource is reported, but the bookmarks and the stored settings
        // are read again on every call.
        if (AssignIfChanged(isSource_, isSource) && listener_)
            listener_->IsSourceChanged(isSource_);
        RefreshBookmarks();
        LoadFromSettings();
    }

    std::optional<std::int32_t> ConnectModel::SocketBufferSizeOfRow(std::int32_t row)
    {
        static constexpr std::int32_t mebibytes[] = {16, 32, 64};
        // Row 0 is "Auto (default)" in GetBufferSizes and gives no size. Rows 1 to 3 match "16",
        // "32" and "64"; for example, row 2 gives 32 << 20 = 33554432 bytes.
        if (row < 1 || row > 3)
            return std::nullopt;
        return mebibytes[row - 1] << 20;
    }

    bool ConnectModel::AttemptConnection()
    {
        // Nothing is sent unless server, user name and password are all filled in.
        if (!GetCanConnect())
            return false;
        if (auto parent = parent_.lock())
        {
            // Stored first, so the last server and user name survive a connection that fails.
            parent->SetLastServerAndUsername(server_, username_);
            parent->ConnectToServer(server_, username_, password_, dataChannelProtocolPreference_, addToBookmarks_,
                                    simulatedIO_, SocketBufferSizeOfRow(bufferSizeSelected_), std::nullopt);
        }
        // True once the fields were complete, even when no parent was there to take the
        // connection.
        return true;
    }

    void ConnectModel::RefreshBookmarks()
    {
        if (listener_)
            listener_->BookmarksChanged(GetBookmarks());
    }

    std::vector<BookmarksItem> ConnectModel::GetBookmarks()
    {
        // The default first row is the no-bookmark entry, so selection index i means the stored
        // bookmark i - 1, and 0 means none.
        std::vector<BookmarksItem> rows(1);
        if (auto parent = parent_.lock())
        {
            const std::vector<BookmarksItem> stored = parent->GetBookmarks(nullptr);
            rows.insert(rows.end(), stored.begin(), stored.end());
        }
        return rows;
    }

    void ConnectModel::LoadFromSettings()
    {
        auto parent = parent_.lock();
        if (!parent)
            return;
        const std::string lastUsername = parent->GetLastUsername();
        const std::string lastServer = parent->GetLastServer();

        const BookmarksItem last{lastServer, lastUsername};
        const auto rows = GetBookmarks();
        // Stays 0, the no-bookmark row, unless a row is the same bookmark as the last server and
        // user name; the first such row wins.
        std::int32_t match = 0;
        for (std::size_t i = 0; i < rows.size(); ++i)
        {
            if (rows[i].IsSameBookmark(last))
            {
                match = static_cast<std::int32_t>(i);
                break;
            }
        }
        // Selecting runs ApplySelectedBookmark. It fills server and user name (or clears them for
        // row 0) and clears the password before the stored values are applied below.
        if (match != bookmarkSelected_)
            StoreBookmarkSelected(match);

        // Shown even when they match no bookmark; the stored letters win over the bookmark's.
        if (!lastServer.empty() && AssignIfChanged(server_, lastServer) && listener_)
        {
            listener_->ServerChanged(server_);
            listener_->CanConnectChanged(GetCanConnect());
        }
        if (!lastUsername.empty() && AssignIfChanged(username_, lastUsername) && listener_)
        {
            listener_->UsernameChanged(username_);
            listener_->CanConnectChanged(GetCanConnect());
        }
    }

    void ConnectModel::StoreBookmarkSelected(std::int32_t value)
    {
        // Stored without a comparison; SetBookmarkSelected and LoadFromSettings compare before
        // calling.
        bookmarkSelected_ = value;
        if (listener_)
            listener_->BookmarkSelectedChanged(bookmarkSelected_);
        ApplySelectedBookmark();
    }

    void ConnectModel::ApplySelectedBookmark()
    {
        const auto rows = GetBookmarks();
        // Row 0, negative values and indices past the end all clear server and user name. For
        // example, 5 with three rows clears them.
        if (bookmarkSelected_ > 0 && static_cast<std::size_t>(bookmarkSelected_) < rows.size())
        {
            const BookmarksItem row = rows[static_cast<std::size_t>(bookmarkSelected_)];
            SetServer(row.server);
            SetUsername(row.username);
        }
        else
        {
            SetServer(std::string());
            SetUsername(std::string());
        }
        // The password is cleared on every selection, so each bookmark needs it typed again.
        SetPassword(std::string());
        // Sent once more even when the setters above changed nothing, so the view always gets a
        // fresh answer after a selection.
        if (listener_)
            listener_->CanConnectChanged(GetCanConnect());
    }

    bool ConnectModel::GetIsSource() const { return isSource_; }

    std::int32_t ConnectModel::GetBookmarkSelected() const { return bookmarkSelected_; }

    void ConnectModel::SetBookmarkSelected(std::int32_t value)
    {
        // Choosing the current row again does not reapply it, so a typed password stays.
        if (value != bookmarkSelected_)
            StoreBookmarkSelected(value);
    }

    std::string ConnectModel::GetTitle() const { return title_; }

    void ConnectModel::SetTitle(const std::string& value)
    {
        if (AssignIfChanged(title_, value) && listener_)
            listener_->TitleChanged(title_);
    }

    std::string ConnectModel::GetServer() const { return server_; }

    void ConnectModel::SetServer(const std::string& value)
    {
        if (AssignIfChanged(server_, value) && listener_)
        {
            listener_->ServerChanged(server_);
            listener_->CanConnectChanged(GetCanConnect());
        }
    }

    std::string ConnectModel::GetUsername() const { return username_; }

    void ConnectModel::SetUsername(const std::string& value)
    {
        if (AssignIfChanged(username_, value) && listener_)
        {
            listener_->UsernameChanged(username_);
            listener_->CanConnectChanged(GetCanConnect());
        }
    }

    std::string ConnectModel::GetPassword() const { return password_; }

    void ConnectModel::SetPassword(const std::string& value)
    {
        if (AssignIfChanged(password_, value) && listener_)
        {
            listener_->PasswordChanged(password_);
            listener_->CanConnectChanged(GetCanConnect());
        }
    }

    std::vector<std::string> ConnectModel::GetBufferSizes() const
    {
        // Index 0 of this list maps to no explicit size in SocketBufferSizeOfRow; the other labels
        // are the mebibyte counts of rows 1 to 3.
        return {"Auto (default)", "16", "32", "64"};
    }

    bool ConnectModel::GetCanConnect() const
    {
        // Any non-empty text counts, including only spaces.
        return !server_.empty() && !username_.empty() && !password_.empty();
    }

    std::optional<ChannelType> ConnectModel::GetDataChannelProtocolPreference() const
    {
        return dataChannelProtocolPreference_;
    }

    void ConnectModel::SetDataChannelProtocolPreference(const std::optional<ChannelType>& value)
    {
        // Going from no preference to a set one, or back, counts as a change.
        if (AssignIfChanged(dataChannelProtocolPreference_, value) && listener_)
            listener_->DataChannelProtocolPreferenceChanged(dataChannelProtocolPreference_);
    }

    bool ConnectModel::GetAddToBookmarks() const { return addToBookmarks_; }

    void ConnectModel::SetAddToBookmarks(bool value)
    {
        if (AssignIfChanged(addToBookmarks_, value) && listener_)
            listener_->AddToBookmarksChanged(addToBookmarks_);
    }

    bool ConnectModel::GetShowAdvancedOptions() const { return showAdvancedOptions_; }

    void ConnectModel::SetShowAdvancedOptions(bool value)
    {
        if (AssignIfChanged(showAdvancedOptions_, value) && listener_)
            listener_->ShowAdvancedOptionsChanged(showAdvancedOptions_);
    }

    bool ConnectModel::GetSimulatedIO() const { return simulatedIO_; }

    void ConnectModel::SetSimulatedIO(bool value)
    {
        if (AssignIfChanged(simulatedIO_, value) && listener_)
            listener_->SimulatedIOChanged(simulatedIO_);
    }

    std::int32_t ConnectModel::GetBufferSizeSelected() const { return bufferSizeSelected_; }

    void ConnectModel::SetBufferSizeSelected(std::int32_t value)
    {
        // Stored without a range check; a row outside 1 to 3 gives no buffer size when connecting,
        // just like Auto.
        if (AssignIfChanged(bufferSizeSelected_, value) && listener_)
            listener_->BufferSizeSelectedChanged(bufferSizeSelected_);
    }
}
