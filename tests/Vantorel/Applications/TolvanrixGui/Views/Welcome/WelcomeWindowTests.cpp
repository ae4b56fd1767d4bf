/*
 * Tests the welcome window's QML against a real WelcomeViewModel over a WelcomeModel subclass that
 * counts its load and completion calls. The view model reaches the window as its "session"
 * property, through a small QObject that also exposes a named placeholder folder browser. Each
 * test creates the window through the fixture and drives fields and buttons by object name. It
 * then checks step visibility, enabled state, hint opacity and text, window geometry and the
 * model's counters, and most tests also require that no QML warning was logged.
 */
#include "Vantorel/Applications/TolvanrixGui/QmlTestSupport.h"

#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/Welcome/WelcomeViewModel.h"
#include "Vantorel/Applications/TolvanrixModel/IRunTaskOnBackgroundThread.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Welcome/WelcomeModel.h"

#include <QObject>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using Vantorel::Applications::TolvanrixGui::ViewModels::Session::Welcome::WelcomeViewModel;
using Vantorel::Applications::TolvanrixModel::IRunTaskOnBackgroundThread;
using Vantorel::Applications::TolvanrixModel::Session::Welcome::WelcomeModel;

namespace
{
    // Every test compiles or instantiates the window from this resource.
    const QString WelcomeWindowUrl = QStringLiteral("qrc:///Views/Welcome/WelcomeWindow.qml");

    // The real welcome model without a background runner (so its two actions do nothing), counting
    // the calls of the two actions.
    class CountingWelcomeModel : public WelcomeModel
    {
    public:
        CountingWelcomeModel() : WelcomeModel(std::weak_ptr<IRunTaskOnBackgroundThread>(), "admin") {}

        void LoadUsersAndShares() override
        {
            // The counter is raised before delegating, so a call counts even though the base
            // action does nothing here.
            ++loads;
            WelcomeModel::LoadUsersAndShares();
        }
        void DoCompleteWelcome() override
        {
            ++completions;
            WelcomeModel::DoCompleteWelcome();
        }

        // The counters are public so that tests read them directly after driving the window.
        int loads = 0;
        int completions = 0;
    };
}

// What the welcome window reads of a session view model.
class FakeWelcomeSession : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* welcome READ GetWelcome CONSTANT)
    Q_PROPERTY(QObject* altFolderOnlyBrowser READ GetAltFolderOnlyBrowser CONSTANT)

public:
    // The welcome object is not owned and must outlive this session; in the fixture it is the view
    // model declared just before it.
    explicit FakeWelcomeSession(QObject* welcome) : welcome_(welcome)
    {
        // The browse test recognises this object by its name once the folder picker has received
        // it.
        altFolderOnlyBrowser_.setObjectName("altBrowser");
    }

    QObject* GetWelcome() const { return welcome_; }
    // Returns the address of the member, so the property yields the same object on every read,
    // matching its CONSTANT declaration.
    QObject* GetAltFolderOnlyBrowser() { return &altFolderOnlyBrowser_; }

private:
    QObject* welcome_;
    QObject altFolderOnlyBrowser_;
};

namespace
{
    class WelcomeWindowTests : public GuiTests::QmlFixture
    {
    protected:
        // Members are built in declaration order, and each one needs the previous: the view model
        // wraps the model, and the session points at the view model.
        WelcomeWindowTests()
            : model(std::make_shared<CountingWelcomeModel>()), viewModel(model, nullptr), session(&viewModel)
        {
        }

        // Only EXPECT can be used here because gtest's ASSERT macros need a void function; each
        // caller therefore asserts the result again before using it.
        QQuickWindow* CreateWindow()
        {
            auto* window = qobject_cast<QQuickWindow*>(
                Create(WelcomeWindowUrl, {{"session", QVariant::fromValue(static_cast<QObject*>(&session))}}));
            EXPECT_NE(nullptr, window);
            return window;
        }

        // A failed ASSERT here returns only from this helper, not from the test, and the failure
        // message carries the object name.
        static void SetText(QObject* window, const char* objectName, const QString& text)
        {
            QObject* field = window->findChild<QObject*>(objectName);
            ASSERT_NE(nullptr, field) << objectName;
            // setProperty returns false when the object has no declared "text" property, so a
            // field of the wrong kind fails here instead of passing silently.
            ASSERT_TRUE(field->setProperty("text", text)) << objectName;
        }

