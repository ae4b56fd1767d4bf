/*
 * Checks that every custom control and style resource compiles, then draws each one in both themes
 * and again after a theme switch, expecting no QML warnings. All of it runs through the
 * ControlsFixture helpers: CompileErrors, Host, Picture, SetThemeDark, Warnings and
 * DestroyCreated. The drawing tests keep one order: set the theme, host the QML, draw, switch the
 * theme, draw again, then check the warnings and destroy what was created. Further tests check
 * that both theme singletons expose the same property names and that a switch recolours windows
 * that are already open. The last test checks the fallback to the light theme once the root view
 * model is gone.
 */
#include "ControlsFixture.h"

#include <QColor>
#include <QImage>
#include <QMetaProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

#include <vector>

namespace
{
    using ControlsTests::ControlsFixture;

    // One control under test, with its name and a QML snippet that uses it.
    struct ControlCase
    {
        const char* name;
        // A QML body handed to Host. It refers to the OurControls prefix, and may use parent or
        // host, as the DatePicker case does.
        const char* qml;
    };

    // Each control as a view writes it, with its own properties in use.
    const std::vector<ControlCase> EveryControl = {
        {"AddressBarButton", "OurControls.AddressBarButton { text: \"Folder\"; relativeFolder: \"a/b\" }"},
        {"AddressBarEditButton", "RowLayout { width: 300; OurControls.AddressBarEditButton {} }"},
        {"ButtonTransparent", "Column { OurControls.ButtonTransparent { text: \"X\" }\n"
                              "         OurControls.ButtonTransparent { Rectangle { width: 8; height: 8 } } }"},
        {"ButtonWhite", "Column { OurControls.ButtonWhite { text: \"OK\" }\n"
                        "         OurControls.ButtonWhite { enabled: false; borderRight: false; text: \"No\" }\n"
                        "         OurControls.ButtonWhite { Rectangle { width: 8; height: 8 } } }"},
        {"CheckBoxButton", "Column { OurControls.CheckBoxButton { text: \"Check\"; checked: true }\n"
                           "         OurControls.CheckBoxButton { borderBottom: false; text: \"Off\" } }"},
        {"RadioButtonButton", "Column { ExclusiveGroup { id: group }\n"
                              "         OurControls.RadioButtonButton { text: \"A\"; checked: true; exclusiveGroup: group }\n"
                              "         OurControls.RadioButtonButton { text: \"B\"; exclusiveGroup: group } }"},
        {"DatePicker", "OurControls.DatePicker { parentWindow: host }"},
        {"Dial", "OurControls.Dial { width: 200; height: 200; value: 40; middleLabel: \"12\";\n"
                 "                   middleLabelUnit: \"MB/s\"; reconnecting: true }"},
        {"Heading1", "OurControls.Heading1 { text: \"Heading\" }"},
        {"Heading2", "OurControls.Heading2 { text: \"Heading\" }"},
        {"TextBlock", "OurControls.TextBlock { text: \"Text\" }"},
        {"WelcomeHeading", "OurControls.WelcomeHeading { text: \"Welcome\" }"},
        {"WelcomeText", "OurControls.WelcomeText { width: 200; text: \"Some words that need more than one line\" }"},
        {"SplitView", "OurControls.SplitView { anchors.fill: parent; orientation: Qt.Vertical\n"
                      "    Item { height: 100 } Item {} }"},
        {"TabControl", "OurControls.TabControl { anchors.fill: parent\n"
                       "    rightCorner: Component { Text { text: \"corner\" } }\n"
                       "    Tab { title: \"One\" } Tab { title: \"Two\" } }"},
    };

    // An empty subclass, so these tests report under their own suite name while sharing
    // ControlsFixture.
    class ThemeTests : public ControlsFixture
    {
    };

