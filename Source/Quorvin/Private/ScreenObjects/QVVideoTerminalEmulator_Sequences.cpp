// Video-terminal emulator: control-sequence dispatch, graphic rendition, parameter conversion,
// replies to the program and reports of sequences that are not handled.

#include "ScreenObjects/QVVideoTerminalEmulator.h"

#include "ScreenObjects/Elements/QVCursor.h"

namespace
{
const TCHAR* const CSI = TEXT("\x1b[");

/**
 * A channel of a colour a program gives as red, green and blue bytes: those are sRGB, as a
 * terminal shows them, and the cells hold linear colour, so the byte is decoded (a value beyond
 * the byte's range counts as its nearest end).
 */
float SRGBByteToLinear(int32 Value)
{
    // Every channel of a direct colour comes here: the 256 answers are worked out once.
    struct FTable
    {
        float Channels[256];
        FTable()
        {
            for (int32 Byte = 0; Byte < 256; ++Byte)
            {
                const uint8 Channel = static_cast<uint8>(Byte);
                Channels[Byte] = FLinearColor::FromSRGBColor(FColor(Channel, Channel, Channel)).R;
            }
        }
    };
    static const FTable Table;
    return Table.Channels[FMath::Clamp(Value, 0, 255)];
}
} // namespace

void UQVVideoTerminalEmulator::CSI_Dispatch(TCHAR Final)
{
    ReadCSIParameters();
    DispatchReadCSI(Final);
}

void UQVVideoTerminalEmulator::DispatchReadCSI(TCHAR Final)
{
    bool bHandled = false;
    // A number beyond 32 bits cannot be a count or a position: the sequence is refused.
    if (!bCSIParamsOverflow)
    {
        if (Intermediates.IsEmpty())
        {
            bHandled = CSI_Dispatch_ZERO(Final);
        }
        else if (Intermediates.Len() == 1)
        {
            bHandled = CSI_Dispatch_ONE(Intermediates[0], Final);
        }
        else if (Final == 'p' && Intermediates == TEXT("?$"))
        {
            bHandled = ReportMode(true);
        }
    }
    if (!bHandled)
    {
        ReportUnhandledCSI(Final);
    }
}

void UQVVideoTerminalEmulator::ReportUnhandledCSI(TCHAR Final)
{
    ReportUnhandled([this, Final]
    { return FString(TEXT("UNHANDLED CSI DISPATCH: ")) + Intermediates + Params + TEXT(" ") + FString::Chr(Final); });
}

