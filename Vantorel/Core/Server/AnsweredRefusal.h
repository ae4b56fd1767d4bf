#pragma once

#include "Pal/RuntimeException.h"

#include <string>

namespace Vantorel::Core::Server
{
    // A request refused for a reason its user should read: the server answers the text as it is,
    // where any other failure is answered "Internal Server Error." and logged. The text is written for
    // the user and tells nothing the user may not know.
    class AnsweredRefusal : public Pal::RuntimeException
    {
    public:
        explicit AnsweredRefusal(const std::string& reason);
        ~AnsweredRefusal() override;
    };
}
