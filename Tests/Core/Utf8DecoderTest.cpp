// The UTF-8 decoder's one rule, read three ways: a byte at a time (what a stream of pieces comes
// down to), a whole buffer through the string conversion, and a whole character from a buffer
// (what a fast path takes), which must agree with the byte-at-a-time reading at every character's
// start, and see a character that the buffer's end cuts as no character yet.

#include "Common/QvUtf8Cases.h"
#include "Containers/StringConv.h"
#include "Containers/Utf8Decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr char32_t R = 0xFFFD;

/** A character or broken piece read a byte at a time, and the bytes it began at. */
struct FPiece
{
    size_t Start;
    size_t Length;
    /** Whether it is a character, not a broken piece. */
    bool bCharacter;
    char32_t CodePoint;
};

std::vector<FPiece> ReadByteByByte(const std::string& Bytes)
{
    std::vector<FPiece> Pieces;
    FUtf8Decoder Decoder;
    size_t Start = 0;
    for (size_t Index = 0; Index < Bytes.size();)
    {
        uint32 CodePoint = 0;
        switch (Decoder.Take(static_cast<uint8>(Bytes[Index]), CodePoint))
        {
        case FUtf8Decoder::EStep::Waiting:
            ++Index;
            break;
        case FUtf8Decoder::EStep::Character:
            ++Index;
            Pieces.push_back({Start, Index - Start, true, CodePoint});
            Start = Index;
            break;
        case FUtf8Decoder::EStep::Broken:
            ++Index;
            Pieces.push_back({Start, Index - Start, false, R});
            Start = Index;
            break;
        case FUtf8Decoder::EStep::BrokenBefore:
            // The byte is not taken: it is read again.
            Pieces.push_back({Start, Index - Start, false, R});
            Start = Index;
            break;
        }
        EXPECT_EQ(Decoder.IsWaiting(), Start < Index);
    }
    if (Decoder.End())
    {
        Pieces.push_back({Start, Bytes.size() - Start, false, R});
    }
    EXPECT_FALSE(Decoder.IsWaiting());
    EXPECT_FALSE(Decoder.End()) << "a second end finds nothing waiting";
    return Pieces;
}

std::u32string CodePointsOf(const std::vector<FPiece>& Pieces)
{
    std::u32string Text;
    for (const FPiece& Piece : Pieces)
    {
        Text += Piece.CodePoint;
    }
    return Text;
}

std::u32string ReadWhole(const std::string& Bytes)
{
    std::u32string Text;
    const char* End = Bytes.data() + Bytes.size();
    for (const char* It = Bytes.data(); It < End;)
    {
        Text += static_cast<char32_t>(StringConv::DecodeUtf8(It, End));
    }
    return Text;
}
} // namespace

TEST(Utf8Decoder, EveryCaseReadsAsItsCharactersWholeAndAByteAtATime)
{
    for (const QvTest::FUtf8Case& Case : QvTest::Utf8Cases())
    {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(CodePointsOf(ReadByteByByte(Case.Bytes)), Case.Characters) << "a byte at a time";
        EXPECT_EQ(ReadWhole(Case.Bytes), Case.Characters) << "whole";
    }
}

TEST(Utf8Decoder, AWholeCharacterFromABufferIsWhatTheByteAtATimeReadingFindsThere)
{
    for (const QvTest::FUtf8Case& Case : QvTest::Utf8Cases())
    {
        SCOPED_TRACE(Case.Name);
        const uint8* Bytes = reinterpret_cast<const uint8*>(Case.Bytes.data());
        const int32 Count = static_cast<int32>(Case.Bytes.size());
        for (const FPiece& Piece : ReadByteByByte(Case.Bytes))
        {
            uint32 CodePoint = 0;
            const int32 Length = FUtf8Decoder::DecodeWhole(Bytes + Piece.Start, Count - static_cast<int32>(Piece.Start), CodePoint);
            if (!Piece.bCharacter)
            {
                EXPECT_EQ(Length, 0) << "broken piece at " << Piece.Start;
                continue;
            }
            EXPECT_EQ(Length, static_cast<int32>(Piece.Length)) << "at " << Piece.Start;
            EXPECT_EQ(CodePoint, static_cast<uint32>(Piece.CodePoint)) << "at " << Piece.Start;
            // A buffer that ends inside the character holds no character yet.
            for (int32 Cut = 1; Cut < Length; ++Cut)
            {
                EXPECT_EQ(FUtf8Decoder::DecodeWhole(Bytes + Piece.Start, Cut, CodePoint), 0) << "at " << Piece.Start << " cut to " << Cut;
            }
        }
    }
}

