// The colours a glyph is drawn in, through the caches that spare resolving them: a palette
// rendition drawn in before, a palette changed between two glyphs of one rendition, more
// renditions than the caches hold, and the payload's table of colour pairs as it grows.

#include "Colors/QuorvinColorPalettes.h"
#include "Support/QVSameBits.h"
#include "TerminalEmulatorFixture.h"

#include <string>

namespace
{
/** The bytes in one buffer, as a host program writes them (whole sequences dispatched at once). */
void FeedWhole(UQVTestTerminalEmulator& Emulator, const std::string& Bytes)
{
    Emulator.ParseUTF8(reinterpret_cast<const uint8*>(Bytes.data()), static_cast<int32>(Bytes.size()));
}

/** A direct colour's channel byte as the colour it stands for. */
float Channel(int32 Byte)
{
    const uint8 Value = static_cast<uint8>(Byte);
    return FLinearColor::FromSRGBColor(FColor(Value, Value, Value)).R;
}
} // namespace

TEST_F(FQVTerminalEmulatorTest, APaletteChangeRecoloursTheNextGlyphOfTheSameRendition)
{
    FeedWhole(*Emulator, "\x1b[31;44mA");
    TMap<FName, FLinearColor> Custom;
    Custom.Add(FName(TEXT("Red")), FLinearColor(0.5f, 0.25f, 0.125f, 1.0f));
    Emulator->SetColorPalette(Custom);
    FeedWhole(*Emulator, "B\x1b[32mC\x1b[31mD");
    const TArray<FQuorvinCell> Cells = QVTerminalEmulatorTest::SetCells(Emulator->GetPendingVTEmuPayload().Get());
    ASSERT_EQ(Cells.Num(), 4);
    const FLinearColor OldRed = UQuorvinColorPalettes::GetColorPalette(EQuorvinColorPalette::CGA)[FName(TEXT("Red"))];
    EXPECT_TRUE(SameBits(Cells[0].FGColor, OldRed));
    for (const int32 Index : {1, 3})
    {
        EXPECT_TRUE(SameBits(Cells[Index].FGColor, FLinearColor(0.5f, 0.25f, 0.125f, 1.0f))) << Index;
        EXPECT_TRUE(SameBits(Cells[Index].BGColor, Emulator->GetColor(4, false))) << Index;
    }
    EXPECT_TRUE(SameBits(Cells[2].FGColor, Emulator->GetColor(2, false)));
}

// Every palette rendition (16 x 16 colours, bold, inverse: more than the caches' entries, so they
// evict each other) and true colours between them, in several payloads: each glyph is recorded in
// the colours its rendition stands for.
TEST_F(FQVTerminalEmulatorTest, EveryRenditionDrawsInItsOwnColoursThroughTheCaches)
{
    struct FExpected
    {
        FLinearColor Foreground;
        FLinearColor Background;
    };
    for (int32 Payload = 0; Payload < 3; ++Payload)
    {
        std::string Output;
        TArray<FExpected> Expected;
        for (int32 Step = 0; Step < 2500; ++Step)
        {
            // A walk that returns to renditions after others have taken their entries.
            const int32 Rendition = (Step * 97 + Payload * 13) % 1024;
            const int32 Foreground = Rendition % 16;
            const int32 Background = (Rendition / 16) % 16;
            const bool bBold = (Rendition / 256) % 2 != 0;
            const bool bInverse = (Rendition / 512) % 2 != 0;
            // Entry 0 every other step as the default background (49), which shares it with black (40).
            const bool bDefaultBackground = Background == 0 && Step % 2 != 0;
            Output += "\x1b[0;" + std::to_string(Foreground < 8 ? 30 + Foreground : 90 + Foreground - 8) + ";" +
                      std::to_string(bDefaultBackground ? 49 : Background < 8 ? 40 + Background : 100 + Background - 8) +
                      (bBold ? ";1" : "") + (bInverse ? ";7" : "") + "mx";
            FLinearColor Fore = Emulator->GetColor(Foreground, bBold);
            FLinearColor Back = Emulator->GetColor(Background, false);
            if (bInverse)
            {
                Swap(Fore, Back);
            }
            else if (bDefaultBackground)
            {
                // The default background: no colour, the terminal's own shows.
                Back = FLinearColor::Transparent;
            }
            Expected.Add({Fore, Back});
            if (Step % 5 == 4)
            {
                // A true colour foreground over the rendition's background.
                const int32 Red = Step % 256;
                const int32 Green = Step / 256 % 256;
                Output += "\x1b[38;2;" + std::to_string(Red) + ";" + std::to_string(Green) + ";7my";
                if (!bInverse)
                {
                    Expected.Add({FLinearColor(Channel(Red), Channel(Green), Channel(7), 1.0f), Back});
                }
                else
                {
                    Expected.Add({FLinearColor(Channel(Red), Channel(Green), Channel(7), 1.0f), Fore});
                    Swap(Expected.Last().Foreground, Expected.Last().Background);
                }
            }
        }
        Emulator->ResetForTest();
        FeedWhole(*Emulator, Output);
        const TArray<FQuorvinCell> Cells = QVTerminalEmulatorTest::SetCells(Emulator->GetPendingVTEmuPayload().Get());
        ASSERT_EQ(Cells.Num(), Expected.Num());
        for (int32 Index = 0; Index < Cells.Num(); ++Index)
        {
            ASSERT_TRUE(SameBits(Cells[Index].FGColor, Expected[Index].Foreground)) << "payload " << Payload << " glyph " << Index;
            ASSERT_TRUE(SameBits(Cells[Index].BGColor, Expected[Index].Background)) << "payload " << Payload << " glyph " << Index;
        }
    }
}

