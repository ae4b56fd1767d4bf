#pragma once

#include "Vantorel/Applications/TolvanrixGui/GuiTestSupport.h"
#include "Vantorel/Applications/TolvanrixGui/QmlTypes.h"
#include "Vantorel/Applications/TolvanrixGui/Resources.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlError>
#include <QQmlPropertyMap>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace GuiTests
{
    // One QML engine per test that keeps every warning it reports (binding and type errors of the views),
    // so that a test can require a view to run without any. The views it makes live until the fixture
    // ends; a fixture that owns what the views read calls DestroyCreated from its own destructor, so that
    // no view outlives its data.
    class QmlFixture : public testing::Test
    {
    protected:
        using Properties = std::vector<std::pair<const char*, QVariant>>;

        QmlFixture()
        {
            static const bool prepared = [] {
                Vantorel::Applications::TolvanrixGui::RegisterUiResources();
                // The program's own QML module, as main registers it.
                Vantorel::Applications::TolvanrixGui::RegisterQmlTypes(QStringLiteral("Defines only"));
                // The offscreen platform has no OpenGL; shown windows render in software. The choice holds
                // for the process and is made before the first window.
                QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
                return true;
            }();
            (void)prepared;
            QObject::connect(&engine_, &QQmlEngine::warnings, [this](const QList<QQmlError>& errors) {
                for (const QQmlError& error : errors)
                    warnings_ << error.toString();
            });
        }

        ~QmlFixture() override { DestroyCreated(); }

        // Deletes the views made so far, and what they asked to delete.
        void DestroyCreated()
        {
            for (const QPointer<QObject>& object : created_)
                delete object.data();
            created_.clear();
            FlushDeletes();
        }

        // The root context property "gl_main" the views reach the program through.
        void SetMain(QObject* main) { engine_.rootContext()->setContextProperty("gl_main", main); }

        // "gl_main" as a stand-in for the root view model that holds only the children a test gives it.
        void SetMainChild(const QString& name, QObject* child)
        {
            if (!mainMap_)
            {
                mainMap_ = std::make_unique<QQmlPropertyMap>();
                SetMain(mainMap_.get());
            }
            mainMap_->insert(name, QVariant::fromValue(child));
        }

        // The errors of loading and compiling the file, one text each; empty when it is ready.
        QStringList CompileErrors(const QString& url)
        {
            QQmlComponent component(&engine_, QUrl(url));
            QStringList texts;
            for (const QQmlError& error : component.errors())
                texts << error.toString();
            if (texts.isEmpty() && component.status() != QQmlComponent::Ready)
                texts << QStringLiteral("component not ready");
            return texts;
        }

        // Creates the file's root object with the properties set, in the order given, before its creation
        // completes (so that Component.onCompleted sees them). Null, with a test failure, when it cannot be
        // made.
        QObject* Create(const QString& url, const Properties& properties = {})
        {
            QQmlComponent component(&engine_, QUrl(url));
            return CreateFrom(component, properties);
        }

        // The same for QML given as text, resolved as if it lay at the address (to wrap a view with
        // settings that only QML can make, such as functions).
        QObject* CreateFromText(const QByteArray& qml, const QString& url)
        {
            QQmlComponent component(&engine_);
            component.setData(qml, QUrl(url));
            return CreateFrom(component, {});
        }

        // Runs the deletions that views ask for with destroy().
        static void FlushDeletes()
        {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }

        static bool ShowAndActivate(QQuickWindow* window)
        {
            window->show();
            window->requestActivate();
            return ProcessEventsUntil([window] { return window->isActive(); });
        }

        static void PressKey(QQuickWindow* window, int key)
        {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &release);
        }

        // The object of that name below the root; null, with a test failure, when there is none.
        template <typename T = QObject>
        static T* Child(QObject* root, const char* name)
        {
            T* child = root->findChild<T*>(name);
            EXPECT_NE(nullptr, child) << name;
            return child;
        }

        // Triggers the action found by its object name.
        static void TriggerAction(QObject* root, const char* actionName)
        {
            QObject* action = Child(root, actionName);
            ASSERT_NE(nullptr, action);
            ASSERT_TRUE(QMetaObject::invokeMethod(action, "trigger")) << actionName;
        }

        // Triggers the action of a button found by its object name, as a click on it would.
        static void TriggerButton(QObject* root, const char* objectName)
        {
            QObject* button = root->findChild<QObject*>(objectName);
            ASSERT_NE(nullptr, button) << objectName;
            auto* action = button->property("action").value<QObject*>();
            ASSERT_NE(nullptr, action) << objectName;
            ASSERT_TRUE(QMetaObject::invokeMethod(action, "trigger")) << objectName;
        }

        // Whether the object found by its name is enabled.
        static bool IsEnabled(QObject* root, const char* objectName)
        {
            QObject* object = root->findChild<QObject*>(objectName);
            EXPECT_NE(nullptr, object) << objectName;
            return object && object->property("enabled").toBool();
        }

        // Whether the action of the button found by its name is enabled.
        static bool IsActionEnabled(QObject* root, const char* buttonName)
        {
            QObject* button = root->findChild<QObject*>(buttonName);
            EXPECT_NE(nullptr, button) << buttonName;
            auto* action = button ? button->property("action").value<QObject*>() : nullptr;
            return action && action->property("enabled").toBool();
        }

        static bool IsVisible(QObject* root, const char* objectName)
        {
            auto* item = root->findChild<QQuickItem*>(objectName);
            EXPECT_NE(nullptr, item) << objectName;
            return item && item->isVisible();
        }

        // Calls a QML function with no argument or one, and gives back what it returned.
        static QVariant Call(QObject* object, const char* function, const QVariant& argument = QVariant())
        {
            QVariant result;
            const bool called = argument.isValid()
                                    ? QMetaObject::invokeMethod(object, function, Q_RETURN_ARG(QVariant, result),
                                                                Q_ARG(QVariant, argument))
                                    : QMetaObject::invokeMethod(object, function, Q_RETURN_ARG(QVariant, result));
            EXPECT_TRUE(called) << function;
            return result;
        }

        QQmlEngine& Engine() { return engine_; }
        const QStringList& Warnings() const { return warnings_; }

        // The warnings that name a file of the given resource folder (other files' warnings are theirs).
        QStringList WarningsOf(const QString& folder) const
        {
            QStringList own;
            for (const QString& warning : warnings_)
            {
                if (warning.contains(folder))
                    own << warning;
            }
            return own;
        }

    private:
        QObject* CreateFrom(QQmlComponent& component, const Properties& properties)
        {
            QObject* object = component.beginCreate(engine_.rootContext());
            if (!object)
            {
                ADD_FAILURE() << component.errorString().toStdString();
                return nullptr;
            }
            for (const auto& [name, value] : properties)
                object->setProperty(name, value);
            component.completeCreate();
            // As when the program creates a view from QML: it may destroy() itself. The parent keeps the
            // garbage collector away from it.
            QQmlEngine::setObjectOwnership(object, QQmlEngine::JavaScriptOwnership);
            object->setParent(&createdParent_);
            created_.push_back(object);
            QCoreApplication::processEvents();
            return object;
        }

        // Declared before the engine, which goes first while what it refers to and reports to still stands.
        std::unique_ptr<QQmlPropertyMap> mainMap_;
        QStringList warnings_;
        QQmlEngine engine_;
        QObject createdParent_;
        std::vector<QPointer<QObject>> created_;
    };
}
