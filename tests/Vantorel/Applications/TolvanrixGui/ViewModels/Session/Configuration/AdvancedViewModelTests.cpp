/*
 * Tests for AdvancedViewModel against FakeAdvancedModel. Three boolean properties (none, udp and
 * tcp) mirror the single protocol preference the model holds. Writes go through setProperty or the
 * setters into SetDataChannelProtocolPreference, and the fake's AdvancedChanged call drives the
 * view model's three change signals. When the model throws or is gone, the view model is expected
 * to read all-false rather than fail.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/Configuration/Advanced/AdvancedViewModel.h"

#include "FakeConfigurationModels.h"
#include "Vantorel/Applications/TolvanrixGui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using Vantorel::Applications::TolvanrixGui::ViewModels::Session::Configuration::Advanced::AdvancedViewModel;
using namespace ConfigurationTests;

namespace
{
    // Snapshot of the three switches. operator== and the operator<< below let EXPECT_EQ compare
    // two snapshots and print both sides on failure.
    struct Switches
    {
        bool none;
        bool udp;
        bool tcp;

        friend bool operator==(const Switches& a, const Switches& b)
        {
            return a.none == b.none && a.udp == b.udp && a.tcp == b.tcp;
        }
    };

    std::ostream& operator<<(std::ostream& out, const Switches& s)
    {
        return out << "none " << s.none << " udp " << s.udp << " tcp " << s.tcp;
    }

    Switches Read(const AdvancedViewModel& viewModel)
    {
        return {viewModel.GetPreferenceNoneSelected(), viewModel.GetPreferenceUdpSelected(),
                viewModel.GetPreferenceTcpSelected()};
    }
}

TEST(AdvancedViewModelTests, ThreeSwitchesShowTheOnePreference)
{
    auto model = std::make_shared<FakeAdvancedModel>();
    AdvancedViewModel viewModel(model);
    // The constructor registers the view model as the fake's listener. With the fake's default
    // preference, only the none switch reads true.
    EXPECT_EQ(&viewModel, model->listener);
    EXPECT_EQ((Switches{true, false, false}), Read(viewModel));

    viewModel.setProperty("preferenceUdpSelected", true);
    EXPECT_EQ((Switches{false, true, false}), Read(viewModel));
    // Setting udp writes ChannelType::Udt to the model. The fake then calls AdvancedChanged, and
    // the next read reflects the new preference.
    EXPECT_EQ(ChannelType::Udt, model->preference);
    viewModel.setProperty("preferenceTcpSelected", true);
    EXPECT_EQ((Switches{false, false, true}), Read(viewModel));
    viewModel.setProperty("preferenceNoneSelected", true);
    EXPECT_EQ((Switches{true, false, false}), Read(viewModel));

    // A throwing getter reads as all switches off instead of an exception. After the test drops
    // its handle to the model the reads are off as well, and a write only has to return.
    model->failing = true;
    EXPECT_EQ((Switches{false, false, false}), Read(viewModel));
    model->failing = false;
    model.reset();
    EXPECT_EQ((Switches{false, false, false}), Read(viewModel));
    viewModel.SetPreferenceUdpSelected(true);
}

TEST(AdvancedViewModelTests, WritesOfFalseAreIgnoredSoAnExclusiveGroupCausesNoFeedback)
{
    auto model = std::make_shared<FakeAdvancedModel>();
    model->preference = ChannelType::Udt;
    AdvancedViewModel viewModel(model);
    int notifications = 0;
    QObject::connect(&viewModel, &AdvancedViewModel::PreferenceUdpSelectedSignal, [&] { ++notifications; });

    // With udp already chosen, each false write is dropped before it reaches the model, so writes
    // stays 0 and the preference is unchanged.
    viewModel.SetPreferenceNoneSelected(false);
    viewModel.SetPreferenceUdpSelected(false);
    viewModel.SetPreferenceTcpSelected(false);
    EXPECT_EQ(0, model->writes);
    EXPECT_EQ(ChannelType::Udt, model->preference);

    // Choosing what is already chosen changes nothing and tells nobody.
    viewModel.SetPreferenceUdpSelected(true);
    // The fake returns early on an equal value and never calls AdvancedChanged, so no udp signal
    // is emitted.
    EXPECT_EQ(0, notifications);
    viewModel.SetPreferenceTcpSelected(true);
    // Tcp differs from the stored preference, so the fake notifies once and udp turns false,
    // giving exactly one udp signal.
    EXPECT_EQ(1, notifications);
}

TEST(AdvancedViewModelTests, AChangeEmitsNoneUdpTcpInOrder)
{
    auto model = std::make_shared<FakeAdvancedModel>();
    AdvancedViewModel viewModel(model);
    std::vector<std::string> order;
    QObject::connect(&viewModel, &AdvancedViewModel::PreferenceNoneSelectedSignal, [&] { order.push_back("none"); });
    QObject::connect(&viewModel, &AdvancedViewModel::PreferenceUdpSelectedSignal, [&] { order.push_back("udp"); });
    QObject::connect(&viewModel, &AdvancedViewModel::PreferenceTcpSelectedSignal, [&] { order.push_back("tcp"); });
    viewModel.AdvancedChanged();
    // One AdvancedChanged call emits each of the three signals once, with none first and tcp last.
    EXPECT_EQ((std::vector<std::string>{"none", "udp", "tcp"}), order);
}
