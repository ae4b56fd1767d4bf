#pragma once

#include <cstddef>
#include <string>

namespace Vantorel::Core::Common::Rpc
{
    // The most of a request text that a failure message or a log line quotes.
    constexpr std::size_t RequestExcerptLength = 256;

    // A request text made fit to quote in failures and logs: every "cleartextPassword" value (the
    // first request of a session carries the password) and every "passwordHash" value (account
    // records) is blanked, then the text is cut to
    // RequestExcerptLength bytes, never inside a UTF-8 sequence, and "..." marks the cut.
    std::string MakeRequestExcerpt(const std::string& text);
}
