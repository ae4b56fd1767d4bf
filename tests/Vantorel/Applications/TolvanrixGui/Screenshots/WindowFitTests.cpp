// Opens every window a user meets in each of the program's languages, as the program does over a real
// root model, and checks from the item tree that every visible caption and text lies inside its window
// and its button, that no two buttons overlap and that nothing is cut short. The pictures are written
// under the build folder ("screenshots/<language>/<window>.png") for a person to look at.
#include "Vantorel/Applications/TolvanrixGui/GuiTestSupport.h"
#include "Vantorel/Applications/TolvanrixGui/ProgramShutdown.h"
#include "Vantorel/Applications/TolvanrixGui/QmlTypes.h"
#include "Vantorel/Applications/TolvanrixGui/Resources.h"
#include "Vantorel/Applications/TolvanrixGui/Retranslation.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/FakeSessionModel.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/IMainViewModelDisplayTextChanged.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Internationalization/InternationalizationViewModel.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/MainViewModel.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/SessionViewModel.h"
#include "Vantorel/Applications/TolvanrixModel/FailureReason.h"
#include "Vantorel/Applications/TolvanrixModel/IRunTaskOnBackgroundThread.h"
#include "Vantorel/Applications/TolvanrixModel/MainModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Welcome/WelcomeModel.h"
#include "Vantorel/Core/Client/KnownServers.h"
#include "Vantorel/Core/Types/Exceptions/UserException.h"
#include "Vantorel/Core/Types/LoginAnswers.h"
#include "Vantorel/Engine/ServerAnswer.h"
#include "support/EnvironmentOverride.h"
#include "support/TemporaryFolder.h"

