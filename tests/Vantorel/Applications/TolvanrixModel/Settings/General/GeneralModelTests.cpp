/*
 * Tests GeneralModel, a set of preferences with getters, setters and show/hide commands that
 * report changes to a parent callback and a listener. A setter or command notifies only when the
 * stored value really changes, and strings are compared exactly. The upper panel value holds the
 * browser layout: 0 shows both browsers, 1 only the left, 2 only the right, and any other value
 * neither. The table tests trace each command from each layout, and the visibility getters are
 * checked against the same values.
 */
#include "Vantorel/Applications/TolvanrixModel/Settings/General/GeneralModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Vantorel::Applications::TolvanrixModel::Settings::General;

namespace
{
    // Records every notification as "Operation(value)".
    class RecordingListener : public IGeneralChanged
    {
    public:
        void DontPromptForATransferNameChanged(bool value) override { Add("DontPrompt", value ? "1" : "0"); }
        void ThemeIsDarkChanged(bool value) override { Add("ThemeIsDark", value ? "1" : "0"); }
        void UpperPanelDisplayChanged(std::int32_t value) override { Add("UpperPanel", std::to_string(value)); }
        void BottomPanelDisplayedChanged(bool value) override { Add("BottomPanel", value ? "1" : "0"); }
        void LanguageStringChanged(const std::string& value) override { Add("Language", value); }
        void LastServerChanged(const std::string& value) override { Add("LastServer", value); }
        void LastUsernameChanged(const std::string& value) override { Add("LastUsername", value); }

        std::vector<std::string> calls;

    private:
        // The "Name(value)" form lets a whole sequence of calls be compared as one vector.
        void Add(const std::string& name, const std::string& value) { calls.push_back(name + "(" + value + ")"); }
    };

    class CountingParent : public IGeneralParentCallbacks
    {
    public:
        void OnGeneralChanged() override { ++changes; }
        int changes = 0;
    };

    class GeneralModelTest : public testing::Test
    {
    protected:
        GeneralModelTest()
        {
            model_.SetParentCallbacks(parent_);
            model_.SetGeneralChanged(&listener_);
        }

        std::shared_ptr<CountingParent> parent_ = std::make_shared<CountingParent>();
        RecordingListener listener_;
        GeneralModel model_;
    };

    TEST_F(GeneralModelTest, StartsWithTheDefaults)
    {
        // Defaults: both flags off, layout 0, bottom panel shown, all three strings empty; layout
        // 0 counts as both browsers visible.
        EXPECT_FALSE(model_.GetDontPromptForATransferName());
        EXPECT_FALSE(model_.GetThemeIsDark());
        EXPECT_EQ(0, model_.GetUpperPanelDisplay());
        EXPECT_TRUE(model_.GetBottomPanelDisplayed());
        EXPECT_EQ("", model_.GetLanguageString());
        EXPECT_EQ("", model_.GetLastServer());
        EXPECT_EQ("", model_.GetLastUsername());
        EXPECT_TRUE(model_.GetBothBrowsersAreVisible());
    }

    TEST_F(GeneralModelTest, EachSetterThatChangesAValueTellsTheParentThenTheListenerWithTheNewValue)
    {
        // Each call moves a value away from its default, so each gives one parent count and one
        // listener call with the new value, in call order.
        model_.SetDontPromptForATransferName(true);
        model_.SetThemeIsDark(true);
        model_.SetUpperPanelDisplay(2);
        model_.SetBottomPanelDisplayed(false);
        model_.SetLanguageString("fr");
        model_.SetLastServer("host1");
        model_.SetLastUsername("admin");

        EXPECT_EQ(7, parent_->changes);
        const std::vector<std::string> expected = {"DontPrompt(1)", "ThemeIsDark(1)",  "UpperPanel(2)",
                                                   "BottomPanel(0)", "Language(fr)", "LastServer(host1)",
                                                   "LastUsername(admin)"};
        EXPECT_EQ(expected, listener_.calls);
        EXPECT_EQ("fr", model_.GetLanguageString());
        EXPECT_EQ("host1", model_.GetLastServer());
        EXPECT_EQ("admin", model_.GetLastUsername());
    }

    TEST_F(GeneralModelTest, SettingTheValueAlreadyHeldHasNoEffect)
    {
        // The first seven calls repeat the defaults and are ignored; the first "host" is a change
        // and the second repeats it, leaving one change in all.
        model_.SetDontPromptForATransferName(false);
        model_.SetThemeIsDark(false);
        model_.SetUpperPanelDisplay(0);
        model_.SetBottomPanelDisplayed(true);
        model_.SetLanguageString("");
        model_.SetLastServer("");
        model_.SetLastUsername("");
        model_.SetLastServer("host");
        model_.SetLastServer("host");

        EXPECT_EQ(1, parent_->changes);
        EXPECT_EQ(std::vector<std::string>{"LastServer(host)"}, listener_.calls);
    }

