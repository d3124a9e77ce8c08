#pragma once

#include "Containers/StringConv.h"
#include "CoreMinimal.h"

/**
 * Joins UTF-16 units that arrive one at a time, or split between texts, into characters: a
 * character beyond 16 bits comes as two halves (a keyboard's character events, a text cut after
 * its first half), and each half converted alone would become a U+FFFD of its own. The first half
 * is held until the next unit; a half without its partner becomes one U+FFFD.
 */
class FQVSurrogateJoiner
{
public:
    /**
     * Takes one unit and writes the characters it completes to Out, returning how many: none while
     * a first half waits, one usually, two when a first half was left without its partner (its
     * U+FFFD, then the unit's own character).
     */
    int32 Feed(TCHAR Unit, uint32 (&Out)[2])
    {
        if (HeldHalf != 0 && StringConv::IsLowSurrogate(Unit))
        {
            Out[0] = 0x10000 + ((static_cast<uint32>(HeldHalf) - 0xD800) << 10) + (static_cast<uint32>(Unit) - 0xDC00);
            HeldHalf = 0;
            return 1;
        }
        int32 Count = 0;
        if (HeldHalf != 0)
        {
            Out[Count++] = StringConv::ReplacementChar;
            HeldHalf = 0;
        }
        if (StringConv::IsHighSurrogate(Unit))
        {
            HeldHalf = Unit;
            return Count;
        }
        Out[Count++] = StringConv::IsLowSurrogate(Unit) ? StringConv::ReplacementChar : static_cast<uint32>(Unit);
        return Count;
    }

    /** Whether a first half waits for its partner. */
    bool IsHolding() const { return HeldHalf != 0; }
    /** Forgets a waiting first half. */
    void Reset() { HeldHalf = 0; }

private:
    TCHAR HeldHalf = 0;
};
