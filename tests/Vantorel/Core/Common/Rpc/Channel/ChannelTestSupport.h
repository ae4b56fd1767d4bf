#pragma once

#include "Pal/Network/NetworkTestSupport.h"
#include "support/TlsTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <future>
#include <string>
#include <utility>
#include <vector>

namespace ChannelTests
{
    using TlsTests::MakeStreamPair;
    using TlsTests::StreamFailure;
    using TlsTests::StreamPair;
    using TlsTests::TlsTest;

    // Every wait of these tests: only a stuck peer ever reaches it.
    constexpr std::chrono::seconds WaitLimit(20);

    // A short receive time-out for the tests of a silent peer (the product waits 60 s).
    constexpr int ShortTimeoutMilliseconds = 300;

    // A response document of exactly the given size (at least 80 bytes), as the server prints
    // one: a comment after its method element pads it (no attribute is longer than its limit).
    inline std::string ResponseOfSize(std::size_t size, const std::string& method = "getCapacity")
    {
        const std::string head = "<data version=\"1.0\">\n    <response>\n        <" + method + "/><!--";
        const std::string tail = "-->\n    </response>\n</data>\n";
        return head + std::string(size - head.size() - tail.size(), 'p') + tail;
    }

    // A request document for the method with the given attributes.
    inline std::string Request(const std::string& method, const std::string& attributes = "")
    {
        return "<data version=\"1.0\">\n    <request>\n        <" + method + " protocolVersion=\"1\"" + attributes +
               "/>\n    </request>\n</data>\n";
    }

    inline std::string Response(const std::string& method, const std::string& attributes = "")
    {
        return "<data version=\"1.0\">\n    <response>\n        <" + method + " protocolVersion=\"1\"" + attributes +
               "/>\n    </response>\n</data>\n";
    }

    // Hands out the given pieces one read at a time, then the empty text of a closed connection.
    class ScriptedChunks
    {
    public:
        explicit ScriptedChunks(std::vector<std::string> pieces) : pieces_(std::move(pieces)) {}

        std::string operator()()
        {
            ++reads_;
            if (next_ >= pieces_.size())
                return std::string();
            return pieces_[next_++];
        }

        int Reads() const { return reads_; }

    private:
        std::vector<std::string> pieces_;
        std::size_t next_ = 0;
        int reads_ = 0;
    };

    // Waits for the future within the limit; false (and a test failure) when it is not ready.
    template <typename Result>
    bool Finishes(std::future<Result>& future)
    {
        const bool ready = future.wait_for(WaitLimit) == std::future_status::ready;
        EXPECT_TRUE(ready) << "did not finish within " << WaitLimit.count() << " s";
        return ready;
    }
}
