#include "Vantorel/Core/Server/UdtConnectionBudget.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace Vantorel::Core::Server
{
    struct UdtConnectionBudget::State
    {
        State(std::size_t perAccount, std::size_t total) : perAccount(perAccount), total(total) {}

        std::size_t perAccount;
        std::size_t total;
        mutable std::mutex mutex;
        std::size_t inUse = 0;
        std::map<std::string, std::size_t> perAccountInUse;
    };

    namespace
    {
        std::string AccountKey(const std::string& account)
        {
            std::string key = account;
            std::transform(key.begin(), key.end(), key.begin(),
                           [](unsigned char character) { return static_cast<char>(std::tolower(character)); });
            return key;
        }
    }

    UdtConnectionBudget::Ticket::Ticket(std::shared_ptr<State> state, std::string account)
        : state_(std::move(state)), account_(std::move(account))
    {
    }

    UdtConnectionBudget::Ticket& UdtConnectionBudget::Ticket::operator=(Ticket&& other) noexcept
    {
        if (this != &other)
        {
            Release();
            state_ = std::move(other.state_);
            account_ = std::move(other.account_);
        }
        return *this;
    }

    UdtConnectionBudget::Ticket::~Ticket()
    {
        Release();
    }

    void UdtConnectionBudget::Ticket::Release() noexcept
    {
        if (!state_)
            return;
        std::lock_guard<std::mutex> lock(state_->mutex);
        const auto found = state_->perAccountInUse.find(account_);
        if (found != state_->perAccountInUse.end() && --found->second == 0)
            state_->perAccountInUse.erase(found);
        --state_->inUse;
        state_.reset();
    }

    UdtConnectionBudget::UdtConnectionBudget(std::size_t perAccount, std::size_t total)
        : state_(std::make_shared<State>(perAccount, total))
    {
    }

    void UdtConnectionBudget::SetLimits(std::size_t perAccount, std::size_t total)
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->perAccount = perAccount;
        state_->total = total;
    }

    std::optional<UdtConnectionBudget::Ticket> UdtConnectionBudget::Take(const std::string& account)
    {
        std::string key = AccountKey(account);
        std::lock_guard<std::mutex> lock(state_->mutex);
        std::size_t& ofAccount = state_->perAccountInUse[key];
        if (state_->inUse >= state_->total || ofAccount >= state_->perAccount)
        {
            if (ofAccount == 0)
                state_->perAccountInUse.erase(key);
            return std::nullopt;
        }
        ++ofAccount;
        ++state_->inUse;
        return Ticket(state_, std::move(key));
    }

    std::size_t UdtConnectionBudget::InUse() const
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->inUse;
    }
}
