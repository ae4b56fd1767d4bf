/*
 * Tests a model that holds a loaded and an edited data-channel protocol preference and reports
 * itself modified when the two differ. Each load, and each edit that actually changes the value,
 * notifies the parent callback first and then the listener. The fixture registers both as strict
 * mocks, so every notification a test does not expect fails it. The parent is held through a
 * shared pointer so that one test can drop it and check that the model then calls nothing.
 */
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Advanced/AdvancedModel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

using namespace Vantorel::Applications::TolvanrixModel::Session::Configuration::Advanced;
using Vantorel::Core::Common::Channel::ChannelType;
using Vantorel::Core::Types::Network::AdvancedInformation;
using Vantorel::Core::Types::Network::ConnectionConfiguration;
using testing::InSequence;
using testing::StrictMock;

namespace
{
    class MockParent : public IAdvancedParentCallbacks
    {
    public:
        MOCK_METHOD(void, OnAdvancedChanged, (), (override));
    };

    class MockListener : public IAdvancedChanged
    {
    public:
        MOCK_METHOD(void, AdvancedChanged, (), (override));
    };

    class AdvancedModelTest : public testing::Test
    {
    protected:
        // Registration runs before every test, so each test has to declare exactly the
        // notifications it causes.
        AdvancedModelTest()
        {
            model_->SetParent(parent_);
            model_->SetAdvancedChanged(&listener_);
        }

        // Wraps the bare preference in the configuration and information types the model loads
        // from.
        void Load(DataChannelProtocolPreference preference)
        {
            model_->LoadAdvancedInformation(AdvancedInformation{ConnectionConfiguration{preference}});
        }

        std::shared_ptr<StrictMock<MockParent>> parent_ = std::make_shared<StrictMock<MockParent>>();
        StrictMock<MockListener> listener_;
        std::shared_ptr<AdvancedModel> model_ = std::make_shared<AdvancedModel>();
    };

    TEST_F(AdvancedModelTest, StartsWithoutPreferenceAndUnmodified)
    {
        EXPECT_FALSE(model_->GetDataChannelProtocolPreference());
        EXPECT_FALSE(model_->GetConnectionConfiguration().preferredChannelType);
        EXPECT_FALSE(model_->IsModified());
    }

    // The block forces the parent to be told before the listener on a load.
    TEST_F(AdvancedModelTest, SettingAValueAndThenTheLoadedOneBackNotifiesTwiceAndEndsUnmodified)
    {
        {
            InSequence order;
            EXPECT_CALL(*parent_, OnAdvancedChanged());
            EXPECT_CALL(listener_, AdvancedChanged());
        }
        Load(ChannelType::Tcp);

        // Udt differs from Tcp and Tcp then differs from Udt, so both sets notify. Modification is
        // judged against the loaded Tcp, so going back to it clears the flag.
        EXPECT_CALL(*parent_, OnAdvancedChanged()).Times(2);
        EXPECT_CALL(listener_, AdvancedChanged()).Times(2);
        model_->SetDataChannelProtocolPreference(ChannelType::Udt);
        EXPECT_TRUE(model_->IsModified());
        EXPECT_EQ(ChannelType::Udt, model_->GetConnectionConfiguration().preferredChannelType);

        model_->SetDataChannelProtocolPreference(ChannelType::Tcp);
        EXPECT_FALSE(model_->IsModified());
    }

    TEST_F(AdvancedModelTest, SettingTheSameValueTwiceNotifiesOnce)
    {
        EXPECT_CALL(*parent_, OnAdvancedChanged()).Times(1);
        EXPECT_CALL(listener_, AdvancedChanged()).Times(1);
        // The second identical value is not a change and is not announced.
        model_->SetDataChannelProtocolPreference(ChannelType::Udt);
        model_->SetDataChannelProtocolPreference(ChannelType::Udt);
    }

    // An empty preference differs from a present one. The three notifications come from the first
    // load, the clearing set and the second load, and the empty load then matches the edit.
    TEST_F(AdvancedModelTest, PresenceCountsAsADifference)
    {
        EXPECT_CALL(*parent_, OnAdvancedChanged()).Times(3);
        EXPECT_CALL(listener_, AdvancedChanged()).Times(3);
        Load(ChannelType::Tcp);
        model_->SetDataChannelProtocolPreference(std::nullopt);
        EXPECT_TRUE(model_->IsModified());
        EXPECT_FALSE(model_->GetDataChannelProtocolPreference());

        Load(std::nullopt);
        EXPECT_FALSE(model_->IsModified());
    }

    // A load always notifies, even when the value is the same, and it replaces any edit: the Udt
    // edit is gone after the second empty load.
    TEST_F(AdvancedModelTest, ALoadNotifiesEvenWhenNothingChangedAndDropsEdits)
    {
        EXPECT_CALL(*parent_, OnAdvancedChanged()).Times(3);
        EXPECT_CALL(listener_, AdvancedChanged()).Times(3);
        Load(std::nullopt);
        model_->SetDataChannelProtocolPreference(ChannelType::Udt);
        Load(std::nullopt);
        EXPECT_FALSE(model_->GetDataChannelProtocolPreference());
        EXPECT_FALSE(model_->IsModified());
    }

    // No expectations are set, so any call to a remaining mock would fail. The edit still updates
    // the modified state.
    TEST_F(AdvancedModelTest, WithoutListenerOrParentNothingIsCalled)
    {
        model_->SetAdvancedChanged(nullptr);
        parent_.reset();
        model_->SetDataChannelProtocolPreference(ChannelType::Tcp);
        EXPECT_TRUE(model_->IsModified());
    }
}
