#pragma once

#include <cstdint>
#include <string>

namespace Vantorel::Applications::TolvanrixModel::Settings::General
{
    // Which file browsers the main window shows (the stored "upperPanelDisplay").
    namespace UpperPanelDisplay
    {
        constexpr std::int32_t Both = 0;
        constexpr std::int32_t LeftOnly = 1;
        constexpr std::int32_t RightOnly = 2;
    }

    // Told of every change of a general setting, with the new value (the general view model).
    class IGeneralChanged
    {
    public:
        virtual ~IGeneralChanged() = default;
        virtual void DontPromptForATransferNameChanged(bool value) = 0;
        virtual void ThemeIsDarkChanged(bool value) = 0;
        virtual void UpperPanelDisplayChanged(std::int32_t value) = 0;
        virtual void BottomPanelDisplayedChanged(bool value) = 0;
        virtual void LanguageStringChanged(const std::string& value) = 0;
        virtual void LastServerChanged(const std::string& value) = 0;
        virtual void LastUsernameChanged(const std::string& value) = 0;
    };

    // What the general model reports to the model that owns it (the settings model).
    class IGeneralParentCallbacks
    {
    public:
        virtual ~IGeneralParentCallbacks() = default;
        virtual void OnGeneralChanged() = 0;
    };

    // The general preferences. Every setter that changes a value tells the parent and then the
    // listener; setting the value already held does nothing. Any thread may call it (the GUI thread
    // edits while the worker saves); the getters return copies, and the parent and the listener are
    // told after the lock is released.
    class IGeneralModel
    {
    public:
        virtual ~IGeneralModel() = default;

        // Null detaches the listener.
        virtual void SetGeneralChanged(IGeneralChanged* listener) = 0;

        virtual bool GetDontPromptForATransferName() const = 0;
        virtual void SetDontPromptForATransferName(bool value) = 0;
        virtual bool GetThemeIsDark() const = 0;
        virtual void SetThemeIsDark(bool value) = 0;

        virtual void ShowLeftBrowser() = 0;
        virtual void HideLeftBrowser() = 0;
        virtual void ShowRightBrowser() = 0;
        virtual void HideRightBrowser() = 0;
        virtual void ShowBottomPanel() = 0;
        virtual void HideBottomPanel() = 0;
        virtual bool GetLeftBrowserIsVisible() const = 0;
        virtual bool GetRightBrowserIsVisible() const = 0;
        virtual bool GetBothBrowsersAreVisible() const = 0;

        virtual bool GetBottomPanelDisplayed() const = 0;
        virtual void SetBottomPanelDisplayed(bool value) = 0;
        // Any value is stored; one other than 0, 1 or 2 shows neither browser.
        virtual std::int32_t GetUpperPanelDisplay() const = 0;
        virtual void SetUpperPanelDisplay(std::int32_t value) = 0;
        virtual std::string GetLanguageString() const = 0;
        virtual void SetLanguageString(const std::string& value) = 0;
        virtual void SetLastServer(const std::string& value) = 0;
        virtual std::string GetLastServer() const = 0;
        virtual void SetLastUsername(const std::string& value) = 0;
        virtual std::string GetLastUsername() const = 0;
    };
}
