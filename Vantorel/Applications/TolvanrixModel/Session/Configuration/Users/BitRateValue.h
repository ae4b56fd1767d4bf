#pragma once

#include "Vantorel/Core/Types/Network/BandwidthBitsPerSecond.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Vantorel::Applications::TolvanrixModel
{
    // A bandwidth limit as the user edits it: a check box, a whole number typed as text and a unit of
    // megabits or gigabits per second (powers of 1000).
    class BitRateValue
    {
    public:
        static constexpr std::int32_t MegabitsPerSecond = 0;
        static constexpr std::int32_t GigabitsPerSecond = 1;

        // A number together with the unit it counts in.
        struct Value
        {
            std::int64_t number = 0;
            std::int32_t unit = MegabitsPerSecond;

            friend bool operator==(const Value& a, const Value& b) { return a.number == b.number && a.unit == b.unit; }
            friend bool operator!=(const Value& a, const Value& b) { return !(a == b); }
        };

        // Switched off, no value, empty text, megabits.
        BitRateValue() = default;

        // No limit gives the default value. A limit is switched on and counted in whole megabits
        // (rounded down), or in gigabits when it is a whole number of them above 1000 megabits. The
        // exact limit is kept until the number or unit is edited, so that a limit which these units
        // cannot express (500 kbit/s) goes back unchanged.
        static BitRateValue FromBandwidth(const Core::Types::Network::OptionalBandwidth& bandwidth);

        // What a limit editor that showed FromBandwidth(shown) gives back: no limit when not limited;
        // the shown limit itself while the text and unit are as shown, so that 1.5 Mbit/s or 500 kbit/s
        // survive an editor that was only confirmed; else the typed number in the chosen unit. A
        // limited editor without a number fails with "Empty bitrate string supplied.", a text without
        // a leading number as SetBitRateString, anything else as ToBandwidth.
        static Core::Types::Network::OptionalBandwidth FromEditor(const Core::Types::Network::OptionalBandwidth& shown,
                                                                  bool limited, const std::string& text,
                                                                  std::int32_t unit);

        // No limit while switched off or without a number; otherwise the number times its unit, or the
        // exact limit it was made from when unedited. A unit other than the two, or a product that is
        // not above zero, fails with the bandwidth error; a product beyond 64 bits fails with
        // "Bandwidth value is too large: " followed by the number.
        Core::Types::Network::OptionalBandwidth ToBandwidth() const;

        bool IsEnabled() const { return enabled_; }
        // False when already so.
        bool SetEnabled(bool enabled);

        const std::optional<Value>& GetValue() const { return value_; }
        // The text becomes the number in decimal, the selected unit the value's unit. False when equal.
        bool SetValue(const std::optional<Value>& value);

        // What the user typed, or the decimal form of the number.
        const std::string& GetBitRateString() const { return text_; }
        // False when the text is already stored. An empty text clears the number; any other is read
        // as std::stoll reads it (leading blanks and a sign accepted, trailing characters ignored) and
        // counts in the selected unit. A text without leading number throws std::invalid_argument, a
        // number beyond 64 bits std::out_of_range; either leaves the value as it was.
        bool SetBitRateString(const std::string& text);

        std::int32_t GetSelectedUnit() const { return selectedUnit_; }
        // The number, when there is one, keeps its digits and counts in the new unit. False when equal.
        bool SetSelectedUnit(std::int32_t unit);

    private:
        void SetNumber(const std::optional<Value>& value);

        bool enabled_ = false;
        std::optional<Value> value_;
        std::string text_;
        std::int32_t selectedUnit_ = MegabitsPerSecond;
        // The limit this value was made from, while its number and unit are unedited.
        Core::Types::Network::OptionalBandwidth exact_;
    };
}
