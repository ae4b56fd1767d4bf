/*
 * Tests the QML views under LowerAreaTabs against real transfer, history and activity models, each
 * wrapped in its view model. FakeMain is registered as the root through SetMain. It exposes the
 * active session, the activity list, the permission flag and the limit units, and it records the
 * remove and bandwidth-limit calls that the views make. FakeSession owns a transfers model, whose
 * parent callbacks go to a recording object, and a history model. Tests usually fill the models,
 * then set the session, then create a view from its resource, or from inline QML when the view
 * needs main-window functions. Most end by checking that nothing was logged under "LowerAreaTabs".
 * The moc include at the end is needed because Q_OBJECT classes are defined in this file.
 */
#include "Vantorel/Applications/TolvanrixGui/QmlTestSupport.h"

#include "Vantorel/Applications/TolvanrixGui/SignalRecorder.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/Transfers/RecordingTransfersParent.h"

#include "Vantorel/Applications/TolvanrixGui/ViewModels/Activity/ActivityViewModel.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/MainViewModel.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/History/HistoryViewModel.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/Transfers/TransfersViewModel.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/TransferLimitUnits.h"
#include "Vantorel/Applications/TolvanrixModel/Activity/ActivityModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/History/HistoryModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Transfers/TransfersModel.h"

#include <QKeyEvent>
#include <QRegularExpression>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using Vantorel::Applications::TolvanrixGui::ViewModels::GetTransferLimitUnitsModel;
using Vantorel::Applications::TolvanrixGui::ViewModels::MainViewModel;
using Vantorel::Applications::TolvanrixGui::ViewModels::Activity::ActivityViewModel;
using Vantorel::Applications::TolvanrixGui::ViewModels::Session::History::HistoryViewModel;
using Vantorel::Applications::TolvanrixGui::ViewModels::Session::Transfers::TransfersViewModel;
using Vantorel::Applications::TolvanrixModel::Activity::ActivityItem;
using Vantorel::Applications::TolvanrixModel::Activity::ActivityModel;
using Vantorel::Applications::TolvanrixModel::Session::History::HistoryItem;
namespace HistoryStatus = Vantorel::Applications::TolvanrixModel::Session::History::HistoryStatus;
using Vantorel::Applications::TolvanrixModel::Session::History::HistoryModel;
using Vantorel::Applications::TolvanrixModel::Session::Transfers::TransfersItem;
using Vantorel::Applications::TolvanrixModel::Session::Transfers::TransfersModel;

// The parts of the session view model that the lower tabs read.
class FakeSession : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* transfers READ GetTransfers CONSTANT)
    Q_PROPERTY(QObject* historyData READ GetHistoryData CONSTANT)
    Q_PROPERTY(bool isReconnecting READ IsReconnecting NOTIFY IsReconnectingSignal)

public:
    // Members are built in declaration order. sessionModel, with its default initialiser, comes
    // first, so it already exists when the body hands it to the transfers model.
    FakeSession()
        : transfersModel(TransfersModel::Create({}, Pal::Guid(), std::nullopt)),
          transfers(transfersModel),
          historyModel(std::make_shared<HistoryModel>()),
          history(historyModel)
    {
        // Makes remove and cancel requests from the transfers model land in the recording parent;
        // the dial's cancel test reads its removedOrCancelled list.
        transfersModel->SetParentCallbacks(sessionModel);
    }

    QObject* GetTransfers() { return &transfers; }
    QObject* GetHistoryData() { return &history; }
    // Always false and its notify signal is never emitted, so no view ever sees a reconnecting
    // session.
    bool IsReconnecting() const { return false; }

    std::shared_ptr<GuiTests::RecordingTransfersParent> sessionModel =
        std::make_shared<GuiTests::RecordingTransfersParent>();
    std::shared_ptr<TransfersModel> transfersModel;
    TransfersViewModel transfers;
    std::shared_ptr<HistoryModel> historyModel;
    HistoryViewModel history;

signals:
    void IsReconnectingSignal();
};

// The parts of the root view model that the lower tabs use.
class FakeMain : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* activeRemoteSession READ GetActiveRemoteSession NOTIFY ActiveRemoteSessionSignal)
    Q_PROPERTY(QObject* activityData READ GetActivityData CONSTANT)
    Q_PROPERTY(bool canShowVantorelServerActivity READ CanShowActivity NOTIFY CanShowVantorelServerActivitySignal)
    Q_PROPERTY(QObject* transferLimitUnits READ GetTransferLimitUnits CONSTANT)
    Q_PROPERTY(QString sampleDateText READ GetSampleDateText CONSTANT)

