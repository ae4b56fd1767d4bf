/*
 * Tests the QML Dial control, made 200 by 200 in a host window, by setting its properties from C++
 * and inspecting its child items by class name. The fill test sets a value, waits until the
 * animated shown fill equals the target, then reads the sorted stop positions of the conical
 * gradient and whether the opacity mask is visible. The reconnecting test toggles the flag and
 * checks the busy indicator and the texts. Each test ends by expecting no QML warnings.
 */
#include "ControlsFixture.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace
{
    using ControlsTests::ControlsFixture;

    class DialTests : public ControlsFixture
    {
    protected:
        // Null when the host window cannot be made; Host has then already recorded a failure.
        QQuickItem* MakeDial()
        {
            QQuickWindow* window = Host("OurControls.Dial { objectName: \"dial\"; width: 200; height: 200 }");
            return window ? Child<QQuickItem>(window, "dial") : nullptr;
        }

        // Sets the value and waits until the spring animation of the fill has come to rest.
        static void SetValueAndSettle(QQuickItem* dial, double value)
        {
            dial->setProperty("value", value);
            EXPECT_TRUE(GuiTests::ProcessEventsUntil([dial] {
                // The comparison is exact, so the wait ends only once the animation has landed on
                // the target; if it never does, the expectation fails and is labelled with the
                // value.
                return dial->property("_shownFill").toDouble() == dial->property("_fill").toDouble();
            })) << value;
        }

        // The positions of the stops of the gradient that masks the fill, in order.
        static std::vector<double> StopPositions(QQuickItem* dial)
        {
            std::vector<double> positions;
            for (QQuickItem* child : dial->childItems())
            {
                // A prefix match, so a class name that starts with ConicalGradient but carries a
                // suffix still counts.
                if (!QString::fromLatin1(child->metaObject()->className()).startsWith("ConicalGradient"))
                    continue;
                auto* gradient = child->property("gradient").value<QObject*>();
                if (!gradient)
                    continue;
                for (QObject* stop : gradient->children())
                {
                    // Only gradient stops among the gradient's children are collected; any other
                    // child object is skipped.
                    if (stop->inherits("QQuickGradientStop"))
                        positions.push_back(stop->property("position").toDouble());
                }
            }
            // Sorting orders the stops by position rather than by child order, which the checks
            // below rely on.
            std::sort(positions.begin(), positions.end());
            return positions;
        }

        // Decided by the first child whose class name starts with OpacityMask; with none, a
        // failure is recorded and false returned.
        static bool FillShown(QQuickItem* dial)
        {
            for (QQuickItem* child : dial->childItems())
            {
                if (QString::fromLatin1(child->metaObject()->className()).startsWith("OpacityMask"))
                    return child->isVisible();
            }
            ADD_FAILURE() << "no fill mask";
            return false;
        }

        static bool TextShown(QQuickItem* item, const QString& text)
        {
            // Depth-first. A matching text returns its visibility from its own level, but a false
            // from a nested level lets the search go on through later siblings, so a visible copy
            // elsewhere still counts.
            std::function<bool(QQuickItem*)> find = [&](QQuickItem* parent) {
                for (QQuickItem* child : parent->childItems())
                {
                    if (child->inherits("QQuickText") && child->property("text").toString() == text)
                        return child->isVisible();
                    if (find(child))
                        return true;
                }
                return false;
            };
            return find(item);
        }
    };

    // 100 fills three quarters of the turn; what lies outside 0 to 100 is held at the ends.
    TEST_F(DialTests, TheFillFollowsTheValueClampedToTheTrack)
    {
        QQuickItem* dial = MakeDial();
        ASSERT_NE(nullptr, dial);
        struct Case
        {
            double value;
            double fill;
        };
        // The fill is three quarters of the clamped value over 100: 12.5 gives 0.125 times 0.75 =
        // 0.09375, and -5 is held at 0.
        for (const Case& expected : {Case{50, 0.375}, Case{100, 0.75}, Case{150, 0.75}, Case{1e9, 0.75},
                                     Case{-5, 0}, Case{0, 0}, Case{12.5, 0.09375}, Case{-1e9, 0}})
        {
            SetValueAndSettle(dial, expected.value);
            const std::vector<double> stops = StopPositions(dial);
            ASSERT_EQ(3u, stops.size()) << expected.value << " " << ::testing::PrintToString(stops);
            EXPECT_DOUBLE_EQ(0, stops[0]) << expected.value;
            EXPECT_NEAR(expected.fill, stops[1], 1e-9) << expected.value;
            // The third stop follows the second by 0.0001.
            EXPECT_NEAR(expected.fill + 0.0001, stops[2], 1e-9) << expected.value;
            // With no fill, the mask is hidden.
            EXPECT_EQ(expected.fill > 0, FillShown(dial)) << expected.value;
        }
        EXPECT_EQ(QStringList(), Warnings());
    }

    TEST_F(DialTests, ReconnectingShowsABusyIndicatorAndItsText)
    {
        QQuickItem* dial = MakeDial();
        ASSERT_NE(nullptr, dial);
        dial->setProperty("middleLabel", "12.5");
        dial->setProperty("middleLabelUnit", "MB/s");
        QQuickItem* busy = nullptr;
        for (QQuickItem* child : dial->childItems())
        {
            // Accepts either the built-in busy indicator class or a class whose name starts with
            // BusyIndicator; if several match, the last one is kept.
            if (child->inherits("QQuickBusyIndicator") ||
                QString::fromLatin1(child->metaObject()->className()).startsWith("BusyIndicator"))
                busy = child;
        }
        ASSERT_NE(nullptr, busy);

        for (const bool reconnecting : {true, false})
        {
            dial->setProperty("reconnecting", reconnecting);
            // Grabbing waits for a drawn frame, so the bindings have been updated before the
            // checks.
            Picture(dial->window());
            EXPECT_EQ(reconnecting, busy->isVisible());
            EXPECT_EQ(reconnecting, busy->property("running").toBool());
            EXPECT_EQ(reconnecting, TextShown(dial, "Reconnecting..."));
            // The labels set above stay shown in both states.
            EXPECT_TRUE(TextShown(dial, "12.5"));
            EXPECT_TRUE(TextShown(dial, "MB/s"));
        }
        EXPECT_EQ(QStringList(), Warnings());
    }
}
