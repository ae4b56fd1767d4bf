/*
 * Exercises file logging end to end, writing real files in a temporary folder and reading them
 * back. Each test usually redirects standard output with StandardOutputToFile, sets up logging
 * through the fixture, logs records and shuts down, then parses the output with Lines and
 * ReadRecord. The fixture keeps the LoggerPair from InitializeFileLogging and passes it to
 * ShutdownFileLogging, either through ShutDown or in TearDown. Tests that redirect shut down
 * inside the redirection's scope, so queued records reach the file before descriptor 1 is
 * restored. The checks cover record shape, escaping, flushing, rotation, shutdown under concurrent
 * logging and failed set-up.
 */
#include "Pal/Logging/FileLogging.h"

#include "Pal/Logging/Logging.h"
#include "Pal/RuntimeException.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using TestSupport::TemporaryFolder;

namespace
{
    std::string ReadFile(const std::filesystem::path& path)
    {
        // Binary mode keeps every byte as written, so the escape checks compare exact bytes. If
        // the file cannot be opened, the iterator range is empty and the result is an empty
        // string.
        std::ifstream stream(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    }

    // This splits on '\n' only. A final newline adds no empty entry, so "a\nb\n" gives two lines
    // and the count equals the number of records.
    std::vector<std::string> Lines(const std::string& text)
    {
        std::vector<std::string> lines;
        std::istringstream stream(text);
        std::string line;
        while (std::getline(stream, line))
            lines.push_back(line);
        return lines;
    }

    // Splits "[YYYY-MM-DD HH:MM:SS] [level] text" into level and text; false for any other shape.
    bool ReadRecord(const std::string& line, std::string& level, std::string& text)
    {
        // Each '0' here matches any digit and every other character must match exactly. The shape
        // is 23 characters long, so the level starts at index 23. Index 22 is the '[' that the
        // tests keep with substr(22).
        const std::string shape = "[0000-00-00 00:00:00] [";
        if (line.size() < shape.size())
            return false;
        for (std::size_t index = 0; index < shape.size(); ++index)
        {
            const bool digitExpected = shape[index] == '0';
            if (digitExpected ? !std::isdigit(static_cast<unsigned char>(line[index])) : line[index] != shape[index])
                return false;
        }
        // This finds the first "] " after the level. For "[..] [info] i", close is 27, the level
        // is "info" and the text starts at 29. A Debug record "[..] [] x" finds close at 23 and
        // gives an empty level.
        const std::size_t close = line.find("] ", shape.size());
        if (close == std::string::npos)
            return false;
        level = line.substr(shape.size(), close - shape.size());
        text = line.substr(close + 2);
        return true;
    }

    // Sends standard output to a file while it lives, so the standard-output logger can be read back
    // (and large tests do not flood the test log).
    class StandardOutputToFile
    {
    public:
        explicit StandardOutputToFile(const std::filesystem::path& path)
        {
            // Flushing first sends output still buffered by stdio to the old target rather than
            // into the file.
            std::fflush(stdout);
            // The duplicate of descriptor 1 is what the destructor puts back.
            saved_ = ::dup(STDOUT_FILENO);
            // The file is truncated, so each redirection starts empty. Once dup2 points descriptor
            // 1 at it, its own descriptor is no longer needed.
            const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(file, STDOUT_FILENO);
            ::close(file);
        }
        ~StandardOutputToFile()
        {
            // Buffered stdio output must reach the file before descriptor 1 is switched back.
            std::fflush(stdout);
            ::dup2(saved_, STDOUT_FILENO);
            ::close(saved_);
        }
        // A copy would restore and close saved_ a second time.
        StandardOutputToFile(const StandardOutputToFile&) = delete;
        StandardOutputToFile& operator=(const StandardOutputToFile&) = delete;

    private:
        int saved_ = -1;
    };

    class FileLogging : public testing::Test
    {
    protected:
        void TearDown() override
        {
            // This hands the pair back if a test ended without calling ShutDown, for example after
            // a failed assertion.
            if (pair_)
                Pal::Logging::ShutdownFileLogging(std::move(pair_));
            // Set-up raises the global level to Debug, as the first test shows, so it is put back
            // to Info for later tests.
            Pal::Logging::SetGlobalLevel(Pal::Logging::Info);
        }

        void SetUpLogging(const std::filesystem::path& logPath)
        {
            // The pair stays in pair_ until ShutDown or TearDown gives it to ShutdownFileLogging.
            pair_ = Pal::Logging::InitializeFileLogging(logPath.wstring());
        }

        // Writes out everything queued and stops the writers.
        void ShutDown() { Pal::Logging::ShutdownFileLogging(std::move(pair_)); }

        TemporaryFolder folder_;
        std::unique_ptr<Pal::Logging::LoggerPair> pair_;
    };

    TEST_F(FileLogging, RecordsCarryTimeAndLevelName)
    {
        // None of these folders exist yet; set-up creates them, as the read-back below shows.
        const std::filesystem::path logPath = folder_.Path() / "new" / "folder" / "vantorel.log";
        {
            StandardOutputToFile output(folder_.Path() / "stdout.txt");
            SetUpLogging(logPath);
            EXPECT_EQ(Pal::Logging::Debug, Pal::Logging::GlobalLevel());
            EXPECT_TRUE(Pal::Logging::HasLogCallback());
            Pal::Logging::Log(Pal::Logging::Error, "e");
            Pal::Logging::Log(Pal::Logging::Warning, "w");
            Pal::Logging::Log(Pal::Logging::Info, "i");
            Pal::Logging::Log(Pal::Logging::Debug, "x");
            ShutDown();
        }

        // Both outputs must carry the same four records. The file name gets ".txt" added to the
        // given path.
        for (const std::string& output : {ReadFile(folder_.Path() / "new" / "folder" / "vantorel.log.txt"),
                                          ReadFile(folder_.Path() / "stdout.txt")})
        {
            const std::vector<std::string> lines = Lines(output);
            ASSERT_EQ(4u, lines.size()) << output;
            // The Debug record carries an empty level name, written as "[] x".
            const std::pair<const char*, const char*> expected[] = {
                {"error", "e"}, {"warning", "w"}, {"info", "i"}, {"", "x"}};
            for (std::size_t index = 0; index < 4; ++index)
            {
                std::string level;
                std::string text;
                ASSERT_TRUE(ReadRecord(lines[index], level, text)) << lines[index];
                EXPECT_EQ(expected[index].first, level);
                EXPECT_EQ(expected[index].second, text);
            }
        }
        EXPECT_FALSE(std::filesystem::exists(logPath)) << "the file name always ends in .txt";
    }

    TEST_F(FileLogging, TextIsWrittenUnchanged)
    {
        const std::filesystem::path logPath = folder_.Path() / "vantorel.log";
        {
            StandardOutputToFile output(folder_.Path() / "stdout.txt");
            SetUpLogging(logPath);
            // Percent signs and braces are not read as a format pattern; the text is printed
            // literally.
            Pal::Logging::Log(Pal::Logging::Info, "100% {done}");
            Pal::Logging::Log(Pal::Logging::Info, "{} {0} %v %l {:>10}");
            ShutDown();
        }
        const std::vector<std::string> lines = Lines(ReadFile(folder_.Path() / "vantorel.log.txt"));
        ASSERT_EQ(2u, lines.size());
        // substr(22) drops the 22-character "[YYYY-MM-DD HH:MM:SS] " prefix and keeps the text
        // from the level bracket on.
        EXPECT_EQ("[info] 100% {done}", lines[0].substr(22));
        EXPECT_EQ("[info] {} {0} %v %l {:>10}", lines[1].substr(22));
    }

    TEST_F(FileLogging, ControlCharactersAreWrittenAsEscapesSoThatARecordStaysOneLine)
    {
        const std::filesystem::path logPath = folder_.Path() / "vantorel.log";
        {
            StandardOutputToFile output(folder_.Path() / "stdout.txt");
            SetUpLogging(logPath);
            // A name from a peer that would forge a record of its own and recolour a terminal.
            Pal::Logging::Log(Pal::Logging::Info, "Login refused: no account 'x\n[2026-01-01 00:00:00] [info] "
                                                  "admin logged in\x1b[8m\t\x7f' \xC3\xA9");
            ShutDown();
        }
        for (const std::filesystem::path& file : {folder_.Path() / "vantorel.log.txt", folder_.Path() / "stdout.txt"})
        {
            const std::vector<std::string> lines = Lines(ReadFile(file));
            ASSERT_EQ(1u, lines.size()) << file;
            // Each control byte becomes a backslash, 'x' and two uppercase hex digits: newline
            // becomes \x0A, tab \x09, 0x7F \x7F, and the escape byte \x1B. The bytes \xC3\xA9 at
            // the end pass through unchanged, and the record stays on one line.
            EXPECT_EQ("[info] Login refused: no account 'x\\x0A[2026-01-01 00:00:00] [info] admin logged "
                      "in\\x1B[8m\\x09\\x7F' \xC3\xA9",
                      lines[0].substr(22));
        }
    }

    TEST_F(FileLogging, EveryRecordReachesTheFileBeforeShutdown)
    {
        // The file logger flushes after every record, so a reader sees it while logging still runs.
        const std::filesystem::path logPath = folder_.Path() / "vantorel.log";
        StandardOutputToFile output(folder_.Path() / "stdout.txt");
        SetUpLogging(logPath);
        Pal::Logging::Log(Pal::Logging::Info, "visible");
        std::string text;
        // The loop polls for at most 3000 × 10 ms = 30 s and stops as soon as the record appears.
        // The logging is never shut down here, so TearDown does it.
        for (int attempt = 0; attempt < 3000 && text.find("visible") == std::string::npos; ++attempt)
        {
            ::usleep(10000);
            text = ReadFile(folder_.Path() / "vantorel.log.txt");
        }
        EXPECT_NE(std::string::npos, text.find("[info] visible"));
    }

    TEST_F(FileLogging, RotatesIntoTwoNumberedFiles)
    {
        const std::filesystem::path logPath = folder_.Path() / "vantorel.log";
        {
            StandardOutputToFile output("/dev/null");
            SetUpLogging(logPath);
            // Each record is its index followed by 1 MiB of 'x', so the file size grows by about 1
            // MiB per record.
            const std::string block(1024 * 1024, 'x');
            // About 42 MiB: enough for the current file and both rotated files to fill up and turn over.
            for (int index = 0; index < 42; ++index)
                Pal::Logging::Log(Pal::Logging::Info, std::to_string(index) + block);
            ShutDown();
        }
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
        {
            names.push_back(entry.path().filename().string());
            // No file, current or rotated, may exceed MaximumLogFileSize.
            EXPECT_LE(std::filesystem::file_size(entry.path()), Pal::Logging::MaximumLogFileSize);
        }
        std::sort(names.begin(), names.end());
        // Exactly three files remain: the current file and two rotated ones. Nothing older is
        // kept.
        EXPECT_EQ((std::vector<std::string>{"vantorel.log.1.txt", "vantorel.log.2.txt", "vantorel.log.txt"}), names);
        // Records are numbered in their text: the current file holds the last one, and rotated file 1
        // is newer than rotated file 2.
        auto firstRecord = [&](const char* name) {
            const std::string text = ReadFile(folder_.Path() / name);
            // An info record's text starts at offset 29, which is 22 bytes of timestamp plus
            // "[info] ". The digits run up to the first 'x', so "17xxxx…" gives 17.
            return std::stoi(text.substr(29, text.find('x', 29) - 29));
        };
        EXPECT_NE(std::string::npos, ReadFile(folder_.Path() / "vantorel.log.txt").find("] [info] 41x"));
        EXPECT_LT(firstRecord("vantorel.log.2.txt"), firstRecord("vantorel.log.1.txt"));
        EXPECT_LT(firstRecord("vantorel.log.1.txt"), firstRecord("vantorel.log.txt"));
    }

    TEST_F(FileLogging, AfterShutdownNothingIsWritten)
    {
        const std::filesystem::path logPath = folder_.Path() / "vantorel.log";
        {
            StandardOutputToFile output(folder_.Path() / "stdout.txt");
            SetUpLogging(logPath);
            Pal::Logging::Log(Pal::Logging::Info, "before");
            ShutDown();
            // Shutdown removes the callback, so both the Log call and the PAL_LOG call below are
            // dropped.
            EXPECT_FALSE(Pal::Logging::HasLogCallback());
            Pal::Logging::Log(Pal::Logging::Error, "after");
            PAL_LOG(Pal::Logging::Debug, "after " << 1);
        }
        // Each output holds only the "before" record.
        EXPECT_EQ(1u, Lines(ReadFile(folder_.Path() / "vantorel.log.txt")).size());
        EXPECT_EQ(1u, Lines(ReadFile(folder_.Path() / "stdout.txt")).size());

        // A second set-up in the same process works again.
        StandardOutputToFile output(folder_.Path() / "stdout2.txt");
        // A new set-up after a full shutdown installs a fresh pair in pair_.
        SetUpLogging(folder_.Path() / "second.log");
        Pal::Logging::Log(Pal::Logging::Info, "again");
        ShutDown();
        EXPECT_EQ(1u, Lines(ReadFile(folder_.Path() / "second.log.txt")).size());
    }

    TEST_F(FileLogging, ShutdownWhileOtherThreadsLog)
    {
        // Each round sets file logging up and shuts it down while loggers on other threads keep
        // writing: no record may reach a logger that is being destroyed.
        StandardOutputToFile output("/dev/null");
        std::atomic<bool> done{false};
        std::vector<std::thread> loggers;
        for (int number = 0; number < 3; ++number)
        {
            loggers.emplace_back([&done, number] {
                // Each thread stops once done is set, or after a million records if the rounds
                // take longer than that.
                for (int record = 0; !done && record < 1000000; ++record)
                    PAL_LOG(Pal::Logging::Info, "logger " << number << " record " << record);
            });
        }
        // The 10 s deadline caps the rounds on slow machines, independent of the count of 30.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (int round = 0; round < 30 && std::chrono::steady_clock::now() < deadline; ++round)
        {
            SetUpLogging(folder_.Path() / ("round" + std::to_string(round) + ".log"));
            // The short sleep lets the threads log into this round's logger before it is torn
            // down.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ShutDown();
        }
        // done is set only after the last shutdown, so the threads also log while no callback is
        // installed. Those records are simply dropped.
        done = true;
        for (std::thread& logger : loggers)
            logger.join();
        EXPECT_FALSE(Pal::Logging::HasLogCallback());
    }

    TEST_F(FileLogging, ShutdownGivesUpOnAStandardOutputNobodyReads)
    {
        // Standard output is a pipe whose reader never reads: the standard-output writer blocks once
        // the pipe is full. Shutdown waits its limit, drops the rest and returns; the file still gets
        // every record, since its writer was never held.
        int ends[2];
        ASSERT_EQ(0, ::pipe(ends));
        ::fcntl(ends[1], F_SETPIPE_SZ, 4096);
        std::fflush(stdout);
        // This is the same redirection as StandardOutputToFile, but onto the pipe's write end. The
        // read end ends[0] stays open and unread, so writes block instead of failing with a broken
        // pipe.
        const int saved = ::dup(STDOUT_FILENO);
        ::dup2(ends[1], STDOUT_FILENO);
        ::close(ends[1]);

        SetUpLogging(folder_.Path() / "vantorel.log");
        const std::string block(1000, 'x');
        // 200 records of about 1000 bytes each come to roughly 200 KB, far more than the pipe
        // holds.
        constexpr int RecordCount = 200;
        for (int index = 0; index < RecordCount; ++index)
            Pal::Logging::Log(Pal::Logging::Info, std::to_string(index) + block);
        // Only the shutdown call is timed, since that is where the blocked writer is waited for.
        const auto start = std::chrono::steady_clock::now();
        ShutDown();
        const auto waited = std::chrono::steady_clock::now() - start;

        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
        ::close(ends[0]);

        // Well past the limit, yet far short of forever.
        EXPECT_LT(waited, Pal::Logging::ShutdownDrainLimit + std::chrono::seconds(30));
        const std::vector<std::string> lines = Lines(ReadFile(folder_.Path() / "vantorel.log.txt"));
        // The file holds all 200 records even though standard output lost most of them.
        ASSERT_EQ(static_cast<std::size_t>(RecordCount), lines.size());
        // The last record is number 199, so nothing at the end of the queue was dropped from the
        // file.
        EXPECT_NE(std::string::npos, lines.back().find("] [info] 199x"));
    }

    TEST_F(FileLogging, SetUpFailsWhenTheFolderCannotBeMade)
    {
        // A regular file named "blocker" occupies the place where a folder is needed, so creating
        // the log folder fails.
        const std::filesystem::path blocker = folder_.WriteFile("blocker", "x");
        // The exception is thrown before pair_ is assigned, so pair_ stays empty and TearDown
        // skips the shutdown.
        EXPECT_THROW(SetUpLogging(blocker / "vantorel.log"), Pal::RuntimeException);
        EXPECT_FALSE(Pal::Logging::HasLogCallback());
    }

    TEST(FileLoggingLevels, MapToTheLoggersLevels)
    {
        // Levels 1 to 4 map to err, warn, info and debug. Any other value, such as 0 or 5, maps to
        // trace.
        EXPECT_EQ(spdlog::level::err, Pal::Logging::ToLoggerLevel(1));
        EXPECT_EQ(spdlog::level::warn, Pal::Logging::ToLoggerLevel(2));
        EXPECT_EQ(spdlog::level::info, Pal::Logging::ToLoggerLevel(3));
        EXPECT_EQ(spdlog::level::debug, Pal::Logging::ToLoggerLevel(4));
        EXPECT_EQ(spdlog::level::trace, Pal::Logging::ToLoggerLevel(0));
        EXPECT_EQ(spdlog::level::trace, Pal::Logging::ToLoggerLevel(5));
        // A null context is ignored.
        Pal::Logging::LoggersCallback(1, nullptr, "ignored");
    }
}
