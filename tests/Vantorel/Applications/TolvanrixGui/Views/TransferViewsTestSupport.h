#pragma once

#include "Vantorel/Applications/TolvanrixGui/GuiTestSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <gtest/gtest.h>

#include <map>
#include <vector>

// The resource sets of the transfer views and of the controls and styles they import. Naming them keeps
// them in the test program although nothing else refers to them.
inline void InitTransferViewResourcesForTests()
{
    Q_INIT_RESOURCE(UserInterface);
    Q_INIT_RESOURCE(LowerAreaTabs);
    Q_INIT_RESOURCE(CenterPanelTransfers);
    Q_INIT_RESOURCE(TransferReport);
}

namespace TransferViewTests
{
    // A QML engine per test that keeps the warnings it reports, so that a test can require that a view
    // runs without binding or type errors of its own.
    class QmlFixture : public testing::Test
    {
    protected:
        QmlFixture()
        {
            InitTransferViewResourcesForTests();
            // Windows shown by a test render without OpenGL, which the offscreen platform lacks. The
            // choice holds for the process and can be made once only.
            static const bool softwareRendering = [] {
                QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
                return true;
            }();
            (void)softwareRendering;
            QObject::connect(&engine_, &QQmlEngine::warnings, [this](const QList<QQmlError>& errors) {
                for (const QQmlError& error : errors)
                    warnings_ << error.toString();
            });
        }

        ~QmlFixture() override { DestroyCreated(); }

        // Deletes the views made so far. A fixture that owns what the views read calls it from its own
        // destructor, so that no view outlives its data.
        void DestroyCreated()
        {
            for (const QPointer<QObject>& object : created_)
                delete object.data();
            created_.clear();
            FlushDeletes();
        }

        // The root context property the views reach the program through.
        void SetMain(QObject* main) { engine_.rootContext()->setContextProperty("gl_main", main); }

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

        // The file's root object with the properties set before its creation completes.
        QObject* Create(const QString& url, const std::map<const char*, QVariant>& properties = {})
        {
            QQmlComponent component(&engine_, QUrl(url));
            QObject* object = component.beginCreate(engine_.rootContext());
            if (!object)
            {
                ADD_FAILURE() << component.errorString().toStdString();
                return nullptr;
            }
            for (const auto& [name, value] : properties)
                object->setProperty(name, value);
            component.completeCreate();
            created_.push_back(object);
            QCoreApplication::processEvents();
            return object;
        }

        // QML given as text, resolved as if it lay at the address (to wrap a view with settings that
        // only QML can make, such as functions).
        QObject* CreateFromText(const QByteArray& qml, const QString& url)
        {
            QQmlComponent component(&engine_);
            component.setData(qml, QUrl(url));
            QObject* object = component.create(engine_.rootContext());
            if (!object)
            {
                ADD_FAILURE() << component.errorString().toStdString();
                return nullptr;
            }
            created_.push_back(object);
            QCoreApplication::processEvents();
            return object;
        }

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

        static void FlushDeletes()
        {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }

        QQmlEngine& Engine() { return engine_; }

    private:
        QQmlEngine engine_;
        QStringList warnings_;
        std::vector<QPointer<QObject>> created_;
    };
}
