/*
 * Handles this thread's OpenSSL error queue: it clears the queue before an operation, drains it
 * into one text after a failure, and logs that text.
 */
#include "Pal/Network/OpenSslErrors.h"

#include "Pal/Logging/Logging.h"

#include <openssl/err.h>

namespace Pal::Network
{
    void ClearOpenSslErrors()
    {
        ERR_clear_error();
    }

    std::string TakeOpenSslErrors()
    {
        std::string text;
        char buffer[256];
        // ERR_get_error removes each code it returns, and 0 means the queue is empty, so the loop
        // leaves the queue drained.
        for (unsigned long code = ERR_get_error(); code != 0; code = ERR_get_error())
        {
            ERR_error_string_n(code, buffer, sizeof(buffer));
            if (!text.empty())
                text += "; ";
            text += buffer;
        }
        return text;
    }

    void LogOpenSslFailure(const char* operation)
    {
        const std::string errors = TakeOpenSslErrors();
        PAL_LOG(Logging::Debug, operation << " failed" << (errors.empty() ? std::string() : ": " + errors));
    }
}