        const std::shared_ptr<CountingWelcomeModel> model;
        WelcomeViewModel viewModel;
        FakeWelcomeSession session;
    };
}

TEST_F(WelcomeWindowTests, CompilesWithoutErrors)
{
    EXPECT_EQ(QStringList(), CompileErrors(WelcomeWindowUrl));
}

TEST_F(WelcomeWindowTests, OpensFramelessOnStepOneAndLoadsTheUsersAndShares)
{
    QQuickWindow* window = CreateWindow();
    ASSERT_NE(nullptr, window);

    // Creating the window must load the users and shares exactly once.
    EXPECT_EQ(1, model->loads);
    EXPECT_TRUE(window->flags() & Qt::FramelessWindowHint);
    // 600 by 500 at least, taller where the texts need it, and never resizable.
    EXPECT_EQ(600, window->width());
    EXPECT_LE(500, window->height());
    // A size equal to both the minimum and the maximum is what makes the window unresizable.
    EXPECT_EQ(window->size(), window->minimumSize());
    EXPECT_EQ(window->size(), window->maximumSize());
    EXPECT_EQ(Qt::ApplicationModal, window->modality());
    EXPECT_TRUE(IsVisible(window, "step1"));
    EXPECT_FALSE(IsVisible(window, "step2"));
    EXPECT_FALSE(IsVisible(window, "step3"));
    EXPECT_EQ(QStringList(), Warnings());
}

TEST_F(WelcomeWindowTests, EachStepShowsItsHeadingAndStepPicture)
{
    QQuickWindow* window = CreateWindow();
    ASSERT_NE(nullptr, window);
    struct Case
    {
        const char* step;
        const char* heading;
        const char* picture;
    };
    // Each case pairs a step's object name with the heading and image source expected somewhere
    // inside that step.
    for (const Case& c : {Case{"step1", "Getting Started", "qrc:///Images/Step1.png"},
                          Case{"step2", "Share a folder", "qrc:///Images/Step2.png"},
                          Case{"step3", "All Done!", "qrc:///Images/Step3.png"}})
    {
        QObject* step = window->findChild<QObject*>(c.step);
        ASSERT_NE(nullptr, step) << c.step;
        QStringList texts;
        QStringList pictures;
        // findChildren searches recursively, so texts and images nested in layouts inside the step
        // are counted too.
        for (QObject* child : step->findChildren<QObject*>())
        {
            // Children are sorted by Qt class name, collecting the text of text items and the
            // source of image items.
            if (child->inherits("QQuickText"))
                texts << child->property("text").toString();
            else if (child->inherits("QQuickImage"))
                pictures << child->property("source").toString();
        }
        EXPECT_TRUE(texts.contains(c.heading)) << c.step;
        EXPECT_TRUE(pictures.contains(c.picture)) << c.step;
    }
    EXPECT_EQ(QStringList(), Warnings());
}

TEST_F(WelcomeWindowTests, NextOnStepOneWaitsForTwoEqualPasswords)
{
    QQuickWindow* window = CreateWindow();
    ASSERT_NE(nullptr, window);
    EXPECT_FALSE(IsEnabled(window, "step1NextButton"));

    // Typing into the field is written through to the model, which the getter reads back.
    SetText(window, "passwordField", "Secret");
    EXPECT_EQ("Secret", model->GetAdminPassword());
    EXPECT_FALSE(IsEnabled(window, "step1NextButton"));

    // The confirmation differs only in case, so the two are not equal and Next stays disabled.
    SetText(window, "passwordConfirmField", "secret");
    EXPECT_EQ("secret", model->GetAdminPasswordConfirm());
    EXPECT_FALSE(IsEnabled(window, "step1NextButton"));

    SetText(window, "passwordConfirmField", "Secret");
    EXPECT_TRUE(IsEnabled(window, "step1NextButton"));

    TriggerButton(window, "step1NextButton");
    EXPECT_FALSE(IsVisible(window, "step1"));
    EXPECT_TRUE(IsVisible(window, "step2"));
    EXPECT_FALSE(IsVisible(window, "step3"));
    EXPECT_EQ(QStringList(), Warnings());
}

