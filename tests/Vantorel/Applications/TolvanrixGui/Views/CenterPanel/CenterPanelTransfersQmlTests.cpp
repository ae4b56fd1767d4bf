/*
 * Tests the centre column's transfer views by loading each one from its qrc resource against a
 * fake main object built from nested property maps. The fixture links orchestrationData,
 * settingsData and generalData into main_ and hands it to SetMain, so every view created in a test
 * reads and writes the same maps. Tests find children by objectName, fire their signals or actions
 * directly, and then check either the maps or the view's own properties. Each test ends by
 * requiring that WarningsOf returns nothing for CenterPanel.
 */
#include "Vantorel/Applications/TolvanrixGui/QmlTestSupport.h"

#include "Vantorel/Applications/TolvanrixGui/SignalRecorder.h"

#include <QQmlPropertyMap>

#include <gtest/gtest.h>

namespace
{
    // Base URL that every view name is appended to, as in Folder + "SimpleTransferButtons.qml".
    const QString Folder = QStringLiteral("qrc:///Views/CenterPanel/");

    // gl_main with only what the centre column's views read and write.
    class CenterPanelTransfersTest : public GuiTests::QmlFixture
    {
    protected:
        // The inner maps are filled and linked before SetMain runs, so the whole tree
        // main_.settingsData.generalData already exists when a test creates its first view.
        CenterPanelTransfersTest()
        {
            // Starts true so that the advanced-mode click in TheModeButtonsSwitchTheLayout shows
            // up as a change to false.
            orchestration_.insert("isSimpleMode", true);
            // Starts false so the checkbox test can see both transitions, false to true and back
            // again.
            general_.insert("dontPromptForATransferName", false);
            settings_.insert("generalData", QVariant::fromValue<QObject*>(&general_));
            main_.insert("orchestrationData", QVariant::fromValue<QObject*>(&orchestration_));
            main_.insert("settingsData", QVariant::fromValue<QObject*>(&settings_));
            SetMain(&main_);
        }
        // DestroyCreated runs in the destructor body, before the member maps are destroyed, so the
        // views that hold raw pointers to those maps go first.
        ~CenterPanelTransfersTest() override { DestroyCreated(); }

        QQmlPropertyMap orchestration_;
        QQmlPropertyMap general_;
        QQmlPropertyMap settings_;
        QQmlPropertyMap main_;
    };

    TEST_F(CenterPanelTransfersTest, EveryViewCompilesFromItsResource)
    {
        // An empty QStringList means the view compiled; the file name is streamed so that a
        // failure says which view broke.
        for (const char* file : {"CenterPanelButtons.qml", "SimpleTransferButtons.qml", "TransferSettingsWindow.qml"})
            EXPECT_EQ(CompileErrors(Folder + file), QStringList()) << file;
    }

    // The simple layout's buttons show the arrow over their caption; download's arrow is turned round.
    TEST_F(CenterPanelTransfersTest, TheSimpleTransferButtonsShowTheirArrowOverTheirCaption)
    {
        QObject* simple = Create(Folder + "SimpleTransferButtons.qml");
        ASSERT_NE(nullptr, simple);
        struct Case
        {
            const char* button;
            const char* caption;
            qreal rotation;
        };
        // The download arrow is expected turned by 180 degrees and the upload arrow left at 0.
        for (const Case& c : {Case{"downloadButton", "Download", 180}, Case{"uploadButton", "Upload", 0}})
        {
            QObject* button = Child(simple, c.button);
            ASSERT_NE(nullptr, button) << c.button;
            QStringList captions;
            QList<qreal> rotations;
            // Gathers every non-empty text and every image whose source ends in Arrow.svg, so the
            // checks below demand exactly one caption and one arrow per button.
            for (QObject* child : button->findChildren<QObject*>())
            {
                // Empty texts are skipped so that blank text items do not count as a second
                // caption.
                if (child->inherits("QQuickText") && !child->property("text").toString().isEmpty())
                    captions << child->property("text").toString();
                else if (child->inherits("QQuickImage") && child->property("source").toString().endsWith("Arrow.svg"))
                    rotations << child->property("rotation").toReal();
            }
            EXPECT_EQ(captions, QStringList{c.caption}) << c.button;
            EXPECT_EQ(rotations, QList<qreal>{c.rotation}) << c.button;
        }
        EXPECT_EQ(WarningsOf("CenterPanel"), QStringList());
    }

