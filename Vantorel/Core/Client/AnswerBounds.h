#pragma once

#include "Pal/RuntimeException.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace Vantorel::Core::Client
{
    // Why the client gave up on a server's answer before it ended. The connection is out of step
    // afterwards: its owner closes it.
    class AnswerRefusedException : public Pal::RuntimeException
    {
    public:
        explicit AnswerRefusedException(const std::string& message);
        ~AnswerRefusedException() override;
    };

    constexpr const char* AnswerTooSlowText = "The server's answer is too slow.";
    constexpr const char* AnswerTooLargeText = "The server's answer holds more entries than the client takes.";

    // The end of the client's wait for one answer. An answer may take ReceiveLimit (and the patience
    // its request asked for) to begin and to go on after each pause, and beyond that as long as a slow
    // link needs for what has arrived: at SlowLinkBytesPerSecond, every byte buys its time. An answer
    // that stops, or crawls slower than that link for long enough, ends the wait; one that keeps up
    // with it is ended only by its size limit. One thread at a time.
    class AnswerPace
    {
    public:
        using Clock = std::function<std::chrono::steady_clock::time_point()>;

        static constexpr std::chrono::milliseconds ReceiveLimit{60000};
        // 256 kbit/s.
        static constexpr std::size_t SlowLinkBytesPerSecond = 32000;

        explicit AnswerPace(Clock clock = &std::chrono::steady_clock::now);

        // The request has gone: the wait for its answer starts now, with that much patience more for
        // the server's work on a large request.
        void Start(std::chrono::milliseconds patience);
        void NoteArrival(std::size_t bytes);
        // How long the next read may wait at most; throws AnswerRefusedException with
        // AnswerTooSlowText once the answer has had all its time.
        std::chrono::milliseconds TimeLeft() const;

    private:
        Clock clock_;
        std::chrono::steady_clock::time_point start_{};
        std::chrono::steady_clock::time_point lastArrival_{};
        std::chrono::milliseconds patience_{0};
        bool arrived_ = false;
        std::size_t received_ = 0;
    };

    // Counts the elements and attributes of an answer as its bytes arrive, so that an answer with more
    // nodes than the client parses (Common::Rpc::MaximumAnswerXmlNodes) is given up once it has
    // brought that many, not once it has all arrived. It counts only what a well-formed document
    // holds at least: a "<" that opens no end tag, and an "=" inside a tag outside a quoted value.
    class AnswerNodeCount
    {
    public:
        explicit AnswerNodeCount(std::size_t maximumNodes);

        void Start();
        // Throws AnswerRefusedException with AnswerTooLargeText once the count passes the maximum.
        void NoteArrival(const std::string& bytes);

    private:
        enum class Place
        {
            Outside,
            AfterOpening, // just past "<"
            InTag,
            InQuote,
        };

        const std::size_t maximumNodes_;
        std::size_t nodes_ = 0;
        Place place_ = Place::Outside;
        char quote_ = '\0';
    };
}
