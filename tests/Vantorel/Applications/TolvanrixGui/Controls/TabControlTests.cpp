/*
 * Tests the QML TabControl in host windows: the tab widths against their titles and the bar, where
 * the right corner sits, and that the titles pick up the fixture's retranslation text. Tabs are
 * found through their titles, by a depth-first search for the text item with that text, whose
 * parent item is taken to be the tab. Each case grabs a picture first so the layout has run before
 * anything is measured.
 */
#include "ControlsFixture.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
    using ControlsTests::ControlsFixture;

    class TabControlTests : public ControlsFixture
    {
    protected:
        // The drawn text of that title below the item; null when there is none.
        static QQuickItem* TitleText(QQuickItem* item, const QString& title)
        {
            // Returns the first match in depth-first order, looking into a child's subtree before
            // moving on to the next sibling.
            std::function<QQuickItem*(QQuickItem*)> find = [&](QQuickItem* parent) -> QQuickItem* {
                for (QQuickItem* child : parent->childItems())
                {
                    if (child->inherits("QQuickText") && child->property("text").toString() == title)
                        return child;
                    if (QQuickItem* found = find(child))
                        return found;
                }
                return nullptr;
            };
            return find(item);
        }
    };

    // A tab is as wide as its title and 32 pixels, but the tabs together never need more than the bar.
    TEST_F(TabControlTests, TabsFitTheirTitlesWithinTheBar)
    {
        const QStringList titles = {"One", "A much longer title than the others", "Two"};
        // At 700 the share is (700 - 38) / 3, about 220.7, so short titles keep their own width
        // plus 32; at 150 the share is 112 / 3, about 37.3, so every tab is rounded to 37.
        for (const int width : {700, 150})
        {
            QQuickWindow* window = Host(R"(
                OurControls.TabControl {
                    objectName: "control"; width: )" + QByteArray::number(width) + R"(; height: 200
                    rightCorner: Component { Rectangle { objectName: "corner"; implicitWidth: 30; implicitHeight: 10 } }
                    Tab { title: "One" }
                    Tab { title: "A much longer title than the others" }
                    Tab { title: "Two" }
                })", 800, 300);
            ASSERT_NE(nullptr, window) << width;
            auto* tabs = Child<QQuickItem>(window, "control");
            ASSERT_NE(nullptr, tabs);
            Picture(window);

            auto* corner = Child<QQuickItem>(window, "corner");
            ASSERT_NE(nullptr, corner);
            // The corner's right edge sits 4 pixels inside the control.
            EXPECT_EQ(width - 4, corner->mapToScene(QPointF(corner->width(), 0)).x()) << width;
            // The tabs share the bar left of the corner and its margins.
            const qreal available = width - (30 + 8);
            for (const QString& title : titles)
            {
                QQuickItem* text = TitleText(tabs, title);
                ASSERT_NE(nullptr, text) << title.toStdString();
                QQuickItem* tab = text->parentItem();
                EXPECT_EQ(34, tab->height()) << title.toStdString();
                // Each tab is the smaller of its title width plus 32 and an equal share of the
                // available width, rounded to whole pixels.
                EXPECT_EQ(std::round(std::min(text->implicitWidth() + 32, available / titles.size())), tab->width())
                    << title.toStdString() << " in " << width;
            }
            EXPECT_EQ(QStringList(), Warnings()) << width;
            // Removes this width's window before the next one is made.
            DestroyCreated();
        }
    }

    // The titles carry the retranslation text, so that they are translated again after a language change.
    TEST_F(TabControlTests, TitlesFollowTheRetranslationText)
    {
        QQuickWindow* window = Host(R"(
            OurControls.TabControl { objectName: "control"; anchors.fill: parent; Tab { title: "One" } })");
        ASSERT_NE(nullptr, window);
        auto* tabs = Child<QQuickItem>(window, "control");
        ASSERT_NE(nullptr, tabs);
        Picture(window);
        EXPECT_NE(nullptr, TitleText(tabs, "One"));

        // The zero-width space becomes the retranslation text; the titles are bound to it and must
        // be evaluated again.
        internationalization_.insert("hack", QStringLiteral("\u200b"));
        QCoreApplication::processEvents();
        // The shown title is now the title followed by the retranslation text, which proves the
        // binding ran again.
        EXPECT_NE(nullptr, TitleText(tabs, QStringLiteral("One\u200b")));
        EXPECT_EQ(QStringList(), Warnings());
    }
}