public:
    // activityModel is declared before activity, so the view model gets an already created model.
    FakeMain() : activityModel(std::make_shared<ActivityModel>()), activity(activityModel) {}

    QObject* GetActiveRemoteSession() const { return session; }
    QObject* GetActivityData() { return &activity; }
    bool CanShowActivity() const { return canShowActivity; }
    QObject* GetTransferLimitUnits() const { return GetTransferLimitUnitsModel(); }
    static QString GetSampleDateText() { return MainViewModel::GetSampleDateText(); }

    // Emits the notify signal so that view bindings re-read the session. Passing nullptr is how
    // tests make the tables empty.
    void SetSession(QObject* value)
    {
        session = value;
        emit ActiveRemoteSessionSignal();
    }
    void SetCanShowActivity(bool value)
    {
        canShowActivity = value;
        emit CanShowVantorelServerActivitySignal();
    }

    // Only records the row. The delete test checks that only the question answered Yes reached
    // here.
    Q_INVOKABLE void removeOrCancelTransfer(int row) { removed.push_back(row); }
    // Counts requests and reports success. The dial then keeps Edit disabled until the tests emit
    // an answer or a failure signal.
    Q_INVOKABLE bool startEditBandwithLimitsForCurrentTransfer()
    {
        ++limitRequests;
        return true;
    }
    // Flattens the call into strings. For example, ("client-1", "transfer-7", true, "2", 1)
    // becomes {"client-1", "transfer-7", "limited", "2", "1"}.
    Q_INVOKABLE void setBandwithLimitsForTransfer(const QString& clientID, const QString& transferID, bool isLimited,
                                                  const QString& bitrate, int unitIndex)
    {
        limits << QStringList{clientID, transferID, isLimited ? "limited" : "unlimited", bitrate,
                              QString::number(unitIndex)};
    }

    QObject* session = nullptr;
    bool canShowActivity = false;
    std::shared_ptr<ActivityModel> activityModel;
    ActivityViewModel activity;
    std::vector<int> removed;
    int limitRequests = 0;
    QList<QStringList> limits;

signals:
    void ActiveRemoteSessionSignal();
    void CanShowVantorelServerActivitySignal();
    // Nothing in this class emits these two signals; tests emit them directly to answer or fail an
    // edit request.
    void bandwithLimitDataForCurrentTransferReady(QString clientID, QString transferID, bool isLimited,
                                                  QString bitrateAsString, int selectedBitrateIndex);
    void bandwithLimitRequestFailed(QString clientID);
};

namespace
{
    const QString Folder = QStringLiteral("qrc:///Views/LowerAreaTabs/");

    // The parts of the main window the views call: the reconnecting test and the window factory, which
    // keeps the last window it made.
    QByteArray InMainWindow(const char* view)
    {
        // createWindowCentered ignores parentWindow and creates the object with no parent.
        // lastWindow keeps only the newest window, so tests reset it between questions. The view
        // is given objectName "view" and fills the window.
        return QByteArray("import QtQuick 2.4\n"
                          "import QtQuick.Window 2.2\n"
                          "Window {\n"
                          "    id: mainWindow\n"
                          "    width: 1100; height: 300\n"
                          "    property var lastWindow: null\n"
                          "    function activeSessionIsReconnecting() { return false; }\n"
                          "    function createWindowCentered(url, parentWindow, properties) {\n"
                          "        lastWindow = Qt.createComponent(url).createObject(null, properties);\n"
                          "        return lastWindow;\n"
                          "    }\n"
                          "    ") +
               view + " { objectName: \"view\"; anchors.fill: parent }\n}\n";
    }

    // Gives null until a window has been made, or after a test has cleared lastWindow.
    QObject* LastWindow(QObject* mainWindow)
    {
        return mainWindow->property("lastWindow").value<QObject*>();
    }

    class LowerAreaTabsTest : public GuiTests::QmlFixture
    {
    protected:
        // The root must be registered before any Create, since every view reads it while being
        // built.
        LowerAreaTabsTest() { SetMain(&main_); }
        // Destroys created views before session_ and main_, which the views still reference.
        ~LowerAreaTabsTest() override { DestroyCreated(); }

