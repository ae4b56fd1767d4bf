#include "Vantorel/Tools/Morvadel/CommandLine.h"

#include "Pal/SystemUtilities.h"
#include "Pal/Text/Text.h"
#include "Pal/Text/Utf8.h"
#include "Vantorel/Tools/Morvadel/MessageText.h"

#include <stdexcept>

namespace Morvadel
{
    namespace
    {
        // Arguments arrive as bytes; one that is not UTF-8 is named rather than failing later as a bare
        // "bad conversion".
        void CheckUtf8Argument(const std::vector<std::string>& arguments, std::size_t index)
        {
            if (!IsUtf8(arguments[index]))
                throw std::invalid_argument("Argument " + std::to_string(index) + " is not UTF-8 text: '" +
                                            Escaped(arguments[index]) + "'");
        }

        // An option's value may be a password, and messages end up in the logs of scheduled runs: the
        // option is named, its value never repeated.
        void CheckUtf8OptionValue(const std::vector<std::string>& arguments, std::size_t optionIndex)
        {
            const std::size_t valueIndex = optionIndex + 1;
            if (!IsUtf8(arguments[valueIndex]))
                throw std::invalid_argument("Argument " + std::to_string(valueIndex) + ", the value of " +
                                            arguments[optionIndex] + ", is not UTF-8 text.");
        }

        bool IsHelpOption(const std::string& argument)
        {
            return EqualsIgnoreCase(argument, "--help") || argument == "-h" || argument == "/?" || argument == "-?";
        }
    }

    const std::string& UsageText()
    {
        static const std::string text = "Usage: source_file --username name --password password [--replace] ";
        return text;
    }

    int PrintUsageAndExit(std::ostream& out)
    {
        out << UsageText() << std::endl;
        return 0;
    }

    std::vector<std::string> ConvertArguments(int argc, const char* const* argv)
    {
        // The arguments already arrive as UTF-8.
        return Pal::ArgumentsToStrings(argc, argv);
    }

    ParseOutcome ParseArguments(const std::vector<std::string>& arguments, Arguments& parsed)
    {
        parsed = Arguments();
        for (std::size_t i = 1; i < arguments.size(); ++i)
        {
            const std::string& argument = arguments[i];
            CheckUtf8Argument(arguments, i);
            if (IsHelpOption(argument))
                return ParseOutcome::ShowUsage;
            if (EqualsIgnoreCase(argument, "--username"))
                i = TakeOptionValue(arguments, i, parsed.userName);
            else if (EqualsIgnoreCase(argument, "--password"))
                i = TakeOptionValue(arguments, i, parsed.plaintextPassword);
            else if (EqualsIgnoreCase(argument, "--replace"))
                parsed.replace = 1;
            else if (Pal::StartsWith(argument, "--"))
                throw std::invalid_argument("Unknown option: " + Escaped(argument));
            else
                parsed.sourceFile = Pal::FromUtf8(argument);
        }

        const bool complete =
            !parsed.userName.empty() && !parsed.plaintextPassword.empty() && !parsed.sourceFile.empty();
        return complete ? ParseOutcome::Run : ParseOutcome::ShowUsage;
    }

    std::size_t TakeOptionValue(const std::vector<std::string>& arguments, std::size_t index, std::string& target)
    {
        const std::size_t valueIndex = index + 1;
        if (valueIndex >= arguments.size())
            throw std::runtime_error("Not enough arguments supplied for " + arguments[index]);
        CheckUtf8OptionValue(arguments, index);
        target = arguments[valueIndex];
        return valueIndex;
    }

    bool EqualsIgnoreCase(const std::string& a, const std::string& b)
    {
        return Pal::EqualsNoCase(a, b);
    }
}
