#pragma once

#include "Vantorel/Applications/TolvanrixModel/Settings/Bookmarks/BookmarksItem.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Vantorel::Applications::TolvanrixModel::Connect
{
    using Settings::Bookmarks::BookmarksItem;

    // Told of the connect form's changes (the connect view model).
    class IConnectChanged
    {
    public:
        virtual ~IConnectChanged() = default;
        virtual void IsSourceChanged(bool value) = 0;
        virtual void BookmarksChanged(const std::vector<BookmarksItem>& bookmarks) = 0;
        virtual void BookmarkSelectedChanged(std::int32_t value) = 0;
        virtual void TitleChanged(const std::string& value) = 0;
        virtual void ServerChanged(const std::string& value) = 0;
        virtual void UsernameChanged(const std::string& value) = 0;
        virtual void PasswordChanged(const std::string& value) = 0;
        virtual void CanConnectChanged(bool value) = 0;
        virtual void DataChannelProtocolPreferenceChanged(
            const std::optional<Core::Common::Channel::ChannelType>& value) = 0;
        virtual void AddToBookmarksChanged(bool value) = 0;
        virtual void ShowAdvancedOptionsChanged(bool value) = 0;
        virtual void SimulatedIOChanged(bool value) = 0;
        virtual void BufferSizeSelectedChanged(std::int32_t value) = 0;
    };

    // What the connect form needs of its owner (the root model).
    class IConnectParentCallbacks
    {
    public:
        virtual ~IConnectParentCallbacks() = default;

        // The settings' bookmarks in their stored order; changeCounter, when given, receives the list's
        // change counter.
        virtual std::vector<BookmarksItem> GetBookmarks(std::int32_t* changeCounter) = 0;
        virtual std::string GetLastServer() = 0;
        virtual std::string GetLastUsername() = 0;
        // Stores both in the general settings and saves "vantorel.settings".
        virtual void SetLastServerAndUsername(const std::string& server, const std::string& username) = 0;
        // Starts the connection in the background and returns at once; its failures reach the user
        // through the root model's error reporting.
        virtual void ConnectToServer(const std::string& server, const std::string& username,
                                     const std::string& password,
                                     const std::optional<Core::Common::Channel::ChannelType>& preferredChannelType,
                                     bool addToBookmarks, bool simulatedIO,
                                     const std::optional<std::int32_t>& socketBufferSize,
                                     const std::optional<std::int32_t>& maximumUdpSegmentSize) = 0;
    };

    // The "New Connection" form: server, credentials, the chosen bookmark and the advanced options.
    class IConnectModel
    {
    public:
        virtual ~IConnectModel() = default;

        // Null detaches the listener.
        virtual void SetConnectChanged(IConnectChanged* listener) = 0;
        virtual void Initialize(bool isSource) = 0;
        // False, and nothing happens, while server, user name or password is empty.
        virtual bool AttemptConnection() = 0;
        // Hands the listener, when set, a fresh connect bookmark list.
        virtual void RefreshBookmarks() = 0;
        virtual bool GetIsSource() const = 0;
        // A leading empty row (no bookmark), then the settings' bookmarks.
        virtual std::vector<BookmarksItem> GetBookmarks() = 0;
        virtual std::int32_t GetBookmarkSelected() const = 0;
        virtual void SetBookmarkSelected(std::int32_t value) = 0;
        virtual std::string GetTitle() const = 0;
        virtual void SetTitle(const std::string& value) = 0;
        virtual std::string GetServer() const = 0;
        virtual void SetServer(const std::string& value) = 0;
        virtual std::string GetUsername() const = 0;
        virtual void SetUsername(const std::string& value) = 0;
        virtual std::string GetPassword() const = 0;
        virtual void SetPassword(const std::string& value) = 0;
        virtual std::vector<std::string> GetBufferSizes() const = 0;
        virtual bool GetCanConnect() const = 0;
        virtual std::optional<Core::Common::Channel::ChannelType> GetDataChannelProtocolPreference() const = 0;
        virtual void SetDataChannelProtocolPreference(const std::optional<Core::Common::Channel::ChannelType>& value) = 0;
        virtual bool GetAddToBookmarks() const = 0;
        virtual void SetAddToBookmarks(bool value) = 0;
        virtual bool GetShowAdvancedOptions() const = 0;
        virtual void SetShowAdvancedOptions(bool value) = 0;
        virtual bool GetSimulatedIO() const = 0;
        virtual void SetSimulatedIO(bool value) = 0;
        virtual std::int32_t GetBufferSizeSelected() const = 0;
        virtual void SetBufferSizeSelected(std::int32_t value) = 0;
    };
}