bool UQVVideoTerminalEmulator::CSI_Dispatch_ZERO(TCHAR Final)
{
    const bool bNumeric = bCSIParamsNumeric;
    const int32 Value = bNumeric ? CSINumbers[0] : 0;
    // The repeat count: 1 unless Params holds exactly one number; negatives count as 0.
    const int32 K = bNumeric ? FMath::Max(Value, 0) : 1;
    const int32* const Values = CSINumbers;
    const int32 NumValues = NumCSINumbers;

    switch (Final)
    {
    case '@': return true;
    case 'A': MoveCursorUp(K); return true;
    case 'B': MoveCursorDown(K); return true;
    case 'C': MoveCursorForward(K); return true;
    case 'D': MoveCursorBackward(K); return true;
    case 'E': CursorNextLine(K); return true;
    case 'F': CursorPreviousLine(K); return true;
    case 'H': case 'f': PositionCursorFromNumbers(); return true;
    case 'I': return true;
    case 'J': EraseInDisplay(); return true;
    case 'K':
        if (Params.IsEmpty())
        {
            EraseInLine(0);
        }
        else if (Params.Len() == 1 && bNumeric)
        {
            EraseInLine(Value);
        }
        return true;
    case 'L': case 'M': case 'P': return true;
    case 'X':
        if (!bNumeric)
        {
            return false;
        }
        EraseCharacter(Value);
        return true;
    case 'G': case '`':
        // Cursor horizontal absolute and character position absolute both address a column.
        if (Params.IsEmpty())
        {
            SetCursorColumn(1);
        }
        else if (NumValues == 1)
        {
            SetCursorColumn(Values[0]);
        }
        return true;
    case 'a':
        if (Params.IsEmpty())
        {
            PlaceCursor(static_cast<int64>(CursorPos.X) + 1, CursorPos.Y);
        }
        else if (NumValues == 1)
        {
            PlaceCursor(static_cast<int64>(CursorPos.X) + Values[0], CursorPos.Y);
        }
        return true;
    case 'c':
        if (Params.IsEmpty() || (bNumeric && Value == 0))
        {
            // A VT100 without options. What a program asks a terminal depends on the level its
            // attributes name, and it waits for the answers: a VT100's requests (status, cursor
            // position, terminal parameters) are all answered here, where a higher level's (settings,
            // modes, the terminal's identity) are not. The options would name underline and blink,
            // which are not drawn.
            AnswerDeviceAttributes();
            return true;
        }
        return false;
    case 'd':
        if (Params.IsEmpty())
        {
            SetCursorRow(1);
        }
        else if (NumValues == 1)
        {
            SetCursorRow(Values[0]);
        }
        return true;
    case 'e':
        if (Params.IsEmpty())
        {
            PlaceCursor(CursorPos.X, static_cast<int64>(CursorPos.Y) + 1);
        }
        else if (NumValues == 1)
        {
            PlaceCursor(CursorPos.X, static_cast<int64>(CursorPos.Y) + Values[0]);
        }
        return true;
    case 'g': return true;
    case 'h':
        if (bNumeric && Value == 4)
        {
            return true;
        }
        if (bNumeric && Value == 20)
        {
            LineFeedMode = EQuorvinLineFeedMode::NewLine;
            return true;
        }
        return false;
    case 'l':
        if (bNumeric && (Value == 4 || Value == 25))
        {
            return true;
        }
        if (bNumeric && Value == 20)
        {
            LineFeedMode = EQuorvinLineFeedMode::LineFeed;
            return true;
        }
        return false;
    case 'm': return SelectGraphicRendition();
    case 'n':
        if (bNumeric && Value == 5)
        {
            // The terminal's status: no malfunction.
            WriteToStandardInput(FString(CSI) + TEXT("0n"));
            return true;
        }
        // Every other device status report is answered with the cursor position.
        ReportCursorPosition(false);
        return true;
    case 'r': SetTopAndBottomMargins(Values, NumValues); return true;
    case 's':
        if (bLeftRightMarginMode)
        {
            SetLeftAndRightMargins();
        }
        else
        {
            SaveCursor();
        }
        return true;
    case 't':
        // Window operations: the emulator's window cannot be moved, resized or iconified, so those
        // pass. Of the reports it answers what it keeps: its state, never iconified (1), and the
        // size of its text in characters (8; rows; columns). It has no place or size in pixels on a
        // display, and its title is never sent back (a program could make the terminal type any
        // text it set as the title): those requests pass unanswered.
        if (bNumeric && Value == 11)
        {
            WriteToStandardInput(FString(CSI) + TEXT("1t"));
        }
        else if (bNumeric && Value == 18)
        {
            WriteToStandardInput(FString::Printf(TEXT("%s8;%d;%dt"), CSI, TermSize.Y, TermSize.X));
        }
        return true;
    case 'u': RestoreCursor(); return true;
    case 'x':
        // Request terminal parameters: 0 (or none) asks for a report, 1 for reports only when asked,
        // which are the only ones this terminal sends. The answer has no parity, eight bits, the
        // fastest line speeds named (there is no line), clock multiplier 1 and no flags.
        if (Params.IsEmpty() || (bNumeric && (Value == 0 || Value == 1)))
        {
            WriteToStandardInput(FString(CSI) + FString::FromInt(Value + 2) + TEXT(";1;1;128;128;1;0x"));
            return true;
        }
        return false;
    default: return false;
    }
}

