/*
 * Test double for the channel's tributary: the channel owns a FakeTributary, while the test keeps
 * a shared_ptr to the same FakeTributaryState and reads or steers it from there. Every call is
 * recorded in that state under its mutex. Sends complete at once with nothing transmitted, and
 * receives act by receiveMode: they write PatternByte values into the segment, never complete, or
 * report a fixed result. Start must come before any Fill or Short receive, because the receive
 * sizes itself from the work unit list that Start stores.
 */
#pragma once

#include "Vantorel/Core/Common/Channel/ITributary.h"
#include "Vantorel/Core/Common/Channel/SegmentSize.h"
#include "Vantorel/Core/Common/Channel/WorkUnitList.h"
#include "Vantorel/Core/Common/Segments/SegmentBuffer.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace DataChannelTests
{
    using Vantorel::Core::Common::Channel::TributaryResult;
    using Vantorel::Core::Types::Network::OptionalBandwidth;

    // The byte a fake peer sends at position index of segment sequenceNumber.
    inline std::uint8_t PatternByte(std::int32_t sequenceNumber, std::int64_t index)
    {
        // Each byte depends on both segment and position, so a wrong or shifted buffer fails
        // comparison; segment 2, index 3 gives 3*7 + 2*13 + 1 = 48, and & 0xFF wraps larger sums
        // into one byte.
        return static_cast<std::uint8_t>((index * 7 + sequenceNumber * 13 + 1) & 0xFF);
    }

    // What the test sees of the tributary that the channel owns.
    struct FakeTributaryState
    {
        enum class ReceiveMode
        {
            Fill, // the segment arrives at once, filled with the pattern
            Hold, // the segment never arrives
            Fail,  // the receive fails after 8192 + 5000 bytes
            Short, // the receive ends without failure, 4096 bytes short of the segment
        };

        // Guards every field below except counter and rate, which are atomic so they can be read
        // without it.
        std::mutex mutex;
        ReceiveMode receiveMode = ReceiveMode::Fill;
        std::vector<std::int32_t> sent;
        std::vector<std::int32_t> received;
        std::vector<OptionalBandwidth> limits;
        OptionalBandwidth startLimit;
        Pal::Guid startIdentifier;
        int starts = 0;
        int stops = 0;
        // "interrupt" and "stop" in the order they came.
        std::vector<std::string> endings;
        // Called at each Stop, without the lock.
        std::function<void()> onStop;
        int statisticsResets = 0;
        std::shared_ptr<Vantorel::Core::Common::Segments::SegmentBuffer> lastBuffer;
        // Hold promises kept so the test can complete them later; until then their futures stay
        // pending.
        std::vector<std::promise<TributaryResult>> held;
        std::atomic<std::int32_t> counter{0};
        std::atomic<double> rate{0.0};
    };

    // A tributary without a connection: sends go nowhere, receives produce the pattern.
    class FakeTributary : public Vantorel::Core::Common::Channel::ITributary
    {
    public:
        explicit FakeTributary(std::shared_ptr<FakeTributaryState> state) : state(std::move(state)) {}

        void Start(const Pal::Guid& transferID, const OptionalBandwidth& limit,
                   const Vantorel::Core::Common::Channel::WorkUnitList* units) override
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            ++state->starts;
            state->startIdentifier = transferID;
            state->startLimit = limit;
            workUnits = units;
        }

        void Stop() override
        {
            // Copied under the lock and called after it is released, so an onStop that locks
            // state->mutex does not deadlock on the non-recursive mutex.
            std::function<void()> onStop;
            {
                std::lock_guard<std::mutex> lock(state->mutex);
                ++state->stops;
                state->endings.push_back("stop");
                onStop = state->onStop;
            }
            if (onStop)
                onStop();
        }

        void Interrupt() override
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->endings.push_back("interrupt");
        }

        std::future<TributaryResult> SendSegment(std::shared_ptr<Vantorel::Core::Common::Segments::SegmentBuffer> segment) override
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->sent.push_back(segment->GetSequenceNumber());
            std::promise<TributaryResult> promise;
            promise.set_value(TributaryResult{false, 0, 0});
            return promise.get_future();
        }

        std::future<TributaryResult> ReceiveSegment(std::shared_ptr<Vantorel::Core::Common::Segments::SegmentBuffer> segment) override
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            const std::int32_t sequenceNumber = segment->GetSequenceNumber();
            state->received.push_back(sequenceNumber);
            // Kept so the test can inspect the exact buffer the channel handed in, even when Hold
            // or Fail wrote nothing into it.
            state->lastBuffer = segment;
            std::promise<TributaryResult> promise;
            std::future<TributaryResult> future = promise.get_future();
            switch (state->receiveMode)
            {
            case FakeTributaryState::ReceiveMode::Fill:
            case FakeTributaryState::ReceiveMode::Short:
            {
                // Fill writes up to the segment's past-end offset, rounded up by
                // RoundUpToSegmentPage; Short takes one SegmentPageSize off that. workUnits must
                // be the non-null list from Start, and the segment must hold count bytes.
                std::int64_t count = Vantorel::Core::Common::Channel::RoundUpToSegmentPage(
                    workUnits->GetPastEndOffset(sequenceNumber));
                if (state->receiveMode == FakeTributaryState::ReceiveMode::Short)
                    count -= Vantorel::Core::Common::Channel::SegmentPageSize;
                for (std::int64_t index = 0; index < count; ++index)
                    segment->GetData()[index] = PatternByte(sequenceNumber, index);
                // Same first field as Fill, so Short differs only by the smaller count.
                promise.set_value(TributaryResult{false, 0, static_cast<std::int32_t>(count)});
                break;
            }
            case FakeTributaryState::ReceiveMode::Hold:
                state->held.push_back(std::move(promise));
                break;
            case FakeTributaryState::ReceiveMode::Fail:
                // Nothing is written into the segment; the result alone carries the fixed values.
                promise.set_value(TributaryResult{true, 8192, 5000});
                break;
            }
            return future;
        }

        double GetTransferRate() const override { return state->rate.load(); }

        void SetBandwidthLimit(const OptionalBandwidth& limit) override
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->limits.push_back(limit);
        }

        std::int32_t GetCounter() const override { return state->counter.load(); }

        void ResetStatistics() override
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            ++state->statisticsResets;
        }

    private:
        std::shared_ptr<FakeTributaryState> state;
        // Not owned: the list passed to the last Start must stay alive while receives run.
        const Vantorel::Core::Common::Channel::WorkUnitList* workUnits = nullptr;
    };
}
