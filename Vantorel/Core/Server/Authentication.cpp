/*
 * Joins the host's login check to the server's own steps. Each login form asks the host's user
 * management. CompleteLogin then turns a refusal or an empty account into CredentialsRefused, and
 * otherwise fills the session's mount point list from the shares. The announced operating system
 * comes from the platform name, unless a demo.config file overrides it; the file is read afresh on
 * every call.
 */
#include "Vantorel/Core/Server/Authentication.h"

#include "Pal/IO/FileSystem.h"
#include "Pal/IO/Path.h"
#include "Pal/RuntimeException.h"
#include "Pal/SystemUtilities.h"
#include "Pal/Xml/Xml.h"
#include "Vantorel/Core/Common/User/UserAccountData.h"
#include "Vantorel/Core/Paths.h"
#include "Vantorel/Core/Server/HostCallbacks.h"
#include "Vantorel/Core/Server/IUserManagementCallback.h"
#include "Vantorel/Core/Server/Session/IInitialAuthenticationCallbacksForRpc.h"
#include "Vantorel/Core/Server/Shares.h"

#include <tinyxml2.h>

namespace Vantorel::Core::Server
{
    namespace
    {
        // Only read: a login must not need a writable machine-wide folder.
        std::wstring DemoConfigPath()
        {
            return Pal::IO::Combine(Paths::GetProductDataFolder(), L"demo.config");
        }

        std::string ReadServerOperatingSystemName()
        {
            // The platform name is returned whenever the file is absent, has no root element or
            // lacks a ServerOperatingSystem element with text.
            std::string name = Pal::GetOperatingSystemName();
            const std::wstring path = DemoConfigPath();
            if (!Pal::IO::Exists(path))
                return name;

            tinyxml2::XMLDocument document;
            Pal::Xml::LoadFile(path, document);
            const tinyxml2::XMLElement* const root = document.FirstChildElement();
            if (root == nullptr)
                return name;
            const tinyxml2::XMLElement* const element = Pal::Xml::FindFirstElement(root, "ServerOperatingSystem");
            // An element with no text, such as an empty ServerOperatingSystem tag, gives null here
            // and keeps the platform name.
            if (element != nullptr && element->GetText() != nullptr)
                name = element->GetText();
            return name;
        }

        void CompleteLogin(bool accepted, const Shares& shares, const Common::User::UserAccountData& account,
                           std::vector<std::wstring>& mountPoints)
        {
            // Both checks are needed: a host that answers true but leaves the account empty is
            // still refused, with the same text as a wrong password.
            if (!accepted || account.IsEmpty())
                throw Session::CredentialsRefused("Cannot validate user.");
            // Mount points are computed only after the account is known to be accepted and
            // non-empty.
            mountPoints = shares.GetLoginMountPoints(account);
        }
    }

    Types::Network::OperatingSystemType GetServerOperatingSystem()
    {
        // A name from demo.config that is not a known one fails in this conversion, not while the
        // file is read.
        return Types::Network::OperatingSystemTypeFromName(ReadServerOperatingSystemName());
    }

    void AuthenticateUser(const HostCallbacks& callbacks, const Shares& shares,
                          const Types::Identifiers::ServerApplicationID& serverId,
                          const std::optional<Pal::Guid>& clientApplicationId, const std::string& userName,
                          const std::string& password, const std::string& clientEndpoint,
                          Common::User::UserAccountData& account,
                          std::optional<Types::Identifiers::ConnectionID>& connectionId,
                          std::vector<std::wstring>& mountPoints)
    {
        IUserManagementCallback& userManagement = callbacks.UserManagement();
        // The server's limits are read at each login and passed to the host together with the
        // client's endpoint; the host fills account and connectionId.
        const bool accepted = userManagement.AuthenticateUser(serverId, clientApplicationId, userName, password,
                                                              clientEndpoint, callbacks.GetServerLimits(), account,
                                                              connectionId);
        CompleteLogin(accepted, shares, account, mountPoints);
    }

    void AuthenticateUserDirect(const HostCallbacks& callbacks, const Shares& shares,
                                const Types::Identifiers::ServerApplicationID& serverId,
                                const Pal::Guid& clientApplicationId, const std::string& userName,
                                const Types::Identifiers::ConnectionID& connectionId,
                                Common::User::UserAccountData& account, std::vector<std::wstring>& mountPoints)
    {
        IUserManagementCallback& userManagement = callbacks.UserManagement();
        // There is no password or endpoint here; the host checks the earlier connection identifier
        // instead, and no new identifier is handed out.
        const bool accepted =
            userManagement.AuthenticateUserDirect(serverId, clientApplicationId, userName, connectionId, account);
        CompleteLogin(accepted, shares, account, mountPoints);
    }
}
