/*
 * The whole value is one int64 tick count; every constructor and factory converts into it, and
 * arithmetic and ordering are plain integer operations on that field.
 */
#pragma once

// A signed length of time in ticks of 100 nanoseconds.

#include "HAL/Platform.h"

#include <compare>

namespace ETimespan
{
inline constexpr int64 TicksPerMicrosecond = 10;
inline constexpr int64 TicksPerMillisecond = 10000;
inline constexpr int64 TicksPerSecond = 10000000;
inline constexpr int64 TicksPerMinute = 600000000;
inline constexpr int64 TicksPerHour = 36000000000;
inline constexpr int64 TicksPerDay = 864000000000;
} // namespace ETimespan

struct FTimespan
{
    constexpr FTimespan() = default;
    constexpr explicit FTimespan(int64 InTicks) : Ticks(InTicks) {}
    // Each int32 part is multiplied by an int64 constant, so the sum is computed in int64; parts
    // may be negative, so (1, -30, 0) gives 36000000000 - 18000000000 = 18000000000 ticks, thirty
    // minutes.
    constexpr FTimespan(int32 Hours, int32 Minutes, int32 Seconds)
        : Ticks(Hours * ETimespan::TicksPerHour + Minutes * ETimespan::TicksPerMinute +
                Seconds * ETimespan::TicksPerSecond)
    {
    }

    // The cast truncates toward zero, so less than one tick is dropped: 0.00000015 s is 1.5 ticks
    // and becomes 1, and -0.00000015 s becomes -1.
    static constexpr FTimespan FromSeconds(double Seconds)
    {
        return FTimespan(static_cast<int64>(Seconds * ETimespan::TicksPerSecond));
    }
    static constexpr FTimespan FromMilliseconds(double Milliseconds)
    {
        return FTimespan(static_cast<int64>(Milliseconds * ETimespan::TicksPerMillisecond));
    }
    static constexpr FTimespan FromMinutes(double Minutes)
    {
        return FTimespan(static_cast<int64>(Minutes * ETimespan::TicksPerMinute));
    }
    static constexpr FTimespan FromHours(double Hours)
    {
        return FTimespan(static_cast<int64>(Hours * ETimespan::TicksPerHour));
    }
    static constexpr FTimespan Zero() { return FTimespan(0); }

    constexpr int64 GetTicks() const { return Ticks; }
    // Divides as double, so 15000000 ticks gives 1.5 rather than a whole number of seconds.
    constexpr double GetTotalSeconds() const { return static_cast<double>(Ticks) / ETimespan::TicksPerSecond; }
    constexpr double GetTotalMilliseconds() const
    {
        return static_cast<double>(Ticks) / ETimespan::TicksPerMillisecond;
    }
    constexpr bool IsZero() const { return Ticks == 0; }

    constexpr FTimespan operator+(FTimespan Other) const { return FTimespan(Ticks + Other.Ticks); }
    constexpr FTimespan operator-(FTimespan Other) const { return FTimespan(Ticks - Other.Ticks); }
    constexpr FTimespan operator-() const { return FTimespan(-Ticks); }
    // Ticks is the only member, so the defaulted comparison orders and equates spans by tick count
    // alone.
    constexpr auto operator<=>(const FTimespan&) const = default;

private:
    // Defaults to zero, so a default-made span equals Zero() and IsZero() is true.
    int64 Ticks = 0;
};
