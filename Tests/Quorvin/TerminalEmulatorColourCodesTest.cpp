// The colour codes of a graphic rendition that take values of their own (38 and 48 with an index
// into the 256-colour table, or with red, green and blue): the colours of the glyphs printed after
// them, and the attributes and colours their values must leave alone, fed byte by byte and whole.

#include "Support/QVSameBits.h"
#include "TerminalEmulatorFixture.h"

#include <string>

namespace
{
/** A colour as the test expects it: the emulator's palette entry, or sRGB bytes. */
struct FColourOf
{
    int32 Entry = -1;
    FColor SRGB = FColor(0, 0, 0);
};
FColourOf Entry(int32 Index)
{
    return {Index, FColor(0, 0, 0)};
}
FColourOf Bytes(uint8 Red, uint8 Green, uint8 Blue)
{
    return {-1, FColor(Red, Green, Blue)};
}

FLinearColor Resolve(const UQVTestTerminalEmulator& Emulator, const FColourOf& Colour)
{
    return Colour.Entry >= 0 ? Emulator.ColorPalette[Colour.Entry] : FLinearColor::FromSRGBColor(Colour.SRGB);
}

std::string Describe(const FLinearColor& Colour)
{
    return std::to_string(Colour.R) + "," + std::to_string(Colour.G) + "," + std::to_string(Colour.B);
}

const std::string Esc = "\x1b";
/** Every case starts from a red foreground on green, so that a colour left alone shows. */
const std::string RedOnGreen = "\x1b[31;42m";
} // namespace

