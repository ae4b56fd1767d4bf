#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// The tool's command line: "source_file --username name --password password [--replace]", in any order.
namespace Morvadel
{
    struct Arguments
    {
        std::string userName;
        std::string plaintextPassword;
        std::wstring sourceFile; // the last plain argument
        std::int32_t replace = 0; // 1 with "--replace"
    };

    enum class ParseOutcome
    {
        Run,      // user name, password and source file are all given
        ShowUsage // a help form was given, or something is missing
    };

    // "Usage: source_file --username name --password password [--replace] ", trailing blank included.
    const std::string& UsageText();
    // Writes the usage text and a newline (flushed) and ends the run: returns its exit code, 0.
    int PrintUsageAndExit(std::ostream& out);

    // Every argument as UTF-8, the program's name at index 0 included.
    std::vector<std::string> ConvertArguments(int argc, const char* const* argv);

    // Looks at the arguments from index 1 on. A help form ("--help" in any letter case, or exactly
    // "-h", "/?", "-?") gives ShowUsage at once, ignoring what follows. Throws std::runtime_error
    // "Not enough arguments supplied for " + the option when "--username" or "--password" has no
    // value, and std::invalid_argument "Unknown option: " + the argument for any other "--" argument,
    // or "Argument " N " is not UTF-8 text: '" + the argument with its other bytes as \xNN + "'"; for an
    // option's value, which may be a password, "Argument " N ", the value of " + the option + ", is not
    // UTF-8 text." without the value.
    ParseOutcome ParseArguments(const std::vector<std::string>& arguments, Arguments& parsed);

    // Copies the argument after the option at index into target and returns the value's index; the
    // value is taken whatever it looks like.
    std::size_t TakeOptionValue(const std::vector<std::string>& arguments, std::size_t index, std::string& target);

    // Equality with the ASCII letters folded, whatever the process locale.
    bool EqualsIgnoreCase(const std::string& a, const std::string& b);
}
