/*
 * Converts between a bandwidth in bits per second and the check box, number, text and unit that a
 * limit editor shows. FromBandwidth fills every field from a limit and keeps that limit in exact_.
 * The setters edit the fields, and any real change of number or unit goes through SetNumber, which
 * drops exact_. ToBandwidth then returns exact_ while it survives, otherwise the number times its
 * unit's factor, and FromEditor runs this whole path for one confirmed editor.
 */
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Users/BitRateValue.h"

#include "Pal/RuntimeException.h"

#include <string>

namespace Vantorel::Applications::TolvanrixModel
{
    using Core::Types::Network::BandwidthBitsPerSecond;
    using Core::Types::Network::CheckBandwidthPositive;
    using Core::Types::Network::OptionalBandwidth;

    namespace
    {
        constexpr std::int64_t BitsPerMegabit = 1000000;
        constexpr std::int64_t MegabitsPerGigabit = 1000;

        // Bits per second in one of the unit: 1,000,000 for megabits and 1,000,000,000 for
        // gigabits. Any other unit gives 0, which ToBandwidth rejects through
        // CheckBandwidthPositive.
        std::int64_t FactorOf(std::int32_t unit)
        {
            switch (unit)
            {
            case BitRateValue::MegabitsPerSecond:
                return BitsPerMegabit;
            case BitRateValue::GigabitsPerSecond:
                return BitsPerMegabit * MegabitsPerGigabit;
            default:
                return 0;
            }
        }
    }

    BitRateValue BitRateValue::FromBandwidth(const OptionalBandwidth& bandwidth)
    {
        BitRateValue result;
        if (!bandwidth)
            return result;
        // Integer division rounds down, so 1,500,000 bit/s gives 1 Mbit/s and 500,000 bit/s gives
        // 0.
        Value value{bandwidth->GetValue() / BitsPerMegabit, MegabitsPerSecond};
        // Only whole gigabits: 2.5 Gbit/s shown as "2" would lower the limit at the first edit.
        if (value.number > MegabitsPerGigabit && value.number % MegabitsPerGigabit == 0)
        {
            // For example, 3000 Mbit/s becomes 3 Gbit/s. Exactly 1000 stays 1000 Mbit/s, because
            // the test is strictly above.
            value.number /= MegabitsPerGigabit;
            value.unit = GigabitsPerSecond;
        }
        result.enabled_ = true;
        result.value_ = value;
        result.text_ = std::to_string(value.number);
        result.selectedUnit_ = value.unit;
        result.exact_ = bandwidth;
        return result;
    }

    OptionalBandwidth BitRateValue::FromEditor(const OptionalBandwidth& shown, bool limited, const std::string& text,
                                               std::int32_t unit)
    {
        if (!limited)
            return std::nullopt;
        BitRateValue value = FromBandwidth(shown);
        value.SetEnabled(true);
        // Each setter drops the exact limit only when it changes something.
        value.SetSelectedUnit(unit);
        // The text is read in the unit just chosen. A text and unit equal to the shown ones change
        // nothing, so the exact limit survives.
        value.SetBitRateString(text);
        if (!value.GetValue())
            Pal::Throw("Empty bitrate string supplied.");
        return value.ToBandwidth();
    }

    OptionalBandwidth BitRateValue::ToBandwidth() const
    {
        if (!enabled_ || !value_)
            return std::nullopt;
        if (exact_)
            return exact_;
        CheckBandwidthPositive(value_->number);
        const std::int64_t factor = FactorOf(value_->unit);
        CheckBandwidthPositive(factor);
        std::int64_t bitsPerSecond = 0;
        // For example, 3 Gbit/s is 3 × 1,000,000,000 = 3,000,000,000 bit/s. A product past the
        // int64 range throws instead of wrapping.
        if (__builtin_mul_overflow(value_->number, factor, &bitsPerSecond))
            Pal::Throw("Bandwidth value is too large: ", value_->number);
        return BandwidthBitsPerSecond(bitsPerSecond);
    }

    bool BitRateValue::SetEnabled(bool enabled)
    {
        if (enabled_ == enabled)
            return false;
        enabled_ = enabled;
        return true;
    }

    bool BitRateValue::SetValue(const std::optional<Value>& value)
    {
        if (value_ == value)
            return false;
        SetNumber(value);
        text_ = value ? std::to_string(value->number) : std::string();
        if (value)
            selectedUnit_ = value->unit;
        return true;
    }

    bool BitRateValue::SetBitRateString(const std::string& text)
    {
        // This compares the text, not the number. "07" after "7" is a new text but the same
        // number, so SetNumber keeps the exact limit.
        if (text_ == text)
            return false;
        std::optional<Value> value;
        // std::stoll runs before anything is stored, so a throw leaves both text and number as
        // they were.
        if (!text.empty())
            value = Value{std::stoll(text), selectedUnit_};
        text_ = text;
        SetNumber(value);
        return true;
    }

    bool BitRateValue::SetSelectedUnit(std::int32_t unit)
    {
        if (selectedUnit_ == unit)
            return false;
        selectedUnit_ = unit;
        // The digits are kept, so 2 Gbit/s switched to megabits becomes 2 Mbit/s and the exact
        // limit goes.
        if (value_)
            SetNumber(Value{value_->number, unit});
        return true;
    }

    void BitRateValue::SetNumber(const std::optional<Value>& value)
    {
        if (value_ == value)
            return;
        value_ = value;
        exact_.reset();
    }
}
