/*
 * Exercises ConnectViewModel the way QML would, reading and writing its Qt properties by name and
 * checking what reaches the ConnectModel, the FakeConnectParent behind it, the recorded signals
 * and the exception messages of a MainViewModelBase. Each test gets a fresh fixture that links the
 * model to the parent, creates the view model over both and records every notify signal by a short
 * label. A test clears that log before an action and then compares the exact sequence of labels.
 * FailingConnectModel lets a test make chosen model calls throw, to show that failures turn into
 * neutral values and that only UserException produces text. The last tests cover a released model,
 * a destroyed view model and announcements made from a worker thread.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Connect/ConnectViewModel.h"

#include "Vantorel/Applications/TolvanrixGui/GuiTestSupport.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/MainViewModelBase.h"
#include "Vantorel/Applications/TolvanrixGui/SignalRecorder.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Connect/FakeConnectParent.h"
#include "Vantorel/Applications/TolvanrixModel/Connect/ConnectModel.h"
#include "Vantorel/Core/Types/Exceptions/UserException.h"

#include <QCoreApplication>
#include <QStringListModel>
#include <QThread>
#include <QVariant>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using Vantorel::Applications::TolvanrixGui::ViewModels::MainViewModelBase;
using Vantorel::Applications::TolvanrixGui::ViewModels::Connect::ConnectViewModel;
using Vantorel::Applications::TolvanrixModel::Connect::BookmarksItem;
using Vantorel::Applications::TolvanrixModel::Connect::ConnectModel;
using Vantorel::Core::Common::Channel::ChannelType;
using Vantorel::Core::Types::Exceptions::UserException;

namespace
{
    // The connect model with failures that a test switches on.
    class FailingConnectModel : public ConnectModel
    {
    public:
        // Each override runs the switched-on failure first, so a throwing failure skips the base
        // call and leaves the model's state as it was.
        void Initialize(bool isSource) override
        {
            Fail();
            ConnectModel::Initialize(isSource);
        }
        std::vector<BookmarksItem> GetBookmarks() override
        {
            Fail();
            return ConnectModel::GetBookmarks();
        }
        std::int32_t GetBookmarkSelected() const override
        {
            Fail();
            return ConnectModel::GetBookmarkSelected();
        }
        std::string GetServer() const override
        {
            Fail();
            return ConnectModel::GetServer();
        }
        void SetServer(const std::string& value) override
        {
            Fail();
            ConnectModel::SetServer(value);
        }

        // While empty, every override behaves exactly as the base model; tests set it to a lambda
        // that throws either a std::runtime_error or a UserException.
        std::function<void()> failure;

    private:
        void Fail() const
        {
            if (failure)
                failure();
        }
    };

    struct ConnectFixture : testing::Test
    {
        // The model learns its parent before the view model exists, and the exceptionMessage
        // handler is connected before any view model call could report a failure. Signals are
        // watched only after construction, so the log starts empty.
        ConnectFixture()
        {
            model->SetParentCallbacks(parent);
            QObject::connect(&display, &MainViewModelBase::exceptionMessage,
                             [this](const QString& message) { messages.push_back(message.toStdString()); });
            viewModel = std::make_unique<ConnectViewModel>(model, &display);
            WatchAllSignals();
        }

        // Each recorded entry is the label given here, not the Qt signal name, and the expected
        // Names lists in the tests use these labels in emission order.
        void WatchAllSignals()
        {
            ConnectViewModel* vm = viewModel.get();
            signalLog.Watch(vm, &ConnectViewModel::BookmarkSelectedSignal, "BookmarkSelected");
            signalLog.Watch(vm, &ConnectViewModel::TitleSignal, "Title");
            signalLog.Watch(vm, &ConnectViewModel::ServerSignal, "Server");
            signalLog.Watch(vm, &ConnectViewModel::UsernameSignal, "Username");
            signalLog.Watch(vm, &ConnectViewModel::PasswordSignal, "Password");
            signalLog.Watch(vm, &ConnectViewModel::AutoSelectedSignal, "AutoSelected");
            signalLog.Watch(vm, &ConnectViewModel::UdpSelectedSignal, "UdpSelected");
            signalLog.Watch(vm, &ConnectViewModel::TcpSelectedSignal, "TcpSelected");
            signalLog.Watch(vm, &ConnectViewModel::AddToBookmarksSignal, "AddToBookmarks");
            signalLog.Watch(vm, &ConnectViewModel::ShowAdvancedOptionsSignal, "ShowAdvancedOptions");
            signalLog.Watch(vm, &ConnectViewModel::SimulatedIOSignal, "SimulatedIO");
            signalLog.Watch(vm, &ConnectViewModel::BufferSizeSelectedSignal, "BufferSizeSelected");
            signalLog.Watch(vm, &ConnectViewModel::BookmarksAsStringsSignal, "BookmarksAsStrings");
            signalLog.Watch(vm, &ConnectViewModel::CanConnectSignal, "CanConnect");
            signalLog.Watch(vm, &ConnectViewModel::IsSourceSignal, "IsSource");
        }

        QVariant Get(const char* name) const { return viewModel->property(name); }
        // setProperty returns false when the name is not a writable declared property, so a
        // misspelt name fails with that name in the message.
        void Set(const char* name, const QVariant& value) { ASSERT_TRUE(viewModel->setProperty(name, value)) << name; }

        QStringList Rows(const char* listProperty) const
        {
            // A value that is not a QStringListModel gives a marker row, so the comparison fails
            // with readable output instead of dereferencing null.
            auto* list = qobject_cast<QStringListModel*>(Get(listProperty).value<QObject*>());
            return list ? list->stringList() : QStringList{"<not a string list>"};
        }

        void FillCredentials()
        {
            Set("server", "host1");
            Set("username", "admin");
            Set("password", "secret");
        }

        // Members are destroyed in reverse order, so signalLog and viewModel go before display,
        // which the view model holds as a raw pointer.
        std::shared_ptr<GuiTests::FakeConnectParent> parent = std::make_shared<GuiTests::FakeConnectParent>();
        std::shared_ptr<FailingConnectModel> model = std::make_shared<FailingConnectModel>();
        MainViewModelBase display;
        std::vector<std::string> messages;
        std::unique_ptr<ConnectViewModel> viewModel;
        GuiTests::SignalRecorder signalLog;
    };

    using Names = std::vector<std::string>;
}

TEST_F(ConnectFixture, BookmarkStringsLeadWithAnEmptyRowAndShowUserAtServerOnlyWhenBothAreSet)
{
    // A bookmark with an empty username yields an empty row rather than "@host2", and row 0 is the
    // empty row ahead of the bookmarks.
    parent->bookmarks = {{"host1", "admin"}, {"host2", ""}};

    EXPECT_EQ((QStringList{"", "admin@host1", ""}), Rows("bookmarksAsStrings"));
    EXPECT_EQ((QStringList{"Auto (default)", "16", "32", "64"}), Rows("bufferSizes"));

    // The same list model is handed out each time, so QML keeps one model object.
    EXPECT_EQ(Get("bookmarksAsStrings").value<QObject*>(), Get("bookmarksAsStrings").value<QObject*>());
    // The pushed bookmark shows on the next read with no refresh call, so the rows are rebuilt
    // from the parent when the property is read.
    parent->bookmarks.push_back({"host3", "root"});
    EXPECT_EQ((QStringList{"", "admin@host1", "", "root@host3"}), Rows("bookmarksAsStrings"));
}

TEST_F(ConnectFixture, WritesReachTheModelAndEachRealChangeComesBackAsItsSignals)
{
    // One real write emits Server and then CanConnect, because whether a connection is possible
    // depends on the server.
    Set("server", "host1");
    EXPECT_EQ("host1", model->GetServer());
    EXPECT_EQ((Names{"Server", "CanConnect"}), signalLog.Names());

    signalLog.Clear();
    Set("server", "host1");
    EXPECT_TRUE(signalLog.Names().empty()) << "writing the current server again is no change";

    // The model stores UTF-8 std::string, so ü becomes the two bytes C3 BC and reads back
    // unchanged as a QString.
    Set("username", QString::fromUtf8("Jürgen"));
    EXPECT_EQ(std::string("J\xC3\xBCrgen"), model->GetUsername()) << "text crosses as UTF-8";
    EXPECT_EQ(QString::fromUtf8("Jürgen"), Get("username").toString());
    EXPECT_FALSE(Get("canConnect").toBool());
    Set("password", "x");
    EXPECT_TRUE(Get("canConnect").toBool()) << "one character of password is enough";
    Set("password", "");
    EXPECT_FALSE(Get("canConnect").toBool());

    signalLog.Clear();
    // Each write changes a value from its default, so each emits only its own signal, in write
    // order, and none emits CanConnect.
    Set("title", "Night run");
    Set("addToBookmarks", true);
    Set("showAdvancedOptions", true);
    Set("simulatedIO", true);
    Set("bufferSizeSelected", 3);
    EXPECT_EQ((Names{"Title", "AddToBookmarks", "ShowAdvancedOptions", "SimulatedIO", "BufferSizeSelected"}),
              signalLog.Names());
    EXPECT_EQ("Night run", Get("title").toString());
    EXPECT_TRUE(Get("addToBookmarks").toBool());
    EXPECT_TRUE(Get("showAdvancedOptions").toBool());
    EXPECT_TRUE(Get("simulatedIO").toBool());
    EXPECT_EQ(3, Get("bufferSizeSelected").toInt());
}

TEST_F(ConnectFixture, TheThreeProtocolChoicesShareOnePreferenceAndOnlyTrueSelects)
{
    struct Step
    {
        const char* property;
        bool value;
        std::optional<ChannelType> expected;
        bool announces;
    };
    // Trace: from automatic, udp true selects Udt and announces; false written to udp or auto is
    // ignored; tcp true switches to Tcp and announces, but a second tcp true is no change; auto
    // true clears the preference and announces; a final tcp false changes nothing.
    const std::vector<Step> steps = {
        {"udpSelected", true, ChannelType::Udt, true},
        {"udpSelected", false, ChannelType::Udt, false},
        {"autoSelected", false, ChannelType::Udt, false},
        {"tcpSelected", true, ChannelType::Tcp, true},
        {"tcpSelected", true, ChannelType::Tcp, false},
        {"autoSelected", true, std::nullopt, true},
        {"tcpSelected", false, std::nullopt, false},
    };
    EXPECT_TRUE(Get("autoSelected").toBool());
    for (const Step& step : steps)
    {
        signalLog.Clear();
        Set(step.property, step.value);
        SCOPED_TRACE(std::string(step.property) + (step.value ? " = true" : " = false"));
        EXPECT_EQ(step.expected, model->GetDataChannelProtocolPreference());
        // The three booleans all come from the one optional preference, so exactly one of them is
        // true after each step.
        EXPECT_EQ(!step.expected.has_value(), Get("autoSelected").toBool());
        EXPECT_EQ(step.expected == ChannelType::Udt, Get("udpSelected").toBool());
        EXPECT_EQ(step.expected == ChannelType::Tcp, Get("tcpSelected").toBool());
        // A real change fires all three signals together in this order, since any radio's state
        // can flip at once.
        const Names expectedSignals =
            step.announces ? Names{"AutoSelected", "UdpSelected", "TcpSelected"} : Names{};
        EXPECT_EQ(expectedSignals, signalLog.Names());
    }
}

TEST_F(ConnectFixture, InitializeRestoresTheLastServerAndChoosingABookmarkFillsTheFormWithoutPassword)
{
    // The last values differ from bookmark 2 only in case; initialize still selects row 2 but
    // fills the form with the last values' spelling.
    parent->bookmarks = {{"host1", "admin"}, {"host2", "guest"}};
    parent->lastServer = "HOST2";
    parent->lastUsername = "Guest";

    viewModel->initialize(true);
    EXPECT_TRUE(Get("isSource").toBool());
    EXPECT_EQ(2, Get("bookmarkSelected").toInt());
    EXPECT_EQ("HOST2", Get("server").toString());
    EXPECT_EQ("Guest", Get("username").toString());
    const auto& names = signalLog.Names();
    EXPECT_EQ("IsSource", names.front());
    EXPECT_NE(std::find(names.begin(), names.end(), "BookmarksAsStrings"), names.end());

    Set("password", "secret");
    // Choosing a row copies its server and username and clears the password, so canConnect turns
    // false although the form was complete.
    Set("bookmarkSelected", 1);
    EXPECT_EQ("host1", Get("server").toString());
    EXPECT_EQ("admin", Get("username").toString());
    EXPECT_EQ("", Get("password").toString());
    EXPECT_FALSE(Get("canConnect").toBool());

    Set("password", "secret");
    signalLog.Clear();
    // Writing the row already selected is no change: no signals, and the password typed after the
    // choice survives.
    Set("bookmarkSelected", 1);
    EXPECT_TRUE(signalLog.Names().empty()) << "choosing the chosen row again clears nothing";
    EXPECT_EQ("secret", Get("password").toString());

    Set("bookmarkSelected", 0);
    EXPECT_EQ("", Get("server").toString());
    EXPECT_EQ("", Get("username").toString());
    EXPECT_EQ("", Get("password").toString());
}

TEST_F(ConnectFixture, AttemptConnectionHandsOnTheFormOnlyWhenComplete)
{
    EXPECT_FALSE(viewModel->attemptConnection());
    EXPECT_TRUE(parent->requests.empty());

    FillCredentials();
    Set("udpSelected", true);
    // Row 2 of bufferSizes reads 32, and the request below carries 32 × 1024 × 1024 = 33554432
    // bytes.
    Set("bufferSizeSelected", 2);
    Set("simulatedIO", true);
    EXPECT_TRUE(viewModel->attemptConnection());

    ASSERT_EQ(1u, parent->requests.size());
    const auto& request = parent->requests.front();
    EXPECT_EQ("host1", request.server);
    EXPECT_EQ("admin", request.username);
    EXPECT_EQ("secret", request.password);
    EXPECT_EQ(ChannelType::Udt, request.preference);
    EXPECT_TRUE(request.simulatedIO);
    EXPECT_FALSE(request.addToBookmarks);
    EXPECT_EQ(33554432, request.socketBufferSize);
    // A successful attempt stores the server and username as the parent's last values, which
    // initialize later restores.
    EXPECT_EQ("host1", parent->lastServer);
    EXPECT_EQ("admin", parent->lastUsername);
    EXPECT_TRUE(messages.empty());
}

TEST_F(ConnectFixture, AFailedConnectionRequestIsLoggedAndShownAsItsOwnSentence)
{
    FillCredentials();
    // The two exception kinds differ in what reaches the display for failing reads, yet a failed
    // connection must show the same sentence for both.
    for (const bool isUserError : {false, true})
    {
        messages.clear();
        parent->connectFailure = [isUserError] {
            if (isUserError)
                throw UserException(38);
            throw std::runtime_error("no route");
        };
        GuiTests::LogCapture log;
        EXPECT_FALSE(viewModel->attemptConnection());
        EXPECT_EQ(Names{"Could not connect."}, messages) << "a user error still shows the connect sentence";
        EXPECT_EQ(1u, log.TextsStartingWith("Connect failure: ").size());
        if (!isUserError)
        {
            EXPECT_TRUE(log.Contains(Pal::Logging::Info, "Connect failure: no route"));
        }
    }
    // The fake's SetLastServerAndUsername ran although ConnectToServer threw before recording any
    // request.
    EXPECT_EQ("host1", parent->lastServer) << "the last server is kept even though the request failed";
}

TEST_F(ConnectFixture, FailingReadsAndWritesShowOnlyUserErrorsAndGiveTheNeutralValue)
{
    // The server is set before failures are switched on, so the empty read below comes from the
    // failure, not from an unset field.
    model->SetServer("host1");
    model->failure = [] { throw std::runtime_error("broken"); };
    EXPECT_EQ("", Get("server").toString());
    EXPECT_EQ(-1, Get("bookmarkSelected").toInt());
    // The failing write and initialize must not throw out of the view model, and a plain exception
    // puts no text on the display.
    Set("server", "host2");
    viewModel->initialize(true);
    EXPECT_TRUE(messages.empty()) << "a failure without a user error has no text to show";

    model->failure = [] { throw UserException(18); };
    EXPECT_EQ("", Get("server").toString());
    EXPECT_EQ(Names{"Must specify the remote server host address."}, messages);

    // A list read that fails keeps the rows it had.
    model->failure = nullptr;
    parent->bookmarks = {{"host1", "admin"}};
    ASSERT_EQ((QStringList{"", "admin@host1"}), Rows("bookmarksAsStrings"));
    // Failures start only after one good read, so the second read returns the rows kept from the
    // first.
    model->failure = [] { throw std::runtime_error("broken"); };
    EXPECT_EQ((QStringList{"", "admin@host1"}), Rows("bookmarksAsStrings"));
}

TEST_F(ConnectFixture, WithTheModelGoneReadsAreNeutralAndNothingIsCalled)
{
    FillCredentials();
    ASSERT_EQ((QStringList{"Auto (default)", "16", "32", "64"}), Rows("bufferSizes"));
    // Only the fixture's reference is released; the view model must keep working with its model
    // gone.
    model.reset();
    signalLog.Clear();

    EXPECT_FALSE(viewModel->attemptConnection());
    EXPECT_TRUE(parent->requests.empty());
    EXPECT_EQ(-1, Get("bookmarkSelected").toInt());
    EXPECT_EQ("", Get("server").toString());
    EXPECT_FALSE(Get("canConnect").toBool());
    // Without a model autoSelected reads false, unlike a live model with no preference, where it
    // reads true.
    EXPECT_FALSE(Get("autoSelected").toBool());
    EXPECT_EQ(0, Get("bufferSizeSelected").toInt());
    EXPECT_EQ((QStringList{"Auto (default)", "16", "32", "64"}), Rows("bufferSizes")) << "the list stays as it was";
    Set("server", "host2");
    viewModel->initialize(false);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(signalLog.Names().empty());
}

TEST_F(ConnectFixture, TheViewModelDetachesFromTheModelWhenDestroyed)
{
    viewModel.reset();
    // With a dangling listener these would call into freed memory.
    model->SetServer("host1");
    model->RefreshBookmarks();
    EXPECT_EQ("host1", model->GetServer());
}

TEST_F(ConnectFixture, AnAnnouncementFromAWorkerIsEmittedOnTheGuiThreadWhileTheWorkerWaits)
{
    parent->bookmarks = {{"host1", "admin"}};
    QThread* emittedOn = nullptr;
    QObject::connect(viewModel.get(), &ConnectViewModel::BookmarksAsStringsSignal,
                     [&emittedOn] { emittedOn = QThread::currentThread(); });

    std::atomic<bool> returned{false};
    bool signalSeenBeforeReturn = false;
    std::thread worker([&] {
        model->RefreshBookmarks();
        // Read on the worker right after RefreshBookmarks returns, this is true only if the GUI
        // thread had already emitted, that is, the worker waited for it.
        signalSeenBeforeReturn = emittedOn != nullptr;
        returned = true;
    });
    // The queued emission can run only while this thread pumps events; done is asserted after the
    // join.
    const bool done = GuiTests::ProcessEventsUntil([&] { return returned.load(); });
    worker.join();

    ASSERT_TRUE(done);
    EXPECT_TRUE(signalSeenBeforeReturn);
    EXPECT_EQ(QCoreApplication::instance()->thread(), emittedOn);

    // Once blocked for shutdown, announcements are dropped.
    viewModel->GetThreadingHelper().Block();
    signalLog.Clear();
    model->SetServer("host2");
    // This join runs without pumping events, so it returns only if the blocked helper does not
    // wait for the GUI thread.
    std::thread([&] { model->RefreshBookmarks(); }).join();
    EXPECT_TRUE(signalLog.Names().empty());
}
