/*
 * Passes the reason to Pal::RuntimeException unchanged, which is the text the user reads.
 */
#include "Vantorel/Core/Server/AnsweredRefusal.h"

namespace Vantorel::Core::Server
{
    AnsweredRefusal::AnsweredRefusal(const std::string& reason) : Pal::RuntimeException(reason) {}

    AnsweredRefusal::~AnsweredRefusal() = default;
}