bool UQVVideoTerminalEmulator::ReportPrivateStatus()
{
    // DEC's status reports beyond a VT100's: each has an answer that says the terminal lacks what
    // it asks about, and a program that asked waits for one.
    if (NumCSINumbers == 2 && CSINumbers[0] == 63)
    {
        // The checksum of the macros' memory, under the request's ID: there are no macros.
        WriteToStandardInput(FString::Printf(TEXT("\x1bP%d!~0000\x1b\\"), CSINumbers[1]));
        return true;
    }
    if (!bCSIParamsNumeric)
    {
        return false;
    }
    switch (CSINumbers[0])
    {
    case 6: ReportCursorPosition(true); return true;
    // No printer.
    case 15: WriteToStandardInput(FString(CSI) + TEXT("?13n")); return true;
    // User-defined keys locked: a program cannot define any.
    case 25: WriteToStandardInput(FString(CSI) + TEXT("?21n")); return true;
    // The keyboard's keys send ASCII (North American).
    case 26: WriteToStandardInput(FString(CSI) + TEXT("?27;1n")); return true;
    // No locator (a mouse reporting its place).
    case 53: case 55: WriteToStandardInput(FString(CSI) + TEXT("?53n")); return true;
    // No memory for macros.
    case 62: WriteToStandardInput(FString(CSI) + TEXT("0*{")); return true;
    // Ready, no communication errors.
    case 75: WriteToStandardInput(FString(CSI) + TEXT("?70n")); return true;
    // Not set up for several sessions.
    case 85: WriteToStandardInput(FString(CSI) + TEXT("?83n")); return true;
    default: return false;
    }
}

bool UQVVideoTerminalEmulator::ReportMode(bool bPrivate)
{
    if (!bCSIParamsNumeric)
    {
        return false;
    }
    const int32 Mode = CSINumbers[0];
    // 1 set, 2 reset; 0 for a mode the emulator does not carry out (one it accepts without effect
    // included): a program asks to learn whether it may rely on the mode.
    const auto State = [](bool bSet) { return bSet ? 1 : 2; };
    int32 Reported = 0;
    if (bPrivate)
    {
        switch (Mode)
        {
        case 3: Reported = State(ColumnMode == EQuorvinColumnMode::Mode132); break;
        case 6: Reported = State(bOriginMode); break;
        case 7: Reported = State(bAutoWrap); break;
        case 8: Reported = State(bAutoRepeat); break;
        case 25: Reported = State(bCursorVisible); break;
        case 45: Reported = State(bReverseWrap); break;
        case 69: Reported = State(bLeftRightMarginMode); break;
        default: break;
        }
    }
    else if (Mode == 20)
    {
        Reported = State(LineFeedMode == EQuorvinLineFeedMode::NewLine);
    }
    WriteToStandardInput(FString::Printf(TEXT("%s%s%d;%d$y"), CSI, bPrivate ? TEXT("?") : TEXT(""), Mode, Reported));
    return true;
}

void UQVVideoTerminalEmulator::AnswerDeviceAttributes()
{
    WriteToStandardInput(FString(CSI) + TEXT("?1;0c"));
}

void UQVVideoTerminalEmulator::GetReportedCursorPlace(int64& Row, int64& Column) const
{
    // In origin mode a program addresses the cursor from the region's top row and left column, and
    // places it again from the report: the report counts from there too. A cursor above the region
    // (which only a screen that does not scroll, and so bounds no row, lets it reach) is reported on
    // its first row: a report always names a cell a program can address.
    Row = FMath::Max<int64>(bOriginMode ? static_cast<int64>(CursorPos.Y) - TopMargin + 1 : CursorPos.Y, 1);
    Column = FMath::Max<int64>(bOriginMode ? static_cast<int64>(CursorPos.X) - LeftMargin + 1 : CursorPos.X, 1);
}

void UQVVideoTerminalEmulator::ReportCursorPosition(bool bWithPage)
{
    int64 Row = 0;
    int64 Column = 0;
    GetReportedCursorPlace(Row, Column);
    // The extended report (DEC's) is marked '?' and adds the page, which is always the first.
    WriteToStandardInput(FString::Printf(TEXT("%s%s%lld;%lld%sR"), CSI, bWithPage ? TEXT("?") : TEXT(""), Row, Column,
                                         bWithPage ? TEXT(";1") : TEXT("")));
}

