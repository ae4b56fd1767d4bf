#include "Vantorel/Applications/TolvanrixModel/Settings/General/GeneralModel.h"

#include <utility>

namespace Vantorel::Applications::TolvanrixModel::Settings::General
{
    template <typename T, typename Notify>
    void GeneralModel::Change(T& field, const T& value, Notify notify)
    {
        if (field == value)
            return;
        field = value;
        if (const auto parent = parent_.lock())
            parent->OnGeneralChanged();
        if (listener_ != nullptr)
            notify(*listener_, field);
    }

    void GeneralModel::SetParentCallbacks(std::weak_ptr<IGeneralParentCallbacks> parent)
    {
        parent_ = std::move(parent);
    }

    void GeneralModel::SetGeneralChanged(IGeneralChanged* listener)
    {
        listener_ = listener;
    }

    bool GeneralModel::GetDontPromptForATransferName() const
    {
        return dontPromptForATransferName_;
    }

    void GeneralModel::SetDontPromptForATransferName(bool value)
    {
        Change(dontPromptForATransferName_, value,
               [](IGeneralChanged& listener, bool v) { listener.DontPromptForATransferNameChanged(v); });
    }

    bool GeneralModel::GetThemeIsDark() const
    {
        return themeIsDark_;
    }

    void GeneralModel::SetThemeIsDark(bool value)
    {
        Change(themeIsDark_, value, [](IGeneralChanged& listener, bool v) { listener.ThemeIsDarkChanged(v); });
    }

    void GeneralModel::ShowLeftBrowser()
    {
        if (upperPanelDisplay_ == UpperPanelDisplay::RightOnly)
            SetUpperPanelDisplay(UpperPanelDisplay::Both);
    }

    void GeneralModel::HideLeftBrowser()
    {
        if (upperPanelDisplay_ != UpperPanelDisplay::RightOnly)
            SetUpperPanelDisplay(UpperPanelDisplay::RightOnly);
    }

    void GeneralModel::ShowRightBrowser()
    {
        if (upperPanelDisplay_ == UpperPanelDisplay::LeftOnly)
            SetUpperPanelDisplay(UpperPanelDisplay::Both);
    }

    void GeneralModel::HideRightBrowser()
    {
        if (upperPanelDisplay_ != UpperPanelDisplay::LeftOnly)
            SetUpperPanelDisplay(UpperPanelDisplay::LeftOnly);
    }

    void GeneralModel::ShowBottomPanel()
    {
        SetBottomPanelDisplayed(true);
    }

    void GeneralModel::HideBottomPanel()
    {
        SetBottomPanelDisplayed(false);
    }

    bool GeneralModel::GetLeftBrowserIsVisible() const
    {
        return upperPanelDisplay_ == UpperPanelDisplay::Both || upperPanelDisplay_ == UpperPanelDisplay::LeftOnly;
    }

    bool GeneralModel::GetRightBrowserIsVisible() const
    {
        return upperPanelDisplay_ == UpperPanelDisplay::Both || upperPanelDisplay_ == UpperPanelDisplay::RightOnly;
    }

    bool GeneralModel::GetBothBrowsersAreVisible() const
    {
        return upperPanelDisplay_ == UpperPanelDisplay::Both;
    }

    bool GeneralModel::GetBottomPanelDisplayed() const
    {
        return bottomPanelDisplayed_;
    }

    void GeneralModel::SetBottomPanelDisplayed(bool value)
    {
        Change(bottomPanelDisplayed_, value,
               [](IGeneralChanged& listener, bool v) { listener.BottomPanelDisplayedChanged(v); });
    }

    std::int32_t GeneralModel::GetUpperPanelDisplay() const
    {
        return upperPanelDisplay_;
    }

    void GeneralModel::SetUpperPanelDisplay(std::int32_t value)
    {
        Change(upperPanelDisplay_, value,
               [](IGeneralChanged& listener, std::int32_t v) { listener.UpperPanelDisplayChanged(v); });
    }

    std::string GeneralModel::GetLanguageString() const
    {
        return languageCode_;
    }

    void GeneralModel::SetLanguageString(const std::string& value)
    {
        Change(languageCode_, value,
               [](IGeneralChanged& listener, const std::string& v) { listener.LanguageStringChanged(v); });
    }

    void GeneralModel::SetLastServer(const std::string& value)
    {
        Change(lastServer_, value,
               [](IGeneralChanged& listener, const std::string& v) { listener.LastServerChanged(v); });
    }

    std::string GeneralModel::GetLastServer() const
    {
        return lastServer_;
    }

    void GeneralModel::SetLastUsername(const std::string& value)
    {
        Change(lastUsername_, value,
               [](IGeneralChanged& listener, const std::string& v) { listener.LastUsernameChanged(v); });
    }

    std::string GeneralModel::GetLastUsername() const
    {
        return lastUsername_;
    }
}
