/*
 * Every read and write of the two preferences takes the mutex. Notify runs only after the lock is
 * released and tells the parent before the listener.
 */
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Advanced/AdvancedModel.h"

#include <utility>

namespace Vantorel::Applications::TolvanrixModel::Session::Configuration::Advanced
{
    void AdvancedModel::SetParent(std::weak_ptr<IAdvancedParentCallbacks> parent)
    {
        parent_ = std::move(parent);
    }

    void AdvancedModel::SetAdvancedChanged(IAdvancedChanged* listener)
    {
        listener_ = listener;
    }

    Core::Types::Network::ConnectionConfiguration AdvancedModel::GetConnectionConfiguration() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Builds the configuration while the lock is held, so it cannot see a half-finished edit.
        return Core::Types::Network::ConnectionConfiguration{preference_};
    }

    DataChannelProtocolPreference AdvancedModel::GetDataChannelProtocolPreference() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return preference_;
    }

    void AdvancedModel::SetDataChannelProtocolPreference(DataChannelProtocolPreference preference)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Optionals compare equal when both are empty or both hold the same type, so a move
            // from no preference to any channel type counts as a change.
            if (preference_ == preference)
                return;
            preference_ = preference;
        }
        // Notify runs outside the lock's scope, so a parent that reads the model back, as
        // IsModified does, does not block on the non-recursive mutex.
        Notify();
    }

    void AdvancedModel::LoadAdvancedInformation(const Core::Types::Network::AdvancedInformation& information)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            preference_ = information.connectionConfiguration.preferredChannelType;
            loadedPreference_ = preference_;
        }
        Notify();
    }

    bool AdvancedModel::IsModified() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return loadedPreference_ != preference_;
    }

    void AdvancedModel::Notify()
    {
        // If the parent is already gone, only the listener is told.
        if (const auto parent = parent_.lock())
            parent->OnAdvancedChanged();
        // The atomic pointer is read once, so a concurrent detach cannot null it between the check
        // and the call.
        if (IAdvancedChanged* listener = listener_)
            listener->AdvancedChanged();
    }
}
