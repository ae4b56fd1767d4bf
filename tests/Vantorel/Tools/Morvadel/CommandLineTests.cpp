/*
 * Tests the tool's command line parser. ParseArguments skips the first element as the program name
 * and scans the rest from left to right. It returns Run once a source file, a user name and a
 * password are all present, and ShowUsage for help or an incomplete line. It throws when an option
 * lacks its value or when it meets an unknown double-dash option. Option names match in any letter
 * case, an option's value is always the next argument, and any other argument becomes the source
 * file.
 */
#include "Vantorel/Tools/Morvadel/CommandLine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{
    using Morvadel::Arguments;
    using Morvadel::ParseOutcome;

    std::vector<std::string> WithProgramName(std::vector<std::string> arguments)
    {
        // Puts a program name in front, so each case lists only the arguments that get parsed.
        arguments.insert(arguments.begin(), "Morvadel");
        return arguments;
    }

    TEST(CommandLineTests, OptionsAndSourceFileInAnyOrderAndLetterCase)
    {
        const struct
        {
            std::vector<std::string> arguments;
            std::string userName;
            std::string password;
            std::wstring sourceFile;
            // This is the expected flag. Since the test first sets replace to 7, it also shows the
            // parser writes 0 or 1 rather than keeping the old value.
            std::int32_t replace;
        } cases[] = {
            {{"users.csv", "--username", "admin", "--password", "secret"}, "admin", "secret", L"users.csv", 0},
            {{"--PASSWORD", "secret", "--Replace", "--USERNAME", "admin", "users.csv"}, "admin", "secret", L"users.csv", 1},
            // Two source files: the later one counts.
            {{"first.csv", "--username", "a", "--password", "p", "second.csv"}, "a", "p", L"second.csv", 0},
            // Only the exact short help forms are help; others are file names.
            {{"--username", "a", "--password", "p", "-H"}, "a", "p", L"-H", 0},
            {{"--username", "a", "--password", "p", "/H"}, "a", "p", L"/H", 0},
            // An option's value is taken whatever it looks like.
            {{"--username", "--help", "--password", "--replace", "x.csv"}, "--help", "--replace", L"x.csv", 0},
            {{"--username", "a", "--password", "p", "D\xC3\xA4t\xC3\xA4.csv"}, "a", "p", L"D\u00e4t\u00e4.csv", 0},
        };
        for (const auto& c : cases)
        {
            Arguments parsed;
            parsed.replace = 7;
            // ASSERT ends the test at the first case that fails to parse, since its fields would
            // then mean nothing.
            ASSERT_EQ(ParseOutcome::Run, Morvadel::ParseArguments(WithProgramName(c.arguments), parsed));
            EXPECT_EQ(c.userName, parsed.userName);
            EXPECT_EQ(c.password, parsed.plaintextPassword);
            // The narrow argument is compared against a wide string, so a UTF-8 file name must
            // arrive converted.
            EXPECT_EQ(c.sourceFile, parsed.sourceFile);
            EXPECT_EQ(c.replace, parsed.replace);
        }
    }

    TEST(CommandLineTests, HelpOrAnIncompleteCommandLineShowsTheUsage)
    {
        // The empty case holds only the program name.
        const std::vector<std::vector<std::string>> cases = {
            {},
            {"users.csv"},
            {"users.csv", "--username", "admin"},
            {"--username", "admin", "--password", "secret"},
            {"users.csv", "--username", "admin", "--password", "secret", "--help"},
            {"users.csv", "--username", "admin", "--password", "secret", "--HELP"},
            {"-h"},
            {"/?"},
            {"-?"},
            // Help takes effect where the scan meets it; what follows is not looked at.
            {"--help", "--verbose"},
            {"-?", "--username"},
            // The user name swallows "--password", so no password is given.
            {"--username", "--password", "x.csv"},
        };
        for (const auto& arguments : cases)
        {
            Arguments parsed;
            // Prints the arguments of a failing case, so the output shows which case broke.
            EXPECT_EQ(ParseOutcome::ShowUsage, Morvadel::ParseArguments(WithProgramName(arguments), parsed))
                << ::testing::PrintToString(arguments);
        }
    }

    TEST(CommandLineTests, TheProgramNameIsNeverLookedAt)
    {
        Arguments parsed;
        // No program name is put in front here, so "--help" sits in the skipped first slot and the
        // rest parses as a full run.
        EXPECT_EQ(ParseOutcome::Run,
                  Morvadel::ParseArguments({"--help", "u.csv", "--username", "a", "--password", "p"}, parsed));
        EXPECT_EQ(L"u.csv", parsed.sourceFile);
    }

    TEST(CommandLineTests, AnOptionWithoutItsValueFails)
    {
        const struct
        {
            std::vector<std::string> arguments;
            std::string message;
        } cases[] = {
            {{"users.csv", "--password", "p", "--username"}, "Not enough arguments supplied for --username"},
            {{"users.csv", "--username", "a", "--PassWord"}, "Not enough arguments supplied for --PassWord"},
        };
        for (const auto& c : cases)
        {
            Arguments parsed;
            try
            {
                // The option is the last argument, so it has no value to take; the message repeats
                // the option exactly as typed.
                Morvadel::ParseArguments(WithProgramName(c.arguments), parsed);
                ADD_FAILURE() << "nothing thrown for " << c.message;
            }
            catch (const std::runtime_error& e)
            {
                EXPECT_EQ(c.message, e.what());
            }
        }
    }

    TEST(CommandLineTests, AnUnknownDoubleDashOptionFailsEvenOnACompleteCommandLine)
    {
        // Even a lone "--" and "--user", a prefix of --username, are unknown: names are never
        // abbreviated.
        for (const std::string option : {"--verbose", "--", "--user"})
        {
            Arguments parsed;
            try
            {
                // The unknown option comes before "--help", so it throws before help is reached,
                // and the error type is std::invalid_argument rather than std::runtime_error.
                Morvadel::ParseArguments(
                    WithProgramName({"users.csv", "--username", "a", "--password", "p", option, "--help"}), parsed);
                ADD_FAILURE() << "nothing thrown for " << option;
            }
            catch (const std::invalid_argument& e)
            {
                EXPECT_EQ("Unknown option: " + option, e.what());
            }
        }
    }

    TEST(CommandLineTests, UsageTextKeepsItsTrailingBlank)
    {
        // The blank after "[--replace]" is part of the expected text.
        EXPECT_EQ("Usage: source_file --username name --password password [--replace] ", Morvadel::UsageText());
    }
}
