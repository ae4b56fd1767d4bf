#include "Vantorel/Core/Client/AnswerBounds.h"

#include "Vantorel/Core/Common/Rpc/MessageBudget.h"
#include "support/ExceptionText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace
{
    using namespace std::chrono_literals;
    using Vantorel::Core::Client::AnswerNodeCount;
    using Vantorel::Core::Client::AnswerPace;
    using Vantorel::Core::Client::AnswerTooLargeText;
    using Vantorel::Core::Client::AnswerTooSlowText;

    // The answer's time on a clock of the test's own.
    class AnswerPaceTest : public ::testing::Test
    {
    protected:
        std::chrono::steady_clock::time_point now_{};
        AnswerPace pace_{[this] { return now_; }};

        // Lets the time pass in reads of at most step or what is left, while the answer arrives at
        // bytesPerSecond, as a reading loop does; returns how long the answer was waited for when it
        // was given up, or nothing when it was still being read after the time given.
        std::optional<std::chrono::milliseconds> ReadFor(std::chrono::milliseconds step, std::size_t bytesPerSecond,
                                                         std::chrono::milliseconds until)
        {
            const auto start = now_;
            std::size_t sent = 0;
            while (now_ - start < until)
            {
                try
                {
                    now_ += std::min(pace_.TimeLeft(), step);
                }
                catch (const std::exception& e)
                {
                    EXPECT_EQ(AnswerTooSlowText, std::string(e.what()));
                    return std::chrono::duration_cast<std::chrono::milliseconds>(now_ - start);
                }
                const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now_ - start).count();
                const auto due = static_cast<std::size_t>(elapsed) * bytesPerSecond / 1000;
                pace_.NoteArrival(due - sent);
                sent = due;
            }
            return std::nullopt;
        }
    };

    TEST_F(AnswerPaceTest, AnAnswerThatNeverComesEndsAtTheReceiveLimitPlusThePatienceItsRequestAskedFor)
    {
        pace_.Start(0ms);
        EXPECT_EQ(AnswerPace::ReceiveLimit, ReadFor(1000ms, 0, 1h));
        pace_.Start(5000ms);
        EXPECT_EQ(AnswerPace::ReceiveLimit + 5000ms, ReadFor(1000ms, 0, 1h));
    }

    TEST_F(AnswerPaceTest, AnAnswerThatStopsEndsTheReceiveLimitAfterItsLastBytes)
    {
        pace_.Start(5000ms);
        ASSERT_EQ(std::nullopt, ReadFor(1000ms, 100000, 30s));
        // The patience was for the first byte only.
        EXPECT_EQ(AnswerPace::ReceiveLimit, ReadFor(1000ms, 0, 1h));
    }

    // The hostile server that answered a file list at about 200 bytes a second, and never ended it.
    TEST_F(AnswerPaceTest, ATrickledAnswerEndsSoonAfterTheReceiveLimit)
    {
        pace_.Start(0ms);
        const auto waited = ReadFor(1000ms, 200, 1h);
        ASSERT_TRUE(waited.has_value());
        // 60 s, and what 200 bytes a second bring buys at a slow link's pace: 12,000 bytes, 0.375 s.
        EXPECT_GE(*waited, AnswerPace::ReceiveLimit);
        EXPECT_LE(*waited, AnswerPace::ReceiveLimit + 1000ms);
    }

    TEST_F(AnswerPaceTest, AnAnswerSlowerThanASlowLinkEndsOnceItFallsTheReceiveLimitBehind)
    {
        // Three quarters of the slow link's pace: 60 s behind after 240 s.
        pace_.Start(0ms);
        const auto waited = ReadFor(1000ms, AnswerPace::SlowLinkBytesPerSecond * 3 / 4, 1h);
        ASSERT_TRUE(waited.has_value());
        EXPECT_GE(*waited, 239s);
        EXPECT_LE(*waited, 241s);
    }

    TEST_F(AnswerPaceTest, AnAnswerAtASlowLinksPaceIsReadHoweverLongItTakes)
    {
        pace_.Start(0ms);
        EXPECT_EQ(std::nullopt, ReadFor(1000ms, AnswerPace::SlowLinkBytesPerSecond, 3h));
        // Each answer has its own time.
        pace_.Start(0ms);
        EXPECT_EQ(AnswerPace::ReceiveLimit, ReadFor(1000ms, 0, 1h));
    }

    std::string Entries(std::size_t count)
    {
        std::string text;
        for (std::size_t i = 0; i < count; ++i)
            text += "<f n=\"a=b>c\" s='1'/>";
        return text;
    }

    TEST(AnswerNodeCountTest, AnAnswerIsGivenUpOnceItHasBroughtMoreNodesThanTheClientParses)
    {
        // Each entry is an element and two attributes; the "=" and ">" inside the values are none.
        AnswerNodeCount count(30);
        count.Start();
        count.NoteArrival("<data><response>");
        count.NoteArrival(Entries(9));
        count.NoteArrival("</response></data>\n");
        // Split anywhere, even inside a tag or a value.
        count.Start();
        const std::string text = "<data>" + Entries(9) + "<f n";
        for (const char c : text)
            count.NoteArrival(std::string(1, c));
        EXPECT_EQ(AnswerTooLargeText, TestSupport::MessageOf([&] { count.NoteArrival("=\"x\" s=\"y\""); }));
        // Each answer is counted on its own.
        count.Start();
        EXPECT_NO_THROW(count.NoteArrival(Entries(10)));
    }

    TEST(AnswerNodeCountTest, ItCountsNoMoreThanTheReadersOwnMeasure)
    {
        const std::string text = "<data version=\"1.0\"><response><list>" + Entries(1000) + "</list></response></data>\n";
        const std::size_t nodes = Vantorel::Core::Common::Rpc::MeasureXml(text, 1u << 30).nodes;
        AnswerNodeCount exact(nodes);
        exact.Start();
        EXPECT_NO_THROW(exact.NoteArrival(text));
    }
}