TEST_F(FQVTerminalEmulatorTest, TableAndDirectColoursColourTheGlyphsAndNoValueActsAsACode)
{
    const struct
    {
        const char* Name;
        std::string Bytes;
        FColourOf Foreground;
        FColourOf Background;
        bool bBold;
    } Cases[] = {
        // Palette entries: never inverse, bold or underline.
        {"38;5;7 is entry 7", Esc + "[38;5;7m", Entry(7), Entry(2), false},
        {"38;5;1 is entry 1", Esc + "[32;38;5;1m", Entry(1), Entry(2), false},
        {"38;5;12 is entry 12", Esc + "[38;5;12m", Entry(12), Entry(2), false},
        {"48;5;4 is entry 4", Esc + "[48;5;4m", Entry(1), Entry(4), false},
        {"48;5;15 is entry 15", Esc + "[48;5;15m", Entry(1), Entry(15), false},
        // The colour cube and the grey ramp, at their ends and between.
        {"38;5;41 from the cube", Esc + "[38;5;41m", Bytes(0, 215, 95), Entry(2), false},
        {"38;5;16, the cube's first", Esc + "[38;5;16m", Bytes(0, 0, 0), Entry(2), false},
        {"38;5;231, the cube's last", Esc + "[38;5;231m", Bytes(255, 255, 255), Entry(2), false},
        {"48;5;67 from the cube", Esc + "[48;5;67m", Entry(1), Bytes(95, 135, 175), false},
        {"38;5;232, the first grey", Esc + "[38;5;232m", Bytes(8, 8, 8), Entry(2), false},
        {"38;5;244, a grey", Esc + "[38;5;244m", Bytes(128, 128, 128), Entry(2), false},
        {"48;5;255, the last grey", Esc + "[48;5;255m", Entry(1), Bytes(238, 238, 238), false},
        {"both in one sequence", Esc + "[38;5;2;48;5;3m", Entry(2), Entry(3), false},
        // Codes after a whole colour still act.
        {"38;5;196;1", Esc + "[38;5;196;1m", Bytes(255, 0, 0), Entry(2), true},
        {"48;5;21;1", Esc + "[48;5;21;1m", Entry(9), Bytes(0, 0, 255), true},
        // Without an index, or with one out of the table, nothing changes.
        {"38;5 alone", Esc + "[38;5m", Entry(1), Entry(2), false},
        {"48;5 alone", Esc + "[48;5m", Entry(1), Entry(2), false},
        {"38;5; with an empty last value", Esc + "[38;5;m", Entry(1), Entry(2), false},
        {"38;5;;1: an empty index, then a code", Esc + "[38;5;;1m", Entry(9), Entry(2), true},
        {"48;5;;1: an empty index, then a code", Esc + "[48;5;;1m", Entry(9), Entry(2), true},
        {"38;5;256", Esc + "[38;5;256m", Entry(1), Entry(2), false},
        {"38;5;300;1: the index taken, the code after acts", Esc + "[38;5;300;1m", Entry(9), Entry(2), true},
        {"48;5;1000;1", Esc + "[48;5;1000;1m", Entry(9), Entry(2), true},
        // A direct colour with too few channels changes nothing, and its channels are no codes.
        {"38;2;1", Esc + "[38;2;1m", Entry(1), Entry(2), false},
        {"38;2;1;7", Esc + "[38;2;1;7m", Entry(1), Entry(2), false},
        {"48;2;7;1", Esc + "[48;2;7;1m", Entry(1), Entry(2), false},
        {"a direct colour kept through a short one", Esc + "[38;2;9;10;11m" + Esc + "[38;2;1m", Bytes(9, 10, 11), Entry(2), false},
        {"38;2 whole, then a code", Esc + "[38;2;255;128;0;1m", Bytes(255, 128, 0), Entry(2), true},
        // A kind that is not known is dropped alone.
        {"38;7;1", Esc + "[38;7;1m", Entry(9), Entry(2), true},
        // Bold brightens the 16-colour codes 30 to 37, not an entry an index names, whichever
        // comes first; a 16-colour code after it is brightened again.
        {"bold, then 38;5;1", Esc + "[1;38;5;1m", Entry(1), Entry(2), true},
        {"38;5;3, then bold", Esc + "[38;5;3;1m", Entry(3), Entry(2), true},
        {"38;5;3, then bold in a sequence of its own", Esc + "[38;5;3m" + Esc + "[1m", Entry(3), Entry(2), true},
        {"bold, 38;5;3, then 33", Esc + "[1;38;5;3;33m", Entry(11), Entry(2), true},
        {"bold, 38;5;3, then 39", Esc + "[1;38;5;3;39m", Entry(15), Entry(2), true},
        {"bold, 38;5;9", Esc + "[1;38;5;9m", Entry(9), Entry(2), true},
        {"bold and 48;5;1, never brightened", Esc + "[1;48;5;1m", Entry(9), Entry(1), true},
        {"bold and 31 still brighten", Esc + "[38;5;3;1;31m", Entry(9), Entry(2), true},
    };
    UQVTestTerminalEmulator* Whole = AddTwin(true);
    ASSERT_NE(Whole, nullptr);
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        const std::string Bytes = RedOnGreen + Case.Bytes + "X";
        for (UQVTestTerminalEmulator* Emulated : {Emulator, Whole})
        {
            SCOPED_TRACE(Emulated == Emulator ? "byte by byte" : "whole");
            Emulated->ResetEmulator();
            Emulated->ResetForTest();
            Log.Clear();
            if (Emulated == Emulator)
            {
                Feed(Bytes);
            }
            else
            {
                Emulated->ParseUTF8(reinterpret_cast<const uint8*>(Bytes.data()), static_cast<int32>(Bytes.size()));
            }
            const TArray<FQuorvinCell> Cells = QVTerminalEmulatorTest::SetCells(Emulated->GetPendingVTEmuPayload().Get());
            ASSERT_EQ(Cells.Num(), 1);
            const FLinearColor Foreground = Resolve(*Emulated, Case.Foreground);
            const FLinearColor Background = Resolve(*Emulated, Case.Background);
            EXPECT_TRUE(SameBits(Cells[0].FGColor, Foreground)) << Describe(Cells[0].FGColor) << " for " << Describe(Foreground);
            EXPECT_TRUE(SameBits(Cells[0].BGColor, Background)) << Describe(Cells[0].BGColor) << " for " << Describe(Background);
            EXPECT_EQ(Emulated->bBold, Case.bBold);
            EXPECT_FALSE(Emulated->bInverse);
            EXPECT_EQ(Reports(), "");
        }
    }
}