TEST_F(WelcomeWindowTests, NextOnStepTwoWaitsForAFolderAndAName)
{
    QQuickWindow* window = CreateWindow();
    ASSERT_NE(nullptr, window);

    // A folder alone is not enough for Next, but Skip is available regardless of the share fields.
    SetText(window, "shareFullPathField", "/srv/data");
    EXPECT_EQ(L"/srv/data", model->GetShareFullPath());
    EXPECT_FALSE(IsEnabled(window, "step2NextButton"));
    EXPECT_TRUE(IsEnabled(window, "step2SkipButton"));

    SetText(window, "shareNameField", "Data");
    EXPECT_EQ(L"Data", model->GetShareName());
    EXPECT_TRUE(IsEnabled(window, "step2NextButton"));

    TriggerButton(window, "step2NextButton");
    EXPECT_TRUE(IsVisible(window, "step3"));
    // Leaving by Next must not mark the share screen as skipped.
    EXPECT_FALSE(model->GetShareScreenSkipped());
}

TEST_F(WelcomeWindowTests, SkipReachesTheLastStepAndMarksTheShareSkipped)
{
    QQuickWindow* window = CreateWindow();
    ASSERT_NE(nullptr, window);
    // A folder without a name is typed first, so Skip must work even with a half-filled share.
    SetText(window, "shareFullPathField", "/srv/data");

    TriggerButton(window, "step2SkipButton");

    EXPECT_TRUE(model->GetShareScreenSkipped());
    EXPECT_FALSE(IsVisible(window, "step1"));
    EXPECT_FALSE(IsVisible(window, "step2"));
    EXPECT_TRUE(IsVisible(window, "step3"));
}

TEST_F(WelcomeWindowTests, CloseFinishesTheWelcomeAndTheWindowGoes)
{
    // A QPointer becomes null when the window is destroyed, which the last check relies on.
    QPointer<QQuickWindow> window = CreateWindow();
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(ShowAndActivate(window));

    TriggerButton(window, "step3CloseButton");
    EXPECT_EQ(1, model->completions);
    // The null check comes first so that a window already deleted at this point also passes.
    EXPECT_FALSE(window && window->isVisible());

    // Deferred deletions are processed here, and the window is expected to be gone afterwards.
    FlushDeletes();
    EXPECT_TRUE(window.isNull());
}

TEST_F(WelcomeWindowTests, QuitEndsTheProgramWithoutFinishingTheWelcome)
{
    QQuickWindow* window = CreateWindow();
    ASSERT_NE(nullptr, window);
    int quits = 0;
    // The engine's quit signal is counted instead of letting it end the test run.
    QObject::connect(&Engine(), &QQmlEngine::quit, [&quits] { ++quits; });

    // The quit buttons of steps 2 and 3 are triggered while step 1 is still the current step, and
    // each press must emit quit once.
    for (const char* quitButton : {"step1QuitButton", "step2QuitButton", "step3QuitButton"})
        TriggerButton(window, quitButton);

    EXPECT_EQ(3, quits);
    // Quitting must never complete the welcome.
    EXPECT_EQ(0, model->completions);
}

// Only the buttons take a step: a key pressed out of habit must neither move on nor apply the password
// and the share.
TEST_F(WelcomeWindowTests, EscapeAndReturnDoNothingOnAnyStep)
{
    QQuickWindow* window = CreateWindow();
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(ShowAndActivate(window));
    // Both steps are filled validly first, so that a key acting like Next or Close would have
    // something to apply.
    SetText(window, "passwordField", "a");
    SetText(window, "passwordConfirmField", "a");
    SetText(window, "shareFullPathField", "/srv/data");
    SetText(window, "shareNameField", "data");
    // The height is recorded before any key press so that a relayout caused by the keys shows up
    // at the end.
    const int height = window->height();

    for (const char* step : {"step1", "step2", "step3"})
    {
        // The step number is taken from the last character of the name, for example "step2" gives
        // "2" and then 2, and it is written straight into the window's "_step" property.
        window->setProperty("_step", QString(step).right(1).toInt());
        // Return, keypad Enter and Escape are each pressed on every step, and the same step must
        // still be visible after each key.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
        {
            PressKey(window, key);
            EXPECT_TRUE(IsVisible(window, step)) << step << " " << key;
        }
    }

    EXPECT_EQ(0, model->completions);
    EXPECT_TRUE(window->isVisible());
    // The height grown for a language's texts stays, so that the buttons stay in the window.
    EXPECT_EQ(height, window->height());
}

