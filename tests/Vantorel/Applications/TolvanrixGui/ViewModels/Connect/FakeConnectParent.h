/*
 * Stands in for the root model behind ConnectModel: it serves bookmarks and the last server and
 * username from public fields a test fills, keeps the last values the model writes back, and
 * records each connect call as a Request. Tests inspect requests or ConnectedServers to see what
 * was asked, and set connectFailure to make ConnectToServer throw.
 */
#pragma once

#include "Vantorel/Applications/TolvanrixModel/Connect/ConnectModel.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace GuiTests
{
    // The root model's side of the connect form: the bookmarks and last values it serves, and the
    // requests it receives.
    class FakeConnectParent : public Vantorel::Applications::TolvanrixModel::Connect::IConnectParentCallbacks
    {
    public:
        using BookmarksItem = Vantorel::Applications::TolvanrixModel::Connect::BookmarksItem;
        using ChannelType = Vantorel::Core::Common::Channel::ChannelType;

        // Holds the arguments of one ConnectToServer call; the final optional argument is not
        // kept.
        struct Request
        {
            std::string server;
            std::string username;
            std::string password;
            std::optional<ChannelType> preference;
            bool addToBookmarks = false;
            bool simulatedIO = false;
            std::optional<std::int32_t> socketBufferSize;
        };

        std::vector<BookmarksItem> GetBookmarks(std::int32_t* changeCounter) override
        {
            // A non-null counter is set to 0 on every call, whatever edits a test made to
            // bookmarks; a null pointer is allowed.
            if (changeCounter)
                *changeCounter = 0;
            return bookmarks;
        }
        std::string GetLastServer() override { return lastServer; }
        std::string GetLastUsername() override { return lastUsername; }
        void SetLastServerAndUsername(const std::string& server, const std::string& username) override
        {
            lastServer = server;
            lastUsername = username;
        }
        void ConnectToServer(const std::string& server, const std::string& username, const std::string& password,
                             const std::optional<ChannelType>& preference, bool addToBookmarks, bool simulatedIO,
                             const std::optional<std::int32_t>& socketBufferSize,
                             const std::optional<std::int32_t>&) override
        {
            // The hook runs before recording, so a throwing hook leaves requests unchanged.
            if (connectFailure)
                connectFailure();
            requests.push_back({server, username, password, preference, addToBookmarks, simulatedIO, socketBufferSize});
        }

        std::vector<BookmarksItem> bookmarks;
        std::string lastServer;
        std::string lastUsername;
        std::function<void()> connectFailure;
        std::vector<Request> requests;

        // The server of each recorded request, in call order.
        std::vector<std::string> ConnectedServers() const
        {
            std::vector<std::string> servers;
            for (const Request& request : requests)
                servers.push_back(request.server);
            return servers;
        }
    };
}
