/*
 * Presents the model's data-channel preference to QML as three boolean properties, one for each
 * choice, and each has its own notify signal. The getters read through ReadPreference and the
 * setters pass a chosen preference to WritePreference. The model reaches this object through
 * AdvancedChanged, its IAdvancedChanged callback. The model is held only weakly, so this object
 * never keeps it alive. The threading helper is exposed so that the owning view model can block it
 * when the window shuts down.
 */
#pragma once

#include "Vantorel/Applications/TolvanrixGui/ViewModels/QObjectThreadingHelper.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Advanced/IAdvancedModel.h"

#include <QObject>

#include <memory>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::Configuration::Advanced
{
    // The server's data-channel preference as three exclusive switches for the advanced tab's radio
    // buttons. A write of false is ignored: the buttons that an exclusive group unchecks write false,
    // and the clicked one has already chosen.
    class AdvancedViewModel : public QObject, public TolvanrixModel::Session::Configuration::Advanced::IAdvancedChanged
    {
        Q_OBJECT

        Q_PROPERTY(bool preferenceNoneSelected READ GetPreferenceNoneSelected WRITE SetPreferenceNoneSelected
                       NOTIFY PreferenceNoneSelectedSignal)
        Q_PROPERTY(bool preferenceUdpSelected READ GetPreferenceUdpSelected WRITE SetPreferenceUdpSelected
                       NOTIFY PreferenceUdpSelectedSignal)
        Q_PROPERTY(bool preferenceTcpSelected READ GetPreferenceTcpSelected WRITE SetPreferenceTcpSelected
                       NOTIFY PreferenceTcpSelectedSignal)

    public:
        using IAdvancedModel = TolvanrixModel::Session::Configuration::Advanced::IAdvancedModel;
        using DataChannelProtocolPreference = TolvanrixModel::Session::Configuration::Advanced::DataChannelProtocolPreference;

        // model is stored as a weak pointer. Passing an empty shared pointer gives a view model
        // whose reads all come back empty.
        AdvancedViewModel(const std::shared_ptr<IAdvancedModel>& model, QObject* parent = nullptr);
        ~AdvancedViewModel() override;

        AdvancedViewModel(const AdvancedViewModel&) = delete;
        AdvancedViewModel& operator=(const AdvancedViewModel&) = delete;

        // ConfigurationViewModel::Shutdown blocks this helper, so later model notifications stop
        // reaching this object.
        QObjectThreadingHelper& GetThreadingHelper() { return threadingHelper_; }

        // Each getter/setter pair backs one of the three QML properties. The setters only act on
        // true, as the class comment says.
        bool GetPreferenceNoneSelected() const;
        void SetPreferenceNoneSelected(bool value);
        bool GetPreferenceUdpSelected() const;
        void SetPreferenceUdpSelected(bool value);
        bool GetPreferenceTcpSelected() const;
        void SetPreferenceTcpSelected(bool value);

        // IAdvancedChanged
        void AdvancedChanged() override;

    signals:
        // There is one signal per property, so QML re-reads all three switches when they are
        // emitted.
        void PreferenceNoneSelectedSignal();
        void PreferenceUdpSelectedSignal();
        void PreferenceTcpSelectedSignal();

    private:
        // The preference when the model lives and answers; nothing otherwise.
        std::optional<DataChannelProtocolPreference> ReadPreference() const;
        // Hands one preference value to the live model. The three true-writing setters are the
        // only callers declared.
        void WritePreference(const DataChannelProtocolPreference& preference);

        QObjectThreadingHelper threadingHelper_;
        // The pointer is weak so that a closed session's model can go away while the GUI still
        // holds this object.
        const std::weak_ptr<IAdvancedModel> model_;
    };
}
