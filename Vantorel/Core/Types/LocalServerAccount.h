#pragma once

// The administrator account that a server on this machine starts with, and its password until the
// desktop program's welcome window replaces it. Both the server host and the desktop program use them.
namespace Vantorel::Core::Types::LocalServerAccount
{
    constexpr const char* AdministratorName = "admin";
    constexpr const char* DefaultAdministratorPassword = "vantorel";
}