TEST_F(WelcomeWindowTests, StepOneSaysWhyNextStaysDisabledForAPasswordWithABlank)
{
    QQuickWindow* window = CreateWindow();
    ASSERT_NE(nullptr, window);
    QObject* hint = window->findChild<QObject*>("passwordBlankHint");
    ASSERT_NE(nullptr, hint);
    // The hint starts hidden, at opacity 0, before any text is typed.
    EXPECT_EQ(0.0, hint->property("opacity").toReal());

    struct Case
    {
        const char* password;
        const char* confirmation;
        bool hintShown;
        bool nextEnabled;
    };
    // A space or a trailing tab in either field shows the hint even when the two texts match. Two
    // equal texts without blanks enable Next and hide the hint, and two empty fields show no hint
    // and keep Next disabled.
    const Case cases[] = {
        {"Sec ret", "Sec ret", true, false},  {"Secret\t", "Secret\t", true, false},
        {"Secret", "Sec ret", true, false},   {"Secret", "Secret", false, true},
        {"", "", false, false},
    };
    for (const Case& c : cases)
    {
        // Both fields are overwritten in every case, so no text carries over from the previous
        // case.
        SetText(window, "passwordField", c.password);
        SetText(window, "passwordConfirmField", c.confirmation);
        EXPECT_EQ(c.hintShown ? 1.0 : 0.0, hint->property("opacity").toReal()) << c.password << "/" << c.confirmation;
        EXPECT_EQ(c.nextEnabled, IsEnabled(window, "step1NextButton")) << c.password << "/" << c.confirmation;
    }
    EXPECT_EQ("A password cannot contain blanks.", hint->property("text").toString().toStdString());
    EXPECT_EQ(QStringList(), Warnings());
}

// The share step explains a disabled "Next" as step one does, by the server's own rule for shares.
TEST_F(WelcomeWindowTests, StepTwoSaysWhyNextStaysDisabledForAShareTheServerWouldRefuse)
{
    QQuickWindow* window = CreateWindow();
    ASSERT_NE(nullptr, window);
    // Step 2 is selected directly through the window's step property, without passing through step
    // 1.
    window->setProperty("_step", 2);
    QObject* hint = window->findChild<QObject*>("shareProblemHint");
    ASSERT_NE(nullptr, hint);
    const int height = window->height();

    const std::string relative = "The folder must be a full path, beginning with \"/\".";
    const std::string badName = "A share name cannot hold \"/\" or \"\\\", nor be \".\" or \"..\".";
    struct Case
    {
        const char* folder;
        const char* name;
        std::string hint; // empty: none shown
        bool nextEnabled;
    };
    // "C:/data" counts as relative because it does not begin with "/". When either field is empty,
    // no hint is shown and Next stays disabled, even for the relative "srv/data".
    const Case cases[] = {
        {"srv/data", "Data", relative, false}, {"C:/data", "Data", relative, false},
        {"/srv/data", "Da/ta", badName, false}, {"/srv/data", "Da\\ta", badName, false},
        {"/srv/data", "..", badName, false},    {"/srv/data", ".", badName, false},
        {"/srv/data", "  ", "A share name cannot be only blanks.", false},
        {"/srv/data", "Data", "", true},        {"", "Data", "", false},
        {"srv/data", "", "", false},
    };
    for (const Case& c : cases)
    {
        // Each failure is labelled with the folder and name of its case.
        SCOPED_TRACE(std::string(c.folder) + " " + c.name);
        SetText(window, "shareFullPathField", c.folder);
        SetText(window, "shareNameField", c.name);
        // An empty expected text means the hint must be invisible, at opacity 0.
        EXPECT_EQ(c.hint.empty() ? 0.0 : 1.0, hint->property("opacity").toReal());
        if (!c.hint.empty())
        {
            EXPECT_EQ(c.hint, hint->property("text").toString().toStdString());
        }
        EXPECT_EQ(c.nextEnabled, IsEnabled(window, "step2NextButton"));
    }
    // The window's height must not change between cases in which the hint is shown and cases in
    // which it is hidden.
    EXPECT_EQ(height, window->height()) << "the hint's room is kept while it is hidden";
    EXPECT_EQ(QStringList(), Warnings());
}

