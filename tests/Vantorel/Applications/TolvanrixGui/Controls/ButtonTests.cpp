/*
 * Hosts QML controls from OurControls in windows built by ControlsFixture. Each control is checked
 * through its size, the colours of chosen pixels in a grab of the window, its properties after
 * clicks, and the absence of QML warnings. Flat buttons are checked edge by edge: Classify sorts
 * one edge pixel into shadow, fill, divider or other against the fill sampled inside the button.
 * The BorderCases table gives what each border setting should leave at each edge. Tests that host
 * several controls call DestroyCreated between them, and each test ends by checking Warnings.
 */
#include "ControlsFixture.h"

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
    using ControlsTests::ControlsFixture;

    // What one pixel wide edge of a flat button shows.
    enum class Edge
    {
        Shadow,  // the theme's button shadow
        Divider, // the faint black line over the fill
        Fill,    // the button's own fill reaches the edge
        // Anything else, such as the white window showing past the button's edge.
        Other
    };

    // Names for EXPECT_STREQ, so a mismatch prints words rather than enum values.
    const char* EdgeName(Edge edge)
    {
        switch (edge)
        {
        case Edge::Shadow:
            return "shadow";
        case Edge::Divider:
            return "divider";
        case Edge::Fill:
            return "fill";
        case Edge::Other:
            break;
        }
        return "other";
    }

    // Light theme over a white window: the shadow is opaque, the fill nearly white, the divider a bit
    // darker than the fill.
    const QColor LightShadow("#b4b6b6");

    // Exact matches are tried first. Otherwise only the red channel decides: a pixel 6 to 39 steps
    // darker than the fill and still lighter than the shadow is a divider. With a fill red of 250,
    // a pixel red of 230 is 20 darker and counts as a divider if the shadow's red is below 230.
    Edge Classify(const QColor& pixel, const QColor& fill)
    {
        if (pixel == LightShadow)
            return Edge::Shadow;
        if (pixel == fill)
            return Edge::Fill;
        const int darker = fill.red() - pixel.red();
        if (darker > 5 && darker < 40 && pixel.red() > LightShadow.red())
            return Edge::Divider;
        return Edge::Other;
    }

    // One row: the settings pasted into the QML, the expected size, and what each edge should
    // show.
    struct BorderCase
    {
        const char* settings;
        int width;
        int height;
        Edge left;
        Edge right;
        Edge top;
        Edge bottom;
    };

    // The default size is 70 by 27, and a dropped right border leaves the width unchanged;
    // verticalDivider governs the divider on the bottom edge, and horizontalDivider the one on the
    // right.
    const std::vector<BorderCase> BorderCases = {
        {"", 70, 27, Edge::Shadow, Edge::Shadow, Edge::Shadow, Edge::Shadow},
        {"borderLeft: false", 68, 27, Edge::Fill, Edge::Shadow, Edge::Shadow, Edge::Shadow},
        {"borderTop: false", 70, 26, Edge::Shadow, Edge::Shadow, Edge::Fill, Edge::Shadow},
        {"borderBottom: false", 70, 26, Edge::Shadow, Edge::Shadow, Edge::Shadow, Edge::Divider},
        {"borderBottom: false; verticalDivider: false", 70, 26, Edge::Shadow, Edge::Shadow, Edge::Shadow, Edge::Fill},
        {"borderTop: false; borderBottom: false", 70, 25, Edge::Shadow, Edge::Shadow, Edge::Fill, Edge::Divider},
        {"borderRight: false", 70, 27, Edge::Shadow, Edge::Divider, Edge::Shadow, Edge::Shadow},
        {"borderRight: false; horizontalDivider: false", 70, 27, Edge::Shadow, Edge::Fill, Edge::Shadow, Edge::Shadow},
        {"borderLeft: false; borderRight: false; horizontalDivider: false", 68, 27, Edge::Fill, Edge::Fill, Edge::Shadow,
         Edge::Shadow},
    };

    class ButtonTests : public ControlsFixture
    {
    protected:
        // Hosts the QML and returns its item named control, or null when hosting failed.
        QQuickItem* HostOne(const QByteArray& control)
        {
            QQuickWindow* window = Host(control);
            return window ? Child<QQuickItem>(window, "control") : nullptr;
        }

        // The visible texts drawn inside the item.
        static QStringList VisibleTexts(QQuickItem* item)
        {
            QStringList texts;
            // Held in a std::function so the lambda can call itself; a hidden child is skipped
            // together with everything under it.
            std::function<void(QQuickItem*)> collect = [&](QQuickItem* parent) {
                for (QQuickItem* child : parent->childItems())
                {
                    if (!child->isVisible())
                        continue;
                    // QQuickText is the class behind QML Text items.
                    if (child->inherits("QQuickText"))
                        texts << child->property("text").toString();
                    collect(child);
                }
            };
            collect(item);
            return texts;
        }
    };

    // The three flat buttons share their borders: each dropped top or bottom border takes a pixel off
    // the minimum height, a dropped left border two off the minimum width, and a dropped bottom or right
    // border leaves a divider unless that is switched off too.
    TEST_F(ButtonTests, DroppedBordersShrinkTheButtonAndLeaveDividers)
    {
        for (const char* type : {"ButtonWhite", "CheckBoxButton", "RadioButtonButton"})
        {
            for (const BorderCase& border : BorderCases)
            {
                const QByteArray qml = QByteArray("OurControls.") + type + " { objectName: \"control\"; x: 10; y: 10; "
                                       "text: \"OK\"; " + border.settings + " }";
                QQuickItem* button = HostOne(qml);
                ASSERT_NE(nullptr, button) << type << " " << border.settings;
                const std::string label = std::string(type) + " {" + border.settings + "}";

                EXPECT_EQ(border.width, button->width()) << label;
                EXPECT_EQ(border.height, button->height()) << label;

                const QImage picture = Picture(button->window());
                const qreal middle = button->height() / 2;
                // The fill is sampled 5 pixels in at mid-height, away from every edge, as the
                // reference for Classify.
                const QColor fill = PixelOf(picture, button, 5, middle);
                // A fill equal to the white window would make Fill and the background look alike,
                // so the fill must differ from it.
                EXPECT_NE(QColor(Qt::white), fill) << label;
                auto edge = [&](qreal x, qreal y) { return EdgeName(Classify(PixelOf(picture, button, x, y), fill)); };
                // Each edge is its outermost pixel: x 0 and width - 1 at mid-height, y 0 and
                // height - 1 at x 5.
                EXPECT_STREQ(EdgeName(border.left), edge(0, middle)) << label;
                EXPECT_STREQ(EdgeName(border.right), edge(button->width() - 1, middle)) << label;
                EXPECT_STREQ(EdgeName(border.top), edge(5, 0)) << label;
                EXPECT_STREQ(EdgeName(border.bottom), edge(5, button->height() - 1)) << label;
                DestroyCreated();
            }
        }
        // Warnings from all 27 hostings (3 types by 9 cases) are checked once at the end.
        EXPECT_EQ(QStringList(), Warnings());
    }

    // Content given to a button is shown centred in place of its text.
    TEST_F(ButtonTests, ContentReplacesTheText)
    {
        // ButtonTransparent joins the three flat buttons here, as only content is checked, not
        // borders.
        for (const char* type : {"ButtonWhite", "ButtonTransparent", "CheckBoxButton", "RadioButtonButton"})
        {
            QQuickItem* button = HostOne(QByteArray("OurControls.") + type +
                                         " { objectName: \"control\"; x: 10; y: 10; text: \"Hidden\"\n"
                                         "    Rectangle { width: 8; height: 8; color: \"red\" } }");
            ASSERT_NE(nullptr, button) << type;
            // VisibleTexts skips hidden items, so the text may be either removed or hidden.
            EXPECT_FALSE(VisibleTexts(button).contains("Hidden")) << type;
            // Red, faded where the button shows its content faintly until hovered.
            const QColor middle =
                PixelOf(Picture(button->window()), button, button->width() / 2, button->height() / 2);
            // Loose bounds: red stays high, while the fade may lift green and blue, but not to
            // white.
            EXPECT_TRUE(middle.red() > 240 && middle.green() < 200 && middle.blue() < 200)
                << type << " " << middle.name().toStdString();
            DestroyCreated();

            // Without content, the same type shows its text.
            QQuickItem* plain = HostOne(QByteArray("OurControls.") + type +
                                        " { objectName: \"control\"; x: 10; y: 10; text: \"Shown\" }");
            ASSERT_NE(nullptr, plain) << type;
            EXPECT_TRUE(VisibleTexts(plain).contains("Shown")) << type;
            DestroyCreated();
        }
        EXPECT_EQ(QStringList(), Warnings());
    }

    TEST_F(ButtonTests, CheckBoxButtonTogglesAndShowsItselfPressedWhileChecked)
    {
        QQuickItem* box =
            HostOne("OurControls.CheckBoxButton { objectName: \"control\"; x: 10; y: 10; text: \"Check\" }");
        ASSERT_NE(nullptr, box);
        // Sampled before any click, to compare with the checked colour below.
        const QColor unchecked = PixelOf(Picture(box->window()), box, 5, box->height() / 2);

        Click(box);
        EXPECT_TRUE(box->property("checked").toBool());
        // The light theme's checked colour is opaque.
        EXPECT_EQ(QColor("#d6dcdf"), PixelOf(Picture(box->window()), box, 5, box->height() / 2));

        Click(box);
        EXPECT_FALSE(box->property("checked").toBool());
        EXPECT_NE(QColor("#d6dcdf"), PixelOf(Picture(box->window()), box, 5, box->height() / 2));
        // Makes sure the checked colour differs from the unchecked one, so the check after the
        // first click could fail.
        EXPECT_NE(QColor("#d6dcdf"), unchecked);
        EXPECT_EQ(QStringList(), Warnings());
    }

    // Radio buttons of one group: a click checks the one clicked, unchecks the other, and marks the
    // checked one with the blue bar at its left edge.
    TEST_F(ButtonTests, RadioButtonButtonsOfAGroupCheckOneAtATime)
    {
        // ExclusiveGroup ties the two buttons together; first starts checked.
        QQuickWindow* window = Host(R"(
            ExclusiveGroup { id: group }
            Column {
                x: 10; y: 10
                OurControls.RadioButtonButton { objectName: "first"; text: "First"; checked: true; exclusiveGroup: group }
                OurControls.RadioButtonButton { objectName: "second"; text: "Second"; exclusiveGroup: group }
            })");
        ASSERT_NE(nullptr, window);
        auto* first = Child<QQuickItem>(window, "first");
        auto* second = Child<QQuickItem>(window, "second");
        ASSERT_TRUE(first && second);
        const QColor blue("#1c94d6");
        // A pixel 3 from the left edge at mid-height must be exactly this blue.
        auto hasBar = [&](QQuickItem* button) {
            return PixelOf(Picture(window), button, 3, button->height() / 2) == blue;
        };
        EXPECT_TRUE(hasBar(first));
        EXPECT_FALSE(hasBar(second));

        // The second round clicks an already checked button, which must stay checked.
        for (int click = 0; click < 2; ++click)
        {
            Click(second);
            EXPECT_FALSE(first->property("checked").toBool()) << click;
            EXPECT_TRUE(second->property("checked").toBool()) << click;
            EXPECT_FALSE(hasBar(first)) << click;
            EXPECT_TRUE(hasBar(second)) << click;
        }
        EXPECT_EQ(QStringList(), Warnings());
    }

    TEST_F(ButtonTests, AddressBarButtonReportsItsFolderWhenClicked)
    {
        // concat builds a new array that is assigned back, so each click adds one entry to
        // host.clickedFolders, read below as a string list.
        QQuickWindow* window = Host(R"(
            property var clickedFolders: []
            OurControls.AddressBarButton {
                objectName: "control"; x: 10; y: 10; text: "b"; relativeFolder: "a/b"
                onClickedSignal: host.clickedFolders = host.clickedFolders.concat([relativeFolder])
            })");
        ASSERT_NE(nullptr, window);
        auto* button = Child<QQuickItem>(window, "control");
        ASSERT_NE(nullptr, button);
        // Same height as a flat button's default of 27.
        EXPECT_EQ(27, button->height());

        Click(button);
        Click(button);
        EXPECT_EQ(QStringList({"a/b", "a/b"}), window->property("clickedFolders").toStringList());
        EXPECT_EQ(QStringList(), Warnings());
    }

    // The edit button takes what its row leaves, but never less than 20 pixels.
    TEST_F(ButtonTests, AddressBarEditButtonFillsTheRestOfItsRow)
    {
        // A 300 pixel row with a 100 pixel rectangle leaves 200 for the button. At 90 the
        // rectangle may shrink to 0, yet the button keeps its 20 pixel minimum.
        QQuickWindow* window = Host(R"(
            RowLayout {
                objectName: "row"; width: 300; spacing: 0
                Rectangle { Layout.preferredWidth: 100; Layout.minimumWidth: 0; height: 27 }
                OurControls.AddressBarEditButton { objectName: "control" }
            })");
        ASSERT_NE(nullptr, window);
        auto* row = Child<QQuickItem>(window, "row");
        auto* button = Child<QQuickItem>(window, "control");
        ASSERT_TRUE(row && button);
        // The picture is grabbed so the layout has settled before the width is read.
        Picture(window);
        EXPECT_EQ(200, button->width());

        row->setWidth(90);
        Picture(window);
        EXPECT_EQ(20, button->width());
        EXPECT_EQ(QStringList(), Warnings());
    }

    // A window's foot band spans its column 57 pixels high and lines its buttons up at its right end,
    // 10 pixels apart and centred in height, at the right margin it is given.
    TEST_F(ButtonTests, ButtonBandPutsItsButtonsAtItsRightEnd)
    {
        for (int margin : {30, 20})
        {
            // The margin is spliced into the QML text; the band's expected rectangle shows a 400
            // by 300 window.
            QQuickWindow* window = Host(R"(
                property color panel: OurStyles.ControlStyles.theme.backgroundPanel2
                ColumnLayout {
                    anchors.fill: parent; spacing: 0
                    Item { Layout.fillWidth: true; Layout.fillHeight: true }
                    OurControls.ButtonBand {
                        objectName: "band"; rightMargin: )" + QByteArray::number(margin) + R"(
                        OurControls.ButtonWhite { objectName: "first"; text: "OK" }
                        OurControls.ButtonWhite { objectName: "second"; text: "Cancel" }
                    }
                })");
            ASSERT_NE(nullptr, window);
            auto* band = Child<QQuickItem>(window, "band");
            auto* first = Child<QQuickItem>(window, "first");
            auto* second = Child<QQuickItem>(window, "second");
            ASSERT_TRUE(band && first && second);
            Picture(window);
            // The band lies along the window's foot: 57 high from y 243, across the full 400
            // width.
            EXPECT_EQ(QRectF(0, 300 - 57, 400, 57), QRectF(band->position(), band->size()));
            // Both buttons are mapped into the band's coordinates to compare their positions.
            const QRectF right = second->mapRectToItem(band, QRectF(0, 0, second->width(), second->height()));
            const QRectF left = first->mapRectToItem(band, QRectF(0, 0, first->width(), first->height()));
            EXPECT_EQ(400 - margin, right.right()) << margin;
            EXPECT_EQ(10, right.left() - left.right()) << margin;
            // With a 27 pixel button, centring in 57 puts the top at (57 - 27) / 2 = 15.
            EXPECT_EQ(15, right.top()) << margin;
            EXPECT_EQ(15, left.top()) << margin;
            // The band is painted with the theme's backgroundPanel2, read through the host's panel
            // property.
            EXPECT_EQ(window->property("panel").value<QColor>(), PixelOf(Picture(window), band, 2, 2)) << margin;
            DestroyCreated();
        }
        EXPECT_EQ(QStringList(), Warnings());
    }
}
