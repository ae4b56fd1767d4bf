#include "Pal/Network/NetworkInitializer.h"
#include "Pal/Network/NetworkTestSupport.h"
#include "Pal/Network/Udt/UdtTestSupport.h"
#include "Pal/Network/UdtLibrary.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

// This program does not link the UDT library, as the system's programs do not: it is mapped only
// once something loads it.

namespace
{
    bool IsUdtLoaded()
    {
        void* handle = dlopen(Pal::Network::UdtLibrary::FileName, RTLD_NOW | RTLD_NOLOAD);
        if (handle == nullptr)
            return false;
        dlclose(handle);
        return true;
    }

    // One message across a fresh UDT connection on loopback and its answer back.
    std::string RoundTripOnce()
    {
        UdtTests::ConnectedPair pair = UdtTests::MakeConnectedPair();
        pair.client.WriteAll("ping", 4);
        char received[4] = {};
        pair.server.ReadAll(received, sizeof(received));
        pair.server.WriteAll(received, sizeof(received));
        char answer[4] = {};
        pair.client.ReadAll(answer, sizeof(answer));
        return std::string(answer, sizeof(answer));
    }

    // The library may give up a connection whose peer it has not heard from for a while, which a
    // fully loaded machine has been seen to cause on loopback; what counts here is that the library
    // carries a message at all, so a broken connection is replaced by a fresh one, a few times.
    std::string RoundTrip()
    {
        for (int attempt = 1;; ++attempt)
        {
            try
            {
                return RoundTripOnce();
            }
            catch (const std::exception&)
            {
                if (attempt == 3)
                    throw;
            }
        }
    }

    // What a fresh process goes through; the first fault it meets, or empty.
    std::string FirstUseScenario()
    {
        if (IsUdtLoaded())
            return "loaded before anything used it";
        {
            Pal::Network::NetworkInitializer network;
            if (IsUdtLoaded())
                return "loaded by the start of the network layer";
        }
        if (IsUdtLoaded())
            return "loaded by the tear-down of a network layer that never used it";

        // Twice: the tear-down stops UDT, and the next use starts it again.
        for (int round = 1; round <= 2; ++round)
        {
            Pal::Network::NetworkInitializer network;
            std::string answer;
            try
            {
                answer = RoundTrip();
            }
            catch (const std::exception& exception)
            {
                return "round " + std::to_string(round) + " threw: " + exception.what();
            }
            if (answer != "ping")
                return "round " + std::to_string(round) + " answered \"" + answer + "\"";
            if (!IsUdtLoaded())
                return "a UDT connection ran without the library mapped";
        }
        return std::string();
    }
}

TEST(UdtLibraryTest, OnlyTheFirstUseLoadsTheLibraryAndItWorksAcrossRestarts)
{
    // A fresh process: this test's own, re-run from the start.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::string fault;
            try
            {
                fault = FirstUseScenario();
            }
            catch (const std::exception& exception)
            {
                fault = std::string("threw: ") + exception.what();
            }
            std::fprintf(stderr, "%s", fault.c_str());
            std::_Exit(fault.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "^$");
}

TEST(UdtLibraryTest, AMissingLibraryOrFunctionIsAnErrorThatNamesIt)
{
    struct Case
    {
        const char* fileName;
        std::vector<std::string> expectedParts;
    };
    const std::vector<Case> cases = {
        {"libvantorel-absent-udt.so.0",
         {"Cannot load the UDT library libvantorel-absent-udt.so.0: ", "cannot open shared object file"}},
        // A library that is there but is not UDT: the first function is missing.
        {"libc.so.6", {"The UDT library libc.so.6 has no function _ZN3UDT7startupEv: ", "undefined symbol"}},
    };
    for (const Case& testCase : cases)
    {
        const std::string text =
            NetworkTests::FailureText([&] { Pal::Network::UdtLibrary library(testCase.fileName); });
        for (const std::string& part : testCase.expectedParts)
            EXPECT_NE(std::string::npos, text.find(part)) << testCase.fileName << ": " << text;
    }
}
