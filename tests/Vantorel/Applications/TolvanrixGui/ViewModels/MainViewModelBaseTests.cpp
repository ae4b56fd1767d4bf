#include "Vantorel/Applications/TolvanrixGui/ViewModels/MainViewModelBase.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/UserExceptionCodeToText.h"

#include "Pal/RuntimeException.h"
#include "Vantorel/Applications/TolvanrixGui/GuiTestSupport.h"
#include "Vantorel/Core/Types/Exceptions/UserException.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using Vantorel::Applications::TolvanrixGui::ViewModels::MainViewModelBase;
using Vantorel::Applications::TolvanrixGui::ViewModels::UserExceptionCodeToText;
using Vantorel::Core::Types::Exceptions::GetUserErrorMessage;
using Vantorel::Core::Types::Exceptions::MakeUserErrorCode;
using Vantorel::Core::Types::Exceptions::UserException;

namespace
{
    class TestableMainViewModelBase : public MainViewModelBase
    {
    public:
        using MainViewModelBase::GetThreadingHelper;
    };

    // Records every message the view model emits and the thread it was emitted on.
    class MessageRecorder
    {
    public:
        explicit MessageRecorder(MainViewModelBase& viewModel)
        {
            QObject::connect(&viewModel, &MainViewModelBase::exceptionMessage, [this](const QString& message) {
                messages.push_back(message);
                threads.push_back(QThread::currentThread());
            });
        }

        std::vector<QString> messages;
        std::vector<QThread*> threads;
    };
}

TEST(UserExceptionCodeToTextTests, KeepsTheCoreSentencesAndReadsUnknownErrorOutsideTheTable)
{
    for (int code = 1; code <= 42; ++code)
        EXPECT_EQ(QString::fromUtf8(GetUserErrorMessage(code)), UserExceptionCodeToText(code)) << code;
    EXPECT_EQ("Cannot transfer items.", UserExceptionCodeToText(27));
    for (int code : {0, -1, 43, 1000})
        EXPECT_EQ("Unknown error", UserExceptionCodeToText(code)) << code;
}

TEST(MainViewModelBaseTests, AMessageIsEmittedOnceAndAnEmptyOneNever)
{
    MainViewModelBase viewModel;
    MessageRecorder recorder(viewModel);

    viewModel.ShowMessageToUser("");
    viewModel.ShowMessageToUser("Cannot determine if we can start a new upload.");
    viewModel.ShowUserExceptionCodeToUser(0);

    ASSERT_EQ(2u, recorder.messages.size());
    EXPECT_EQ("Cannot determine if we can start a new upload.", recorder.messages[0]);
    EXPECT_EQ("Unknown error", recorder.messages[1]);
}

TEST(MainViewModelBaseTests, AFailureShowsTheUserErrorsOwnTextOrElseTheOperationsText)
{
    GuiTests::LogCapture log;
    MainViewModelBase viewModel;
    MessageRecorder recorder(viewModel);

    try
    {
        throw UserException(1);
    }
    catch (const std::exception&)
    {
        viewModel.ShowExceptionToUser("Cannot submit file/folder items for transfer.");
    }
    try
    {
        Pal::Throw("Service stopped: MainModel");
    }
    catch (const std::exception&)
    {
        viewModel.ShowExceptionToUser("Cannot submit file/folder items for transfer.");
    }
    // Outside a handler there is nothing to look at: the operation's text shows.
    viewModel.ShowExceptionToUser("Unable to load main window.");

    ASSERT_EQ(3u, recorder.messages.size());
    EXPECT_EQ("Must specify at least one file or directory to transfer.", recorder.messages[0]);
    EXPECT_EQ("Cannot submit file/folder items for transfer.", recorder.messages[1]);
    EXPECT_EQ("Unable to load main window.", recorder.messages[2]);
    EXPECT_TRUE(log.Contains(Pal::Logging::Info, "Must specify at least one file or directory to transfer."));
    EXPECT_TRUE(log.Contains(Pal::Logging::Info, "Service stopped: MainModel"));
}

TEST(MainViewModelBaseTests, ABackgroundFailureIsShownOnTheGuiThreadBeforeTheWorkerGoesOn)
{
    MainViewModelBase viewModel;
    MessageRecorder recorder(viewModel);

    std::atomic<bool> returned{false};
    std::atomic<std::size_t> shownBeforeReturn{0};
    std::thread worker([&] {
        viewModel.ShowUserExceptionMessageAsync(MakeUserErrorCode(27));
        shownBeforeReturn = recorder.messages.size();
        returned = true;
    });
    EXPECT_TRUE(GuiTests::ProcessEventsUntil([&] { return returned.load(); }));
    worker.join();

    EXPECT_EQ(1u, shownBeforeReturn.load());
    ASSERT_EQ(1u, recorder.messages.size());
    EXPECT_EQ("Cannot transfer items.", recorder.messages[0]);
    EXPECT_EQ(QCoreApplication::instance()->thread(), recorder.threads[0]);
}

TEST(MainViewModelBaseTests, AFailureWithoutCodeIsShownInTheModelsWordsOnTheGuiThread)
{
    MainViewModelBase viewModel;
    MessageRecorder recorder(viewModel);

    std::atomic<bool> returned{false};
    std::thread worker([&] {
        viewModel.ShowErrorMessageAsync("The watch folders have stopped: Cannot read the list.");
        returned = true;
    });
    EXPECT_TRUE(GuiTests::ProcessEventsUntil([&] { return returned.load(); }));
    worker.join();

    ASSERT_EQ(1u, recorder.messages.size());
    EXPECT_EQ("The watch folders have stopped: Cannot read the list.", recorder.messages[0]);
    EXPECT_EQ(QCoreApplication::instance()->thread(), recorder.threads[0]);
}

TEST(MainViewModelBaseTests, AfterShutdownBlocksItNoMessageIsShown)
{
    TestableMainViewModelBase viewModel;
    MessageRecorder recorder(viewModel);
    viewModel.GetThreadingHelper().Block();

    viewModel.ShowMessageToUser("Cannot transfer items.");
    std::thread worker([&] { viewModel.ShowUserExceptionMessageAsync(MakeUserErrorCode(38)); });
    worker.join();
    QCoreApplication::processEvents();

    EXPECT_TRUE(recorder.messages.empty());
}
