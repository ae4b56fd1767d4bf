/*
 * Checks that the orchestration model starts in advanced mode, not simple mode. It notifies a
 * registered listener only when the simple-mode flag really changes, and stays silent at
 * registration and after the listener is cleared, while still storing the new value.
 */
#include "Vantorel/Applications/TolvanrixModel/Orchestration/OrchestrationModel.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    using Vantorel::Applications::TolvanrixModel::Orchestration::IOrchestrationChanged;
    using Vantorel::Applications::TolvanrixModel::Orchestration::OrchestrationModel;

    // Keeps each notified value in arrival order.
    struct RecordingListener : IOrchestrationChanged
    {
        void SimpleModeChanged(bool value) override { values.push_back(value); }
        std::vector<bool> values;
    };
}

TEST(OrchestrationModelTests, StartsAdvancedAndNotifiesOnlyRealChanges)
{
    OrchestrationModel model;
    EXPECT_FALSE(model.GetIsSimpleMode());

    RecordingListener listener;
    model.SetOrchestrationChanged(&listener);
    EXPECT_TRUE(listener.values.empty()); // registering does not notify

    model.SetIsSimpleMode(false);
    model.SetIsSimpleMode(true);
    model.SetIsSimpleMode(true);
    model.SetIsSimpleMode(false);
    EXPECT_EQ((std::vector<bool>{true, false}), listener.values);

    // Passing nullptr unregisters the listener; the setter still updates the state.
    model.SetOrchestrationChanged(nullptr);
    model.SetIsSimpleMode(true);
    EXPECT_TRUE(model.GetIsSimpleMode());
    EXPECT_EQ(2u, listener.values.size());

    EXPECT_FALSE(OrchestrationModel().GetIsSimpleMode()); // a new start is advanced again
}