bool UQVVideoTerminalEmulator::CSI_Dispatch_ONE(TCHAR Intermediate, TCHAR Final)
{
    if (Intermediate == '>')
    {
        if (Final == 'c')
        {
            if (Params.IsEmpty() || (bCSIParamsNumeric && CSINumbers[0] == 0))
            {
                // The same VT100 the device attributes name (0), the emulator's version 20, and no
                // cartridge (0).
                WriteToStandardInput(FString(CSI) + TEXT(">0;20;0c"));
                return true;
            }
            return false;
        }
        return Final == 'm';
    }
    if (Intermediate == '?' && Final == 'n')
    {
        return ReportPrivateStatus();
    }
    if (Intermediate == '$' && Final == 'p')
    {
        return ReportMode(false);
    }
    if (Intermediate == '"' && Final == 'v' && Params.IsEmpty())
    {
        // The page's dimensions (DECRQDE): the page is the screen, shown from its first row and column.
        WriteToStandardInput(FString::Printf(TEXT("%s%d;%d;1;1;1\"w"), CSI, TermSize.Y, TermSize.X));
        return true;
    }
    if (Intermediate == '$' && Final == 'w' && bCSIParamsNumeric && CSINumbers[0] == 1)
    {
        ReportCursorInformation();
        return true;
    }
    if (Intermediate == '$' && Final == 'u' && bCSIParamsNumeric && CSINumbers[0] == 1)
    {
        ReportTerminalState();
        return true;
    }
    if (Intermediate == '&' && Final == 'u' && Params.IsEmpty())
    {
        ReportPreferredSupplementalSet();
        return true;
    }
    if (Intermediate == '*' && Final == 'y')
    {
        ReportAreaChecksum();
        return true;
    }
    if (Intermediate == '$' && Final == 'w' && bCSIParamsNumeric && CSINumbers[0] == 2)
    {
        // The tab stops (DECTABSR): fixed every TabStopWidth columns, to the screen's last.
        FString Stops;
        for (int32 Column = 1 + TabStopWidth; Column <= TermSize.X; Column += TabStopWidth)
        {
            Stops += (Stops.IsEmpty() ? TEXT("") : TEXT("/")) + FString::FromInt(Column);
        }
        WriteToStandardInput(TEXT("\x1bP2$u") + Stops + TEXT("\x1b\\"));
        return true;
    }
    if (Intermediate == '\'' && Final == '|' && (Params.IsEmpty() || (bCSIParamsNumeric && (CSINumbers[0] == 0 || CSINumbers[0] == 1))))
    {
        // A request for the locator's position (DECRQLP): there is no locator (a mouse reporting
        // its place), so the report says it is unavailable, which a program that asked waits for.
        WriteToStandardInput(FString(CSI) + TEXT("0&w"));
        return true;
    }
    if (Intermediate == '=' && Final == 'c')
    {
        // Tertiary device attributes, the unit's ID: there is none, reported as zeros. A program
        // that asks reads that as no ID; one that got no answer would wait for it.
        if (Params.IsEmpty() || (bCSIParamsNumeric && CSINumbers[0] == 0))
        {
            WriteToStandardInput(TEXT("\x1bP!|00000000\x1b\\"));
            return true;
        }
        return false;
    }
    if (Intermediate != '?' || (Final != 'h' && Final != 'l'))
    {
        return false;
    }
    // Every value is a mode of its own (CSI ? 6 ; 7 h sets both). A mode not known is reported,
    // and the others still change; no value at all names none.
    bool bAllKnown = NumCSINumbers > 0;
    for (int32 Index = 0; Index < NumCSINumbers; ++Index)
    {
        bAllKnown &= SetPrivateMode(CSINumbers[Index], Final == 'h');
    }
    return bAllKnown;
}