        FakeSession session_;
        FakeMain main_;
    };

    TEST_F(LowerAreaTabsTest, EveryViewCompilesFromItsResource)
    {
        // One entry per view in the folder; the file name is streamed into each failure so a bad
        // view can be told apart.
        for (const char* file : {"ActivityTab.qml", "FailedTransfersTab.qml", "LimitWindow.qml",
                                 "LowerAreaTabsCollection.qml", "SuccessfulTransfersTab.qml", "TransfersTab.qml",
                                 "TransfersTabDialContainer.qml"})
        {
            EXPECT_EQ(CompileErrors(Folder + file), QStringList()) << file;
        }
    }

    // No SetSession call, so the root's session is null and every binding must cope with it
    // without warnings.
    TEST_F(LowerAreaTabsTest, WithoutAnActiveSessionEveryTabIsEmptyAndQuiet)
    {
        QObject* transfers = Create(Folder + "TransfersTab.qml");
        QObject* dial = Create(Folder + "TransfersTabDialContainer.qml");
        QObject* successful = Create(Folder + "SuccessfulTransfersTab.qml");
        QObject* failed = Create(Folder + "FailedTransfersTab.qml");
        Create(Folder + "ActivityTab.qml");
        ASSERT_TRUE(transfers && dial && successful && failed);

        EXPECT_EQ(Child(transfers, "queueTable")->property("rowCount").toInt(), 0);
        // -1 means no row is selected in an empty table.
        EXPECT_EQ(Child(transfers, "queueTable")->property("currentRow").toInt(), -1);
        EXPECT_FALSE(Child(dial, "editButton")->property("enabled").toBool());
        EXPECT_FALSE(Child(dial, "cancelButton")->property("enabled").toBool());
        EXPECT_FALSE(Child(successful, "clearHistoryButton")->property("enabled").toBool());
        EXPECT_FALSE(Child(failed, "clearHistoryButton")->property("enabled").toBool());
        EXPECT_EQ(WarningsOf("LowerAreaTabs"), QStringList());
    }

    TEST_F(LowerAreaTabsTest, TheQueueTableFollowsTheSessionsSelectionAndWritesItsOwnBack)
    {
        FakeSession& session = session_;
        session.transfersModel->AddTransfer(TransfersItem::Create("a", L"C:/a", L"S:/a", nullptr));
        session.transfersModel->AddTransfer(TransfersItem::Create("b", L"C:/b", L"S:/b", nullptr));
        main_.SetSession(&session);
        QObject* tab = Create(Folder + "TransfersTab.qml");
        ASSERT_NE(nullptr, tab);
        QObject* table = Child(tab, "queueTable");
        EXPECT_EQ(table->property("rowCount").toInt(), 2);

        // The selection flows from the model to the table, and setting currentRow below flows back
        // from the table to the model.
        session.transfersModel->SetTransferSelected(1);
        EXPECT_EQ(table->property("currentRow").toInt(), 1);

        table->setProperty("currentRow", 0);
        EXPECT_EQ(session.transfersModel->GetTransferSelected(), 0);

        // The session going away empties the table.
        main_.SetSession(nullptr);
        EXPECT_EQ(table->property("rowCount").toInt(), 0);
        EXPECT_EQ(WarningsOf("LowerAreaTabs"), QStringList());
    }