    TEST_F(ThemeTests, EveryControlCompilesFromItsResource)
    {
        // Compiles each control from its resource path rather than from the snippet, so a control
        // that no snippet uses still has its own file checked.
        for (const ControlCase& control : EveryControl)
            EXPECT_EQ(QStringList(), CompileErrors(QString("qrc:///Controls/%1.qml").arg(control.name))) << control.name;
        for (const char* file : {"ControlStyles", "DarkTheme", "LightTheme"})
            EXPECT_EQ(QStringList(), CompileErrors(QString("qrc:///Styles/%1.qml").arg(file))) << file;
    }

    // Drawn in either theme and redrawn after a switch, no control reports a binding or type error.
    TEST_F(ThemeTests, EveryControlDrawsInBothThemesWithoutWarnings)
    {
        // Both starting themes are run, so a switch that only works in one direction, light to
        // dark or dark to light, still fails.
        for (const bool startDark : {false, true})
        {
            for (const ControlCase& control : EveryControl)
            {
                // The theme is set before Host, so the first picture is drawn entirely in the
                // starting theme.
                SetThemeDark(startDark);
                QQuickWindow* window = Host(control.qml);
                // ASSERT leaves the whole test on failure, so one control that fails to load stops
                // the cases after it.
                ASSERT_NE(nullptr, window) << control.name;
                // Drawing forces delegates and bindings to evaluate. A second picture after the
                // switch then exercises every colour binding in the other theme.
                Picture(window);
                SetThemeDark(!startDark);
                Picture(window);
                // Warnings from both pictures are checked together. The message names the control
                // and the starting theme.
                EXPECT_EQ(QStringList(), Warnings()) << control.name << (startDark ? " dark first" : " light first");
                // Clears this case's window before the next, so each control is checked on its
                // own.
                DestroyCreated();
            }
        }
    }

