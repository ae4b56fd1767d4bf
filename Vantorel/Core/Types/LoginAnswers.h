#pragma once

// What a server answers a login it does not let in, as the client reads it. Only the first sentence
// says that the user name and password were checked and refused, so a client may act on it (the
// desktop program stops trying the default administrator password once it hears it); every other
// refusal leaves the credentials unjudged.
namespace Vantorel::Core::Types::LoginAnswers
{
    // The credentials were checked and refused (an unknown user, a wrong password, a disabled or expired
    // account, or a client that asked for rights the account does not have). Never says which.
    constexpr const char* Refused = "Cannot authenticate user.";
    // The login was turned away before its credentials were checked: too many failed logins wait
    // already, or the server is stopping.
    constexpr const char* NotCheckedNow = "The server cannot check the login now. Try again later.";
}
