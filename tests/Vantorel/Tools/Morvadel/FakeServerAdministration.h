#pragma once

#include "Vantorel/Tools/Morvadel/IServerAdministration.h"

#include <optional>
#include <string>
#include <vector>

namespace MorvadelTests
{
    // A server that answers from its lists and records every request in order.
    class FakeServerAdministration : public Morvadel::IServerAdministration
    {
    public:
        std::vector<Vantorel::Core::Types::IO::MountPointInformation> GetMountPointInformation() override;
        std::vector<Vantorel::Core::Common::User::UserAccountData> GetUserAccountData() override;
        void SetMountPointInformation(
            const std::vector<Vantorel::Core::Types::IO::MountPointInformation>& shares) override;
        void SetUserAccountData(const std::vector<Vantorel::Core::Common::User::UserAccountData>& users,
                                bool replaceAll) override;

        // What the server holds and answers with.
        std::vector<Vantorel::Core::Types::IO::MountPointInformation> shares;
        std::vector<Vantorel::Core::Common::User::UserAccountData> users;

        // "getMountPointInformation", "getUserAccountData", "setMountPointInformation",
        // "setUserAccountData" in the order they came.
        std::vector<std::string> requests;
        std::optional<bool> lastReplaceAll;
        // When set, a send fails with this text.
        std::string failSendsWith;
    };
}