TEST_F(WelcomeWindowTests, WithoutASessionItStillOpensAndAppliesNothing)
{
    // No "session" property is passed, so the window runs with no view model behind it.
    QQuickWindow* window = qobject_cast<QQuickWindow*>(Create(WelcomeWindowUrl));
    ASSERT_NE(nullptr, window);

    SetText(window, "passwordField", "a");
    EXPECT_FALSE(IsEnabled(window, "step1NextButton"));
    TriggerButton(window, "step3CloseButton");

    // Neither counter moves, because this window never reaches the model.
    EXPECT_EQ(0, model->loads);
    EXPECT_EQ(0, model->completions);
    EXPECT_EQ(QStringList(), Warnings());
}

// A stand-in for the main window whose window factory hands out a folder picker that records how the
// welcome window uses it.
static const QByteArray PickerHostQml = R"(
import QtQuick 2.4
import QtQuick.Window 2.2
QtObject {
    property var lastPicker: null
    property var pickerComponent: Component {
        Window {
            property var browser: "unset"
            property bool showsPhysicalFolders: false
            signal selectButtonClicked()
            function setTheFolderBrowserViewModel(viewModel, physical) {
                browser = viewModel;
                showsPhysicalFolders = physical;
            }
            function getSelectedEffectiveFileOrFolderPath() { return "/srv/picked"; }
        }
    }
    function createWindowCentered(windowQml, parentWindow, properties) {
        lastPicker = pickerComponent.createObject(parentWindow, { "title": windowQml });
        return lastPicker;
    }
}
)";

TEST_F(WelcomeWindowTests, AFolderPickedWithTheBrowseButtonFillsTheShareField)
{
    QObject* host = CreateFromText(PickerHostQml, "qrc:///Views/Welcome/PickerHost.qml");
    ASSERT_NE(nullptr, host);
    Engine().rootContext()->setContextProperty("mainWindow", host);
    QQuickWindow* window = CreateWindow();
    ASSERT_NE(nullptr, window);

    QObject* browseButton = window->findChild<QObject*>("browseButton");
    ASSERT_NE(nullptr, browseButton);
    // The browse button is labelled with three dots.
    EXPECT_EQ("...", browseButton->property("text").toString());
    TriggerButton(window, "browseButton");

    // The host records the last window it created, and its title holds the QML path that the
    // welcome window asked for.
    auto* picker = host->property("lastPicker").value<QQuickWindow*>();
    ASSERT_NE(nullptr, picker);
    EXPECT_EQ("qrc:///Views/LeftOrRightSessionPanels/FolderBrowserWindow.qml", picker->title());
    EXPECT_TRUE(picker->isVisible());
    auto* browser = picker->property("browser").value<QObject*>();
    ASSERT_NE(nullptr, browser);
    // The picker must receive the session's placeholder browser, recognised by the name set in the
    // session's constructor.
    EXPECT_EQ("altBrowser", browser->objectName());
    EXPECT_TRUE(picker->property("showsPhysicalFolders").toBool());
    // The welcome window must keep the picker it opened in its "folderBrowserWindowLocal"
    // property.
    EXPECT_EQ(window->property("folderBrowserWindowLocal").value<QObject*>(), picker);

    // Emitting the picker's signal stands for a user's choice; the picker then reports
    // "/srv/picked" as the selected path.
    ASSERT_TRUE(QMetaObject::invokeMethod(picker, "selectButtonClicked"));
    EXPECT_EQ("/srv/picked", window->findChild<QObject*>("shareFullPathField")->property("text").toString());
    EXPECT_EQ(L"/srv/picked", model->GetShareFullPath());
    // The share name is still empty, so Next stays disabled even though the folder is filled.
    EXPECT_FALSE(IsEnabled(window, "step2NextButton"));
    EXPECT_EQ(QStringList(), Warnings());
}

#include "WelcomeWindowTests.moc"
