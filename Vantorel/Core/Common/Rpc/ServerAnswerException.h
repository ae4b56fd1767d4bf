#pragma once

#include "Pal/RuntimeException.h"

#include <string>

namespace Vantorel::Core::Common::Rpc
{
    // A server's "exception" answer. Its text is the server's words, never the client's: a caller that
    // shows it says whose they are, so that a server cannot pose as the program's own message.
    class ServerAnswerException : public Pal::RuntimeException
    {
    public:
        // what() is message; serverText the part of it the server wrote.
        ServerAnswerException(const std::string& message, std::string serverText);
        ~ServerAnswerException() override;

        const std::string& GetServerText() const { return serverText_; }

    private:
        std::string serverText_;
    };
}
