/*
 * Tests for OrchestrationViewModel that pin down its link to the model and its single isSimpleMode
 * property. The view model registers itself as the model's change listener when built and hands
 * back null when destroyed. The property emits its signal only when the value really changes,
 * whether the write comes from the view model or from the model. After the model is released,
 * reads give false and writes are dropped. Once its threading helper is blocked, a write still
 * reaches the model but nothing is signalled.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Orchestration/OrchestrationViewModel.h"

#include "Vantorel/Applications/TolvanrixGui/GuiTestSupport.h"
#include "Vantorel/Applications/TolvanrixModel/Orchestration/OrchestrationModel.h"

#include <QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using Vantorel::Applications::TolvanrixGui::ViewModels::Orchestration::OrchestrationViewModel;
using Vantorel::Applications::TolvanrixModel::Orchestration::IOrchestrationChanged;
using Vantorel::Applications::TolvanrixModel::Orchestration::IOrchestrationModel;
using Vantorel::Applications::TolvanrixModel::Orchestration::OrchestrationModel;

namespace
{
    // Records the listener registrations around the real model.
    class RecordingOrchestrationModel : public OrchestrationModel
    {
    public:
        void SetOrchestrationChanged(IOrchestrationChanged* listener) override
        {
            // Recording before forwarding keeps every registration in call order, including the
            // null one a detach sends.
            listenerCalls.push_back(listener);
            OrchestrationModel::SetOrchestrationChanged(listener);
        }

        std::vector<IOrchestrationChanged*> listenerCalls;
    };
}

TEST(OrchestrationViewModelTests, RegistersWithTheModelAndDetachesWhenDestroyed)
{
    const auto model = std::make_shared<RecordingOrchestrationModel>();
    {
        OrchestrationViewModel viewModel(model, nullptr);
        ASSERT_EQ(1u, model->listenerCalls.size());
        EXPECT_EQ(static_cast<IOrchestrationChanged*>(&viewModel), model->listenerCalls[0]);
    }
    // Leaving the inner scope destroys the view model, so the second recorded registration must be
    // its detach.
    ASSERT_EQ(2u, model->listenerCalls.size());
    EXPECT_EQ(nullptr, model->listenerCalls[1]);
}

TEST(OrchestrationViewModelTests, OnlyAChangedValueEmitsTheSignal)
{
    const auto model = std::make_shared<OrchestrationModel>();
    OrchestrationViewModel viewModel(model, nullptr);
    int signalCount = 0;
    QObject::connect(&viewModel, &OrchestrationViewModel::IsSimpleModeSignal, [&signalCount] { ++signalCount; });

    EXPECT_FALSE(viewModel.property("isSimpleMode").toBool());
    // setProperty returns true because the property exists, but writing the value already held
    // must not emit.
    ASSERT_TRUE(viewModel.setProperty("isSimpleMode", false));
    EXPECT_EQ(0, signalCount);

    ASSERT_TRUE(viewModel.setProperty("isSimpleMode", true));
    EXPECT_EQ(1, signalCount);
    EXPECT_TRUE(viewModel.property("isSimpleMode").toBool());
    EXPECT_TRUE(model->GetIsSimpleMode());

    ASSERT_TRUE(viewModel.setProperty("isSimpleMode", true));
    EXPECT_EQ(1, signalCount);

    // A change made on the model side comes back through the listener registered in the
    // constructor, which raises the count to 2.
    model->SetIsSimpleMode(false);
    EXPECT_EQ(2, signalCount);
    EXPECT_FALSE(viewModel.GetIsSimpleMode());
}

TEST(OrchestrationViewModelTests, AGoneModelReadsFalseAndIgnoresWrites)
{
    auto model = std::make_shared<OrchestrationModel>();
    model->SetIsSimpleMode(true);
    OrchestrationViewModel viewModel(model, nullptr);
    ASSERT_TRUE(viewModel.GetIsSimpleMode());
    // This drops the test's only owner. The view model is then expected to read false although the
    // model held true, and a write is expected to emit nothing.
    model.reset();

    int signalCount = 0;
    QObject::connect(&viewModel, &OrchestrationViewModel::IsSimpleModeSignal, [&signalCount] { ++signalCount; });
    EXPECT_FALSE(viewModel.GetIsSimpleMode());
    viewModel.SetIsSimpleMode(true);
    EXPECT_EQ(0, signalCount);
}

TEST(OrchestrationViewModelTests, OnceBlockedChangesAreNotSignalled)
{
    const auto model = std::make_shared<OrchestrationModel>();
    OrchestrationViewModel viewModel(model, nullptr);
    int signalCount = 0;
    QObject::connect(&viewModel, &OrchestrationViewModel::IsSimpleModeSignal, [&signalCount] { ++signalCount; });

    // Blocking the view model's helper stops the signal, while the write below still lands in the
    // model.
    viewModel.GetThreadingHelper().Block();
    viewModel.SetIsSimpleMode(true);

    EXPECT_EQ(0, signalCount);
    EXPECT_TRUE(model->GetIsSimpleMode());
}