    // Every style component of the style singleton applied to the control it is made for, with content
    // that makes its delegates appear.
    TEST_F(ThemeTests, EveryStyleComponentDrawsInBothThemesWithoutWarnings)
    {
        // Content is chosen so that delegates appear. The three-row model with row 1 selected
        // draws normal and selected rows. The 250-wide column in a 200-wide table, and the 200×200
        // item in a 60×60 ScrollView, bring up scroll bars. Disabled and checked variants reach
        // the state branches of the styles.
        const QByteArray body = R"(
            ListModel { id: rows; ListElement { name: "a" } ListElement { name: "b" } ListElement { name: "c" } }
            Flow {
                anchors.fill: parent
                Button { text: "Server"; style: OurStyles.ControlStyles.buttonStyleColored }
                Button { text: "Drive"; style: OurStyles.ControlStyles.buttonStyleDrive }
                Button { text: "Folder"; style: OurStyles.ControlStyles.buttonStyleAddress }
                Button { style: OurStyles.ControlStyles.buttonStyleAddressEdit }
                TableView {
                    objectName: "table"
                    width: 200; height: 80
                    model: rows
                    style: OurStyles.ControlStyles.tableViewStyle
                    TableViewColumn { role: "name"; title: "Name"; width: 250 }
                    Component.onCompleted: selection.select(1)
                }
                ProgressBar { value: 0.5; style: OurStyles.ControlStyles.greenProgressBarStyle }
                ProgressBar { value: 0.5; style: OurStyles.ControlStyles.greyProgressBarStyle }
                ProgressBar { value: 0.5; style: OurStyles.ControlStyles.blueProgressBarStyle }
                CheckBox { text: "Check"; checked: true; style: OurStyles.ControlStyles.checkBoxStyle }
                CheckBox { text: "Off"; enabled: false; style: OurStyles.ControlStyles.checkBoxStyle }
                RadioButton { text: "Radio"; checked: true; style: OurStyles.ControlStyles.radioButtonStyle }
                TextField { text: "Field"; style: OurStyles.ControlStyles.textFieldStyle }
                TextArea { width: 100; height: 50; text: "Area"; style: OurStyles.ControlStyles.textAreaStyle }
                ComboBox { model: ["one", "two"]; style: OurStyles.ControlStyles.comboBoxStyle }
                ScrollView {
                    width: 60; height: 60
                    style: OurStyles.ControlStyles.scrollViewStyle
                    Item { width: 200; height: 200 }
                }
            }
        )";
        // The same dark-first and light-first pass as above, over one window that holds every
        // style.
        for (const bool startDark : {false, true})
        {
            SetThemeDark(startDark);
            // Hosted at 700×400 so the Flow has room to lay out all its children.
            QQuickWindow* window = Host(body, 700, 400);
            ASSERT_NE(nullptr, window);
            Picture(window);
            SetThemeDark(!startDark);
            Picture(window);
            EXPECT_EQ(QStringList(), Warnings()) << (startDark ? "dark first" : "light first");
            DestroyCreated();
        }
    }

    // The menu bar's style only applies in an application window, with its menus in the lighter style.
    TEST_F(ThemeTests, MenuBarStyleDrawsInBothThemesWithoutWarnings)
    {
        const QByteArray qml = R"(
            import QtQuick 2.4
            import QtQuick.Controls 1.3
            import "../Styles" as OurStyles
            ApplicationWindow {
                width: 300; height: 200
                menuBar: MenuBar {
                    style: OurStyles.ControlStyles.menuBarStyle
                    Menu {
                        title: "&File"
                        MenuItem { text: "Open" }
                        MenuItem { text: "Checked"; checkable: true; checked: true }
                        MenuItem { text: "Off"; enabled: false }
                    }
                    Menu { title: "Help"; enabled: false }
                }
            })";
        for (const bool startDark : {false, true})
        {
            SetThemeDark(startDark);
            // qobject_cast yields null when the root object is not a window, and the ASSERT that
            // follows catches that.
            auto* window = qobject_cast<QQuickWindow*>(CreateFromText(qml, QStringLiteral("qrc:///Tests/Menu.qml")));
            ASSERT_NE(nullptr, window);
            // The window must be shown and active before drawing, or the menu bar may not be drawn
            // at all.
            ASSERT_TRUE(ShowAndActivate(window));
            Picture(window);
            SetThemeDark(!startDark);
            Picture(window);
            EXPECT_EQ(QStringList(), Warnings()) << (startDark ? "dark first" : "light first");
            DestroyCreated();
        }
    }

    // A theme that lacks a colour the other has would leave controls uncoloured after a switch.
    TEST_F(ThemeTests, BothThemesNameTheSameProperties)
    {
        // Holds each theme singleton in a var property on the hosted window, so the C++ side can
        // reach both objects.
        QQuickWindow* window =
            Host("property var dark: OurStyles.DarkTheme\nproperty var light: OurStyles.LightTheme");
        ASSERT_NE(nullptr, window);
        // Collects a theme's own property names, sorted.
        auto names = [](const QVariant& theme) {
            QStringList list;
            QObject* object = theme.value<QObject*>();
            // EXPECT rather than ASSERT, because an ASSERT cannot return from a lambda with a
            // value. A null theme gives an empty list, which then fails the comparisons below.
            EXPECT_NE(nullptr, object);
            if (!object)
                return list;
            const QMetaObject* meta = object->metaObject();
            // Starts at QQuickItem's property count and skips every index below it, so only
            // properties after that range are compared.
            for (int i = QQuickItem::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i)
                list << QString::fromLatin1(meta->property(i).name());
            // Sorting makes the comparison independent of the order in which each theme declares
            // its properties.
            list.sort();
            return list;
        };
        const QStringList dark = names(window->property("dark"));
        // Pinning the count means two empty or truncated lists cannot pass by being equal. A
        // colour added to both themes needs this number raised.
        EXPECT_EQ(38, dark.size());
        // Any name present in one theme but not the other makes the sorted lists differ.
        EXPECT_EQ(dark, names(window->property("light")));
    }

    // Theme switches reach windows that are already open, each of them, without reopening them.
    TEST_F(ThemeTests, SwitchingTheThemeRecoloursEveryOpenWindow)
    {
        // Two separate windows, both open before any switch, to check that every open window
        // follows the theme.
        QQuickWindow* texts = Host(R"(
            Column {
                OurControls.TextBlock { objectName: "text"; text: "Text" }
                OurControls.Heading1 { objectName: "heading"; text: "Heading" }
            })");
        QQuickWindow* buttons = Host(R"(
            OurControls.ButtonWhite { objectName: "button"; x: 10; y: 10; text: "OK" }
            OurControls.Dial { objectName: "dial"; y: 50; width: 100; height: 100 })");
        ASSERT_NE(nullptr, texts);
        ASSERT_NE(nullptr, buttons);
        auto* text = Child<QQuickItem>(texts, "text");
        auto* heading = Child<QQuickItem>(texts, "heading");
        auto* button = Child<QQuickItem>(buttons, "button");
        auto* dial = Child<QQuickItem>(buttons, "dial");
        ASSERT_TRUE(text && heading && button && dial);
        // Returns the source URL of the dial's child whose source contains "DialTrack", or an
        // empty string when no such child exists.
        auto dialTrack = [dial] {
            for (QQuickItem* child : dial->childItems())
            {
                const QString source = child->property("source").toUrl().toString();
                if (source.contains("DialTrack"))
                    return source;
            }
            return QString();
        };

        // The colours and image each theme should produce in the already open windows.
        struct Expected
        {
            bool dark;
            QColor text;
            QColor heading;
            // A rendered pixel, not a property. For dark, 0x55 black over white gives 255 − 85 =
            // 170, so #aaaaaa.
            QColor shadowOnWhite;
            QString dialTrack;
        };
        // The dark shadow is black at alpha 0x55, drawn over the white window.
        for (const Expected& expected :
             {Expected{true, QColor("#eeeeee"), QColor("#aaffffff"), QColor("#aaaaaa"), "qrc:///Images/DialTrackDark.svg"},
              Expected{false, QColor("#111111"), QColor("#aa000000"), QColor("#b4b6b6"), "qrc:///Images/DialTrack.svg"}})
        {
            // Only the theme changes. The windows are neither recreated nor reloaded between the
            // two passes.
            SetThemeDark(expected.dark);
            EXPECT_EQ(expected.text, text->property("color").value<QColor>()) << expected.dark;
            EXPECT_EQ(expected.heading, heading->property("color").value<QColor>()) << expected.dark;
            // Takes a fresh picture of the buttons window, then samples the button's left column
            // at half its height.
            EXPECT_EQ(expected.shadowOnWhite, PixelOf(Picture(buttons), button, 0, button->height() / 2)) << expected.dark;
            EXPECT_EQ(expected.dialTrack, dialTrack()) << expected.dark;
        }
        // Warnings are checked once at the end, covering both switches.
        EXPECT_EQ(QStringList(), Warnings());
    }

    // At shutdown the root view model goes before the windows; the styles fall back to the light theme
    // quietly.
    TEST_F(ThemeTests, WithoutTheRootViewModelTheLightThemeStandsWithoutWarnings)
    {
        // Starts dark, so falling back to light is a visible change in the text colour.
        SetThemeDark(true);
        QQuickWindow* window = Host(R"(OurControls.TabControl { objectName: "tabs"; anchors.fill: parent
                                          Tab { title: "One" } }
                                       OurControls.TextBlock { objectName: "text"; text: "Text" })");
        ASSERT_NE(nullptr, window);
        auto* text = Child<QQuickItem>(window, "text");
        ASSERT_NE(nullptr, text);
        // The dark theme's text colour, the same one SwitchingTheThemeRecoloursEveryOpenWindow
        // expects.
        EXPECT_EQ(QColor("#eeeeee"), text->property("color").value<QColor>());

        // Removes the root view model while the window stays open. Processing events lets the
        // dependent bindings re-evaluate, and the picture makes the TabControl's styled parts draw
        // in that state.
        SetMain(nullptr);
        QCoreApplication::processEvents();
        Picture(window);
        // Reads the light theme's text colour, with no warnings from the missing root view model.
        EXPECT_EQ(QColor("#111111"), text->property("color").value<QColor>());
        EXPECT_EQ(QStringList(), Warnings());
    }
}