// Bold brightens 31 but not 38;5;1, though both stand for palette entry 1: a rendition drawn in
// before must not lend its brightened colours to the other. Between them, colours of the cube and
// the grey ramp, and a return to renditions cached before.
TEST_F(FQVTerminalEmulatorTest, TableColoursAndPaletteRenditionsKeepTheirOwnColoursThroughTheCaches)
{
    FeedWhole(*Emulator, "\x1b[1;31mA\x1b[38;5;1mB\x1b[31mC\x1b[38;5;1mD\x1b[38;5;196mE\x1b[38;5;232mF\x1b[38;5;1mG"
                         "\x1b[38;5;9mH\x1b[22mI\x1b[1;38;5;244mJ\x1b[31mK\x1b[7mL\x1b[38;5;1mM\x1b[48;5;16mN\x1b[48;5;0mO");
    const FLinearColor Red = Emulator->ColorPalette[1];
    const FLinearColor BrightRed = Emulator->ColorPalette[9];
    const FLinearColor Black = Emulator->ColorPalette[0];
    // The default background (palette entry 0): no colour, the terminal's own shows; under inverse
    // its entry is the glyph's colour.
    const FLinearColor None = FLinearColor::Transparent;
    const FLinearColor CubeRed = FLinearColor::FromSRGBColor(FColor(255, 0, 0));
    const FLinearColor CubeBlack = FLinearColor::FromSRGBColor(FColor(0, 0, 0));
    const FLinearColor FirstGrey = FLinearColor::FromSRGBColor(FColor(8, 8, 8));
    const FLinearColor MiddleGrey = FLinearColor::FromSRGBColor(FColor(128, 128, 128));
    const struct
    {
        FLinearColor Foreground;
        FLinearColor Background;
    } Expected[] = {
        {BrightRed, None}, {Red, None},       {BrightRed, None}, {Red, None},       {CubeRed, None},
        {FirstGrey, None}, {Red, None},       {BrightRed, None}, {BrightRed, None}, {MiddleGrey, None},
        {BrightRed, None}, {Black, BrightRed}, {Black, Red},     {CubeBlack, Red},  {Black, Red},
    };
    const TArray<FQuorvinCell> Cells = QVTerminalEmulatorTest::SetCells(Emulator->GetPendingVTEmuPayload().Get());
    ASSERT_EQ(Cells.Num(), static_cast<int32>(std::size(Expected)));
    for (int32 Index = 0; Index < Cells.Num(); ++Index)
    {
        EXPECT_TRUE(SameBits(Cells[Index].FGColor, Expected[Index].Foreground)) << "glyph " << static_cast<char>('A' + Index);
        EXPECT_TRUE(SameBits(Cells[Index].BGColor, Expected[Index].Background)) << "glyph " << static_cast<char>('A' + Index);
    }
}
