/*
 * Builds the texts of the make-directory and open-file failures from the quoted path and throws
 * them as a RuntimeException; the system's reason is written only to the Info log, so the thrown
 * text is the same for every route to the path.
 */
#include "Pal/IO/PathFailure.h"

#include "Pal/IO/Path.h"
#include "Pal/Logging/Logging.h"
#include "Pal/RuntimeException.h"

namespace Pal::IO
{
    namespace
    {
        [[noreturn]] void ThrowWithLoggedReason(const std::string& text, const std::error_code& reason)
        {
            PAL_LOG(Logging::Info, text << " Reason: " << reason.message());
            throw RuntimeException(text);
        }
    }

    std::string MakeDirectoryFailedText(const std::wstring& path)
    {
        // QuotePath adds its own double quotes, so the path appears inside both single and double
        // quotes.
        return "Make directory '" + QuotePath(path) + "' failed.";
    }

    std::string CannotOpenFileText(const std::wstring& path)
    {
        return "Cannot open file " + QuotePath(path);
    }

    void ThrowMakeDirectoryFailed(const std::wstring& path, const std::error_code& reason)
    {
        ThrowWithLoggedReason(MakeDirectoryFailedText(path), reason);
    }

    void ThrowCannotOpenFile(const std::wstring& path, const std::error_code& reason)
    {
        ThrowWithLoggedReason(CannotOpenFileText(path), reason);
    }
}
