#include "Pal/Network/UdtPeerLedger.h"
#include "Pal/Network/UdtRequestSources.h"
#include "Pal/Network/UdtRequestSourcesPort.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using Pal::Network::UdtRequestSources;

namespace
{
    // Long enough for any machine; reached only when the code under test is wrong.
    constexpr auto Hang = std::chrono::seconds(60);

    // Lets a port's installs through only while open, and records what each installed.
    class Gate
    {
    public:
        void Open(bool open)
        {
            {
                std::lock_guard<std::mutex> lock(mutex);
                isOpen = open;
            }
            changed.notify_all();
        }

        void Refuse(bool refuse)
        {
            std::lock_guard<std::mutex> lock(mutex);
            refuses = refuse;
        }

        // Whether an install has come to the gate at least this many times in all.
        bool WaitForArrivals(std::size_t count)
        {
            std::unique_lock<std::mutex> lock(mutex);
            return changed.wait_for(lock, Hang, [&] { return arrivals >= count; });
        }

        std::size_t Arrivals()
        {
            std::lock_guard<std::mutex> lock(mutex);
            return arrivals;
        }

        std::vector<std::vector<std::uint32_t>> Installed()
        {
            std::lock_guard<std::mutex> lock(mutex);
            return installed;
        }

        // Passes when open; false for a refused install.
        bool Pass(const std::function<std::vector<std::uint32_t>()>& list)
        {
            {
                std::unique_lock<std::mutex> lock(mutex);
                ++arrivals;
                changed.notify_all();
                changed.wait(lock, [this] { return isOpen; });
                if (refuses)
                    return false;
            }
            // Read as a port reads it: after the gate, without its lock.
            std::vector<std::uint32_t> addresses = list();
            std::lock_guard<std::mutex> lock(mutex);
            installed.push_back(std::move(addresses));
            return true;
        }

    private:
        std::mutex mutex;
        std::condition_variable changed;
        bool isOpen = true;
        bool refuses = false;
        std::size_t arrivals = 0;
        std::vector<std::vector<std::uint32_t>> installed;
    };

    // A port whose filter has room for so many request sources, and whose installs pass its gate. It
    // owns its sources, as a real port does.
    class GatedPort : public Pal::Network::UdtRequestSourcesPort
    {
    public:
        GatedPort(std::shared_ptr<Gate> gate, std::shared_ptr<UdtRequestSources> sources, std::size_t room)
            : gate(std::move(gate)), sources(std::move(sources)), room(room)
        {
        }

        bool RefreshRequestSources() override
        {
            return gate->Pass([this] { return sources->Addresses(); });
        }

        std::optional<std::size_t> RoomForRequestSources() const override { return room; }

    private:
        const std::shared_ptr<Gate> gate;
        const std::shared_ptr<UdtRequestSources> sources;
        const std::size_t room;
    };

    std::string Address(int index)
    {
        return "127.6." + std::to_string(index / 200) + "." + std::to_string(1 + index % 200);
    }

    class FilterRefreshTest : public ::testing::Test
    {
    protected:
        FilterRefreshTest() { sources->AddPort(port); }

        ~FilterRefreshTest() override
        {
            // Never leave the refresher stuck at the gate.
            gate->Open(true);
            gate->Refuse(false);
        }

        Pal::Network::UdtPeerLedger ledger{64};
        std::shared_ptr<Gate> gate = std::make_shared<Gate>();
        std::shared_ptr<UdtRequestSources> sources = std::make_shared<UdtRequestSources>(ledger);
        std::shared_ptr<GatedPort> port = std::make_shared<GatedPort>(gate, sources, 24);
    };
}

