/*
 * Checks two sets of enumeration texts: operating system names converted to and from
 * OperatingSystemType, and the display texts of ClientOperation codes. Name parsing is exact and
 * case-sensitive, FreeBSD maps to Linux, and any other name throws. Display text for a value
 * outside the known list is empty rather than an error.
 */
#include "Vantorel/Core/Types/Logging/ClientOperation.h"
#include "Vantorel/Core/Types/Network/OperatingSystemType.h"

#include "Pal/RuntimeException.h"

#include <gtest/gtest.h>

namespace Vantorel::Core::Types::Network
{
    TEST(OperatingSystemTypeTests, NamesMapExactlyToTypes)
    {
        EXPECT_EQ(OperatingSystemType::Windows, OperatingSystemTypeFromName("Windows"));
        EXPECT_EQ(OperatingSystemType::Linux, OperatingSystemTypeFromName("Linux"));
        EXPECT_EQ(OperatingSystemType::Linux, OperatingSystemTypeFromName("FreeBSD"));
        EXPECT_EQ(OperatingSystemType::Darwin, OperatingSystemTypeFromName("Darwin"));
        // Wrong case, empty text and a trailing space are all refused, and each throws with the
        // given name appended to the message.
        for (const char* name : {"linux", "", "Windows "})
        {
            try
            {
                OperatingSystemTypeFromName(name);
                // Reached only when no exception was thrown for a name that should have been
                // refused.
                ADD_FAILURE() << name;
            }
            catch (const Pal::RuntimeException& exception)
            {
                EXPECT_EQ(std::string("Unsupported operating system string type: ") + name, exception.what());
            }
        }
    }

    TEST(OperatingSystemTypeTests, DisplayTextIsEmptyOutsideTheList)
    {
        EXPECT_EQ("Windows", GetOperatingSystemTypeText(OperatingSystemType::Windows));
        EXPECT_EQ("Linux", GetOperatingSystemTypeText(OperatingSystemType::Linux));
        EXPECT_EQ("Darwin", GetOperatingSystemTypeText(OperatingSystemType::Darwin));
        // 3 is one past the last shown type and -1 is below the first; both give empty text rather
        // than throwing.
        EXPECT_EQ("", GetOperatingSystemTypeText(static_cast<OperatingSystemType>(3)));
        EXPECT_EQ("", GetOperatingSystemTypeText(static_cast<OperatingSystemType>(-1)));
    }
}

namespace Vantorel::Core::Types::Logging
{
    TEST(ClientOperationTests, DisplayTextsOfTheNineCodes)
    {
        const char* const texts[] = {"Unknown", "Login", "Login error", "Logout", "Upload",
                                     "Download", "Create", "Rename", "Delete"};
        // Codes 0 to 8 map in order to these texts, while 9 and -1 fall outside the list and give
        // empty text.
        for (int code = 0; code < 9; ++code)
            EXPECT_EQ(texts[code], GetClientOperationText(static_cast<ClientOperation>(code)));
        EXPECT_EQ("", GetClientOperationText(static_cast<ClientOperation>(9)));
        EXPECT_EQ("", GetClientOperationText(static_cast<ClientOperation>(-1)));
    }
}
