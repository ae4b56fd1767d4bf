/*
 * Presents one model setting, the preferred data channel protocol, as three radio-button
 * properties for QML: no preference, UDP and TCP. Each getter reads the whole preference and tests
 * for its own choice, and each setter writes only when set to true. The model's change
 * notification re-emits all three notify signals on the GUI thread, since one change can clear one
 * button and check another.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/Configuration/Advanced/AdvancedViewModel.h"

#include "Vantorel/Applications/TolvanrixGui/ViewModels/ModelCalls.h"

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::Configuration::Advanced
{
    using Core::Common::Channel::ChannelType;

    AdvancedViewModel::AdvancedViewModel(const std::shared_ptr<IAdvancedModel>& model, QObject* parent)
        : QObject(parent), model_(model)
    {
        AttachListener(model, &IAdvancedModel::SetAdvancedChanged, this);
    }

    AdvancedViewModel::~AdvancedViewModel()
    {
        DetachListener(model_, &IAdvancedModel::SetAdvancedChanged);
    }

    std::optional<AdvancedViewModel::DataChannelProtocolPreference> AdvancedViewModel::ReadPreference() const
    {
        using Preference = std::optional<DataChannelProtocolPreference>;
        // The outer optional is empty when the model is gone or the read throws, and an empty
        // inner one means no preference. When the model is gone, all three getters give false.
        return ReadFromModel(model_, Preference(), [](auto& model) -> Preference {
            return model.GetDataChannelProtocolPreference();
        });
    }

    void AdvancedViewModel::WritePreference(const DataChannelProtocolPreference& preference)
    {
        // With no failure handler, a write that throws is dropped without a log.
        WriteToModel(model_, [&](auto& model) {
            model.SetDataChannelProtocolPreference(preference);
        });
    }

    bool AdvancedViewModel::GetPreferenceNoneSelected() const
    {
        const auto preference = ReadPreference();
        return preference && !preference->has_value();
    }

    void AdvancedViewModel::SetPreferenceNoneSelected(bool value)
    {
        // False writes nothing; the preference changes only when a choice is selected.
        if (value)
        {
            WritePreference(std::nullopt);
        }
    }

    bool AdvancedViewModel::GetPreferenceUdpSelected() const
    {
        const auto preference = ReadPreference();
        return preference && preference->has_value() && **preference == ChannelType::Udt;
    }

    void AdvancedViewModel::SetPreferenceUdpSelected(bool value)
    {
        if (value)
        {
            // The UDP choice is stored as ChannelType::Udt.
            WritePreference(ChannelType::Udt);
        }
    }

    bool AdvancedViewModel::GetPreferenceTcpSelected() const
    {
        const auto preference = ReadPreference();
        return preference && preference->has_value() && **preference == ChannelType::Tcp;
    }

    void AdvancedViewModel::SetPreferenceTcpSelected(bool value)
    {
        if (value)
        {
            WritePreference(ChannelType::Tcp);
        }
    }

    void AdvancedViewModel::AdvancedChanged()
    {
        threadingHelper_.InvokeNoThrowConst(
            [this] {
                emit PreferenceNoneSelectedSignal();
                emit PreferenceUdpSelectedSignal();
                emit PreferenceTcpSelectedSignal();
            },
            "AdvancedViewModel::AdvancedChanged");
    }
}