    TEST_F(LowerAreaTabsTest, EditStaysDisabledFromTheRequestUntilTheAnswer)
    {
        FakeSession& session = session_;
        session.transfersModel->AddTransfer(TransfersItem::Create("a", L"C:/a", L"S:/a", nullptr));
        main_.SetSession(&session);
        QObject* dial = Create(Folder + "TransfersTabDialContainer.qml");
        ASSERT_NE(nullptr, dial);
        QObject* edit = Child(dial, "editButton");
        EXPECT_TRUE(edit->property("enabled").toBool());
        EXPECT_TRUE(Child(dial, "cancelButton")->property("enabled").toBool());

        // Calls FakeMain's startEditBandwithLimitsForCurrentTransfer, then disables Edit while the
        // request is outstanding.
        QMetaObject::invokeMethod(dial, "editBandwidthLimit");
        EXPECT_EQ(main_.limitRequests, 1);
        EXPECT_FALSE(edit->property("enabled").toBool());

        // Any answer ends the request, whichever ids it carries.
        emit main_.bandwithLimitDataForCurrentTransferReady("client", "transfer", true, "100", 0);
        EXPECT_TRUE(edit->property("enabled").toBool());

        // A request that fails gets no answer; its failure enables the button again.
        QMetaObject::invokeMethod(dial, "editBandwidthLimit");
        EXPECT_FALSE(edit->property("enabled").toBool());
        emit main_.bandwithLimitRequestFailed("client");
        EXPECT_TRUE(edit->property("enabled").toBool());

        // The last row leaving disables both buttons.
        session.transfersModel->ClearTransfers();
        EXPECT_FALSE(edit->property("enabled").toBool());
        EXPECT_FALSE(Child(dial, "cancelButton")->property("enabled").toBool());
        EXPECT_EQ(WarningsOf("LowerAreaTabs"), QStringList());
    }

