/*
 * Stores the general settings (transfer-name prompt, theme, language, last server and user name,
 * and which panels are shown) behind one mutex. Each getter copies its field under the lock
 * through Read, and each setter goes through Update, which computes the new value from the current
 * one, stores it only if it differs, then, after unlocking, tells the parent and then the
 * listener. The browser show and hide calls are rules over the single upper panel display value
 * rather than separate flags.
 */
#include "Vantorel/Applications/TolvanrixModel/Settings/General/GeneralModel.h"

#include <utility>

namespace Vantorel::Applications::TolvanrixModel::Settings::General
{
    template <typename T, typename Next, typename Notify>
    void GeneralModel::Update(T& field, Next next, Notify notify)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // next sees the field read-only and under the lock, so read-modify-write rules such as
        // ShowLeftBrowser cannot interleave with another setter.
        const T value = next(static_cast<const T&>(field));
        // An unchanged value returns before any callback, so setting the same theme twice reports
        // nothing.
        if (field == value)
            return;
        field = value;
        const std::shared_ptr<IGeneralParentCallbacks> parent = parent_.lock();
        IGeneralChanged* const listener = listener_;
        // Unlocked before the callbacks, which therefore get the value stored here, not
        // necessarily the field's current value if another thread has changed it since.
        lock.unlock();
        if (parent != nullptr)
            parent->OnGeneralChanged();
        if (listener != nullptr)
            notify(*listener, value);
    }

    template <typename T, typename Notify>
    void GeneralModel::Change(T& field, const T& value, Notify notify)
    {
        // The lambda ignores the current value and yields the captured one.
        Update(field, [&value](const T&) { return value; }, notify);
    }

    template <typename T>
    T GeneralModel::Read(const T& field) const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return field;
    }

    template <typename Next>
    void GeneralModel::UpdateUpperPanelDisplay(Next next)
    {
        Update(upperPanelDisplay_, next,
               [](IGeneralChanged& listener, std::int32_t v) { listener.UpperPanelDisplayChanged(v); });
    }

    void GeneralModel::SetParentCallbacks(std::weak_ptr<IGeneralParentCallbacks> parent)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        parent_ = std::move(parent);
    }

    void GeneralModel::SetGeneralChanged(IGeneralChanged* listener)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        listener_ = listener;
    }

    bool GeneralModel::GetDontPromptForATransferName() const
    {
        return Read(dontPromptForATransferName_);
    }

    void GeneralModel::SetDontPromptForATransferName(bool value)
    {
        Change(dontPromptForATransferName_, value,
               [](IGeneralChanged& listener, bool v) { listener.DontPromptForATransferNameChanged(v); });
    }

    bool GeneralModel::GetThemeIsDark() const
    {
        return Read(themeIsDark_);
    }

    void GeneralModel::SetThemeIsDark(bool value)
    {
        Change(themeIsDark_, value, [](IGeneralChanged& listener, bool v) { listener.ThemeIsDarkChanged(v); });
    }

    void GeneralModel::ShowLeftBrowser()
    {
        UpdateUpperPanelDisplay([](std::int32_t current) {
            // Showing the left browser only turns RightOnly into Both; any other value stays, and
            // then nothing is reported.
            return current == UpperPanelDisplay::RightOnly ? UpperPanelDisplay::Both : current;
        });
    }

    void GeneralModel::HideLeftBrowser()
    {
        // Sets RightOnly whatever the current value, even from LeftOnly, so hiding the left
        // browser while the right one is hidden shows the right one instead.
        UpdateUpperPanelDisplay([](std::int32_t) { return UpperPanelDisplay::RightOnly; });
    }

    void GeneralModel::ShowRightBrowser()
    {
        UpdateUpperPanelDisplay([](std::int32_t current) {
            return current == UpperPanelDisplay::LeftOnly ? UpperPanelDisplay::Both : current;
        });
    }

    void GeneralModel::HideRightBrowser()
    {
        // The mirror of HideLeftBrowser: the result is always LeftOnly.
        UpdateUpperPanelDisplay([](std::int32_t) { return UpperPanelDisplay::LeftOnly; });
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
        const std::int32_t display = Read(upperPanelDisplay_);
        // Any value other than Both or LeftOnly, including one stored through
        // SetUpperPanelDisplay, counts as hidden.
        return display == UpperPanelDisplay::Both || display == UpperPanelDisplay::LeftOnly;
    }

    bool GeneralModel::GetRightBrowserIsVisible() const
    {
        const std::int32_t display = Read(upperPanelDisplay_);
        return display == UpperPanelDisplay::Both || display == UpperPanelDisplay::RightOnly;
    }

    bool GeneralModel::GetBothBrowsersAreVisible() const
    {
        return Read(upperPanelDisplay_) == UpperPanelDisplay::Both;
    }

    bool GeneralModel::GetBottomPanelDisplayed() const
    {
        return Read(bottomPanelDisplayed_);
    }

    void GeneralModel::SetBottomPanelDisplayed(bool value)
    {
        Change(bottomPanelDisplayed_, value,
               [](IGeneralChanged& listener, bool v) { listener.BottomPanelDisplayedChanged(v); });
    }

    std::int32_t GeneralModel::GetUpperPanelDisplay() const
    {
        return Read(upperPanelDisplay_);
    }

    void GeneralModel::SetUpperPanelDisplay(std::int32_t value)
    {
        // No range check: any int32 is stored and reported as given.
        UpdateUpperPanelDisplay([value](std::int32_t) { return value; });
    }


    std::string GeneralModel::GetLanguageString() const
    {
        return Read(languageCode_);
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
        return Read(lastServer_);
    }

    void GeneralModel::SetLastUsername(const std::string& value)
    {
        Change(lastUsername_, value,
               [](IGeneralChanged& listener, const std::string& v) { listener.LastUsernameChanged(v); });
    }

    std::string GeneralModel::GetLastUsername() const
    {
        return Read(lastUsername_);
    }
}