#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QSGRendererInterface>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{
    using GuiTests::FakeSessionModel;
    using Vantorel::Applications::TolvanrixGui::ViewModels::IMainViewModelDisplayTextChanged;
    using Vantorel::Applications::TolvanrixGui::ViewModels::MainViewModel;
    using Vantorel::Applications::TolvanrixGui::ViewModels::Session::SessionViewModel;
    using Vantorel::Applications::TolvanrixModel::IMainModel;
    using Vantorel::Applications::TolvanrixModel::MainModel;

    // A name from a server that a view taking it for rich text would show in bold, without its tags.
    const char* const MarkupName = "<b>big</b>";

    Vantorel::Applications::TolvanrixModel::Session::Configuration::Shares::SharesItem Share(const std::wstring& name,
                                                                                           const std::wstring& path)
    {
        return {std::weak_ptr<Vantorel::Applications::TolvanrixModel::Session::Configuration::Shares::ISharesItemParentCallbacks>(),
                name, path, false, ""};
    }

    class NoMessages : public IMainViewModelDisplayTextChanged
    {
    public:
        void ShowExceptionToUser(const QString&) override {}
        void ShowMessageToUser(const QString&) override {}
        void ShowUserExceptionCodeToUser(int) override {}
    };

    bool Inherits(const QObject* object, const char* namePart)
    {
        for (const QMetaObject* meta = object->metaObject(); meta; meta = meta->superClass())
        {
            if (QByteArray(meta->className()).contains(namePart))
                return true;
        }
        return false;
    }

    bool IsText(const QQuickItem* item) { return Inherits(item, "QQuickText") && !Inherits(item, "QQuickTextEdit"); }
    bool IsButton(const QQuickItem* item)
    {
        return Inherits(item, "Button_QMLTYPE") || Inherits(item, "ButtonWhite_QMLTYPE") ||
               Inherits(item, "ButtonTransparent_QMLTYPE");
    }

    QRectF SceneRect(const QQuickItem* item)
    {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    }

    // Where a text's glyphs are drawn, which may reach beyond the item when it is too small.
    QRectF PaintedTextRect(const QQuickItem* text)
    {
        const qreal contentWidth = text->property("contentWidth").toReal();
        const qreal contentHeight = text->property("contentHeight").toReal();
        qreal x = 0;
        const int horizontal = text->property("effectiveHorizontalAlignment").toInt();
        if (horizontal & Qt::AlignRight)
            x = text->width() - contentWidth;
        else if (horizontal & Qt::AlignHCenter)
            x = (text->width() - contentWidth) / 2;
        qreal y = 0;
        const int vertical = text->property("verticalAlignment").toInt();
        if (vertical & Qt::AlignBottom)
            y = text->height() - contentHeight;
        else if (vertical & Qt::AlignVCenter)
            y = (text->height() - contentHeight) / 2;
        return text->mapRectToScene(QRectF(x, y, contentWidth, contentHeight));
    }

    QString Describe(const QQuickItem* item)
    {
        QString name = item->objectName();
        if (name.isEmpty())
            name = QString::fromLatin1(item->metaObject()->className());
        const QVariant text = item->property("text");
        return text.isValid() ? QStringLiteral("%1 \"%2\"").arg(name, text.toString()) : name;
    }

    // Only a path or a tab title may be cut short, elided in the middle. A caption, a heading, a button's
    // text or a table cell never is.
    bool MayBeElided(const QQuickItem* text)
    {
        return text->property("elide").toInt() == Qt::ElideMiddle;
    }

    // Every fault of fit in one window, one line each.
    class FitCheck
    {
    public:
        explicit FitCheck(QQuickWindow& window) : window_(window) {}

        QStringList Faults()
        {
            const QRectF windowRect(0, 0, window_.width(), window_.height());
            Walk(window_.contentItem(), windowRect, nullptr, false);
            for (std::size_t i = 0; i < buttons_.size(); ++i)
            {
                for (std::size_t j = i + 1; j < buttons_.size(); ++j)
                {
                    const QRectF overlap = SceneRect(buttons_[i]).intersected(SceneRect(buttons_[j]));
                    if (overlap.width() > 1 && overlap.height() > 1)
                        faults_ << QStringLiteral("%1 overlaps %2").arg(Describe(buttons_[i]), Describe(buttons_[j]));
                }
            }
            return faults_;
        }

        // How many visible texts showed the name with markup (after Faults).
        int MarkupTexts() const { return markupTexts_; }

    private:
        static bool Within(const QRectF& inner, const QRectF& outer)
        {
            return outer.adjusted(-1, -1, 1, 1).contains(inner);
        }

        void Walk(QQuickItem* item, const QRectF& clip, QQuickItem* button, bool scrolled)
        {
            if (!item->isVisible() || item->opacity() == 0)
                return;
            QRectF itemClip = clip;
            if (item->clip())
            {
                itemClip = clip.intersected(SceneRect(item));
                // A scrolled list's rows may lie partly beyond its edges; only its own place is checked.
                scrolled = true;
            }
            if (IsButton(item) && item->width() > 0)
            {
                if (!scrolled)
                {
                    buttons_.push_back(item);
                    if (!Within(SceneRect(item), clip))
                        faults_ << QStringLiteral("%1 lies outside the window").arg(Describe(item));
                }
                button = item;
            }
            if (IsText(item))
                CheckText(item, itemClip, button, scrolled);
            for (QQuickItem* child : item->childItems())
                Walk(child, itemClip, button, scrolled);
        }

        void CheckText(QQuickItem* text, const QRectF& clip, QQuickItem* button, bool scrolled)
        {
            const QString content = text->property("text").toString();
            if (content.trimmed().isEmpty())
                return;
            if (content.contains(QLatin1String(MarkupName)))
            {
                ++markupTexts_;
                if (text->property("textFormat").toInt() != Qt::PlainText)
                    faults_ << QStringLiteral("%1 shows a server's name as markup").arg(Describe(text));
            }
            if (text->property("truncated").toBool() && !MayBeElided(text))
                faults_ << QStringLiteral("%1 is cut short").arg(Describe(text));
            const QRectF painted = PaintedTextRect(text);
            if (!painted.intersects(clip))
                return;
            if (!scrolled && !Within(painted, clip))
                faults_ << QStringLiteral("%1 reaches outside the window").arg(Describe(text));
            if (button && !Within(painted, SceneRect(button)))
                faults_ << QStringLiteral("%1 runs out of its button").arg(Describe(text));
        }

        QQuickWindow& window_;
        QStringList faults_;
        int markupTexts_ = 0;
        std::vector<QQuickItem*> buttons_;
    };

    class WindowFitTests : public ::testing::TestWithParam<const char*>
    {
    protected:
        static void SetUpTestSuite()
        {
            QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
            Vantorel::Applications::TolvanrixGui::RegisterUiResources();
            Vantorel::Applications::TolvanrixGui::RegisterTranslationResources();
            Vantorel::Applications::TolvanrixGui::RegisterQmlTypes(QStringLiteral("Defines only"));
        }

        void SetUp() override
        {
            engine = std::make_unique<QQmlApplicationEngine>();
            QObject::connect(engine.get(), &QQmlEngine::warnings, [this](const QList<QQmlError>& list) {
                for (const QQmlError& error : list)
                {
                    // Qt's own controls warn of binding loops of their own; the program's files must not.
                    if (error.url().scheme() == QLatin1String("qrc"))
                        warnings << error.toString();
                }
            });
            model = MainModel::Create(Pal::Guid::NewGuid());
            viewModel = std::make_unique<MainViewModel>(model);
            engine->rootContext()->setContextProperty(QStringLiteral("gl_main"), viewModel.get());
            Vantorel::Applications::TolvanrixGui::RetranslateOnLanguageChange(
                viewModel->GetInternationalizationViewModel(), *engine);
            viewModel->GetInternationalizationViewModel().changeLanguage(QString::fromLatin1(GetParam()));

            // The real welcome model, so that the welcome's steps explain themselves by its rules.
            sessionModel->welcome = std::make_shared<Vantorel::Applications::TolvanrixModel::Session::Welcome::WelcomeModel>(
                std::weak_ptr<Vantorel::Applications::TolvanrixModel::IRunTaskOnBackgroundThread>(), "admin");
            session = std::make_unique<SessionViewModel>(sessionModel, &messages);

            engine->load(QUrl(QStringLiteral("qrc:///Views/MainWindow.qml")));
            ASSERT_FALSE(engine->rootObjects().isEmpty());
            mainWindow = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
            ASSERT_NE(nullptr, mainWindow);
            // The initial load adds the tab of this computer.
            GuiTests::ProcessEventsUntil([this] { return viewModel->GetVersion() == "7.7"; });
        }

        void TearDown() override
        {
            for (QObject* object : engine->rootObjects())
                QMetaObject::invokeMethod(object, "releaseTabs");
            Vantorel::Applications::TolvanrixGui::OnAboutToQuit(viewModel, engine->rootContext(), model);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            engine.reset();
            session.reset();
        }

        // A window of the resource address, made by the main window as it makes its own.
        QQuickWindow* Open(const char* url, const QVariantMap& properties = {})
        {
            QVariant window;
            EXPECT_TRUE(QMetaObject::invokeMethod(mainWindow, "createWindowCentered", Q_RETURN_ARG(QVariant, window),
                                                  Q_ARG(QVariant, QString::fromLatin1(url)),
                                                  Q_ARG(QVariant, QVariant::fromValue<QObject*>(mainWindow)),
                                                  Q_ARG(QVariant, properties)));
            auto* quickWindow = qobject_cast<QQuickWindow*>(window.value<QObject*>());
            EXPECT_NE(nullptr, quickWindow) << url;
            if (quickWindow)
                quickWindow->show();
            return quickWindow;
        }

        // Lays the window out, checks it and saves its picture; gives back how many texts showed the name
        // with markup.
        int Check(QQuickWindow* window, const QString& name)
        {
            EXPECT_NE(nullptr, window) << name.toStdString();
            if (!window)
                return 0;
            window->show();
            // Enough rounds that the picture shows the last layout too: a scroll bar that a message's
            // first layout called for goes again a few rounds later.
            for (int round = 0; round < 30; ++round)
                QCoreApplication::processEvents();
            const QString folder = QDir::current().filePath(QStringLiteral("screenshots/") + GetParam());
            QDir().mkpath(folder);
            // What the window last drew; the offscreen platform keeps it in the window's backing store.
            const QPixmap picture = window->screen()->grabWindow(window->winId());
            EXPECT_FALSE(picture.isNull()) << name.toStdString();
            EXPECT_TRUE(picture.save(folder + "/" + name + ".png")) << name.toStdString();
            FitCheck check(*window);
            const QStringList faults = check.Faults();
            EXPECT_TRUE(faults.isEmpty()) << GetParam() << " " << name.toStdString() << ":\n  "
                                          << faults.join("\n  ").toStdString();
            return check.MarkupTexts();
        }

        static void Close(QQuickWindow* window)
        {
            if (window)
                window->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }

        QVariant SessionValue() { return QVariant::fromValue<QObject*>(session.get()); }

        TestSupport::TemporaryFolder root;
        TestSupport::DataFolderOverride dataFolders{root};
        NoMessages messages;
        std::shared_ptr<FakeSessionModel> sessionModel = std::make_shared<FakeSessionModel>();
        std::unique_ptr<SessionViewModel> session;
        std::unique_ptr<QQmlApplicationEngine> engine;
        std::shared_ptr<IMainModel> model;
        std::unique_ptr<MainViewModel> viewModel;
        QQuickWindow* mainWindow = nullptr;
        QStringList warnings;
    };
}

