#pragma once

// Reads UTF-8, a byte at a time or a whole character from a buffer, by one rule. A lead byte fixes
// the length of its sequence and the range its second byte must lie in; that range rules out
// overlong forms, encoded surrogates and values past U+10FFFF at the second byte, so a sequence
// that takes every byte it asks for is always a character. What is not a character is read in
// broken pieces, each one U+FFFD: a byte that no sequence starts with is a piece by itself, and a
// sequence that a byte cannot continue (or that the input ends inside of) is one piece up to that
// byte, which is then read afresh.

#include "HAL/Platform.h"

#include <array>

class FUtf8Decoder
{
public:
    /** What a byte given to Take did. */
    enum class EStep : uint8
    {
        /** Taken: it starts or continues a sequence that waits for more bytes. */
        Waiting,
        /** Taken: it ends a character (an ASCII byte is one by itself), written to the code point. */
        Character,
        /** Taken: no sequence starts with it, so it is a broken piece of its own. */
        Broken,
        /** Not taken: it cannot continue the waiting sequence, which is a broken piece; read it again. */
        BrokenBefore,
    };

    /** What a byte asks for when a sequence starts with it. */
    struct FLead
    {
        /** The sequence's length in bytes: 1 for ASCII, 0 when no sequence starts with the byte. */
        uint8 Length;
        /** The range the sequence's second byte must lie in. */
        uint8 SecondLow;
        uint8 SecondHigh;
        /** The bits of the byte that belong to the code point. */
        uint8 Bits;
    };

    /** Takes the next byte of the input; a code point in OutCodePoint when it ends a character. */
    EStep Take(uint8 Byte, uint32& OutCodePoint)
    {
        if (Remaining == 0)
        {
            const FLead& Lead = Leads[Byte];
            if (Lead.Length == 1)
            {
                OutCodePoint = Byte;
                return EStep::Character;
            }
            if (Lead.Length == 0)
            {
                return EStep::Broken;
            }
            CodePoint = Byte & Lead.Bits;
            Remaining = static_cast<uint8>(Lead.Length - 1);
            NextLow = Lead.SecondLow;
            NextHigh = Lead.SecondHigh;
            return EStep::Waiting;
        }
        if (Byte < NextLow || Byte > NextHigh)
        {
            Remaining = 0;
            return EStep::BrokenBefore;
        }
        CodePoint = (CodePoint << 6) | (Byte & 0x3Fu);
        NextLow = 0x80;
        NextHigh = 0xBF;
        if (--Remaining != 0)
        {
            return EStep::Waiting;
        }
        OutCodePoint = CodePoint;
        return EStep::Character;
    }

    /** Whether a sequence waits for more bytes. */
    bool IsWaiting() const { return Remaining != 0; }

    /**
     * The input ends: a sequence it ended inside of is a broken piece, and is forgotten. Returns
     * whether there was one.
     */
    bool End()
    {
        const bool bWasWaiting = Remaining != 0;
        Remaining = 0;
        return bWasWaiting;
    }

    /** Forgets a waiting sequence without reading it as anything. */
    void Reset() { Remaining = 0; }

    /**
     * The length of the character at the start of Bytes (Count of them, at least one), its code
     * point in OutCodePoint; 0 when they start with a broken piece or a sequence that Count cuts.
     */
    static int32 DecodeWhole(const uint8* Bytes, int32 Count, uint32& OutCodePoint)
    {
        // Each length is a branch of its own that returns its own constant: a walk through a
        // buffer then advances as the predicted branch says, instead of waiting on the table's
        // load for every character.
        const FLead& Lead = Leads[Bytes[0]];
        switch (Lead.Length)
        {
        case 1:
            OutCodePoint = Bytes[0];
            return 1;
        case 2:
            if (Count < 2 || !IsSecondOf(Lead, Bytes[1]))
            {
                return 0;
            }
            OutCodePoint = ((Bytes[0] & Lead.Bits) << 6) | (Bytes[1] & 0x3Fu);
            return 2;
        case 3:
            if (Count < 3 || !IsSecondOf(Lead, Bytes[1]) || !IsContinuation(Bytes[2]))
            {
                return 0;
            }
            OutCodePoint = ((Bytes[0] & Lead.Bits) << 12) | ((Bytes[1] & 0x3Fu) << 6) | (Bytes[2] & 0x3Fu);
            return 3;
        case 4:
            if (Count < 4 || !IsSecondOf(Lead, Bytes[1]) || !IsContinuation(Bytes[2]) || !IsContinuation(Bytes[3]))
            {
                return 0;
            }
            OutCodePoint = ((Bytes[0] & Lead.Bits) << 18) | ((Bytes[1] & 0x3Fu) << 12) | ((Bytes[2] & 0x3Fu) << 6) |
                           (Bytes[3] & 0x3Fu);
            return 4;
        default:
            return 0;
        }
    }

private:
    static bool IsSecondOf(const FLead& Lead, uint8 Byte) { return Byte >= Lead.SecondLow && Byte <= Lead.SecondHigh; }
    static bool IsContinuation(uint8 Byte) { return (Byte & 0xC0) == 0x80; }

    /** The lead bytes by kind; every byte not listed starts no sequence. */
    struct FLeadRange
    {
        uint8 First;
        uint8 Last;
        FLead Lead;
    };
    static constexpr FLeadRange LeadRanges[] = {
        {0x00, 0x7F, {1, 0x00, 0x00, 0x7F}},
        {0xC2, 0xDF, {2, 0x80, 0xBF, 0x1F}},
        {0xE0, 0xE0, {3, 0xA0, 0xBF, 0x0F}}, // past the overlong forms
        {0xE1, 0xEC, {3, 0x80, 0xBF, 0x0F}},
        {0xED, 0xED, {3, 0x80, 0x9F, 0x0F}}, // short of the surrogates
        {0xEE, 0xEF, {3, 0x80, 0xBF, 0x0F}},
        {0xF0, 0xF0, {4, 0x90, 0xBF, 0x07}}, // past the overlong forms
        {0xF1, 0xF3, {4, 0x80, 0xBF, 0x07}},
        {0xF4, 0xF4, {4, 0x80, 0x8F, 0x07}}, // up to U+10FFFF
    };
    static constexpr std::array<FLead, 256> MakeLeads()
    {
        std::array<FLead, 256> Table{};
        for (const FLeadRange& Range : LeadRanges)
        {
            for (int32 Byte = Range.First; Byte <= Range.Last; ++Byte)
            {
                Table[static_cast<SIZE_T>(Byte)] = Range.Lead;
            }
        }
        return Table;
    }
    /** What each byte asks for, from LeadRanges. */
    static const std::array<FLead, 256> Leads;

    /** The waiting sequence: its code point so far, the bytes it still needs, the next one's range. */
    uint32 CodePoint = 0;
    uint8 Remaining = 0;
    uint8 NextLow = 0x80;
    uint8 NextHigh = 0xBF;
};

inline constexpr std::array<FUtf8Decoder::FLead, 256> FUtf8Decoder::Leads = FUtf8Decoder::MakeLeads();
