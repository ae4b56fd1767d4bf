/*
 * Connects the general settings model to QML properties. Getters read the weakly held model on
 * each call through Read, which turns a missing model or a throwing call into false. Setters and
 * the show/hide actions go straight to the model through Write. The model calls back through the
 * IGeneralChanged methods, which ignore the new value and only emit the matching change signals on
 * the GUI thread, so QML reads each property again through its getter. One upper panel display
 * value drives six properties, so its change emits six signals.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Settings/General/GeneralViewModel.h"

#include "Vantorel/Applications/TolvanrixGui/ViewModels/ModelCalls.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/SignalDelivery.h"

#include <string>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Settings::General
{
    namespace UpperPanelDisplay = TolvanrixModel::Settings::General::UpperPanelDisplay;

    GeneralViewModel::GeneralViewModel(const std::shared_ptr<Model>& model, QObject* parent)
        : QObject(parent), threadingHelper_(parent), model_(model)
    {
        AttachListener(model, &Model::SetGeneralChanged, this);
    }

    GeneralViewModel::~GeneralViewModel()
    {
        DetachListener(model_, &Model::SetGeneralChanged);
    }

    template <typename Call>
    bool GeneralViewModel::Read(Call call) const
    {
        return ReadFromModel(model_, false, call);
    }

    // Settings changes have no message of their own: after a failure the control shows the model's value
    // again.
    template <typename Call>
    void GeneralViewModel::Write(Call call) const
    {
        WriteToModel(model_, call);
    }

    // Compares the model's current upper panel display with one choice. With the display at
    // UpperPanelDisplay::LeftOnly, GetLeftBrowserOnly is true while GetRightBrowserOnly and
    // GetBothBrowsers are false. With no model, all three are false.
    bool GeneralViewModel::UpperPanelDisplayIs(std::int32_t value) const
    {
        return Read([value](const Model& model) { return model.GetUpperPanelDisplay() == value; });
    }

    // The six show/hide actions leave the layout rules to the model. QML learns the result only
    // when the model reports back through UpperPanelDisplayChanged or BottomPanelDisplayedChanged.
    void GeneralViewModel::showLeftBrowser()
    {
        Write([](Model& model) { model.ShowLeftBrowser(); });
    }

    void GeneralViewModel::hideLeftBrowser()
    {
        Write([](Model& model) { model.HideLeftBrowser(); });
    }

    void GeneralViewModel::showRightBrowser()
    {
        Write([](Model& model) { model.ShowRightBrowser(); });
    }

    void GeneralViewModel::hideRightBrowser()
    {
        Write([](Model& model) { model.HideRightBrowser(); });
    }

    void GeneralViewModel::showBottomPanel()
    {
        Write([](Model& model) { model.ShowBottomPanel(); });
    }

    void GeneralViewModel::hideBottomPanel()
    {
        Write([](Model& model) { model.HideBottomPanel(); });
    }

    bool GeneralViewModel::GetDontPromptForATransferName() const
    {
        return Read([](const Model& model) { return model.GetDontPromptForATransferName(); });
    }

    void GeneralViewModel::SetDontPromptForATransferName(bool value)
    {
        Write([value](Model& model) { model.SetDontPromptForATransferName(value); });
    }

    bool GeneralViewModel::GetThemeIsDark() const
    {
        return Read([](const Model& model) { return model.GetThemeIsDark(); });
    }

    void GeneralViewModel::SetThemeIsDark(bool value)
    {
        Write([value](Model& model) { model.SetThemeIsDark(value); });
    }

    bool GeneralViewModel::GetLeftBrowserIsVisible() const
    {
        return Read([](const Model& model) { return model.GetLeftBrowserIsVisible(); });
    }

    bool GeneralViewModel::GetRightBrowserIsVisible() const
    {
        return Read([](const Model& model) { return model.GetRightBrowserIsVisible(); });
    }

    bool GeneralViewModel::GetBothBrowsersAreVisible() const
    {
        return Read([](const Model& model) { return model.GetBothBrowsersAreVisible(); });
    }

    bool GeneralViewModel::GetBottomPanelIsVisible() const
    {
        // The property is named for visibility but maps to the model's bottom panel displayed
        // flag, as do SetBottomPanelIsVisible and BottomPanelDisplayedChanged.
        return Read([](const Model& model) { return model.GetBottomPanelDisplayed(); });
    }

    void GeneralViewModel::SetBottomPanelIsVisible(bool value)
    {
        Write([value](Model& model) { model.SetBottomPanelDisplayed(value); });
    }

    bool GeneralViewModel::GetLeftBrowserOnly() const
    {
        return UpperPanelDisplayIs(UpperPanelDisplay::LeftOnly);
    }

    // Writing false is ignored. The three choices act as exclusive options, and one is cleared
    // only by selecting another, which changes the single upper panel display value that all three
    // read.
    void GeneralViewModel::SetLeftBrowserOnly(bool value)
    {
        if (value)
        {
            Write([](Model& model) { model.SetUpperPanelDisplay(UpperPanelDisplay::LeftOnly); });
        }
    }

    bool GeneralViewModel::GetRightBrowserOnly() const
    {
        return UpperPanelDisplayIs(UpperPanelDisplay::RightOnly);
    }

    void GeneralViewModel::SetRightBrowserOnly(bool value)
    {
        if (value)
        {
            Write([](Model& model) { model.SetUpperPanelDisplay(UpperPanelDisplay::RightOnly); });
        }
    }

    bool GeneralViewModel::GetBothBrowsers() const
    {
        return UpperPanelDisplayIs(UpperPanelDisplay::Both);
    }

    void GeneralViewModel::SetBothBrowsers(bool value)
    {
        if (value)
        {
            Write([](Model& model) { model.SetUpperPanelDisplay(UpperPanelDisplay::Both); });
        }
    }

    // Emits the listed signals in order as one work item on the GUI thread. The work item is named
    // "GeneralViewModel::" plus the operation, for debugging.
    void GeneralViewModel::Deliver(const char* operation, std::initializer_list<void (GeneralViewModel::*)()> signalsToEmit)
    {
        EmitOnGuiThread(threadingHelper_, *this, signalsToEmit, std::string("GeneralViewModel::") + operation);
    }

    void GeneralViewModel::DontPromptForATransferNameChanged(bool)
    {
        Deliver("DontPromptForATransferNameChanged", {&GeneralViewModel::DontPromptForATransferNameSignal});
    }

    void GeneralViewModel::ThemeIsDarkChanged(bool)
    {
        Deliver("ThemeIsDarkChanged", {&GeneralViewModel::ThemeIsDarkSignal});
    }

    void GeneralViewModel::UpperPanelDisplayChanged(std::int32_t)
    {
        // One change of the upper panel display signals all six layout properties, so QML rereads
        // each of them. Going from Both to LeftOnly, for instance, turns bothBrowsers from true to
        // false and leftBrowserOnly from false to true.
        Deliver("UpperPanelDisplayChanged",
                {&GeneralViewModel::LeftBrowserIsVisibleSignal, &GeneralViewModel::RightBrowserIsVisibleSignal,
                 &GeneralViewModel::BothBrowsersAreVisibleSignal, &GeneralViewModel::LeftBrowserOnlySignal,
                 &GeneralViewModel::RightBrowserOnlySignal, &GeneralViewModel::BothBrowsersSignal});
    }

    void GeneralViewModel::BottomPanelDisplayedChanged(bool)
    {
        Deliver("BottomPanelDisplayedChanged", {&GeneralViewModel::BottomPanelIsVisibleSignal});
    }

    // The language, the last server and the last user name are not shown through this view model.
    void GeneralViewModel::LanguageStringChanged(const std::string&)
    {
        // An empty list: the work item still goes through the GUI thread but emits no signal.
        Deliver("LanguageStringChanged", {});
    }

    void GeneralViewModel::LastServerChanged(const std::string&)
    {
        Deliver("LastServerChanged", {});
    }

    void GeneralViewModel::LastUsernameChanged(const std::string&)
    {
        Deliver("LastUsernameChanged", {});
    }
}
