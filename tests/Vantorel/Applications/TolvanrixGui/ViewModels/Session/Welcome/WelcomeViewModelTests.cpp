/*
 * Checks WelcomeViewModel against FakeWelcomeModel, an in-memory IWelcomeModel that stores each
 * written value, notifies its listener only on a real change, and can be switched to throw. The
 * view model registers as that listener. A write goes to the model, the model's notification comes
 * back, and the view model then emits the value's signal followed by the validity signal it feeds,
 * which SignalLog records. Further tests cover text conversion between QString and std::string or
 * std::wstring, a released or failing model, notifications from a worker thread, blocked
 * notifications, and the share problem hints.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/Welcome/WelcomeViewModel.h"

#include "Pal/RuntimeException.h"
#include "Vantorel/Applications/TolvanrixGui/GuiTestSupport.h"
#include "Vantorel/Applications/TolvanrixGui/SignalRecorder.h"

#include <QThread>
#include <QVariant>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using Vantorel::Applications::TolvanrixGui::ViewModels::Session::Welcome::WelcomeViewModel;
using Vantorel::Applications::TolvanrixModel::Session::Welcome::IWelcomeChanged;
using Vantorel::Applications::TolvanrixModel::Session::Welcome::IWelcomeModel;

namespace
{
    // Keeps the typed values and notifies only on a real change, as the welcome model does.
    class FakeWelcomeModel : public IWelcomeModel
    {
    public:
        std::string GetAdminPassword() override { Check(); return adminPassword; }
        // An equal value returns early, so a repeated write neither stores nor notifies. The tests
        // that expect silence on rewrites depend on this.
        void SetAdminPassword(const std::string& value) override
        {
            Check();
            if (value == adminPassword)
                return;
            adminPassword = value;
            if (listener)
                listener->AdminPasswordChanged(value);
        }
        // listenerCalls keeps every registration, including the nullptr written on detach, so a
        // test can count them.
        void SetWelcomeChanged(IWelcomeChanged* value) override
        {
            listener = value;
            listenerCalls.push_back(value);
        }
        std::string GetAdminPasswordConfirm() override { Check(); return adminPasswordConfirm; }
        void SetAdminPasswordConfirm(const std::string& value) override
        {
            Check();
            if (value == adminPasswordConfirm)
                return;
            adminPasswordConfirm = value;
            if (listener)
                listener->AdminPasswordConfirmChanged(value);
        }
        // The password is valid only when it is non-empty and exactly equal to its confirmation,
        // so the comparison is case sensitive.
        bool GetAdminPasswordsValid() override
        {
            Check();
            return !adminPassword.empty() && adminPassword == adminPasswordConfirm;
        }
        std::wstring GetShareFullPath() override { Check(); return shareFullPath; }
        void SetShareFullPath(const std::wstring& value) override
        {
            Check();
            if (value == shareFullPath)
                return;
            shareFullPath = value;
            if (listener)
                listener->ShareFullPathChanged(value);
        }
        std::wstring GetShareName() override { Check(); return shareName; }
        void SetShareName(const std::wstring& value) override
        {
            Check();
            if (value == shareName)
                return;
            shareName = value;
            if (listener)
                listener->ShareNameChanged(value);
        }
        // Only checks that both texts are non-empty; shareProblem plays no part in it.
        bool GetShareDetailsValid() override
        {
            Check();
            return !shareFullPath.empty() && !shareName.empty();
        }
        // Returns whatever the test last stored in shareProblem. Changing that field notifies no
        // listener.
        Vantorel::Core::Types::IO::ShareProblem GetShareDetailsProblem() override
        {
            Check();
            return shareProblem;
        }
        bool GetShareScreenSkipped() override { Check(); return shareScreenSkipped; }
        void SetShareScreenSkipped(bool value) override
        {
            Check();
            if (value == shareScreenSkipped)
                return;
            shareScreenSkipped = value;
            if (listener)
                listener->ShareScreenSkippedChanged(value);
        }
        // These count calls, so the invokable tests can check that each one reached the model.
        void LoadUsersAndShares() override { Check(); ++loads; }
        void DoCompleteWelcome() override { Check(); ++completions; }

        IWelcomeChanged* listener = nullptr;
        std::vector<IWelcomeChanged*> listenerCalls;
        std::string adminPassword;
        std::string adminPasswordConfirm;
        std::wstring shareFullPath;
        std::wstring shareName;
        Vantorel::Core::Types::IO::ShareProblem shareProblem = Vantorel::Core::Types::IO::ShareProblem::None;
        bool shareScreenSkipped = false;
        int loads = 0;
        int completions = 0;
        // When set, Check throws at the start of each accessor that calls it. A failing write
        // therefore leaves the stored value and the counters unchanged.
        bool fail = false;

    private:
        void Check() const
        {
            if (fail)
                throw Pal::RuntimeException("Welcome model failure");
        }
    };

    // The view model's value signals, recorded in the order they were emitted.
    class SignalLog : public GuiTests::SignalRecorder
    {
    public:
        // Each Watch labels one signal, and the log lists the labels in emission order. No label
        // is given for the hint.
        explicit SignalLog(WelcomeViewModel& viewModel)
        {
            Watch(&viewModel, &WelcomeViewModel::AdminPasswordSignal, "AdminPassword");
            Watch(&viewModel, &WelcomeViewModel::AdminPasswordConfirmSignal, "AdminPasswordConfirm");
            Watch(&viewModel, &WelcomeViewModel::AdminPasswordsValidSignal, "AdminPasswordsValid");
            Watch(&viewModel, &WelcomeViewModel::ShareFullPathSignal, "ShareFullPath");
            Watch(&viewModel, &WelcomeViewModel::ShareNameSignal, "ShareName");
            Watch(&viewModel, &WelcomeViewModel::ShareDetailsValidSignal, "ShareDetailsValid");
            Watch(&viewModel, &WelcomeViewModel::ShareScreenSkippedSignal, "ShareScreenSkipped");
        }
    };

    using Names = std::vector<std::string>;
}

TEST(WelcomeViewModelTests, RegistersWithTheModelAndDetachesWhenDestroyed)
{
    const auto model = std::make_shared<FakeWelcomeModel>();
    {
        WelcomeViewModel viewModel(model, nullptr);
        // static_cast yields the address of the IWelcomeChanged base, which is what the model
        // stores. That address can differ from &viewModel.
        ASSERT_EQ(1u, model->listenerCalls.size());
        EXPECT_EQ(static_cast<IWelcomeChanged*>(&viewModel), model->listenerCalls[0]);
    }
    // Destruction adds a second registration, with nullptr.
    ASSERT_EQ(2u, model->listenerCalls.size());
    EXPECT_EQ(nullptr, model->listenerCalls[1]);
}

TEST(WelcomeViewModelTests, EachWriteThatChangesAValueEmitsItsSignalAndTheValidityItFeeds)
{
    const auto model = std::make_shared<FakeWelcomeModel>();
    WelcomeViewModel viewModel(model, nullptr);
    SignalLog log(viewModel);

    // Through the property system, as QML writes them.
    ASSERT_TRUE(viewModel.setProperty("adminPassword", "Secret1"));
    // The confirmation is still empty, so validity is signalled but reads false.
    EXPECT_EQ((Names{"AdminPassword", "AdminPasswordsValid"}), log.Names());
    EXPECT_FALSE(viewModel.property("adminPasswordsValid").toBool());

    log.Clear();
    ASSERT_TRUE(viewModel.setProperty("adminPasswordConfirm", "Secret1"));
    // Now both texts match, so the same signal reports true.
    EXPECT_EQ((Names{"AdminPasswordConfirm", "AdminPasswordsValid"}), log.Names());
    EXPECT_TRUE(viewModel.property("adminPasswordsValid").toBool());
    EXPECT_EQ("Secret1", viewModel.property("adminPassword").toString());
    EXPECT_EQ("Secret1", viewModel.property("adminPasswordConfirm").toString());

    log.Clear();
    ASSERT_TRUE(viewModel.setProperty("shareFullPath", "/srv/share"));
    // A path alone is not enough: shareDetailsValid stays false until a name is set.
    EXPECT_EQ((Names{"ShareFullPath", "ShareDetailsValid"}), log.Names());
    EXPECT_FALSE(viewModel.property("shareDetailsValid").toBool());

    log.Clear();
    ASSERT_TRUE(viewModel.setProperty("shareName", "Share"));
    EXPECT_EQ((Names{"ShareName", "ShareDetailsValid"}), log.Names());
    EXPECT_TRUE(viewModel.property("shareDetailsValid").toBool());

    log.Clear();
    ASSERT_TRUE(viewModel.setProperty("shareScreenSkipped", true));
    ASSERT_TRUE(viewModel.setProperty("shareScreenSkipped", true));
    // The second write repeats true, so there is only one signal. Skipping the screen feeds no
    // validity signal.
    EXPECT_EQ((Names{"ShareScreenSkipped"}), log.Names());
    EXPECT_TRUE(viewModel.property("shareScreenSkipped").toBool());
}

TEST(WelcomeViewModelTests, WritingTheSameValueAgainEmitsNothing)
{
    const auto model = std::make_shared<FakeWelcomeModel>();
    WelcomeViewModel viewModel(model, nullptr);
    viewModel.SetAdminPassword("a");
    viewModel.SetShareName("b");
    // The log is created after the first writes. "" and false equal the fake's defaults, so none
    // of the four writes below changes anything.
    SignalLog log(viewModel);

    viewModel.SetAdminPassword("a");
    viewModel.SetShareName("b");
    viewModel.SetShareFullPath("");
    viewModel.SetShareScreenSkipped(false);

    EXPECT_TRUE(log.Emitted().empty());
}

TEST(WelcomeViewModelTests, PasswordsCompareExactlyAndMustNotBeEmpty)
{
    const auto model = std::make_shared<FakeWelcomeModel>();
    WelcomeViewModel viewModel(model, nullptr);

    struct Case
    {
        const char* password;
        const char* confirm;
        bool valid;
    };
    // Each case overwrites both fields. "Secret" against "secret" shows that case matters, and "a
    // b" keeps its inner blank and is valid.
    for (const Case& c : {Case{"", "", false}, Case{"abc", "abd", false}, Case{"Secret", "secret", false},
                          Case{"Secret", "Secret", true}, Case{"a b", "a b", true}})
    {
        viewModel.SetAdminPassword(c.password);
        viewModel.SetAdminPasswordConfirm(c.confirm);
        EXPECT_EQ(c.valid, viewModel.GetAdminPasswordsValid()) << c.password << " / " << c.confirm;
    }
}

TEST(WelcomeViewModelTests, ShareTextsOutsideAsciiReachTheModelAsWholeCharacters)
{
    const auto model = std::make_shared<FakeWelcomeModel>();
    WelcomeViewModel viewModel(model, nullptr);

    const QString path = QString::fromUtf8("/home/jürgen/Données/\xF0\x9D\x84\x9E");
    viewModel.SetShareFullPath(path);
    viewModel.SetShareName(QString::fromUtf8("日本"));

    // The expected strings use universal character names in wide literals. They therefore match
    // whichever width wchar_t has, and reading back must give the identical QString.
    EXPECT_EQ(std::wstring(L"/home/j\u00FCrgen/Donn\u00E9es/\U0001D11E"), model->shareFullPath);
    EXPECT_EQ(std::wstring(L"\u65E5\u672C"), model->shareName);
    EXPECT_EQ(path, viewModel.GetShareFullPath());
    EXPECT_EQ(QString::fromUtf8("日本"), viewModel.GetShareName());

    viewModel.SetAdminPassword(QString::fromUtf8("pässwörd"));
    // The narrow model field is compared byte for byte with the expected std::string.
    EXPECT_EQ(std::string("p\xC3\xA4ssw\xC3\xB6rd"), model->adminPassword);
}

TEST(WelcomeViewModelTests, InvokablesReachTheModel)
{
    const auto model = std::make_shared<FakeWelcomeModel>();
    WelcomeViewModel viewModel(model, nullptr);

    // Invoking by name shows that both are callable from QML. Each forwards once, to
    // LoadUsersAndShares and to DoCompleteWelcome.
    ASSERT_TRUE(QMetaObject::invokeMethod(&viewModel, "loadUsersAndShares"));
    ASSERT_TRUE(QMetaObject::invokeMethod(&viewModel, "finishWelcome"));

    EXPECT_EQ(1, model->loads);
    EXPECT_EQ(1, model->completions);
}

TEST(WelcomeViewModelTests, AGoneModelReadsNeutralAndIgnoresWritesAndInvokables)
{
    auto model = std::make_shared<FakeWelcomeModel>();
    model->adminPassword = "x";
    model->adminPasswordConfirm = "x";
    model->shareFullPath = L"/p";
    model->shareName = L"n";
    model->shareScreenSkipped = true;
    WelcomeViewModel viewModel(model, nullptr);
    ASSERT_TRUE(viewModel.GetAdminPasswordsValid());
    // After the reset, only the view model could keep the fake alive. If it did, the getters below
    // would still return "x" and "/p", so the empty reads show that it does not.
    model.reset();

    EXPECT_TRUE(viewModel.GetAdminPassword().isEmpty());
    EXPECT_TRUE(viewModel.GetAdminPasswordConfirm().isEmpty());
    EXPECT_FALSE(viewModel.GetAdminPasswordsValid());
    EXPECT_TRUE(viewModel.GetShareFullPath().isEmpty());
    EXPECT_TRUE(viewModel.GetShareName().isEmpty());
    EXPECT_FALSE(viewModel.GetShareDetailsValid());
    EXPECT_FALSE(viewModel.GetShareScreenSkipped());

    SignalLog log(viewModel);
    // Writes and invokables on a released model emit nothing and must not throw.
    viewModel.SetAdminPassword("y");
    viewModel.SetShareScreenSkipped(false);
    viewModel.loadUsersAndShares();
    viewModel.finishWelcome();
    EXPECT_TRUE(log.Emitted().empty());
}

TEST(WelcomeViewModelTests, AFailingModelReadsNeutralWithoutAnExceptionReachingQml)
{
    const auto model = std::make_shared<FakeWelcomeModel>();
    model->adminPassword = "x";
    model->shareScreenSkipped = true;
    WelcomeViewModel viewModel(model, nullptr);
    // fail is set only after construction, so construction runs against a working model and only
    // the calls below meet the throwing one.
    model->fail = true;

    EXPECT_TRUE(viewModel.property("adminPassword").toString().isEmpty());
    EXPECT_FALSE(viewModel.property("shareScreenSkipped").toBool());
    EXPECT_NO_THROW(viewModel.SetShareName("n"));
    EXPECT_NO_THROW(viewModel.finishWelcome());
    EXPECT_NO_THROW(viewModel.loadUsersAndShares());
    // Check throws before the counter is incremented, so it stays at 0.
    EXPECT_EQ(0, model->completions);
}

TEST(WelcomeViewModelTests, ANotificationFromAWorkerIsEmittedOnTheGuiThreadBeforeTheWorkerGoesOn)
{
    const auto model = std::make_shared<FakeWelcomeModel>();
    WelcomeViewModel viewModel(model, nullptr);
    SignalLog log(viewModel);

    std::atomic<bool> done{false};
    std::size_t seenByWorker = 0;
    std::thread worker([&] {
        // The worker fires the model's callback directly. seenByWorker is read right after that
        // call returns, and 2 means both signals were already emitted on the GUI thread, which
        // needs the main thread pumping events meanwhile.
        static_cast<IWelcomeChanged&>(viewModel).ShareNameChanged(L"n");
        seenByWorker = log.Emitted().size();
        done = true;
    });
    ASSERT_TRUE(GuiTests::ProcessEventsUntil([&] { return done.load(); }));
    worker.join();

    EXPECT_EQ(2u, seenByWorker);
    EXPECT_EQ((Names{"ShareName", "ShareDetailsValid"}), log.Names());
    for (QThread* thread : log.Threads())
        EXPECT_EQ(QThread::currentThread(), thread);
}

TEST(WelcomeViewModelTests, OnceBlockedNotificationsAreDropped)
{
    const auto model = std::make_shared<FakeWelcomeModel>();
    WelcomeViewModel viewModel(model, nullptr);
    SignalLog log(viewModel);

    // After Block, the write still reaches the model, but its notification produces no signal. The
    // worker's notification is dropped too, and the worker finishes even though the main thread
    // processes no events before join.
    viewModel.GetThreadingHelper().Block();
    viewModel.SetAdminPassword("changed");
    std::thread worker([&] { static_cast<IWelcomeChanged&>(viewModel).ShareScreenSkippedChanged(true); });
    worker.join();

    EXPECT_TRUE(log.Emitted().empty());
    EXPECT_EQ("changed", model->adminPassword);
}

// Each reason the model gives for a share it would not add has its line under the share's fields; a name
// the server already has among them.
TEST(WelcomeViewModelTests, EachShareProblemShowsItsHint)
{
    using Vantorel::Core::Types::IO::ShareProblem;
    const auto model = std::make_shared<FakeWelcomeModel>();
    WelcomeViewModel viewModel(model, nullptr);
    const struct
    {
        ShareProblem problem;
        const char* hint;
    } cases[] = {
        {ShareProblem::None, ""},
        {ShareProblem::NameMissing, "A share name cannot be only blanks."},
        {ShareProblem::NameNotAllowed, "A share name cannot hold \"/\" or \"\\\", nor be \".\" or \"..\"."},
        {ShareProblem::FolderNotAbsolute, "The folder must be a full path, beginning with \"/\"."},
        {ShareProblem::FolderHoldsNul, "The folder cannot hold a NUL character."},
        {ShareProblem::NameUsedTwice, "Another share already has this name."},
    };
    for (const auto& c : cases)
    {
        // The hint is read from the model on every property read, so it changes without any
        // notification.
        model->shareProblem = c.problem;
        EXPECT_EQ(c.hint, viewModel.property("shareDetailsHint").toString().toStdString())
            << static_cast<int>(c.problem);
    }
}

// A name typed before the server's list arrived is judged again when the list arrives on the model's
// worker: the window reads the share's validity and hint anew, and "Next" stays disabled for a name the
// server already has.
TEST(WelcomeViewModelTests, TheServersListArrivingJudgesTheTypedShareAgain)
{
    using Vantorel::Core::Types::IO::ShareProblem;
    const auto model = std::make_shared<FakeWelcomeModel>();
    WelcomeViewModel viewModel(model, nullptr);
    viewModel.SetShareName("Data");
    viewModel.SetShareFullPath("/srv/elsewhere");
    EXPECT_EQ("", viewModel.property("shareDetailsHint").toString().toStdString());
    SignalLog log(viewModel);

    // The problem changes with no notification; only ServerSharesLoaded tells the view model to
    // look again.
    model->shareProblem = ShareProblem::NameUsedTwice;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        static_cast<IWelcomeChanged&>(viewModel).ServerSharesLoaded();
        done = true;
    });
    ASSERT_TRUE(GuiTests::ProcessEventsUntil([&] { return done.load(); }));
    worker.join();

    // Among the watched signals, ServerSharesLoaded leads only to ShareDetailsValid, emitted on
    // the GUI thread. The hint text is checked through the property.
    EXPECT_EQ((Names{"ShareDetailsValid"}), log.Names());
    for (QThread* thread : log.Threads())
        EXPECT_EQ(QThread::currentThread(), thread);
    EXPECT_EQ("Another share already has this name.", viewModel.property("shareDetailsHint").toString().toStdString());
}
