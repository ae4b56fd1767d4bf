#pragma once

namespace Vantorel::Applications::TolvanrixGui
{
    // What the desktop shows of the program: its name and version (those of the program file), the
    // program icon of the resource set (16, 24, 32 and 48 pixels) on every window, and the name of the
    // desktop entry installed with the program ("vantorel.desktop"), which ties the windows to it.
    // Called once the application object exists.
    void SetApplicationIdentity();
}