    // A request whose session goes away before it runs is neither answered nor failed: the active session
    // changing, or the queue emptying, gives "Edit" back.
    TEST_F(LowerAreaTabsTest, EditComesBackWhenTheSessionOfAnUnansweredRequestGoesOrTheQueueEmpties)
    {
        // A second session, active only in the "another session became active" case.
        FakeSession other;
        other.transfersModel->AddTransfer(TransfersItem::Create("b", L"C:/b", L"S:/b", nullptr));
        session_.transfersModel->AddTransfer(TransfersItem::Create("a", L"C:/a", L"S:/a", nullptr));
        main_.SetSession(&session_);
        QObject* dial = Create(Folder + "TransfersTabDialContainer.qml");
        ASSERT_NE(nullptr, dial);
        QObject* edit = Child(dial, "editButton");

        struct Case
        {
            const char* name;
            std::function<void()> loseTheRequest;
        };
        const Case cases[] = {
            {"the server tab closed", [&] { main_.SetSession(nullptr); }},
            {"another session became active", [&] { main_.SetSession(&other); }},
            {"the queue emptied", [&] { session_.transfersModel->ClearTransfers(); }},
        };
        // Each case starts a request, loses it, makes session_ active again and refills the queue
        // if it was emptied. After that, Edit may depend only on there being a row, not on the
        // lost request.
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            main_.SetSession(&session_);
            QMetaObject::invokeMethod(dial, "editBandwidthLimit");
            ASSERT_FALSE(edit->property("enabled").toBool());

            c.loseTheRequest();
            main_.SetSession(&session_);
            int changes = 0;
            // GetTransfers needs an out count; it is read here only to check whether the list is
            // empty.
            if (session_.transfersModel->GetTransfers(&changes).empty())
                session_.transfersModel->AddTransfer(TransfersItem::Create("c", L"C:/c", L"S:/c", nullptr));

            // The dial must drop the outstanding request itself, since no answer or failure will
            // arrive for it.
            EXPECT_FALSE(dial->property("limitRequestOutstanding").toBool());
            EXPECT_TRUE(edit->property("enabled").toBool());
        }
        EXPECT_EQ(WarningsOf("LowerAreaTabs"), QStringList());
    }

    // A date is read whole or not at all: the date columns are as wide as the dates the lists show.
    TEST_F(LowerAreaTabsTest, DatesShowWholeInTheirColumns)
    {
        // Days 1 and 28 give a one-digit and a two-digit day. Each adds one default-status entry
        // and one Failed entry, so the history holds four entries.
        for (int day : {1, 28})
        {
            HistoryItem item;
            item.transferID = Pal::Guid::NewGuid();
            item.jobName = "Reports";
            item.started = Pal::DateTime::FromComponents(2026, 12, day, 22, 58, 0, 0);
            item.elapsedSeconds = 3600;
            session_.historyModel->AddHistoryItem(item);
            item.transferID = Pal::Guid::NewGuid();
            item.status = HistoryStatus::Failed;
            session_.historyModel->AddHistoryItem(item);
        }
        session_.transfersModel->AddTransfer(TransfersItem::Create("a", L"C:/a", L"S:/a", nullptr));
        main_.SetSession(&session_);
        // A 2400-wide window stacking the three tabs at 110 high each, so that column widths, not
        // the window width, decide whether dates fit.
        QObject* window = CreateFromText("import QtQuick 2.4\n"
                                         "import QtQuick.Window 2.2\n"
                                         "Window {\n"
                                         "    id: mainWindow\n"
                                         "    width: 2400; height: 330\n"
                                         "    function activeSessionIsReconnecting() { return false; }\n"
                                         "    Column {\n"
                                         "        anchors.fill: parent\n"
                                         "        SuccessfulTransfersTab { width: parent.width; height: 110 }\n"
                                         "        FailedTransfersTab { width: parent.width; height: 110 }\n"
                                         "        TransfersTab { width: parent.width; height: 110 }\n"
                                         "    }\n"
                                         "}\n",
                                         Folder + "DateColumnsHost.qml");
        ASSERT_NE(nullptr, window);
        auto* quickWindow = qobject_cast<QQuickWindow*>(window);
        ASSERT_NE(nullptr, quickWindow);
        // The window must be shown so that items get laid out and each cell's truncated flag is
        // computed.
        ASSERT_TRUE(ShowAndActivate(quickWindow));

        // Every cell that shows a date and time.
        QStringList dates;
        QStringList cut;
        // Polls, because table cells are created only after layout; it stops once at least seven
        // date cells exist.
        GuiTests::ProcessEventsUntil([&] {
            dates.clear();
            cut.clear();
            // The cells hang below the tables' items, not below their QObject parents.
            std::vector<QQuickItem*> cells;
            std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
                for (QQuickItem* child : item->childItems())
                {
                    if (child->objectName() == "tableCell")
                        cells.push_back(child);
                    collect(child);
                }
            };
            collect(quickWindow->contentItem());
            for (QQuickItem* cell : cells)
            {
                const QString text = cell->property("text").toString();
                // Keeps visible cells whose text ends in a non-space character, a space and a time
                // such as 22:58, which skips job names, sizes and headers.
                if (!cell->isVisible() || !text.contains(QRegularExpression("\\S \\d\\d:\\d\\d$")))
                    continue;
                dates << text;
                // Every matched cell that reports itself as truncated is collected, so a failure
                // message lists each date that was cut short.
                if (cell->property("truncated").toBool())
                    cut << text;
            }
            return dates.size() >= 7;
        });
        // Started and finished of two successful entries, started of two failed ones, added of the queue.
        EXPECT_EQ(7, dates.size()) << dates.join(" | ").toStdString();
        EXPECT_TRUE(cut.isEmpty()) << "cut short: " << cut.join(" | ").toStdString();
        EXPECT_EQ(WarningsOf("LowerAreaTabs"), QStringList());
    }

    TEST_F(LowerAreaTabsTest, HistoryTabsClearTheirOwnListOnly)
    {
        FakeSession& session = session_;
        HistoryItem done;
        done.jobName = "done";
        HistoryItem broken;
        broken.jobName = "broken";
        broken.status = 2;
        session.historyModel->AddHistoryItem(done);
        session.historyModel->AddHistoryItem(broken);
        main_.SetSession(&session);
        QObject* successful = Create(Folder + "SuccessfulTransfersTab.qml");
        QObject* failed = Create(Folder + "FailedTransfersTab.qml");
        ASSERT_TRUE(successful && failed);
        EXPECT_EQ(Child(successful, "historyTable")->property("rowCount").toInt(), 1);
        EXPECT_EQ(Child(failed, "historyTable")->property("rowCount").toInt(), 1);

        QObject* clearFailed = Child(failed, "clearHistoryButton");
        ASSERT_TRUE(clearFailed->property("enabled").toBool());
        // Invokes the button's clicked signal directly, with no mouse event.
        QMetaObject::invokeMethod(clearFailed, "clicked");

        EXPECT_EQ(Child(failed, "historyTable")->property("rowCount").toInt(), 0);
        EXPECT_FALSE(clearFailed->property("enabled").toBool());
        EXPECT_EQ(Child(successful, "historyTable")->property("rowCount").toInt(), 1);
        EXPECT_EQ(WarningsOf("LowerAreaTabs"), QStringList());
    }

    TEST_F(LowerAreaTabsTest, HistoryTabsShowTheirOwnColumnsInOrder)
    {
        struct Case
        {
            const char* file;
            QStringList titles;
        };
        const QStringList common = {"Job Name", "Source", "Destination", "Size", "Started"};
        // Both tabs share the first five titles; only the trailing columns differ.
        for (const Case& c : {Case{"SuccessfulTransfersTab.qml", common + QStringList{"Finished", "Average Speed"}},
                              Case{"FailedTransfersTab.qml", common + QStringList{"Message"}}})
        {
            QObject* tab = Create(Folder + c.file);
            ASSERT_NE(nullptr, tab) << c.file;
            QObject* table = Child(tab, "historyTable");
            ASSERT_EQ(table->property("columnCount").toInt(), c.titles.size()) << c.file;
            QStringList titles;
            for (int i = 0; i < c.titles.size(); ++i)
            {
                QVariant column;
                // getColumn hands back the column object inside a QVariant, and its title property
                // gives the header text.
                ASSERT_TRUE(QMetaObject::invokeMethod(table, "getColumn", Q_RETURN_ARG(QVariant, column),
                                                      Q_ARG(QVariant, i)));
                titles << column.value<QObject*>()->property("title").toString();
            }
            EXPECT_EQ(titles, c.titles) << c.file;
            EXPECT_EQ(Child(tab, "clearHistoryButton")->property("text").toString(), "Clear History") << c.file;
        }
        EXPECT_EQ(WarningsOf("LowerAreaTabs"), QStringList());
    }

    TEST_F(LowerAreaTabsTest, TheActivityTabShowsOnlyForAUserWhoMaySeeTheServersActivity)
    {
        main_.activityModel->AddActivityItem(ActivityItem());
        auto* tab = qobject_cast<QQuickItem*>(Create(Folder + "ActivityTab.qml"));
        ASSERT_NE(nullptr, tab);
        // Hidden while canShowActivity is false, even though the list already has a row.
        EXPECT_FALSE(tab->isVisible());
        main_.SetCanShowActivity(true);
        EXPECT_TRUE(tab->property("visible").toBool());
        EXPECT_EQ(Child(tab, "activityTable")->property("rowCount").toInt(), 1);
        EXPECT_EQ(WarningsOf("LowerAreaTabs"), QStringList());
    }

    TEST_F(LowerAreaTabsTest, LimitWindowAcceptsOnlyAPositiveNumberWhetherLimitedOrNot)
    {
        QObject* window = Create(Folder + "LimitWindow.qml",
                                 {{"isLimitedValue", false}, {"rawBandwidthTextFieldValue", ""},
                                  {"currentlySelectedBitrateIndex", 0}});
        ASSERT_NE(nullptr, window);
        auto okAction = [&] { return Child(window, "okButton")->property("action").value<QObject*>(); };
        ASSERT_NE(nullptr, okAction());
        // Cleared check box, empty field: no answer can be given.
        EXPECT_FALSE(okAction()->property("enabled").toBool());
        EXPECT_FALSE(Child(window, "bandwidthField")->property("enabled").toBool());

        // With the box cleared, the field still decides OK. Zero in any spelling, such as "00", is
        // refused, and so is an empty field.
        const struct
        {
            const char* text;
            bool accepted;
        } cases[] = {{"100", true}, {"0", false}, {"00", false}, {"7", true}, {"", false}};
        for (const auto& c : cases)
        {
            // Set on the window rather than on the field, since the window property is what the OK
            // action's enablement reads.
            window->setProperty("rawBandwidthTextFieldValue", c.text);
            EXPECT_EQ(okAction()->property("enabled").toBool(), c.accepted) << c.text;
        }
    }

    TEST_F(LowerAreaTabsTest, LimitWindowHandsBackWhatTheUserChose)
    {
        QObject* window = Create(Folder + "LimitWindow.qml",
                                 {{"isLimitedValue", true}, {"rawBandwidthTextFieldValue", "250"},
                                  {"currentlySelectedBitrateIndex", 1}});
        ASSERT_NE(nullptr, window);
        QObject* field = Child(window, "bandwidthField");
        EXPECT_EQ(field->property("text").toString(), "250");
        EXPECT_TRUE(field->property("enabled").toBool());
        EXPECT_EQ(Child(window, "unitCombo")->property("currentIndex").toInt(), 1);
        EXPECT_EQ(Child(window, "unitCombo")->property("currentText").toString(), "Gbits/s");

        // The user types another number and clears the check box: no limit is asked for.
        field->setProperty("text", "100");
        QObject* checkBox = Child(window, "limitCheckBox");
        // Setting checked alone does not emit clicked, so the test invokes it too. The check then
        // shows that the typed text and the cleared box have reached the window's properties.
        checkBox->setProperty("checked", false);
        QMetaObject::invokeMethod(checkBox, "clicked");
        EXPECT_EQ(window->property("rawBandwidthTextFieldValue").toString(), "100");
        EXPECT_FALSE(window->property("isLimitedValue").toBool());
        EXPECT_FALSE(field->property("enabled").toBool());

        // Attached before the trigger so that both button signals are counted.
        GuiTests::SignalRecorder recorder(window);
        QObject* okAction = Child(window, "okButton")->property("action").value<QObject*>();
        ASSERT_NE(nullptr, okAction);
        ASSERT_TRUE(okAction->property("enabled").toBool());
        QMetaObject::invokeMethod(okAction, "trigger");
        EXPECT_EQ(recorder.Count("okButtonClicked"), 1);
        EXPECT_EQ(recorder.Count("cancelButtonClicked"), 0);
        EXPECT_FALSE(window->property("visible").toBool());
    }

    TEST_F(LowerAreaTabsTest, TabHeadersFollowTheCallbackOrShowWithoutOne)
    {
        // With no callback injected, every index shows; 4 is just one sample.
        QObject* plain = Create(Folder + "LowerAreaTabsCollection.qml");
        ASSERT_NE(nullptr, plain);
        QVariant shown;
        QMetaObject::invokeMethod(plain, "determineIfThisTabIsVisible", Q_RETURN_ARG(QVariant, shown),
                                  Q_ARG(QVariant, 4));
        EXPECT_TRUE(shown.toBool());

        // Inline wrapper whose callback hides tab 4 only, so both outcomes can be checked.
        QObject* filtered = CreateFromText("import QtQuick 2.4\n"
                                           "LowerAreaTabsCollection {\n"
                                           "    injectedIndividualTabVisibiltyCallback: function(i) { return i !== 4; }\n"
                                           "}\n",
                                           Folder + "Wrapper.qml");
        ASSERT_NE(nullptr, filtered);
        QMetaObject::invokeMethod(filtered, "determineIfThisTabIsVisible", Q_RETURN_ARG(QVariant, shown),
                                  Q_ARG(QVariant, 4));
        EXPECT_FALSE(shown.toBool());
        QMetaObject::invokeMethod(filtered, "determineIfThisTabIsVisible", Q_RETURN_ARG(QVariant, shown),
                                  Q_ARG(QVariant, 0));
        EXPECT_TRUE(shown.toBool());
        EXPECT_EQ(WarningsOf("LowerAreaTabs"), QStringList());
    }

    TEST_F(LowerAreaTabsTest, DeleteOnTheRunningRowAsksToCancelAndOnAnotherToRemove)
    {
        // Three rows, all with the same paths. By the test's name, row 0 is the running one, which
        // Delete offers to cancel, while the others are offered for removal.
        for (const char* name : {"a", "b", "c"})
            session_.transfersModel->AddTransfer(TransfersItem::Create(name, L"C:/x", L"S:/x", nullptr));
        main_.SetSession(&session_);
        // Wrapped in InMainWindow because the question is opened through createWindowCentered.
        auto* window = qobject_cast<QQuickWindow*>(CreateFromText(InMainWindow("TransfersTab"), Folder + "Main.qml"));
        ASSERT_NE(nullptr, window);
        window->show();
        window->requestActivate();
        // The window must be active, or the key event sent to it does not reach the focused table.
        ASSERT_TRUE(GuiTests::ProcessEventsUntil([&] { return window->isActive(); }));
        auto* table = Child<QQuickItem>(window, "queueTable");

        const struct
        {
            int row;
            const char* question;
            bool answerYes;
        } cases[] = {{2, "Are you sure you want to remove this transfer?", true},
                     {0, "Are you sure you want to cancel this transfer?", false}};
        for (const auto& c : cases)
        {
            session_.transfersModel->SetTransferSelected(c.row);
            // Focus has to be on the table for Delete to be handled there.
            table->forceActiveFocus();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &press);
            EXPECT_TRUE(press.isAccepted());

            QObject* question = LastWindow(window);
            ASSERT_NE(nullptr, question) << c.row;
            EXPECT_EQ(question->property("messageText").toString(), c.question);
            EXPECT_EQ(question->property("captionText").toString(), "Warning");
            EXPECT_EQ(question->property("imageType").toString(), "Warning");
            EXPECT_EQ(question->property("buttonType").toString(), "YesNo");
            // Yes for row 2's removal and No for row 0's cancel, so only row 2 should reach
            // removeOrCancelTransfer.
            QMetaObject::invokeMethod(question, c.answerYes ? "yesButtonClicked" : "noButtonClicked");
            QMetaObject::invokeMethod(question, "close");
            // Clearing lastWindow keeps the next case from reading the previous question.
            window->setProperty("lastWindow", QVariant());
            window->requestActivate();
            GuiTests::ProcessEventsUntil([&] { return window->isActive(); });
        }
        // Only the answered question reached the root view model.
        EXPECT_EQ(main_.removed, std::vector<int>{2});
        EXPECT_EQ(WarningsOf("LowerAreaTabs"), QStringList());
    }

    TEST_F(LowerAreaTabsTest, CancelInTheDialStopsTheRunningTransferAfterTheQuestion)
    {
        session_.transfersModel->AddTransfer(TransfersItem::Create("a", L"C:/a", L"S:/a", nullptr));
        main_.SetSession(&session_);
        QObject* window = CreateFromText(InMainWindow("TransfersTabDialContainer"), Folder + "Main.qml");
        ASSERT_NE(nullptr, window);
        // The cancel question asks with OKCancel, and the cancel goes through the transfers
        // model's parent callbacks, not FakeMain.removeOrCancelTransfer.
        QMetaObject::invokeMethod(Child(window, "cancelButton"), "clicked");

        QObject* question = LastWindow(window);
        ASSERT_NE(nullptr, question);
        EXPECT_EQ(question->property("messageText").toString(), "Are you sure you want to stop this transfer?");
        EXPECT_EQ(question->property("buttonType").toString(), "OKCancel");
        // Nothing may be sent before the question is answered.
        EXPECT_TRUE(session_.sessionModel->removedOrCancelled.empty());
        QMetaObject::invokeMethod(question, "okButtonClicked");
        EXPECT_EQ(session_.sessionModel->removedOrCancelled, std::vector<int>{0});
        QMetaObject::invokeMethod(question, "close");
        EXPECT_EQ(WarningsOf("LowerAreaTabs"), QStringList());
    }

    TEST_F(LowerAreaTabsTest, TheLimitAnswerOpensTheLimitWindowWhoseOkSetsTheNewLimit)
    {
        session_.transfersModel->AddTransfer(TransfersItem::Create("a", L"C:/a", L"S:/a", nullptr));
        main_.SetSession(&session_);
        QObject* window = CreateFromText(InMainWindow("TransfersTabDialContainer"), Folder + "Main.qml");
        ASSERT_NE(nullptr, window);

        // The emitted answer opens LimitWindow through createWindowCentered, preset with the
        // answer's limited flag, bitrate text and unit index.
        emit main_.bandwithLimitDataForCurrentTransferReady("client-1", "transfer-7", true, "300", 0);
        QObject* limitWindow = LastWindow(window);
        ASSERT_NE(nullptr, limitWindow);
        EXPECT_TRUE(limitWindow->property("isLimitedValue").toBool());
        EXPECT_EQ(limitWindow->property("rawBandwidthTextFieldValue").toString(), "300");
        EXPECT_EQ(limitWindow->property("currentlySelectedBitrateIndex").toInt(), 0);

        // The new values are set as window properties. OK must then send them together with the
        // client and transfer ids taken from the answer.
        limitWindow->setProperty("rawBandwidthTextFieldValue", "2");
        limitWindow->setProperty("currentlySelectedBitrateIndex", 1);
        QObject* okAction = Child(limitWindow, "okButton")->property("action").value<QObject*>();
        ASSERT_NE(nullptr, okAction);
        QMetaObject::invokeMethod(okAction, "trigger");
        ASSERT_EQ(main_.limits.size(), 1);
        EXPECT_EQ(main_.limits[0], QStringList({"client-1", "transfer-7", "limited", "2", "1"}));
        EXPECT_EQ(WarningsOf("LowerAreaTabs"), QStringList());
    }
}

#include "LowerAreaTabsQmlTests.moc"
