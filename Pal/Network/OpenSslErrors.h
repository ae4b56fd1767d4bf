#pragma once

#include <string>

namespace Pal::Network
{
    // Empties this thread's OpenSSL error queue, so that a later failure reports only its own causes.
    void ClearOpenSslErrors();

    // The queued OpenSSL errors of this thread as one text ("; " between them), emptying the queue.
    std::string TakeOpenSslErrors();

    // Logs the queued errors at debug level after the failed operation's name and empties the queue.
    // The failure texts themselves stay fixed; this line tells why OpenSSL refused.
    void LogOpenSslFailure(const char* operation);
}
