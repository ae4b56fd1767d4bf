/*
 * Keeps the "New Connection" form's fields in memory for the view model, which attaches through
 * SetConnectChanged and has a notification for every field it can set. The form reaches its owner
 * only through IConnectParentCallbacks, held weakly. That interface supplies the bookmarks and the
 * last server and user name, and takes the connection request with the advanced options.
 * SetParentCallbacks exists only on the concrete class, so only code holding ConnectModel itself
 * can connect it to its owner.
 */
#pragma once

#include "Vantorel/Applications/TolvanrixModel/Connect/IConnectModel.h"

#include <memory>

namespace Vantorel::Applications::TolvanrixModel::Connect
{
    // The "New Connection" form. The root model keeps one for its whole life, so the choices made
    // stay in memory between openings of the window; nothing is written to disk here.
    class ConnectModel : public IConnectModel
    {
    public:
        void SetParentCallbacks(std::weak_ptr<IConnectParentCallbacks> parent);

        void SetConnectChanged(IConnectChanged* listener) override;
        void Initialize(bool isSource) override;
        bool AttemptConnection() override;
        void RefreshBookmarks() override;
        bool GetIsSource() const override;
        std::vector<BookmarksItem> GetBookmarks() override;
        std::int32_t GetBookmarkSelected() const override;
        void SetBookmarkSelected(std::int32_t value) override;
        std::string GetTitle() const override;
        void SetTitle(const std::string& value) override;
        std::string GetServer() const override;
        void SetServer(const std::string& value) override;
        std::string GetUsername() const override;
        void SetUsername(const std::string& value) override;
        std::string GetPassword() const override;
        void SetPassword(const std::string& value) override;
        // The rows that bufferSizeSelected_ picks from; SocketBufferSizeOfRow turns a chosen row
        // into the socket buffer size.
        std::vector<std::string> GetBufferSizes() const override;
        // No field backs it, so it is worked out from the other fields rather than stored or set.
        bool GetCanConnect() const override;
        std::optional<Core::Common::Channel::ChannelType> GetDataChannelProtocolPreference() const override;
        void SetDataChannelProtocolPreference(const std::optional<Core::Common::Channel::ChannelType>& value) override;
        bool GetAddToBookmarks() const override;
        void SetAddToBookmarks(bool value) override;
        bool GetShowAdvancedOptions() const override;
        void SetShowAdvancedOptions(bool value) override;
        bool GetSimulatedIO() const override;
        void SetSimulatedIO(bool value) override;
        std::int32_t GetBufferSizeSelected() const override;
        void SetBufferSizeSelected(std::int32_t value) override;

        // The socket buffer size of a row of the buffer-size table: none for "Auto" and unknown rows.
        static std::optional<std::int32_t> SocketBufferSizeOfRow(std::int32_t row);

    private:
        void LoadFromSettings();
        void ApplySelectedBookmark();
        void StoreBookmarkSelected(std::int32_t value);

        // Weak, so the form never keeps its owner alive; each call to the owner must lock it first
        // and find it still there.
        std::weak_ptr<IConnectParentCallbacks> parent_;
        // Not owned; null while no listener is attached.
        IConnectChanged* listener_ = nullptr;
        bool isSource_ = false;
        // An index into GetBookmarks' list, whose row 0 is the empty row, so the default selects
        // no bookmark.
        std::int32_t bookmarkSelected_ = 0;
        std::string title_;
        std::string server_;
        std::string username_;
        std::string password_;
        // Empty when there is no preferred data channel type.
        std::optional<Core::Common::Channel::ChannelType> dataChannelProtocolPreference_;
        bool addToBookmarks_ = false;
        bool showAdvancedOptions_ = false;
        bool simulatedIO_ = false;
        std::int32_t bufferSizeSelected_ = 0;
    };
}
