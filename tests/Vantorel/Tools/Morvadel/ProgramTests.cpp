// Runs the built program on the paths that end before any connection is made.
#include "support/ChildProcess.h"
#include "support/EnvironmentOverride.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
    // The program is built next to the tests' folder of the build tree.
    std::filesystem::path ProgramPath()
    {
        // /proc/self/exe is the Linux link to the running test binary, so this finds its real
        // location whatever the working folder is.
        const auto testProgram = std::filesystem::read_symlink("/proc/self/exe");
        // The first parent_path gives the tests' folder and the second gives the folder above it,
        // where the program is expected.
        return testProgram.parent_path().parent_path() / "Morvadel";
    }

    class ProgramTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            program = ProgramPath();
            // A tree without the program skips these tests instead of failing them.
            if (!std::filesystem::exists(program))
                GTEST_SKIP() << "the program is not built: " << program;
        }

        int Run(std::vector<std::string> arguments, std::string& output)
        {
            // The program path goes in front as argument zero, as a shell would pass it.
            arguments.insert(arguments.begin(), program.string());
            // The sixty-second limit is passed along so a child that hangs cannot hold up the
            // suite.
            return TlsTests::RunProgram(arguments, output, std::chrono::seconds(60));
        }

        TestSupport::TemporaryFolder root;
        // Declared after root, so root exists before its folders are used; it keeps anything the
        // program writes under the user's data folders inside root.
        TestSupport::DataFolderOverride dataFolders{root};
        std::filesystem::path program;
    };

    TEST_F(ProgramTests, HelpAndMissingArgumentsPrintTheUsage)
    {
        // The space before the newline is part of the expected text.
        const std::string usage = "Usage: source_file --username name --password password [--replace] \n";
        // Help in either spelling, no arguments, and a source file without options all print the
        // usage and exit with zero.
        for (const auto& arguments : std::vector<std::vector<std::string>>{{"--help"}, {"/?"}, {}, {"users.csv"}})
        {
            std::string output;
            EXPECT_EQ(0, Run(arguments, output)) << ::testing::PrintToString(arguments);
            EXPECT_EQ(usage, output);
        }
    }

    TEST_F(ProgramTests, FailuresAreReportedWithExitCodeOne)
    {
        // An absolute path under root that is never created, so opening it fails.
        const std::string missing = root.NarrowPath() + "/missing.csv";
        const struct
        {
            std::vector<std::string> arguments;
            std::string output;
        } cases[] = {
            {{"users.csv", "--username", "a", "--password", "p", "--verbose"}, "Exception: Unknown option: --verbose\n"},
            {{"users.csv", "--password", "p", "--username"}, "Exception: Not enough arguments supplied for --username\n"},
            {{missing, "--username", "a", "--password", "p"}, "Exception: Cannot open file: '\"" + missing + "\"'\n"},
        };
        for (const auto& c : cases)
        {
            std::string output;
            EXPECT_EQ(1, Run(c.arguments, output)) << ::testing::PrintToString(c.arguments);
            EXPECT_EQ(c.output, output);
        }
        // Nothing was synced, so nothing is remembered.
        EXPECT_FALSE(std::filesystem::exists(dataFolders.UserConfigHome() + "/Pemvara/Vantorel/morvadel.temp"));
    }
}
