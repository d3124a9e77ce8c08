// The run applet's output as UTF-8 for the emulator: the same bytes as the general conversion for
// every 16-bit character, wherever a character leaves the ASCII runs read eight at a time, and
// no bytes for text with a surrogate half (which goes to the emulator as 16-bit text instead).

#include "Containers/StringConv.h"
#include "ScreenObjects/Apps/QVRunChildProcessApp.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
FString Repeat(TCHAR Character, int32 Count)
{
    FString Text;
    for (int32 Index = 0; Index < Count; ++Index)
    {
        Text.AppendChar(Character);
    }
    return Text;
}

std::vector<uint8> GeneralBytes(const FString& Text)
{
    const FTCHARToUTF8 Bytes(*Text, Text.Len());
    const uint8* Data = reinterpret_cast<const uint8*>(Bytes.Get());
    return std::vector<uint8>(Data, Data + Bytes.Length());
}
} // namespace

TEST(RunChildProcessOutputUTF8, EveryCharacterEncodesAsTheGeneralConversionDoes)
{
    // Characters at each edge of the one-, two- and three-byte forms and next to the surrogates.
    const TCHAR Characters[] = {0x0000, 0x000A, 0x001B, 0x007F, 0x0080, 0x00E9, 0x07FF, 0x0800, 0x2500, 0xD7FF, 0xE000, 0xFFFD, 0xFFFF};
    // Placed at every offset of the eight-character groups, with ASCII before and after.
    TArray<uint8> Bytes;
    for (const TCHAR Character : Characters)
    {
        for (int32 Before = 0; Before <= 17; ++Before)
        {
            const FString Text = Repeat(TEXT('a'), Before) + FString::Chr(Character) + Repeat(TEXT('z'), 9);
            ASSERT_TRUE(UQVRunChildProcessApp::EncodeOutputAsUTF8(Text, Bytes)) << "U+" << static_cast<int>(Character) << " after " << Before;
            EXPECT_EQ(std::vector<uint8>(Bytes.GetData(), Bytes.GetData() + Bytes.Num()), GeneralBytes(Text))
                << "U+" << static_cast<int>(Character) << " after " << Before;
        }
    }
    // Empty text, and a long run of mixed text in one call after a longer one (the memory is reused).
    ASSERT_TRUE(UQVRunChildProcessApp::EncodeOutputAsUTF8(Repeat(TEXT('x'), 5000), Bytes));
    ASSERT_TRUE(UQVRunChildProcessApp::EncodeOutputAsUTF8(FString(), Bytes));
    EXPECT_EQ(Bytes.Num(), 0);
    FString Mixed;
    for (int32 Index = 0; Index < 300; ++Index)
    {
        Mixed += TEXT("line \x2502 caf\x00E9 ");
        Mixed += FString::FromInt(Index);
        Mixed += TEXT("\r\n");
    }
    ASSERT_TRUE(UQVRunChildProcessApp::EncodeOutputAsUTF8(Mixed, Bytes));
    EXPECT_EQ(std::vector<uint8>(Bytes.GetData(), Bytes.GetData() + Bytes.Num()), GeneralBytes(Mixed));
}

TEST(RunChildProcessOutputUTF8, TextWithASurrogateHalfIsRefusedWherever)
{
    TArray<uint8> Bytes;
    const FString Halves[] = {FString::Chr(0xD83D), FString::Chr(0xDE00), FString::Chr(0xDBFF), FString::Chr(0xDC00),
                              FString::Chr(0xD83D) + FString::Chr(0xDE00)};
    for (const FString& Half : Halves)
    {
        for (const int32 Before : {0, 7, 8, 16})
        {
            EXPECT_FALSE(UQVRunChildProcessApp::EncodeOutputAsUTF8(Repeat(TEXT('a'), Before) + Half + TEXT("tail"), Bytes))
                << "after " << Before;
            EXPECT_EQ(Bytes.Num(), 0);
        }
    }
}