bool UQVVideoTerminalEmulator::SetPrivateMode(int32 Mode, bool bSet)
{
    switch (Mode)
    {
    case 3:
        // The margins take the width at their next reset, within the screen. The owner's mode is
        // kept for a full reset to give back.
        if (!IsColumnModeFromProgram())
        {
            OwnerColumnMode = ColumnMode;
        }
        ColumnMode = bSet ? EQuorvinColumnMode::Mode132 : EQuorvinColumnMode::Mode80;
        ProgramColumnMode = ColumnMode;
        if (bSet)
        {
            SetCursorPosition(1, 1);
        }
        return true;
    case 4: case 5: case 12: case 42: case 1004: case 1049: case 2004:
        return true;
    case 6:
        bOriginMode = bSet;
        SetCursorPosition(1, 1);
        return true;
    case 7: bAutoWrap = bSet; return true;
    case 8: bAutoRepeat = bSet; return true;
    case 25:
        bCursorVisible = bSet;
        UpdateCursorVisibility();
        return true;
    case 45: bReverseWrap = bSet; return true;
    case 69:
        bLeftRightMarginMode = bSet;
        if (!bSet)
        {
            ResetMargins();
        }
        return true;
    default:
        return false;
    }
}

bool UQVVideoTerminalEmulator::SelectGraphicRendition()
{
    if (Params.IsEmpty())
    {
        ResetCursorAttributes();
        return true;
    }

    // An empty last value is a 0, as an empty value before a semicolon is: "31;" sets red, then
    // resets. The numbers read leave it out (an empty last piece adds none), so it is added here;
    // there is room, Params having at most as many semicolons as the array has numbers less one.
    if (Params[Params.Len() - 1] == ';')
    {
        CSINumbers[NumCSINumbers++] = 0;
    }
    bool bHandled = false;
    for (int32 Index = 0; Index < NumCSINumbers; ++Index)
    {
        const int32 Code = CSINumbers[Index];
        if (Code == 38 || Code == 48)
        {
            // The values that describe the colour are taken with it: none of them acts as a code.
            Index += SelectExtendedColor(Code == 38, Index + 1);
            bHandled = true;
            continue;
        }
        bool bKnown = true;
        if (Code == 0)
        {
            ResetCursorAttributes();
        }
        else if (Code == 1 || Code == 22)
        {
            bBold = Code == 1;
        }
        else if (Code == 7 || Code == 27)
        {
            bInverse = Code == 7;
        }
        else if (Code == 4 || Code == 5 || Code == 24)
        {
        }
        else if (Code >= 30 && Code <= 37)
        {
            SetPaletteForeground(Code - 30, true);
        }
        else if (Code == 39)
        {
            SetPaletteForeground(7, true);
        }
        else if (Code >= 40 && Code <= 47)
        {
            SetPaletteBackground(Code - 40);
        }
        else if (Code == 49)
        {
            BGIndex = 0;
            bDefaultBackground = true;
        }
        else if (Code >= 90 && Code <= 97)
        {
            SetPaletteForeground(Code - 82, true);
        }
        else if (Code >= 100 && Code <= 107)
        {
            SetPaletteBackground(Code - 92);
        }
        else
        {
            bKnown = false;
        }
        bHandled |= bKnown;
    }
    return bHandled;
}

int32 UQVVideoTerminalEmulator::SelectExtendedColor(bool bForeground, int32 First)
{
    const int32* const Values = CSINumbers + First;
    const int32 NumValues = NumCSINumbers - First;
    if (NumValues < 1)
    {
        return 0;
    }
    switch (Values[0])
    {
    case 5:
        // An index into the 256-colour table; without one (none, or an empty value) nothing changes.
        if (NumValues >= 2)
        {
            if (!IsCSINumberEmpty(First + 1))
            {
                SetTableColor(bForeground, Values[1]);
            }
            return 2;
        }
        return 1;
    case 2:
        // Red, green and blue. A colour cut short changes nothing, and what it has of its channels
        // is still its own.
        if (NumValues >= 4)
        {
            SetCustomColor(bForeground,
                           FLinearColor(SRGBByteToLinear(Values[1]), SRGBByteToLinear(Values[2]), SRGBByteToLinear(Values[3]), 1.0f));
            return 4;
        }
        return NumValues;
    default:
        // A kind not known: dropped alone, and the values after it are codes again.
        return 1;
    }
}

