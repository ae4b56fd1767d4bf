/*
 * Rations UDT data connection places among accounts. Reserve works out a fair share from the
 * accounts holding places or lately refused, refuses an account past it, and when the server is
 * full first takes back unconnected places that other accounts hold above that share. Each granted
 * Reserve returns a Ticket on one Place per holder; Connect records the ticket's connection, and
 * the Release of the last Ticket on a Place gives it back. All counts live in a State behind a
 * shared_ptr and change only under its mutex, so the budget and its tickets can be destroyed in
 * either order.
 */
#include "Vantorel/Core/Server/UdtConnectionBudget.h"

#include "Pal/Text/Text.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <utility>

namespace Vantorel::Core::Server
{
    struct UdtConnectionBudget::State
    {
        State(std::size_t perAccount, std::size_t total) : perAccount(perAccount), total(total) {}

        // Changed by SetLimits and read by Reserve, both under the mutex, so places already held
        // are never recounted against new limits.
        std::size_t perAccount;
        std::size_t total;
        mutable std::mutex mutex;
        // Equals the number of Place entries across holders: raised when Reserve creates one,
        // lowered when Release or a take-back erases one.
        std::size_t inUse = 0;
        // Per account, its holders with their places.
        std::map<std::string, std::map<std::string, std::shared_ptr<Place>>> holders;
        // Accounts refused for want of room, with the time until which they count as waiting.
        std::map<std::string, std::chrono::steady_clock::time_point> waiting;
    };

    // One holder's place, shared by its tickets.
    struct UdtConnectionBudget::Place
    {
        // Live tickets sharing this place; the Release that brings it to zero gives the place
        // back.
        std::size_t tickets = 0;
        // Tickets whose connection has come.
        std::size_t connected = 0;
        // Given to another account: no longer counted, and its tickets' connections are refused.
        bool takenBack = false;
    };

    void UdtConnectionBudget::TakeBackUnconnectedAboveShare(State& state, const std::string& waiter, std::size_t share)
    {
        for (auto account = state.holders.begin(); account != state.holders.end();)
        {
            std::map<std::string, std::shared_ptr<Place>>& places = account->second;
            // Skips the waiter's own account and stops once an account is down to share places.
            // Places go in holder-name order and connected ones are skipped: with share 2 and
            // holders h1 (connected), h2, h3 and h4, h2 and h3 are taken back, h4 stays, and inUse
            // falls by 2.
            for (auto place = places.begin(); account->first != waiter && places.size() > share && place != places.end();)
            {
                if (place->second->connected != 0)
                {
                    ++place;
                    continue;
                }
                // Flagged before the erase so the tickets still sharing this place fail Connect,
                // and their Release neither erases nor uncounts it a second time.
                place->second->takenBack = true;
                place = places.erase(place);
                --state.inUse;
            }
            // Accounts left with no places are dropped, so holders never keeps an empty entry.
            account = places.empty() ? state.holders.erase(account) : std::next(account);
        }
    }

    UdtConnectionBudget::Ticket::Ticket(std::shared_ptr<State> state, std::shared_ptr<Place> place, std::string account,
                                        std::string holder)
        : state_(std::move(state)), place_(std::move(place)), account_(std::move(account)), holder_(std::move(holder))
    {
    }

    UdtConnectionBudget::Ticket& UdtConnectionBudget::Ticket::operator=(Ticket&& other) noexcept
    {
        if (this != &other)
        {
            // Gives back what this ticket held before adopting the other's; moving the shared_ptrs
            // empties other, so its own Release returns at once.
            Release();
            state_ = std::move(other.state_);
            place_ = std::move(other.place_);
            account_ = std::move(other.account_);
            holder_ = std::move(other.holder_);
            connected_ = std::exchange(other.connected_, false);
        }
        return *this;
    }

    UdtConnectionBudget::Ticket::~Ticket()
    {
        Release();
    }

    bool UdtConnectionBudget::Ticket::Connect()
    {
        if (!state_)
            return false;
        std::lock_guard<std::mutex> lock(state_->mutex);
        // The ticket keeps its taken-back Place until Release, which then only lowers the ticket
        // count.
        if (place_->takenBack)
            return false;
        // The exchange makes repeated Connect calls count the connection once.
        if (!std::exchange(connected_, true))
            ++place_->connected;
        return true;
    }

    void UdtConnectionBudget::Ticket::Release() noexcept
    {
        if (!state_)
            return;
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (connected_)
            --place_->connected;
        // A taken-back place was already erased and uncounted; erasing by holder name here would
        // instead remove a newer place the same holder has reserved since.
        if (--place_->tickets == 0 && !place_->takenBack)
        {
            const auto account = state_->holders.find(account_);
            if (account != state_->holders.end())
            {
                account->second.erase(holder_);
                --state_->inUse;
                if (account->second.empty())
                    state_->holders.erase(account);
            }
        }
        state_.reset();
        place_.reset();
    }