// Grants come and go on the caller's thread while a port's install is stuck: none of them waits for
// it, and the port's room is decided from what it measured, not by installing. Once the install goes
// through, the burst of changes costs one more install, of the latest list, not one each.
TEST_F(FilterRefreshTest, GrantsNeverWaitForAnInstallAndABurstInstallsTheLatestListOnce)
{
    gate->Open(false);
    std::string reason;
    // On a thread of its own, so that an Allow that installed would fail the test instead of hanging it.
    auto first = std::async(std::launch::async, [this] {
        std::string why;
        return sources->Allow(Address(0), "anna", why);
    });
    // Should Allow wait at the gate after all, it is let through before its future is abandoned.
    struct OpenOnExit
    {
        Gate& gate;
        ~OpenOnExit() { gate.Open(true); }
    } openOnExit{*gate};
    ASSERT_EQ(std::future_status::ready, first.wait_for(Hang)) << "Allow waited for the port's install";
    std::optional<UdtRequestSources::Grant> firstGrant = first.get();
    ASSERT_TRUE(firstGrant.has_value());
    ASSERT_TRUE(gate->WaitForArrivals(1));

    std::vector<UdtRequestSources::Grant> grants;
    for (int index = 1; index < 30; ++index)
    {
        std::optional<UdtRequestSources::Grant> grant = sources->Allow(Address(index), "user" + std::to_string(index), reason);
        if (!grant)
        {
            EXPECT_NE(std::string::npos, reason.find("no room")) << reason;
            EXPECT_EQ(24, index) << "refused before the port's room was taken";
            break;
        }
        grants.push_back(std::move(*grant));
    }
    EXPECT_EQ(23u, grants.size());
    // Half of them go again, and the first: removals do not wait either.
    grants.erase(grants.begin(), grants.begin() + 12);
    firstGrant.reset();
    EXPECT_EQ(1u, gate->Arrivals()) << "an install came on the caller's thread";

    gate->Open(true);
    sources->WaitUntilRefreshed();
    const std::vector<std::vector<std::uint32_t>> installed = gate->Installed();
    ASSERT_EQ(2u, installed.size()) << "the stuck install, then the burst's latest list once";
    EXPECT_EQ(sources->Addresses(), installed.back());
    EXPECT_EQ(11u, installed.back().size());
}

// An address's room goes back only after a filter without it really went in: not while the install
// is stuck, not after an install the port refused, and at once after one that went through.
TEST_F(FilterRefreshTest, AnAddressRoomGoesBackOnlyOnceAFilterWithoutItIsInstalled)
{
    std::string reason;
    std::optional<UdtRequestSources::Grant> grant = sources->Allow(Address(1), "anna", reason);
    ASSERT_TRUE(grant.has_value()) << reason;
    sources->WaitUntilRefreshed();
    ASSERT_EQ(1u, ledger.Count());

    gate->Open(false);
    grant.reset();
    ASSERT_TRUE(gate->WaitForArrivals(2));
    sources->GiveBackUpTo(sources->ChangeMark(), port.get());
    EXPECT_EQ(1u, ledger.Count()) << "given back while its filter was still being installed";

    gate->Refuse(true);
    gate->Open(true);
    sources->WaitUntilRefreshed();
    sources->GiveBackUpTo(sources->ChangeMark(), port.get());
    EXPECT_EQ(1u, ledger.Count()) << "given back although the port refused the filter without it";

    // The next change goes in, and with it the list without the address.
    gate->Refuse(false);
    std::optional<UdtRequestSources::Grant> other = sources->Allow("127.6.9.128", "bert", reason);
    ASSERT_TRUE(other.has_value()) << reason;
    sources->WaitUntilRefreshed();
    sources->GiveBackUpTo(sources->ChangeMark(), port.get());
    EXPECT_EQ(0u, ledger.Count());
}

// The refresher may hold the last owner of its sources (through a port, as a real port owns them):
// the sources then go on the refresher's own thread, which ends by itself.
TEST(UdtFilterRefresh, SourcesWhoseLastOwnerTheRefresherDropsGoCleanly)
{
    Pal::Network::UdtPeerLedger ledger(8);
    auto gate = std::make_shared<Gate>();
    auto sources = std::make_shared<UdtRequestSources>(ledger);
    auto port = std::make_shared<GatedPort>(gate, sources, 8);
    sources->AddPort(port);
    const std::weak_ptr<UdtRequestSources> watched = sources;
    gate->Open(false);
    std::string reason;
    std::optional<UdtRequestSources::Grant> grant = sources->Allow(Address(1), "anna", reason);
    ASSERT_TRUE(grant.has_value()) << reason;
    ASSERT_TRUE(gate->WaitForArrivals(1));
    grant.reset();
    sources.reset();
    port.reset();
    EXPECT_FALSE(watched.expired()) << "the refresher's install holds them";

    gate->Open(true);
    const auto deadline = std::chrono::steady_clock::now() + Hang;
    while (!watched.expired() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(watched.expired());
}
