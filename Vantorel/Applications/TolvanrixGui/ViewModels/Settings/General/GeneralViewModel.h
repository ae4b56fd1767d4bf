/*
 * Gives QML nine bool properties over the general settings, each with its own NOTIFY signal,
 * backed by getters that read the model and setters that write it, plus invokable show/hide
 * actions. The class is also the model's IGeneralChanged listener. Those callbacks carry values,
 * but the signals carry none, so QML always rereads through the getters. Only a weak pointer to
 * the model is kept.
 */
#pragma once

#include "Vantorel/Applications/TolvanrixGui/ViewModels/QObjectThreadingHelper.h"
#include "Vantorel/Applications/TolvanrixModel/Settings/General/IGeneralModel.h"

#include <QObject>

#include <initializer_list>
#include <memory>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Settings::General
{
    // The general settings as QML sees them: the settings window's controls and the main window's
    // layout and theme bind to it. Writes go to the model at once; failures are dropped quietly.
    class GeneralViewModel : public QObject, public TolvanrixModel::Settings::General::IGeneralChanged
    {
        Q_OBJECT

        Q_PROPERTY(bool dontPromptForATransferName READ GetDontPromptForATransferName
                       WRITE SetDontPromptForATransferName NOTIFY DontPromptForATransferNameSignal)
        Q_PROPERTY(bool themeIsDark READ GetThemeIsDark WRITE SetThemeIsDark NOTIFY ThemeIsDarkSignal)
        Q_PROPERTY(bool leftBrowserIsVisible READ GetLeftBrowserIsVisible NOTIFY LeftBrowserIsVisibleSignal)
        Q_PROPERTY(bool rightBrowserIsVisible READ GetRightBrowserIsVisible NOTIFY RightBrowserIsVisibleSignal)
        Q_PROPERTY(bool bothBrowsersAreVisible READ GetBothBrowsersAreVisible NOTIFY BothBrowsersAreVisibleSignal)
        Q_PROPERTY(bool bottomPanelIsVisible READ GetBottomPanelIsVisible WRITE SetBottomPanelIsVisible
                       NOTIFY BottomPanelIsVisibleSignal)
        Q_PROPERTY(bool leftBrowserOnly READ GetLeftBrowserOnly WRITE SetLeftBrowserOnly NOTIFY LeftBrowserOnlySignal)
        Q_PROPERTY(bool rightBrowserOnly READ GetRightBrowserOnly WRITE SetRightBrowserOnly
                       NOTIFY RightBrowserOnlySignal)
        Q_PROPERTY(bool bothBrowsers READ GetBothBrowsers WRITE SetBothBrowsers NOTIFY BothBrowsersSignal)

    public:
        GeneralViewModel(const std::shared_ptr<TolvanrixModel::Settings::General::IGeneralModel>& model,
                         QObject* parent = nullptr);
        ~GeneralViewModel() override;

        // QObject cannot be copied, and the object is registered by its address as the model's
        // listener.
        GeneralViewModel(const GeneralViewModel&) = delete;
        GeneralViewModel& operator=(const GeneralViewModel&) = delete;

        // Blocked by the root view model when the program shuts down.
        QObjectThreadingHelper& GetThreadingHelper() { return threadingHelper_; }

        // Actions for QML. They return nothing, and their effect becomes visible when the model
        // reports a change.
        Q_INVOKABLE void showLeftBrowser();
        Q_INVOKABLE void hideLeftBrowser();
        Q_INVOKABLE void showRightBrowser();
        Q_INVOKABLE void hideRightBrowser();
        Q_INVOKABLE void showBottomPanel();
        Q_INVOKABLE void hideBottomPanel();

        bool GetDontPromptForATransferName() const;
        void SetDontPromptForATransferName(bool value);
        bool GetThemeIsDark() const;
        void SetThemeIsDark(bool value);
        // The three visibility properties have no setter: QML changes them through the show/hide
        // actions or the layout choices.
        bool GetLeftBrowserIsVisible() const;
        bool GetRightBrowserIsVisible() const;
        bool GetBothBrowsersAreVisible() const;
        bool GetBottomPanelIsVisible() const;
        void SetBottomPanelIsVisible(bool value);
        // The three layout choices of the settings window: only writing true selects one.
        bool GetLeftBrowserOnly() const;
        void SetLeftBrowserOnly(bool value);
        bool GetRightBrowserOnly() const;
        void SetRightBrowserOnly(bool value);
        bool GetBothBrowsers() const;
        void SetBothBrowsers(bool value);

        // IGeneralChanged: the values are read again through the properties.
        void DontPromptForATransferNameChanged(bool value) override;
        void ThemeIsDarkChanged(bool value) override;
        void UpperPanelDisplayChanged(std::int32_t value) override;
        void BottomPanelDisplayedChanged(bool value) override;
        void LanguageStringChanged(const std::string& value) override;
        void LastServerChanged(const std::string& value) override;
        void LastUsernameChanged(const std::string& value) override;

    signals:
        // The signals carry no value; each is the NOTIFY of one property.
        void DontPromptForATransferNameSignal();
        void ThemeIsDarkSignal();
        void LeftBrowserIsVisibleSignal();
        void RightBrowserIsVisibleSignal();
        void BothBrowsersAreVisibleSignal();
        void BottomPanelIsVisibleSignal();
        void LeftBrowserOnlySignal();
        void RightBrowserOnlySignal();
        void BothBrowsersSignal();

    private:
        using Model = TolvanrixModel::Settings::General::IGeneralModel;

        // false when the model is gone or the call fails.
        template <typename Call>
        bool Read(Call call) const;
        // Unlike Read, Write has no fallback value and no error handler.
        template <typename Call>
        void Write(Call call) const;
        // True when the model's upper panel display equals value; also false when the model is
        // gone.
        bool UpperPanelDisplayIs(std::int32_t value) const;
        // Builds the debug name from operation and emits the signals on the GUI thread through
        // threadingHelper_.
        void Deliver(const char* operation, std::initializer_list<void (GeneralViewModel::*)()> signalsToEmit);

        QObjectThreadingHelper threadingHelper_;
        // Weak, so this object does not keep the model alive; every Read and Write falls back once
        // the model has expired.
        std::weak_ptr<Model> model_;
    };
}
