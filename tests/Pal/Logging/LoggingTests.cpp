/*
 * Tests the process-wide logging front end. A callback installed with SetLogCallback receives each
 * delivered record's level and text. The global level gates Log and PAL_LOG, while LogAlways skips
 * that gate. The fixture sets Info before each test and afterwards removes the callback and
 * restores Info, because both settings are shared by every test in the process.
 */
#include "Pal/Logging/Logging.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    struct Record
    {
        int level;
        std::string text;
    };

    void Collect(std::int32_t level, void* context, const char* text)
    {
        // The context must be the std::vector<Record> passed to SetLogCallback. The text is copied
        // into a std::string, so the caller's buffer may go away afterwards.
        static_cast<std::vector<Record>*>(context)->push_back({level, text});
    }

    // Restores the process-wide logging state whatever a test does to it.
    class LoggingTest : public ::testing::Test
    {
    protected:
        void SetUp() override { Pal::Logging::SetGlobalLevel(Pal::Logging::Info); }
        void TearDown() override
        {
            Pal::Logging::SetLogCallback(nullptr, nullptr);
            Pal::Logging::SetGlobalLevel(Pal::Logging::Info);
        }

        std::vector<Record> records;
    };

    // The count of calls shows whether a message's stream expression was evaluated at all.
    int Counted(int& counter)
    {
        ++counter;
        return counter;
    }
}

TEST_F(LoggingTest, DisabledLevelNeverComposesItsMessage)
{
    Pal::Logging::SetLogCallback(&Collect, &records);
    int composed = 0;
    // Debug is above Info, so the streamed expression is never evaluated and composed stays 0.
    PAL_LOG(Pal::Logging::Debug, "debug " << Counted(composed));
    EXPECT_EQ(composed, 0);
    EXPECT_TRUE(records.empty());

    // A bool is streamed as "true", so the record reads "info 1 true".
    PAL_LOG(Pal::Logging::Info, "info " << Counted(composed) << " " << true);
    EXPECT_EQ(composed, 1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, Pal::Logging::Info);
    EXPECT_EQ(records[0].text, "info 1 true");
}

TEST_F(LoggingTest, DebugLevelEnablesEverythingButZero)
{
    // At the fixture's Info level, Debug is disabled.
    EXPECT_FALSE(Pal::Logging::IsLogEnabled(Pal::Logging::Debug));
    Pal::Logging::SetDebugLevel();
    EXPECT_EQ(Pal::Logging::GlobalLevel(), 4);
    for (int level = 1; level <= 4; ++level)
        EXPECT_TRUE(Pal::Logging::IsLogEnabled(level)) << level;
    // Only levels 1 to 4 are enabled at Debug. Neither 0 nor 5 is, so 0 is not a catch-all level.
    EXPECT_FALSE(Pal::Logging::IsLogEnabled(0));
    EXPECT_FALSE(Pal::Logging::IsLogEnabled(5));
}

TEST_F(LoggingTest, WithoutCallbackNothingHappens)
{
    int composed = 0;
    EXPECT_NO_THROW(PAL_LOG(Pal::Logging::Error, "error " << Counted(composed)));
    EXPECT_NO_THROW(Pal::Logging::Log(Pal::Logging::Error, "dropped"));
    EXPECT_NO_THROW(Pal::Logging::LogAlways(Pal::Logging::Debug, "dropped"));
    // Enabled messages are still composed; they are dropped for want of a callback.
    EXPECT_EQ(composed, 1);
}

TEST_F(LoggingTest, LogAlwaysSkipsTheLevelTestAndRemovalStopsDelivery)
{
    Pal::Logging::SetLogCallback(&Collect, &records);
    // At Info, Log drops this Debug record, but LogAlways delivers the next one.
    Pal::Logging::Log(Pal::Logging::Debug, "filtered");
    Pal::Logging::LogAlways(Pal::Logging::Debug, "always");
    Pal::Logging::SetLogCallback(nullptr, nullptr);
    Pal::Logging::LogAlways(Pal::Logging::Error, "after removal");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, "always");
}