TEST_P(WindowFitTests, EveryWindowFits)
{
    Check(mainWindow, "MainWindow");
    QObject* orchestration = viewModel->property("orchestrationData").value<QObject*>();
    ASSERT_NE(nullptr, orchestration);
    orchestration->setProperty("isSimpleMode", true);
    Check(mainWindow, "MainWindow-Simple");
    orchestration->setProperty("isSimpleMode", false);

    QMetaObject::invokeMethod(mainWindow, "raiseConnectWindow", Q_ARG(QVariant, false));
    auto* connect = qobject_cast<QQuickWindow*>(mainWindow->property("connectWindow").value<QObject*>());
    Check(connect, "ConnectWindow");
    ASSERT_NE(nullptr, connect);
    QObject* showAdvanced = connect->findChild<QObject*>("showAdvancedOptionsAction");
    ASSERT_NE(nullptr, showAdvanced);
    QMetaObject::invokeMethod(showAdvanced, "trigger");
    Check(connect, "ConnectWindow-Advanced");
    // "Auto" keeps its English name beside the protocol names and the buffer size "Auto (default)".
    QObject* autoChoice = connect->findChild<QObject*>("autoRadioButton");
    ASSERT_NE(nullptr, autoChoice);
    EXPECT_EQ("Auto", autoChoice->property("text").toString().toStdString()) << GetParam();
    Close(connect);

    QMetaObject::invokeMethod(mainWindow, "raiseSettingsWindow");
    auto* settings = qobject_cast<QQuickWindow*>(mainWindow->property("settingsWindow").value<QObject*>());
    Check(settings, "SettingsWindow");
    Close(settings);

    QQuickWindow* configuration =
        Open("qrc:///Views/LeftOrRightSessionPanels/Configuration/ConfigurationWindow.qml", {{"session", SessionValue()}});
    ASSERT_NE(nullptr, configuration);
    auto& users = *sessionModel->configuration->users;
    users.AddRow("admin", true);
    users.AddRow("bob");
    users.Announce();
    users.Select(1);
    session->GetConfigurationViewModel().GetSharesViewModel().SharesChanged(
        {Share(L"Documents", L"/srv/share/Documents"), Share(L"<b>big</b>", L"/home/user/Pictures/<b>big</b>")}, 1);
    QObject* tabs = configuration->findChild<QObject*>("configurationTabs");
    ASSERT_NE(nullptr, tabs);
    const char* const tabNames[] = {"Shares", "Users", "Advanced"};
    for (int index = 0; index < 3; ++index)
    {
        tabs->setProperty("currentIndex", index);
        const int markupTexts = Check(configuration, QStringLiteral("ConfigurationWindow-") + tabNames[index]);
        // The share's name and path, each shown as typed.
        if (index == 0)
        {
            EXPECT_EQ(2, markupTexts);
        }
    }
    // The users' columns, trash buttons included, fit the table's column without scrolling sideways.
    auto* usersTable = configuration->findChild<QQuickItem*>("usersTable");
    ASSERT_NE(nullptr, usersTable);
    auto* usersRows = usersTable->property("flickableItem").value<QQuickItem*>();
    ASSERT_NE(nullptr, usersRows);
    EXPECT_LE(usersRows->property("contentWidth").toReal(), usersRows->width()) << GetParam();
    Close(configuration);

    // The small windows of the configuration, each at the size it opens with.
    QQuickWindow* addShare = Open("qrc:///Views/LeftOrRightSessionPanels/Configuration/Shares/AddShareWindow.qml",
                                  {{"nameValue", "Documents"}, {"pathValue", "/srv/share/Documents"}});
    Check(addShare, "AddShareWindow");
    Close(addShare);
    QQuickWindow* newUser = Open("qrc:///Views/LeftOrRightSessionPanels/Configuration/Users/NewUserWindow.qml");
    Check(newUser, "NewUserWindow");
    Close(newUser);
    QQuickWindow* resetPassword =
        Open("qrc:///Views/LeftOrRightSessionPanels/Configuration/Users/ResetPasswordWindow.qml");
    Check(resetPassword, "ResetPasswordWindow");
    ASSERT_NE(nullptr, resetPassword);
    EXPECT_EQ("Reset Password", resetPassword->title().toStdString()) << GetParam();
    Close(resetPassword);

    // The notification and filter layouts at their minimum size.
    for (const char* name : {"NewNotificationWindow", "NewFilterWindow"})
    {
        QQuickWindow* window = Open(QByteArray("qrc:///Views/CenterPanel/") + name + ".qml");
        ASSERT_NE(nullptr, window) << name;
        window->resize(window->minimumSize());
        Check(window, QString::fromLatin1(name));
        Close(window);
    }

    QQuickWindow* welcome = Open("qrc:///Views/Welcome/WelcomeWindow.qml", {{"session", SessionValue()}});
    ASSERT_NE(nullptr, welcome);
    // Step 1 with a password that holds a blank and step 2 with a relative folder, so that each shows
    // why "Next" stays disabled.
    const std::pair<const char*, const char*> typed[] = {
        {"passwordField", "Sec ret"}, {"shareFullPathField", "srv/data"}, {"shareNameField", "Data"}};
    for (const auto& field : typed)
    {
        QObject* item = welcome->findChild<QObject*>(field.first);
        ASSERT_NE(nullptr, item) << field.first;
        item->setProperty("text", field.second);
    }
    for (int step = 1; step <= 3; ++step)
    {
        welcome->setProperty("_step", step);
        Check(welcome, QStringLiteral("WelcomeWindow-Step%1").arg(step));
    }
    Close(welcome);

    QQuickWindow* report =
        Open("qrc:///Views/LeftOrRightSessionPanels/TransferReport/TransferReportWindow.qml", {{"session", SessionValue()}});
    Check(report, "TransferReportWindow");
    Close(report);

    QQuickWindow* watchFolder = Open("qrc:///Views/CenterPanel/WatchFolderSetupWindow.qml",
                                     {{"watchFolderName", "Photos"},
                                      {"sourcePath", "/home/user/Pictures/Holidays/2026"},
                                      {"targetPath", "server: /srv/share/Photos"},
                                      {"isRecursive", false}});
    Check(watchFolder, "WatchFolderSetupWindow");
    Close(watchFolder);

    QQuickWindow* jobName = Open("qrc:///Views/CenterPanel/TransferSettingsWindow.qml",
                                 {{"transferName", "Upload 1"},
                                  {"isUpload", true},
                                  {"sourcePath", "/home/user/Documents/report.pdf"},
                                  {"targetPath", "server: /srv/share"}});
    Check(jobName, "TransferSettingsWindow");
    Close(jobName);

    // A connection refused for a changed server certificate, with the message that says how to accept
    // the new one, as a user meets it: the box keeps its size and the whole text is reached by scrolling.
    const std::string knownServers = (root.Path() / "vantorel.knownservers").string();
    Vantorel::Core::Client::KnownServers pins(QString::fromStdString(knownServers).toStdWString());
    pins.Check("fileserver.example.com", 30303, std::string(64, 'A'));
    std::optional<Vantorel::Applications::TolvanrixModel::FailureReason> refusal;
    try
    {
        pins.Check("fileserver.example.com", 30303, std::string(64, 'B'));
    }
    catch (const std::exception& exception)
    {
        refusal = Vantorel::Applications::TolvanrixModel::DescribeFailure(exception);
    }
    ASSERT_TRUE(refusal.has_value());
    viewModel->ShowUserExceptionWithReasonAsync(Vantorel::Core::Types::Exceptions::MakeUserErrorCode(38), *refusal);
    auto* message = qobject_cast<QQuickWindow*>(mainWindow->property("messageWindow").value<QQuickWindow*>());
    Check(message, "MessageWindow-ChangedCertificate");
    ASSERT_NE(nullptr, message);
    EXPECT_EQ(QSize(400, 200), message->size()) << GetParam();
    // The file to edit and the line to remove are named in every language.
    const QString shown = message->property("messageText").toString();
    EXPECT_TRUE(shown.contains(QString::fromStdString(knownServers))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("fileserver.example.com:30303"))) << shown.toStdString();
    auto* messageScroll = message->findChild<QQuickItem*>("messageScroll");
    ASSERT_NE(nullptr, messageScroll);
    auto* messageRows = messageScroll->property("flickableItem").value<QQuickItem*>();
    ASSERT_NE(nullptr, messageRows);
    const qreal overflow = messageRows->property("contentHeight").toReal() - messageRows->height();
    EXPECT_GT(overflow, 0) << GetParam() << ": the message fits without scrolling, so this shows nothing";
    // Scrolled to its end, the last line lies inside the view, and no line is wider than the view.
    messageRows->setProperty("contentY", overflow);
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
    auto* messageText = messageScroll->findChild<QQuickItem*>("messageText");
    ASSERT_NE(nullptr, messageText);
    const QRectF view = SceneRect(messageRows);
    const QRectF text = PaintedTextRect(messageText);
    EXPECT_LE(text.bottom(), view.bottom() + 1) << GetParam();
    EXPECT_LE(text.right(), view.right() + 1) << GetParam();
    EXPECT_GE(text.left(), view.left() - 1) << GetParam();
    Check(message, "MessageWindow-ChangedCertificate-End");
    Close(message);

    // The reasons a connection fails for most often show whole in the box at its size, three lines at
    // the most, without a scroll bar.
    const struct
    {
        const char* name;
        std::string reason;
    } usualReasons[] = {
        {"RefusedLogin", Vantorel::Core::Types::LoginAnswers::Refused},
        {"NotListening", "Connect to 'fileserver.example.com :30303 ' failed: Connection refused"},
    };
    for (const auto& usual : usualReasons)
    {
        // The refused login is the server's answer; nothing listening is the system's.
        const std::string refused = Vantorel::Core::Types::LoginAnswers::Refused;
        viewModel->ShowUserExceptionWithReasonAsync(
            Vantorel::Core::Types::Exceptions::MakeUserErrorCode(38),
            usual.reason == refused ? Vantorel::Applications::TolvanrixModel::DescribeFailure(
                                          Vantorel::Engine::ServerAnswerException(refused, refused))
                                    : Vantorel::Applications::TolvanrixModel::DescribeFailureText(usual.reason));
        auto* box = qobject_cast<QQuickWindow*>(mainWindow->property("messageWindow").value<QQuickWindow*>());
        ASSERT_NE(nullptr, box) << usual.name;
        Check(box, QStringLiteral("MessageWindow-") + usual.name);
        EXPECT_EQ(QSize(400, 200), box->size()) << GetParam();
        EXPECT_EQ(" ", box->title().toStdString()) << GetParam();
        auto* boxScroll = box->findChild<QQuickItem*>("messageScroll");
        ASSERT_NE(nullptr, boxScroll);
        auto* boxRows = boxScroll->property("flickableItem").value<QQuickItem*>();
        auto* boxText = boxScroll->findChild<QQuickItem*>("messageText");
        ASSERT_NE(nullptr, boxRows);
        ASSERT_NE(nullptr, boxText);
        EXPECT_LE(boxText->property("lineCount").toInt(), 3)
            << GetParam() << " " << usual.name << ": " << box->property("messageText").toString().toStdString();
        EXPECT_LE(boxRows->property("contentHeight").toReal(), boxRows->height())
            << GetParam() << " " << usual.name << ": the message needs a scroll bar";
        Close(box);
    }

    // The messages a server's refusal, the welcome and the first start leave, as a user meets them.
    using Vantorel::Applications::TolvanrixModel::FailureKind;
    using Vantorel::Applications::TolvanrixModel::FailureReason;
    const struct
    {
        const char* name;
        int code;
        FailureReason reason;
    } otherReasons[] = {
        {"SessionLimitForOrdinaryAccounts", 38,
         Vantorel::Applications::TolvanrixModel::DescribeFailure(Vantorel::Engine::ServerAnswerException(
             "The server already has 112 sessions, the most it allows ordinary accounts; 16 more are kept for "
             "administrators and for the server's own machine. Try again later.",
             "The server already has 112 sessions, the most it allows ordinary accounts; 16 more are kept for "
             "administrators and for the server's own machine. Try again later."))},
        {"ServerAnswered", 38, {FailureKind::ServerAnswered, {"Internal Server Error."}, "Internal Server Error."}},
        // A server that writes what the program says of a changed certificate as a paragraph of its own,
        // with a line end, a paragraph separator and a right-to-left override: one quoted line.
        {"ServerAnsweredPosing", 38,
         Vantorel::Applications::TolvanrixModel::DescribeFailure(Vantorel::Engine::ServerAnswerException(
             "Refused.", "Refused.\n\xE2\x80\xA9The certificate of server bank.example:30303 has changed. Remove "
                         "the line for bank.example:30303 and connect again.\xE2\x80\xAE" "gnp.exe"))},
        {"WelcomeShareNotAdded", 22,
         {FailureKind::WelcomeShareNotAdded,
          {"Photos", std::to_string(static_cast<int>(Vantorel::Core::Types::IO::ShareProblem::NameUsedTwice))},
          ""}},
        {"LocalServerNotConfirmed", 38,
         {FailureKind::LocalServerNotConfirmed,
          {"localhost:30303", "/etc/xdg/Pemvara/Vantorel/vantorel.crt", std::string(64, 'B'), std::string(64, 'A'), ""},
          ""}},
    };
    for (const auto& other : otherReasons)
    {
        viewModel->ShowUserExceptionWithReasonAsync(Vantorel::Core::Types::Exceptions::MakeUserErrorCode(other.code),
                                                    other.reason);
        auto* box = qobject_cast<QQuickWindow*>(mainWindow->property("messageWindow").value<QQuickWindow*>());
        ASSERT_NE(nullptr, box) << other.name;
        Check(box, QStringLiteral("MessageWindow-") + other.name);
        Close(box);
    }

    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowFitTests, ::testing::Values("en", "de", "es", "fr", "ja", "ko"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
