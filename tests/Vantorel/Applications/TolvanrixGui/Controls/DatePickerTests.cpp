#include "ControlsFixture.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMetaMethod>
#include <QPoint>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTime>

#include <gtest/gtest.h>

#include <functional>

namespace
{
    using ControlsTests::ControlsFixture;

    // A picker nested one item deep in a window that stands at 100, 200 on the screen.
    const QByteArray PickerHost = R"(
        x: 100; y: 200
        function setDate(year, month, day) {
            var date = new Date(2000, month - 1, day);
            date.setFullYear(year);
            picker.currentDate = date;
        }
        Item {
            x: 30; y: 40; width: 200; height: 100
            OurControls.DatePicker {
                id: picker
                objectName: "picker"
                x: 5; y: 6
                parentWindow: host
                minimumDate: new Date(2020, 0, 1)
                maximumDate: new Date(2022, 11, 31)
                currentDate: new Date(2021, 2, 7)
            }
        })";

    // Its parts are public so that the table of ways to close the calendar can reach them.
    class DatePickerTests : public ControlsFixture
    {
    public:
        void SetUp() override
        {
            elsewhere = Host("", 50, 50);
            ASSERT_NE(nullptr, elsewhere);
            host = Host(PickerHost);
            ASSERT_NE(nullptr, host);
            picker = Child<QQuickItem>(host, "picker");
            ASSERT_NE(nullptr, picker);
            calendarWindow = picker->findChild<QQuickWindow*>();
            ASSERT_NE(nullptr, calendarWindow);
            for (QQuickItem* child : calendarWindow->contentItem()->childItems())
            {
                if (child->property("selectedDate").isValid())
                    calendar = child;
            }
            ASSERT_NE(nullptr, calendar);
            for (QQuickItem* child : picker->childItems())
            {
                if (child->property("readOnly").isValid())
                    field = child;
            }
            ASSERT_NE(nullptr, field);
        }

        QString Shown() const { return field->property("text").toString(); }

        QDate CalendarDate() const { return calendar->property("selectedDate").toDate(); }
        void SetCalendarDate(const QDate& date) const
        {
            calendar->setProperty("selectedDate", QDateTime(date, QTime(0, 0)));
        }

        // Opens the calendar with a click and waits until it has the activation.
        void Open()
        {
            Click(picker);
            ASSERT_TRUE(calendarWindow->isVisible());
            ASSERT_TRUE(GuiTests::ProcessEventsUntil([this] { return calendarWindow->isActive(); }));
        }

        // Waits until the calendar's grace after opening is over, with the activation: a busy machine
        // may take it away once while the window settles, which the grace forgives, and hand it back.
        void SettleOpened() const
        {
            EXPECT_TRUE(GuiTests::ProcessEventsUntil([this] { return !calendarWindow->property("openedJustNow").toBool(); }));
            if (!calendarWindow->isActive())
                calendarWindow->requestActivate();
            EXPECT_TRUE(GuiTests::ProcessEventsUntil([this] { return calendarWindow->isActive(); }));
        }

        // Activates another window of the program, as a click there would. (The host window does not
        // count: the calendar is its tool window and counts as active while the host is.)
        void ActivateElsewhere() const
        {
            elsewhere->requestActivate();
            EXPECT_TRUE(GuiTests::ProcessEventsUntil([this] { return !calendarWindow->isActive(); }));
        }

        QQuickWindow* elsewhere = nullptr;
        QQuickWindow* host = nullptr;
        QQuickItem* picker = nullptr;
        QQuickWindow* calendarWindow = nullptr;
        QQuickItem* calendar = nullptr;
        QQuickItem* field = nullptr;
    };

    TEST_F(DatePickerTests, ShowsTheDateWithTwoDigitMonthAndDay)
    {
        EXPECT_EQ("2021-03-07", Shown());
        struct Case
        {
            int year;
            int month;
            int day;
            const char* shown;
        };
        for (const Case& date : {Case{1999, 12, 31, "1999-12-31"}, Case{2021, 10, 5, "2021-10-05"},
                                 Case{1, 1, 1, "1-01-01"}, Case{9999, 1, 1, "9999-01-01"}})
        {
            QMetaObject::invokeMethod(host, "setDate", Q_ARG(QVariant, date.year), Q_ARG(QVariant, date.month),
                                      Q_ARG(QVariant, date.day));
            EXPECT_EQ(date.shown, Shown()) << date.shown;
        }
        EXPECT_EQ(QStringList(), Warnings());
    }

    // The calendar opens just below the field with the picker's current, earliest and latest dates, by
    // a click or by the space key.
    TEST_F(DatePickerTests, OpensBelowItselfWithItsDates)
    {
        ASSERT_FALSE(calendarWindow->isVisible());
        Open();
        EXPECT_EQ(QPoint(100 + 30 + 5, 200 + 40 + 6 + 27), calendarWindow->position());
        EXPECT_EQ(QDate(2021, 3, 7), CalendarDate());
        EXPECT_EQ(QDate(2020, 1, 1), calendar->property("minimumDate").toDate());
        EXPECT_EQ(QDate(2022, 12, 31), calendar->property("maximumDate").toDate());

        PressKey(calendarWindow, Qt::Key_Escape);
        ASSERT_FALSE(calendarWindow->isVisible());
        ASSERT_TRUE(GuiTests::ProcessEventsUntil([this] { return host->isActive(); }));

        field->forceActiveFocus();
        PressKey(host, Qt::Key_Space);
        EXPECT_TRUE(calendarWindow->isVisible());
        EXPECT_EQ(QStringList(), Warnings());
    }

    // However it closes, the calendar hands its date to the picker and the parent window gets the
    // activation back.
    TEST_F(DatePickerTests, ClosingTakesTheCalendarsDateAndReactivatesTheParentWindow)
    {
        struct Way
        {
            const char* name;
            std::function<void(DatePickerTests&)> close;
        };
        const Way ways[] = {
            {"escape", [](DatePickerTests& test) { PressKey(test.calendarWindow, Qt::Key_Escape); }},
            {"pick",
             [](DatePickerTests& test) {
                 // A click on a day reports that day; the calendar has already selected it.
                 const QMetaObject* meta = test.calendar->metaObject();
                 for (int i = 0; i < meta->methodCount(); ++i)
                 {
                     const QMetaMethod method = meta->method(i);
                     if (method.methodType() != QMetaMethod::Signal || method.name() != "clicked")
                         continue;
                     const QDateTime picked = test.calendar->property("selectedDate").toDateTime();
                     if (method.parameterType(0) == QMetaType::QDateTime)
                         method.invoke(test.calendar, Q_ARG(QDateTime, picked));
                     else if (method.parameterType(0) == QMetaType::QDate)
                         method.invoke(test.calendar, Q_ARG(QDate, picked.date()));
                     else
                         method.invoke(test.calendar, Q_ARG(QVariant, QVariant(picked)));
                     return;
                 }
                 ADD_FAILURE() << "the calendar has no clicked signal";
             }},
            {"activation lost",
             [](DatePickerTests& test) {
                 test.SettleOpened();
                 test.ActivateElsewhere();
             }},
            {"parent window activated",
             [](DatePickerTests& test) {
                 test.SettleOpened();
                 test.host->requestActivate();
             }},
        };
        int day = 10;
        for (const Way& way : ways)
        {
            Open();
            const QDate picked(2021, 4, ++day);
            SetCalendarDate(picked);
            way.close(*this);
            EXPECT_TRUE(GuiTests::ProcessEventsUntil([this] { return !calendarWindow->isVisible(); })) << way.name;
            EXPECT_EQ(picked.toString(Qt::ISODate), Shown()) << way.name;
            EXPECT_TRUE(GuiTests::ProcessEventsUntil([this] { return host->isActive(); })) << way.name;
        }
        EXPECT_EQ(QStringList(), Warnings());
    }

    // A calendar window that loses the activation right after it opened (as it may while the system
    // places it) stays open; a later loss closes it.
    TEST_F(DatePickerTests, StaysOpenWhenTheActivationGoesWithinItsFirst50Milliseconds)
    {
        // The early loss must reach the window before 50 ms have passed; a machine too busy for that
        // tries again, a bounded number of times.
        for (int attempt = 0; attempt < 10; ++attempt)
        {
            QElapsedTimer sinceOpening;
            sinceOpening.start();
            Open();
            ActivateElsewhere();
            const qint64 elapsed = sinceOpening.elapsed();
            if (elapsed >= 40)
            {
                PressKey(calendarWindow, Qt::Key_Escape);
                GuiTests::ProcessEventsUntil([this] { return !calendarWindow->isVisible(); });
                continue;
            }
            EXPECT_TRUE(calendarWindow->isVisible()) << "lost the activation after " << elapsed << " ms";

            // The end of the grace time alone closes nothing.
            ProcessEventsFor(150);
            EXPECT_TRUE(calendarWindow->isVisible());

            calendarWindow->requestActivate();
            ASSERT_TRUE(GuiTests::ProcessEventsUntil([this] { return calendarWindow->isActive(); }));
            ActivateElsewhere();
            EXPECT_TRUE(GuiTests::ProcessEventsUntil([this] { return !calendarWindow->isVisible(); }));
            EXPECT_EQ(QStringList(), Warnings());
            return;
        }
        GTEST_SKIP() << "the machine never gave the window back within 40 ms";
    }
}