    UdtConnectionBudget::UdtConnectionBudget(std::size_t perAccount, std::size_t total, Clock clock)
        : state_(std::make_shared<State>(perAccount, total)), clock_(std::move(clock))
    {
    }

    std::size_t UdtConnectionBudget::DefaultTotalFor(std::uint64_t usableMemoryBytes, std::uint64_t connectionBytes)
    {
        // Example: 8 GiB usable and 64 MiB per connection give 2048 MiB / 64 MiB = 32. A
        // connectionBytes of 0 is treated as 1, and 0 usable bytes gives 0, which is raised to 1.
        const std::uint64_t fitting = usableMemoryBytes / 4 / std::max<std::uint64_t>(connectionBytes, 1);
        return static_cast<std::size_t>(std::clamp<std::uint64_t>(fitting, 1, DefaultTotal));
    }

    void UdtConnectionBudget::SetLimits(std::size_t perAccount, std::size_t total)
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->perAccount = perAccount;
        state_->total = total;
    }

    std::optional<UdtConnectionBudget::Ticket> UdtConnectionBudget::Reserve(const std::string& account,
                                                                           const std::string& holder,
                                                                           std::string& reason)
    {
        // Read before locking, so the clock function never runs under the mutex.
        const std::chrono::steady_clock::time_point now = clock_();
        std::string key = Pal::AccountKey(account);
        std::lock_guard<std::mutex> lock(state_->mutex);
        State& state = *state_;
        // Expired refusals are dropped first, so an account that stopped asking no longer shrinks
        // the others' share.
        for (auto waiter = state.waiting.begin(); waiter != state.waiting.end();)
            waiter = waiter->second <= now ? state.waiting.erase(waiter) : std::next(waiter);

        // The accounts that share the places now: those holding or waiting, and this one.
        std::set<std::string> sharing;
        for (const auto& entry : state.holders)
            sharing.insert(entry.first);
        for (const auto& entry : state.waiting)
            sharing.insert(entry.first);
        sharing.insert(key);
        // With total 64, perAccount 16 and three other accounts sharing, the share is min(16, 64 /
        // 4) = 16; with 100 accounts, 64 / 100 is 0, which is raised to 1.
        const std::size_t share = std::min(state.perAccount, std::max<std::size_t>(1, state.total / sharing.size()));

        const auto found = state.holders.find(key);
        const std::size_t held = found == state.holders.end() ? 0 : found->second.size();
        const bool holds = found != state.holders.end() && found->second.count(holder) != 0;
        // A holder's new ticket replaces its old one: it takes no new place, but is held to the share.
        if (held > share || (!holds && held == share))
        {
            // Example with share 3: an account holding 3 places is refused a fourth holder, while
            // a holder among the 3 still gets a new ticket on its place; holding 4 after the share
            // shrank refuses even those. This refusal does not mark the account waiting.
            std::ostringstream text;
            text << "This account already holds its share of the server's UDT data connections: " << share
                 << " while " << sharing.size() << (sharing.size() == 1 ? " account uses" : " accounts use")
                 << " them. Try again once one of its transfers has ended, or transfer over TCP.";
            reason = text.str();
            return std::nullopt;
        }
        // Places other accounts hold above their share and no connection has taken up go to the
        // accounts that wait for one.
        if (!holds && state.inUse >= state.total)
            TakeBackUnconnectedAboveShare(state, key, share);
        // Checked again, as the take-back frees nothing when every surplus place is connected.
        if (!holds && state.inUse >= state.total)
        {
            // Each refusal restarts the wait, so an account that keeps asking stays in the sharing
            // set.
            state.waiting[key] = now + WaitingTime;
            std::ostringstream text;
            text << "All " << state.total << " of the server's UDT data connections are in use. This account's share "
                 << "is " << share << " of them: try again shortly, as other accounts' transfers end, or transfer "
                 << "over TCP.";
            reason = text.str();
            return std::nullopt;
        }
        // A granted account stops waiting; it still counts toward the share through its entry in
        // holders.
        state.waiting.erase(key);
        std::shared_ptr<Place>& place = state.holders[key][holder];
        // A holder that already has a place gets another ticket on it, and inUse is unchanged.
        if (!place)
        {
            place = std::make_shared<Place>();
            ++state.inUse;
        }
        ++place->tickets;
        return Ticket(state_, place, std::move(key), holder);
    }

    std::size_t UdtConnectionBudget::InUse() const
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->inUse;
    }
}
