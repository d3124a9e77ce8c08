// UTF-8 that comes in pieces, decoded into text: the same text as the general conversion of the
// whole, wherever the pieces are cut and wherever a character leaves the ASCII runs read eight
// bytes at a time; a character cut between pieces comes whole with the piece that completes it.

#include "Common/QvUtf8Cases.h"
#include "Utils/QVUTF8TextDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
FString General(const std::string& Bytes)
{
    return FString::FromUTF8(Bytes);
}

/** Bytes decoded in pieces of the given lengths (the last piece takes the rest), then finished. */
FString DecodeInPieces(const std::string& Bytes, const std::vector<size_t>& Cuts)
{
    FQVUTF8TextDecoder Decoder;
    FString Text;
    size_t Start = 0;
    for (const size_t Cut : Cuts)
    {
        Decoder.Decode(reinterpret_cast<const uint8*>(Bytes.data()) + Start, static_cast<int32>(Cut - Start), Text);
        Start = Cut;
    }
    Decoder.Decode(reinterpret_cast<const uint8*>(Bytes.data()) + Start, static_cast<int32>(Bytes.size() - Start), Text);
    Decoder.Finish(Text);
    return Text;
}
} // namespace

TEST(UTF8TextDecoder, EveryCharacterDecodesAsTheGeneralConversionWhereverItIsCut)
{
    // Characters at each edge of the one- to four-byte forms, and bytes that are not UTF-8: a
    // stray continuation, a lead never valid, an overlong form, an encoded surrogate, a lead
    // whose continuation never comes.
    const std::string Characters[] = {std::string(1, '\0'), "\x1b", "\x7f", "\xc2\x80", "\xc3\xa9", "\xdf\xbf", "\xe0\xa0\x80",
                                      "\xe2\x82\xac", "\xef\xbf\xbd", "\xf0\x90\x80\x80", "\xf0\x9f\x98\x80",
                                      "\xf4\x8f\xbf\xbf", "\x80", "\xff", "\xc0\xaf", "\xed\xa0\x80", "\xe2\x82"};
    for (const std::string& Character : Characters)
    {
        for (size_t Before = 0; Before <= 17; ++Before)
        {
            const std::string Bytes = std::string(Before, 'a') + Character + std::string(9, 'z');
            const FString Expected = General(Bytes);
            // Whole, then cut at every byte (a character's own bytes too), then a byte at a time.
            EXPECT_EQ(DecodeInPieces(Bytes, {}), Expected) << Before;
            for (size_t Cut = 1; Cut < Bytes.size(); ++Cut)
            {
                EXPECT_EQ(DecodeInPieces(Bytes, {Cut}), Expected) << Before << " cut at " << Cut;
            }
            FQVUTF8TextDecoder Decoder;
            FString Text;
            for (const char Byte : Bytes)
            {
                Decoder.Decode(reinterpret_cast<const uint8*>(&Byte), 1, Text);
            }
            EXPECT_FALSE(Decoder.Finish(Text));
            EXPECT_EQ(Text, Expected) << Before << " a byte at a time";
        }
    }
}

TEST(UTF8TextDecoder, AnIncompleteCharacterWaitsForItsLastByteAndTheEndShowsIt)
{
    FQVUTF8TextDecoder Decoder;
    FString Text;
    Decoder.Decode(reinterpret_cast<const uint8*>("ab\xf0\x9f"), 4, Text);
    EXPECT_EQ(Text, FString(TEXT("ab")));
    EXPECT_TRUE(Decoder.IsHolding());
    // Pieces that bring nothing (a reader's empty reads) change nothing.
    Decoder.Decode(nullptr, 0, Text);
    Decoder.Decode(reinterpret_cast<const uint8*>("\x98"), 1, Text);
    EXPECT_EQ(Text, FString(TEXT("ab")));
    Decoder.Decode(reinterpret_cast<const uint8*>("\x80!"), 2, Text);
    EXPECT_EQ(Text, FString(TEXT("ab\U0001F600!")));
    EXPECT_FALSE(Decoder.IsHolding());
    EXPECT_FALSE(Decoder.Finish(Text));

    Decoder.Decode(reinterpret_cast<const uint8*>("x\xe2\x82"), 3, Text);
    EXPECT_TRUE(Decoder.Finish(Text));
    EXPECT_EQ(Text, FString(TEXT("ab\U0001F600!x\ufffd")));
    EXPECT_FALSE(Decoder.IsHolding());
}

TEST(UTF8TextDecoder, EveryCaseReadsAsItsCharactersWholeCutAndAByteAtATime)
{
    for (const QvTest::FUtf8Case& Case : QvTest::Utf8Cases())
    {
        SCOPED_TRACE(Case.Name);
        FString Expected;
        for (const char32_t Character : Case.Characters)
        {
            Expected += FString::FromCodePoint(Character);
        }
        EXPECT_EQ(DecodeInPieces(Case.Bytes, {}), Expected) << "whole";
        for (size_t Cut = 1; Cut < Case.Bytes.size(); ++Cut)
        {
            EXPECT_EQ(DecodeInPieces(Case.Bytes, {Cut}), Expected) << "cut at " << Cut;
        }
        std::vector<size_t> EveryByte;
        for (size_t Cut = 1; Cut < Case.Bytes.size(); ++Cut)
        {
            EveryByte.push_back(Cut);
        }
        EXPECT_EQ(DecodeInPieces(Case.Bytes, EveryByte), Expected) << "a byte at a time";
    }
}

// A broken piece is text as soon as a byte shows it broken: a piece that ends on bytes no character
// can continue holds nothing back for the next one.
TEST(UTF8TextDecoder, APieceEndingOnBrokenBytesHoldsNothingBack)
{
    const struct
    {
        const char* Name;
        std::string Bytes;
        const TCHAR* Text;
    } Cases[] = {
        {"a lead no sequence starts with", "a\xF5", TEXT("a\uFFFD")},
        {"an overlong lead", "a\xC0", TEXT("a\uFFFD")},
        {"a second byte out of its lead's range", "a\xE0\x80", TEXT("a\uFFFD\uFFFD")},
        {"a surrogate's second byte", "a\xED\xA0", TEXT("a\uFFFD\uFFFD")},
        {"a lead after a lead", "a\xE2\xF0\x9F", TEXT("a\uFFFD")},
    };
    for (const auto& Case : Cases)
    {
        FQVUTF8TextDecoder Decoder;
        FString Text;
        Decoder.Decode(reinterpret_cast<const uint8*>(Case.Bytes.data()), static_cast<int32>(Case.Bytes.size()), Text);
        EXPECT_EQ(Text, FString(Case.Text)) << Case.Name;
    }
}
