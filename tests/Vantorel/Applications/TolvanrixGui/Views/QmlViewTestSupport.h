#pragma once

#include "Vantorel/Applications/TolvanrixGui/GuiTestSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

// Compiled-in resource sets of the library; the tests name them so that the linker keeps them.
inline void InitUserInterfaceResourcesForTests()
{
    Q_INIT_RESOURCE(UserInterface);
}

namespace QmlTests
{
    // One QML engine per test that collects every warning it reports (binding and type errors of the
    // views), so that a test can require a view to run without any.
    class QmlEngineFixture : public testing::Test
    {
    protected:
        QmlEngineFixture()
        {
            InitUserInterfaceResourcesForTests();
            // The offscreen platform has no OpenGL; shown windows render in software.
            static const bool softwareBackend = [] {
                QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
                return true;
            }();
            (void)softwareBackend;
            engine_.setOutputWarningsToStandardError(true);
            QObject::connect(&engine_, &QQmlEngine::warnings, [this](const QList<QQmlError>& errors) {
                for (const QQmlError& error : errors)
                    warnings_ << error.toString();
            });
        }

        ~QmlEngineFixture() override
        {
            for (const QPointer<QObject>& object : created_)
                delete object.data();
            FlushDeletes();
        }

        // The errors of loading and compiling the file, one text each.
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

        // Creates the file's root object with the properties set before its creation completes (so that
        // Component.onCompleted sees them). Null, with a test failure, when it cannot be made.
        QObject* Create(const QString& url, const std::map<const char*, QVariant>& properties = {})
        {
            QQmlComponent component(&engine_, QUrl(url));
            return CreateFrom(component, properties);
        }

        // The same for QML given as text, resolved as if it lay at the address.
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
            return GuiTests::ProcessEventsUntil([window] { return window->isActive(); });
        }

        static void PressKey(QQuickWindow* window, int key)
        {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &release);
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

        static bool IsEnabled(QObject* root, const char* objectName)
        {
            QObject* object = root->findChild<QObject*>(objectName);
            EXPECT_NE(nullptr, object) << objectName;
            return object && object->property("enabled").toBool();
        }

        static bool IsVisible(QObject* root, const char* objectName)
        {
            auto* item = root->findChild<QQuickItem*>(objectName);
            EXPECT_NE(nullptr, item) << objectName;
            return item && item->isVisible();
        }

        QQmlEngine& Engine() { return engine_; }
        const QStringList& Warnings() const { return warnings_; }

    private:
        QObject* CreateFrom(QQmlComponent& component, const std::map<const char*, QVariant>& properties)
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
            return object;
        }

        QQmlEngine engine_;
        QObject createdParent_;
        QStringList warnings_;
        std::vector<QPointer<QObject>> created_;
    };
}