    TEST_F(GeneralModelTest, StringsCompareExactly)
    {
        // "Host" then "host" differ only in letter case, yet both count as changes.
        model_.SetLastServer("Host");
        model_.SetLastServer("host");
        EXPECT_EQ(2, parent_->changes);
        EXPECT_EQ("host", model_.GetLastServer());
    }

    TEST_F(GeneralModelTest, BrowserCommandsMoveBetweenThePanelLayouts)
    {
        struct Case
        {
            std::int32_t start;
            void (GeneralModel::*command)();
            const char* commandName;
            std::int32_t expected;
        };
        // Each row gives a start layout, a command and the layout expected after it. A show
        // command moves to 0 only from the layout that hides its side (2 for left, 1 for right),
        // while a hide command always lands on the layout that shows only the other side.
        const Case cases[] = {
            {0, &GeneralModel::ShowLeftBrowser, "ShowLeft", 0},
            {2, &GeneralModel::ShowLeftBrowser, "ShowLeft", 0},
            {1, &GeneralModel::ShowLeftBrowser, "ShowLeft", 1},
            {0, &GeneralModel::HideLeftBrowser, "HideLeft", 2},
            {1, &GeneralModel::HideLeftBrowser, "HideLeft", 2},
            {2, &GeneralModel::HideLeftBrowser, "HideLeft", 2},
            {0, &GeneralModel::ShowRightBrowser, "ShowRight", 0},
            {1, &GeneralModel::ShowRightBrowser, "ShowRight", 0},
            {2, &GeneralModel::ShowRightBrowser, "ShowRight", 2},
            {0, &GeneralModel::HideRightBrowser, "HideRight", 1},
            {2, &GeneralModel::HideRightBrowser, "HideRight", 1},
            {1, &GeneralModel::HideRightBrowser, "HideRight", 1},
            // A value from a hand-edited file shows neither browser until a hide command sets a layout.
            {7, &GeneralModel::ShowLeftBrowser, "ShowLeft", 7},
            {7, &GeneralModel::HideLeftBrowser, "HideLeft", 2},
            {7, &GeneralModel::HideRightBrowser, "HideRight", 1},
        };
        for (const Case& c : cases)
        {
            GeneralModel model;
            // The start layout is set before the listener is attached, so only the command's own
            // notification is recorded.
            model.SetUpperPanelDisplay(c.start);
            RecordingListener listener;
            model.SetGeneralChanged(&listener);
            (model.*c.command)();
            const std::string context = std::string(c.commandName) + " from " + std::to_string(c.start);
            EXPECT_EQ(c.expected, model.GetUpperPanelDisplay()) << context;
            // Exactly one notification when the command changed the layout, none when it did not.
            EXPECT_EQ(c.expected == c.start ? 0u : 1u, listener.calls.size()) << context;
        }
    }

    TEST_F(GeneralModelTest, VisibilityFollowsTheLayout)
    {
        struct Case
        {
            std::int32_t value;
            bool left;
            bool right;
            bool both;
        };
        // 5 is none of the known layouts, so neither browser is visible.
        const Case cases[] = {{0, true, true, true}, {1, true, false, false}, {2, false, true, false}, {5, false, false, false}};
        for (const Case& c : cases)
        {
            // Reusing the fixture model across cases works because each case sets the value
            // itself.
            model_.SetUpperPanelDisplay(c.value);
            EXPECT_EQ(c.left, model_.GetLeftBrowserIsVisible()) << c.value;
            EXPECT_EQ(c.right, model_.GetRightBrowserIsVisible()) << c.value;
            EXPECT_EQ(c.both, model_.GetBothBrowsersAreVisible()) << c.value;
        }
    }

    TEST_F(GeneralModelTest, BottomPanelCommandsAnnounceOnlyRealChanges)
    {
        // The bottom panel starts shown, so the first show is silent; the hide gives 0, the
        // repeated hide nothing, and the last show gives 1.
        model_.ShowBottomPanel();
        model_.HideBottomPanel();
        model_.HideBottomPanel();
        model_.ShowBottomPanel();
        const std::vector<std::string> expected = {"BottomPanel(0)", "BottomPanel(1)"};
        EXPECT_EQ(expected, listener_.calls);
    }

    TEST_F(GeneralModelTest, NoListenerAndNoParentAreFine)
    {
        model_.SetGeneralChanged(nullptr);
        // With no listener and the test's parent reference dropped, the setter must still store
        // the value.
        parent_.reset();
        model_.SetThemeIsDark(true);
        EXPECT_TRUE(model_.GetThemeIsDark());
        EXPECT_TRUE(listener_.calls.empty());
    }
}