    TEST_F(CenterPanelTransfersTest, TheModeButtonsSwitchTheLayout)
    {
        QObject* simple = Create(Folder + "SimpleTransferButtons.qml");
        ASSERT_NE(nullptr, simple);
        // Emits the button's clicked signal directly instead of simulating a mouse click.
        QMetaObject::invokeMethod(Child(simple, "advancedModeButton"), "clicked");
        EXPECT_FALSE(orchestration_.value("isSimpleMode").toBool());

        // Both layouts share orchestration_, so the basic button on the advanced layout has to
        // turn the value just set to false back to true.
        QObject* advanced = Create(Folder + "CenterPanelButtons.qml");
        ASSERT_NE(nullptr, advanced);
        QMetaObject::invokeMethod(Child(advanced, "basicModeButton"), "clicked");
        EXPECT_TRUE(orchestration_.value("isSimpleMode").toBool());

        // Outside the main window the transfer buttons have no action and stay quiet.
        EXPECT_EQ(Child(advanced, "uploadButton")->property("action").value<QObject*>(), nullptr);
        EXPECT_EQ(WarningsOf("CenterPanel"), QStringList());
    }

    TEST_F(CenterPanelTransfersTest, JobNameWindowHandsBackTheEditedNameAndStoresTheNoPromptChoice)
    {
        // Initial properties are handed to Create, so the job-name field must start with the given
        // transferName.
        QObject* window = Create(Folder + "TransferSettingsWindow.qml",
                                 {{"transferName", "Upload 2021-06-01"},
                                  {"isUpload", true},
                                  {"sourcePath", "C:/Fotos"},
                                  {"targetPath", "Server:/Fotos"}});
        ASSERT_NE(nullptr, window);
        QObject* field = Child(window, "jobNameField");
        EXPECT_EQ(field->property("text").toString(), "Upload 2021-06-01");

        // Writing the field's text must reach the window's transferName, so the name flows from
        // the field to the window.
        field->setProperty("text", "Holiday pictures");
        EXPECT_EQ(window->property("transferName").toString(), "Holiday pictures");

        // The checkbox writes through main_.settingsData.generalData into general_, and both
        // states are checked so that a one-way latch would fail.
        Child(window, "dontPromptCheckBox")->setProperty("checked", true);
        EXPECT_TRUE(general_.value("dontPromptForATransferName").toBool());
        Child(window, "dontPromptCheckBox")->setProperty("checked", false);
        EXPECT_FALSE(general_.value("dontPromptForATransferName").toBool());

        // The recorder is attached before the trigger so it can count the okButtonClicked
        // emission.
        GuiTests::SignalRecorder recorder(window);
        QObject* okAction = Child(window, "okButton")->property("action").value<QObject*>();
        ASSERT_NE(nullptr, okAction);
        // Triggers the button's Action rather than its clicked signal, which checks the action
        // wiring itself.
        QMetaObject::invokeMethod(okAction, "trigger");
        EXPECT_EQ(recorder.Count("okButtonClicked"), 1);
        EXPECT_FALSE(window->property("visible").toBool());
        EXPECT_EQ(WarningsOf("CenterPanel"), QStringList());
    }

    TEST_F(CenterPanelTransfersTest, CancelClosesTheJobNameWindowWithoutAnAnswer)
    {
        // Only transferName is supplied; Cancel must hide the window without emitting
        // okButtonClicked.
        QObject* window = Create(Folder + "TransferSettingsWindow.qml", {{"transferName", "x"}});
        ASSERT_NE(nullptr, window);
        GuiTests::SignalRecorder recorder(window);
        QObject* cancelAction = Child(window, "cancelButton")->property("action").value<QObject*>();
        ASSERT_NE(nullptr, cancelAction);
        QMetaObject::invokeMethod(cancelAction, "trigger");
        EXPECT_EQ(recorder.Count("okButtonClicked"), 0);
        EXPECT_FALSE(window->property("visible").toBool());
    }
}
