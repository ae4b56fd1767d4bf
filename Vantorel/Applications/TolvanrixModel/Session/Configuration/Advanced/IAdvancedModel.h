#pragma once

#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Types/Network/ConnectionConfiguration.h"

#include <optional>

namespace Vantorel::Applications::TolvanrixModel::Session::Configuration::Advanced
{
    // The data channel a server asks of a client that connects without choosing one; none means the
    // server has no preference.
    using DataChannelProtocolPreference = std::optional<Core::Common::Channel::ChannelType>;

    // Told after every load and every real change of the preference (the advanced view model).
    class IAdvancedChanged
    {
    public:
        virtual ~IAdvancedChanged() = default;
        virtual void AdvancedChanged() = 0;
    };

    // What the advanced model reports to the configuration that owns it.
    class IAdvancedParentCallbacks
    {
    public:
        virtual ~IAdvancedParentCallbacks() = default;
        virtual void OnAdvancedChanged() = 0;
    };

    // The editable copy of a server's data-channel preference.
    class IAdvancedModel
    {
    public:
        virtual ~IAdvancedModel() = default;

        // Null detaches the listener.
        virtual void SetAdvancedChanged(IAdvancedChanged* listener) = 0;
        // The edited preference in the form the server stores it.
        virtual Core::Types::Network::ConnectionConfiguration GetConnectionConfiguration() const = 0;
        virtual DataChannelProtocolPreference GetDataChannelProtocolPreference() const = 0;
        virtual void SetDataChannelProtocolPreference(DataChannelProtocolPreference preference) = 0;
    };
}