// Every lead byte with every second byte: a character's sequence exactly when the second byte lies
// in the lead's range, which is where the value is neither overlong, nor a surrogate, nor past
// U+10FFFF. Checked against the values themselves, so that a wrong range in the table shows.
TEST(Utf8Decoder, ASecondByteContinuesExactlyTheSequencesThatAreCharacters)
{
    static const uint32 Smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    for (uint32 Lead = 0xC0; Lead <= 0xFF; ++Lead)
    {
        const int32 Length = Lead < 0xE0 ? 2 : Lead < 0xF0 ? 3 : Lead < 0xF8 ? 4 : 0;
        bool bCharacters[256] = {};
        bool bAny = false;
        for (uint32 Second = 0x80; Length > 0 && Second <= 0xBF; ++Second)
        {
            // The values the two bytes can begin, from the smallest bytes after them to the largest.
            const uint32 Low = ((Lead & (0x7Fu >> Length)) << (6 * (Length - 1))) | ((Second & 0x3Fu) << (6 * (Length - 2)));
            const uint32 High = Low | ((1u << (6 * (Length - 2))) - 1u);
            bCharacters[Second] = Low >= Smallest[Length] && High <= 0x10FFFF && !(Low >= 0xD800 && High <= 0xDFFF);
            bAny = bAny || bCharacters[Second];
        }
        uint32 CodePoint = 0;
        FUtf8Decoder Lone;
        if (!bAny)
        {
            // Every sequence it could start is overlong or past U+10FFFF, or it starts none.
            EXPECT_EQ(Lone.Take(static_cast<uint8>(Lead), CodePoint), FUtf8Decoder::EStep::Broken) << std::hex << Lead;
            continue;
        }
        for (uint32 Second = 0x00; Second <= 0xFF; ++Second)
        {
            FUtf8Decoder Decoder;
            ASSERT_EQ(Decoder.Take(static_cast<uint8>(Lead), CodePoint), FUtf8Decoder::EStep::Waiting) << std::hex << Lead;
            const FUtf8Decoder::EStep Expected = !bCharacters[Second] ? FUtf8Decoder::EStep::BrokenBefore
                                                 : Length == 2        ? FUtf8Decoder::EStep::Character
                                                                      : FUtf8Decoder::EStep::Waiting;
            EXPECT_EQ(Decoder.Take(static_cast<uint8>(Second), CodePoint), Expected) << std::hex << Lead << " " << Second;
        }
    }
}

TEST(Utf8Decoder, AResetForgetsAWaitingSequence)
{
    FUtf8Decoder Decoder;
    uint32 CodePoint = 0;
    EXPECT_EQ(Decoder.Take(0xE2, CodePoint), FUtf8Decoder::EStep::Waiting);
    Decoder.Reset();
    EXPECT_FALSE(Decoder.IsWaiting());
    EXPECT_FALSE(Decoder.End());
    // What follows is read afresh: a continuation byte now stands alone.
    EXPECT_EQ(Decoder.Take(0x82, CodePoint), FUtf8Decoder::EStep::Broken);
    EXPECT_EQ(Decoder.Take('x', CodePoint), FUtf8Decoder::EStep::Character);
    EXPECT_EQ(CodePoint, static_cast<uint32>('x'));
}
