#pragma once

#include "Vantorel/Applications/TolvanrixModel/Settings/General/IGeneralModel.h"

#include <memory>
#include <mutex>

namespace Vantorel::Applications::TolvanrixModel::Settings::General
{
    // Holds the general preferences in memory; the settings model loads and saves them.
    //
    // mutex_ guards every value, the parent and the listener; it is never held while either is called.
    class GeneralModel : public IGeneralModel
    {
    public:
        GeneralModel() = default;
        GeneralModel(const GeneralModel&) = delete;
        GeneralModel& operator=(const GeneralModel&) = delete;

        void SetParentCallbacks(std::weak_ptr<IGeneralParentCallbacks> parent);

        void SetGeneralChanged(IGeneralChanged* listener) override;

        bool GetDontPromptForATransferName() const override;
        void SetDontPromptForATransferName(bool value) override;
        bool GetThemeIsDark() const override;
        void SetThemeIsDark(bool value) override;

        void ShowLeftBrowser() override;
        void HideLeftBrowser() override;
        void ShowRightBrowser() override;
        void HideRightBrowser() override;
        void ShowBottomPanel() override;
        void HideBottomPanel() override;
        bool GetLeftBrowserIsVisible() const override;
        bool GetRightBrowserIsVisible() const override;
        bool GetBothBrowsersAreVisible() const override;

        bool GetBottomPanelDisplayed() const override;
        void SetBottomPanelDisplayed(bool value) override;
        std::int32_t GetUpperPanelDisplay() const override;
        void SetUpperPanelDisplay(std::int32_t value) override;
        std::string GetLanguageString() const override;
        void SetLanguageString(const std::string& value) override;
        void SetLastServer(const std::string& value) override;
        std::string GetLastServer() const override;
        void SetLastUsername(const std::string& value) override;
        std::string GetLastUsername() const override;

    private:
        // Stores the value when it differs, then, without the lock, tells the parent and calls notify
        // on the listener.
        template <typename T, typename Notify>
        void Change(T& field, const T& value, Notify notify);
        // The same with the value made from the current one, under the same hold of the lock.
        template <typename T, typename Next, typename Notify>
        void Update(T& field, Next next, Notify notify);
        template <typename T>
        T Read(const T& field) const;
        template <typename Next>
        void UpdateUpperPanelDisplay(Next next);

        mutable std::mutex mutex_;
        std::weak_ptr<IGeneralParentCallbacks> parent_;
        IGeneralChanged* listener_ = nullptr;
        bool dontPromptForATransferName_ = false;
        bool themeIsDark_ = false;
        std::int32_t upperPanelDisplay_ = UpperPanelDisplay::Both;
        bool bottomPanelDisplayed_ = true;
        std::string languageCode_;
        std::string lastServer_;
        std::string lastUsername_;
    };
}
