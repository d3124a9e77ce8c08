// Video-terminal emulator: the reports of the cursor, the character sets, the terminal's state and
// a rectangle of the screen, which a program asks for and waits to read.

#include "ScreenObjects/QVVideoTerminalEmulator.h"

namespace
{
/**
 * The character sets, as the emulator shows characters: ASCII in G0 and G1, ISO Latin-1 (the
 * preferred supplemental set) in G2 and G3; GL holds G0 and GR holds G2. No designation or shift is
 * carried out, so they never change: printable ASCII shows as ASCII, and the codes A0 to FF as the
 * Latin-1 characters they are.
 */
constexpr const TCHAR* Designations = TEXT("BBAA");
/** Which of G0 to G3 hold a 96-character set (bit 0 for G0): G2 and G3. */
constexpr int32 NinetySixCharacterSets = 4 | 8;
/** Its designation in a report of the preferred supplemental set: 1 for a 96-character set, then its final. */
constexpr const TCHAR* PreferredSupplementalSet = TEXT("1!uA");

/** A set of flags as a report carries them: a character from '@' (none) up. */
FString FlagCharacter(int32 Flags)
{
    return FString::Chr(static_cast<TCHAR>(0x40 + Flags));
}
} // namespace

void UQVVideoTerminalEmulator::ReportCursorInformation()
{
    int64 Row = 0;
    int64 Column = 0;
    GetReportedCursorPlace(Row, Column);
    // The rendition: bold 1 and reverse 8 (underline and blink are not drawn, so no cell has them).
    const int32 Rendition = (bBold ? 1 : 0) | (bInverse ? 8 : 0);
    // Origin mode 1, and 8 for a wrap the next glyph makes (a single shift, 2 or 4, is never due).
    const int32 Flags = (bOriginMode ? 1 : 0) | (bPendingWrap && bAutoWrap ? 8 : 0);
    // No character is protected from selective erasure ('@'); GL holds G0, GR holds G2.
    WriteToStandardInput(FString::Printf(TEXT("\x1bP1$u%lld;%lld;1;"), Row, Column) + FlagCharacter(Rendition) + TEXT(";@;") +
                         FlagCharacter(Flags) + TEXT(";0;2;") + FlagCharacter(NinetySixCharacterSets) + TEXT(";") + Designations +
                         TEXT("\x1b\\"));
}

void UQVVideoTerminalEmulator::ReportTerminalState()
{
    WriteToStandardInput(TEXT("\x1bP1$s\x1b\\"));
}

void UQVVideoTerminalEmulator::ReportPreferredSupplementalSet()
{
    WriteToStandardInput(FString(TEXT("\x1bP")) + PreferredSupplementalSet + TEXT("\x1b\\"));
}

void UQVVideoTerminalEmulator::ReportAreaChecksum()
{
    // The request's ID, the page (there is one: any number names it), then top, left, bottom and
    // right; a value missing or 0 takes its default: the first row or column, or the last.
    const auto Number = [this](int32 Index) { return Index < NumCSINumbers ? static_cast<int64>(CSINumbers[Index]) : 0; };
    const int64 Id = Number(0);
    // In origin mode the rectangle counts from the region's corner and ends at its margins, as
    // addressing does; otherwise it is on the screen.
    const int64 FirstRow = bOriginMode ? TopMargin : 1;
    const int64 FirstColumn = bOriginMode ? LeftMargin : 1;
    const int64 LastRow = bOriginMode ? BottomMargin : TermSize.Y;
    const int64 LastColumn = bOriginMode ? RightMargin : TermSize.X;
    const auto From = [](int64 Value, int64 First, int64 Default) { return Value > 0 ? First + Value - 1 : Default; };
    const int64 Top = From(Number(2), FirstRow, FirstRow);
    const int64 Left = From(Number(3), FirstColumn, FirstColumn);
    const int64 Bottom = FMath::Min(From(Number(4), FirstRow, LastRow), LastRow);
    const int64 Right = FMath::Min(From(Number(5), FirstColumn, LastColumn), LastColumn);
    const auto ToInt32 = [](int64 Value) { return static_cast<int32>(FMath::Clamp<int64>(Value, 0, TNumericLimits<int32>::Max())); };
    const uint16 Checksum = AreaChecksum(ToInt32(Left), ToInt32(Top), ToInt32(Right), ToInt32(Bottom));
    WriteToStandardInput(FString::Printf(TEXT("\x1bP%lld!~%04X\x1b\\"), Id, static_cast<uint32>(Checksum)));
}

uint16 UQVVideoTerminalEmulator::AreaChecksum(int32 Left, int32 Top, int32 Right, int32 Bottom) const
{
    Left = FMath::Max(Left, 1);
    Top = FMath::Max(Top, 1);
    Right = FMath::Min(Right, ScreenCells.GetColumns());
    Bottom = FMath::Min(Bottom, ScreenCells.GetRows());
    if (Left > Right || Top > Bottom)
    {
        return 0;
    }
    uint32 Sum = 0;
    for (int32 Row = Top; Row <= Bottom; ++Row)
    {
        for (int32 Column = Left; Column <= Right; ++Column)
        {
            const FQVVTScreenCells::FCell Cell = ScreenCells.Get(Column - 1, Row - 1);
            // An erase leaves a blank with no foreground: the cell holds no character again.
            const bool bDrawn = Cell.bSet && !(Cell.Glyph == ' ' && Cell.Foreground == FLinearColor::Transparent);
            if (bDrawn)
            {
                // The rendition adds to the character: bold 0x80, reverse 0x20 (underline 0x10 and
                // blink 0x40 are not drawn, so no cell has them).
                Sum += (static_cast<uint32>(Cell.Glyph) & 0xFF) + ((Cell.Rendition & FQVVTScreenCells::RenditionBold) ? 0x80 : 0) +
                       ((Cell.Rendition & FQVVTScreenCells::RenditionInverse) ? 0x20 : 0);
            }
            else if (Row == Top && Column == Left)
            {
                // The rectangle's first cell always counts, as a blank where nothing is drawn.
                Sum += ' ';
            }
        }
    }
    return static_cast<uint16>(0u - Sum);
}
