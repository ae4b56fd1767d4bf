/*
 * Holds the environment that GuiTests::RegisterGuiApplication returns, made as the test program
 * starts.
 */
#include "Vantorel/Applications/TolvanrixGui/GuiTestSupport.h"

namespace
{
    testing::Environment* const environment = GuiTests::RegisterGuiApplication();
}
