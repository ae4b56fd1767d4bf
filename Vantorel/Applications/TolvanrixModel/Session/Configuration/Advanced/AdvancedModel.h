#pragma once

#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Advanced/IAdvancedModel.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace Vantorel::Applications::TolvanrixModel::Session::Configuration::Advanced
{
    // Keeps the preference as last loaded beside the edited one; it is modified while they differ.
    // The load and the save read it on the model's worker while the window edits it, so the two
    // values sit behind a lock that is never held while anyone is told.
    class AdvancedModel : public IAdvancedModel, public std::enable_shared_from_this<AdvancedModel>
    {
    public:
        AdvancedModel() = default;
        AdvancedModel(const AdvancedModel&) = delete;
        AdvancedModel& operator=(const AdvancedModel&) = delete;

        void SetParent(std::weak_ptr<IAdvancedParentCallbacks> parent);

        void SetAdvancedChanged(IAdvancedChanged* listener) override;
        Core::Types::Network::ConnectionConfiguration GetConnectionConfiguration() const override;
        DataChannelProtocolPreference GetDataChannelProtocolPreference() const override;
        // Setting the loaded value again leaves the model unmodified.
        void SetDataChannelProtocolPreference(DataChannelProtocolPreference preference) override;

        // Both values take the server's preference; the parent and listener are told even when
        // nothing changed.
        void LoadAdvancedInformation(const Core::Types::Network::AdvancedInformation& information);
        bool IsModified() const;

    private:
        void Notify();

        std::weak_ptr<IAdvancedParentCallbacks> parent_;
        std::atomic<IAdvancedChanged*> listener_{nullptr};
        mutable std::mutex mutex_;
        DataChannelProtocolPreference loadedPreference_;
        DataChannelProtocolPreference preference_;
    };
}
