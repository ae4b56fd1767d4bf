#pragma once

#include "Vantorel/Applications/TolvanrixGui/QmlTestSupport.h"

#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPointF>
#include <QQmlPropertyMap>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

namespace ControlsTests
{
    // gl_main with only what the styles read (the theme setting and the retranslation text), and host
    // windows that place controls the way a view does: importing the two folders by relative path.
    class ControlsFixture : public GuiTests::QmlFixture
    {
    protected:
        ControlsFixture()
        {
            general_.insert("themeIsDark", false);
            settings_.insert("generalData", QVariant::fromValue<QObject*>(&general_));
            internationalization_.insert("hack", QString());
            main_.insert("settingsData", QVariant::fromValue<QObject*>(&settings_));
            main_.insert("internationalization", QVariant::fromValue<QObject*>(&internationalization_));
            SetMain(&main_);
        }
        ~ControlsFixture() override { DestroyCreated(); }

        void SetThemeDark(bool dark)
        {
            general_.insert("themeIsDark", dark);
            QCoreApplication::processEvents();
        }

        // A shown white window of the given size holding the QML body; null, with a test failure, when it
        // cannot be made.
        QQuickWindow* Host(const QByteArray& body, int width = 400, int height = 300)
        {
            const QByteArray qml = "import QtQuick 2.4\n"
                                   "import QtQuick.Window 2.2\n"
                                   "import QtQuick.Controls 1.3\n"
                                   "import QtQuick.Layouts 1.1\n"
                                   "import \"../Controls\" as OurControls\n"
                                   "import \"../Styles\" as OurStyles\n"
                                   "Window {\n"
                                   "    id: host\n"
                                   "    width: " + QByteArray::number(width) + "; height: " +
                                   QByteArray::number(height) + "\n"
                                   "    color: \"white\"\n"
                                   "    Rectangle { anchors.fill: parent; color: \"white\" }\n" + body + "\n}\n";
            auto* window = qobject_cast<QQuickWindow*>(CreateFromText(qml, QStringLiteral("qrc:///Tests/Host.qml")));
            EXPECT_NE(nullptr, window);
            if (window)
            {
                EXPECT_TRUE(ShowAndActivate(window));
                EXPECT_TRUE(GuiTests::ProcessEventsUntil([window] { return window->isExposed(); }));
            }
            return window;
        }

        // The window's picture now, one pixel per point. (Grabbing the window itself gives nothing under
        // the offscreen platform; its content item draws all there is, over the white backdrop.)
        static QImage Picture(QQuickWindow* window)
        {
            QSharedPointer<QQuickItemGrabResult> result = window->contentItem()->grabToImage();
            if (!result)
            {
                ADD_FAILURE() << "the window cannot be grabbed";
                return QImage();
            }
            bool ready = false;
            QObject::connect(result.data(), &QQuickItemGrabResult::ready, [&ready] { ready = true; });
            EXPECT_TRUE(GuiTests::ProcessEventsUntil([&ready] { return ready; })) << "no picture of the window";
            return result->image().convertToFormat(QImage::Format_RGB32);
        }

        // The colour of the pixel at the item's own coordinates.
        static QColor PixelOf(const QImage& picture, QQuickItem* item, qreal x, qreal y)
        {
            const QPointF point = item->mapToScene(QPointF(x, y));
            return picture.pixelColor(int(point.x()), int(point.y()));
        }

        // A left click in the middle of the item, as the mouse would give it.
        static void Click(QQuickItem* item)
        {
            QQuickWindow* window = item->window();
            ASSERT_NE(nullptr, window);
            const QPointF point = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
            QMouseEvent press(QEvent::MouseButtonPress, point, window->mapToGlobal(point.toPoint()), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, point, window->mapToGlobal(point.toPoint()),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &release);
            QCoreApplication::processEvents();
        }

        // Runs the event loop for the given time.
        static void ProcessEventsFor(int milliseconds)
        {
            QElapsedTimer elapsed;
            elapsed.start();
            GuiTests::ProcessEventsUntil([&elapsed, milliseconds] { return elapsed.elapsed() >= milliseconds; });
        }

        QQmlPropertyMap general_;
        QQmlPropertyMap settings_;
        QQmlPropertyMap internationalization_;
        QQmlPropertyMap main_;
    };
}
