/*
 * Two guards on one answer, each reset by Start when a request has gone and fed by NoteArrival per
 * chunk read. AnswerPace turns the start time, the last arrival and the bytes received into a
 * deadline for the next read. AnswerNodeCount scans the text with a four-state scanner that
 * persists across chunks, so a tag split between reads is still counted once. Both give up by
 * throwing AnswerRefusedException.
 */
#include "Vantorel/Core/Client/AnswerBounds.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace Vantorel::Core::Client
{
    AnswerRefusedException::AnswerRefusedException(const std::string& message) : Pal::RuntimeException(message) {}

    AnswerRefusedException::~AnswerRefusedException() = default;

    AnswerPace::AnswerPace(Clock clock) : clock_(std::move(clock)) {}

    void AnswerPace::Start(std::chrono::milliseconds patience)
    {
        start_ = clock_();
        lastArrival_ = start_;
        patience_ = patience;
        arrived_ = false;
        received_ = 0;
    }

    void AnswerPace::NoteArrival(std::size_t bytes)
    {
        // An empty read neither ends the pause nor counts as the first byte.
        if (bytes == 0)
            return;
        lastArrival_ = clock_();
        arrived_ = true;
        received_ += bytes;
    }

    std::chrono::milliseconds AnswerPace::TimeLeft() const
    {
        using std::chrono::milliseconds;
        // The server's work on the request may delay the first byte; a pause later on has only the limit.
        const auto pauseEnd = lastArrival_ + ReceiveLimit + (arrived_ ? milliseconds(0) : patience_);
        // Bytes are split into whole seconds and remainder so received_ is never multiplied by
        // 1000 whole. For 48,000 bytes: 1 × 1000 + 16,000 × 1000 / 32,000 = 1500 ms past start +
        // 60 s + patience.
        const auto paceEnd = start_ + ReceiveLimit + patience_ +
                             milliseconds(static_cast<std::int64_t>(received_ / SlowLinkBytesPerSecond * 1000 +
                                                                    received_ % SlowLinkBytesPerSecond * 1000 /
                                                                        SlowLinkBytesPerSecond));
        const auto left = std::chrono::duration_cast<milliseconds>(std::min(pauseEnd, paceEnd) - clock_());
        // A returned time is therefore always at least 1 ms.
        if (left.count() <= 0)
            throw AnswerRefusedException(AnswerTooSlowText);
        return left;
    }

    AnswerNodeCount::AnswerNodeCount(std::size_t maximumNodes) : maximumNodes_(maximumNodes) {}

    void AnswerNodeCount::Start()
    {
        // Resetting the place stops a tag cut off in the previous answer from leaking into this
        // one.
        nodes_ = 0;
        place_ = Place::Outside;
        quote_ = '\0';
    }

    void AnswerNodeCount::NoteArrival(const std::string& bytes)
    {
        for (const char c : bytes)
        {
            switch (place_)
            {
            case Place::Outside:
                if (c == '<')
                    place_ = Place::AfterOpening;
                break;
            case Place::AfterOpening:
                if (c != '/')
                    ++nodes_;
                // "</a>" is never counted. "<a b='1'>" counts 2: one for "<a" and one for "=".
                place_ = c == '>' ? Place::Outside : Place::InTag;
                break;
            case Place::InTag:
                if (c == '>')
                    place_ = Place::Outside;
                else if (c == '"' || c == '\'')
                {
                    // Only the same quote character ends the value, so in b='x="y"' neither the
                    // inner "=" nor the double quotes count.
                    quote_ = c;
                    place_ = Place::InQuote;
                }
                else if (c == '=')
                    ++nodes_;
                break;
            case Place::InQuote:
                if (c == quote_)
                    place_ = Place::InTag;
                break;
            }
        }
        // The check runs once per chunk, so the count may pass the maximum by a whole chunk's
        // worth before this throws.
        if (nodes_ > maximumNodes_)
            throw AnswerRefusedException(AnswerTooLargeText);
    }
}