void UQVVideoTerminalEmulator::SetTableColor(bool bForeground, int32 Index)
{
    if (Index < 0 || Index > 255)
    {
        return;
    }
    if (Index < 16)
    {
        // The palette's entry itself: an index names its colour exactly, so bold leaves it as it is.
        if (bForeground)
        {
            SetPaletteForeground(Index, false);
        }
        else
        {
            SetPaletteBackground(Index);
        }
        return;
    }
    SetCustomColor(bForeground, ColorTableEntry(Index));
}

void UQVVideoTerminalEmulator::SetCustomColor(bool bForeground, const FLinearColor& Color)
{
    (bForeground ? CustomFGColor : CustomBGColor) = Color;
    (bForeground ? FGIndex : BGIndex) = 255;
    bDefaultBackground &= bForeground;
}

FLinearColor UQVVideoTerminalEmulator::ColorTableEntry(int32 Index)
{
    // 16 to 231: a cube of six levels of red, green and blue (red the slowest); 232 to 255: a ramp
    // of greys, from 8 in steps of 10. Bytes of sRGB, as the terminal shows them.
    static constexpr uint8 CubeLevels[6] = {0, 95, 135, 175, 215, 255};
    if (Index >= 232)
    {
        const float Grey = SRGBByteToLinear(8 + 10 * (Index - 232));
        return FLinearColor(Grey, Grey, Grey, 1.0f);
    }
    const int32 Cube = Index - 16;
    return FLinearColor(SRGBByteToLinear(CubeLevels[Cube / 36]), SRGBByteToLinear(CubeLevels[Cube / 6 % 6]),
                        SRGBByteToLinear(CubeLevels[Cube % 6]), 1.0f);
}

// -------------------------------------------------------------------------------------------------
// Parameters, replies and reports

bool UQVVideoTerminalEmulator::IsCSINumberEmpty(int32 Position) const
{
    // The number at Position stands for the piece of Params after its Position-th semicolon.
    const TCHAR* const Chars = *Params;
    const int32 Length = Params.Len();
    int32 At = 0;
    for (int32 Semicolons = 0; Semicolons < Position; ++At)
    {
        if (At >= Length)
        {
            return true;
        }
        Semicolons += Chars[At] == ';';
    }
    return At >= Length || Chars[At] == ';';
}

int32 UQVVideoTerminalEmulator::Atoi(const FString& Str) const
{
    return AtoiPiece(*Str, Str.Len());
}

void UQVVideoTerminalEmulator::ReadCSIParameters()
{
    // Params holds digits and ';' only (Param takes nothing else), so its numbers are the pieces
    // between the semicolons: an empty piece before a semicolon reads as 0, an empty last piece
    // adds nothing, and a digit run beyond 32 bits marks the whole sequence as overflowing.
    FCSINumberReader Reader{CSINumbers};
    const TCHAR* Chars = *Params;
    const int32 Length = Params.Len();
    for (int32 Index = 0; Index < Length; ++Index)
    {
        Reader.Take(Chars[Index]);
    }
    Reader.Finish(*this);
}

int32 UQVVideoTerminalEmulator::AtoiPiece(const TCHAR* Chars, int32 Count)
{
    int64 Value = 0;
    for (int32 Index = 0; Index < Count; ++Index)
    {
        const TCHAR Character = Chars[Index];
        if (Character < '0' || Character > '9')
        {
            break;
        }
        Value = Value * 10 + (Character - '0');
        if (Value > TNumericLimits<int32>::Max())
        {
            return -1;
        }
    }
    return static_cast<int32>(Value);
}

void UQVVideoTerminalEmulator::WriteToStandardInput(const FString& Text)
{
    StandardInputDelegate.ExecuteIfBound(Text);
}

void UQVVideoTerminalEmulator::ReportUnhandled(TFunctionRef<FString()> MakeMessage)
{
    UnhandledReports.Report(MakeMessage, UnhandledReportKey());
}
