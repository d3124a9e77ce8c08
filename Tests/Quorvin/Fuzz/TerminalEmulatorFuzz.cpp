// libFuzzer target for the video-terminal emulator: any byte stream runs through the parser and
// the screen model without crashing, keeps every collection and margin within its bound and the
// cursor on the screen, records edits no larger than the input can ask for, and replays them into a
// real cell buffer.
//
//   ./TerminalEmulatorFuzz Tests/Quorvin/Fuzz/Corpus/TerminalEmulator/
//
// The first byte picks the options: bit 0 turns scrolling off, bits 1-2 the column mode, bit 3
// feeds the rest as UTF-8 instead of one code per byte, bit 4 paces the input at 9600 bit/s (each
// chunk is followed by a tick of a frame, and the end by ticks of a second until all is parsed), bit 5
// (when bit 3 is clear) feeds it as text, each two bytes one 16-bit code unit, lone surrogate
// halves included and NULs left out, as a child's decoded output reaches the emulator.
// Bytes fed as UTF-8 without pacing also go to a twin one byte per call, where no whole sequence
// or run of glyphs is ever in one buffer: both must end with the same edits, cursor and parser
// state, whatever broken UTF-8 or controls the bytes hold.
// Bytes fed one code at a time without pacing are checked one by one against the scrolling region:
// a line feed (LF, VT, FF) changes no cell of the rows outside the region, and a glyph printed at
// the right margin (which may wrap and scroll the region) none outside it but on the cursor's rows;
// a full reset (ESC c) leaves the owner's column mode, no margins, the cursor home and the screen
// blank in the terminal's own background (no colour), whatever the program set before; and
// a line feed on the region's bottom row brings in a row of blanks over the current background
// across the region's columns (never the foreground of reverse video; nothing in the default
// background); and a cursor position report names the cell addressing puts the cursor on: placing
// the cursor with the report's numbers (plain or extended), in origin mode or not, leaves it where
// it stands (wherever a placement can reach it at all), and so does the cursor information report's.
// Every reply is one a program can read. At
// the end the replayed layer shows exactly what the emulator's kept screen holds, and the twin made
// the same replies and drew the same cells in the same colours.

#include "CellBuffer/QuorvinCellBuffer.h"
#include "CoreGlobals.h"
#include "Debug/QVLogUtils.h"
#include "ScreenObjects/QVScreenWorker.h"
#include "ScreenObjects/QVVideoTerminalEmulator.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/WeakObjectPtrTemplates.h"
#include "UserWidgets/QuorvinWidget.h"

#include <cstdint>
#include <cstdlib>

namespace
{
constexpr int32 Columns = 80;
constexpr int32 Rows = 24;
constexpr int32 RootID = 7;
/** Bytes fed between two checks of the parser's collections and the margins. */
constexpr size_t ChunkSize = 64;

void Require(bool bCondition)
{
    if (!bCondition)
    {
        std::abort();
    }
}

/** The emulator's layer in the buffer the edits are replayed into. */
FQVLayerKeyChain ReplayChain()
{
    FQVLayerKeyChain Chain(FQVLayerKeyLink(RootID, RootID, 0));
    Chain.AddKey(FQVLayerKeyLink(RootID, 11, 0));
    return Chain;
}

/** Checks the recorded edits against what InputBytes bytes can ask for, then replays them. */
void CheckAndReplay(const TSharedPtr<FQVVTEmulatorPayload>& Payload, size_t InputBytes, FQuorvinCellBuffer& Buffer)
{
    if (!Payload.IsValid())
    {
        return;
    }
    // At most one row of cells per byte (erase characters), plus a scroll and a set scroll.
    const int64 Limit = static_cast<int64>(InputBytes) * (Columns + 2) + 2;
    Require(Payload->NumSetCells <= Limit && Payload->Operations.Num() <= Limit);
    for (const FQVVTEmulatorOperation& Operation : Payload->Operations)
    {
        if (Operation.Type == EQVVTEmulatorOperationType::EraseInLine)
        {
            Require(Operation.Coord.Y >= 0 && Operation.ToCoord.Y < Rows);
        }
    }
    Payload->RootID = FQuorvinID(RootID);
    Payload->LayerKeyChain = ReplayChain();
    Payload->Deploy(Buffer);
}
/** The kept screen's rows outside the region (Top to Bottom, 1-based), but rows SkipA and SkipB. */
TArray<FQVVTScreenCells::FCell> RowsOutsideRegion(const UQVVideoTerminalEmulator& Emulator, int32 SkipA, int32 SkipB)
{
    TArray<FQVVTScreenCells::FCell> Cells;
    const FQVVTScreenCells& Screen = Emulator.GetScreenCells();
    const FQVIntMargin Margins = Emulator.GetMargins();
    for (int32 Row = 1; Row <= Screen.GetRows(); ++Row)
    {
        if ((Row >= Margins.Top && Row <= Margins.Bottom) || Row == SkipA || Row == SkipB)
        {
            continue;
        }
        for (int32 X = 0; X < Screen.GetColumns(); ++X)
        {
            Cells.Add(Screen.Get(X, Row - 1));
        }
    }
    return Cells;
}

/** Whether every cell of the live screen is blank: never drawn, or erased in the default colours. */
bool IsScreenBlank(const UQVVideoTerminalEmulator& Emulator)
{
    const FQVVTScreenCells& Screen = Emulator.GetScreenCells();
    for (int32 Y = 0; Y < Screen.GetRows(); ++Y)
    {
        for (int32 X = 0; X < Screen.GetColumns(); ++X)
        {
            // Erased in the default colours: a blank over no colour, where the terminal's own shows.
            const FQVVTScreenCells::FCell Cell = Screen.Get(X, Y);
            if (Cell.bSet && (Cell.Glyph != ' ' || Cell.Background != FLinearColor::Transparent))
            {
                return false;
            }
        }
    }
    return true;
}

bool SameCell(const FQVVTScreenCells::FCell& A, const FQVVTScreenCells::FCell& B)
{
    return A.bSet == B.bSet && A.Glyph == B.Glyph && A.Foreground == B.Foreground && A.Background == B.Background;
}

/**
 * Whether the kept screen's Row (1-based) holds, from column Left to Right, the fill of rows a
 * scroll brings in: a space over Fill, or no cell at all without one.
 */
bool IsBroughtInFill(const FQVVTScreenCells& Screen, int32 Row, int32 Left, int32 Right, const TOptional<FLinearColor>& Fill)
{
    for (int32 X = Left; X <= FMath::Min(Right, Screen.GetColumns()); ++X)
    {
        const FQVVTScreenCells::FCell Cell = Screen.Get(X - 1, Row - 1);
        const bool bFill = Fill.IsSet() ? Cell.bSet && Cell.Glyph == ' ' && Cell.Foreground == FLinearColor::Transparent &&
                                              Cell.Background == Fill.GetValue()
                                        : !Cell.bSet;
        if (!bFill)
        {
            return false;
        }
    }
    return true;
}

/** Whether the layer shows every cell of the kept screen as it is kept there, and nothing where it keeps none. */
bool LayerShowsKeptScreen(const UQVVideoTerminalEmulator& Emulator, FQuorvinCellBuffer& Buffer, const FQVLayerKeyChain& Chain)
{
    const FQVVTScreenCells& Screen = Emulator.GetScreenCells();
    for (int32 Y = 0; Y < FMath::Min(Screen.GetRows(), Rows); ++Y)
    {
        for (int32 X = 0; X < FMath::Min(Screen.GetColumns(), Columns); ++X)
        {
            const FQVVTScreenCells::FCell Kept = Screen.Get(X, Y);
            const FQuorvinCell* Shown = Buffer.GetCell(FIntPoint(X, Y), Chain, false);
            if (Kept.bSet != (Shown != nullptr))
            {
                return false;
            }
            if (Shown != nullptr && (Shown->Glyph != Kept.Glyph || Shown->FGColor != Kept.Foreground || Shown->BGColor != Kept.Background))
            {
                return false;
            }
        }
    }
    return true;
}

/** The digits at Text[At] (advancing At past them, at most ten); false when there are none. */
bool ReadDigits(const FString& Text, int32& At)
{
    const int32 Start = At;
    while (At < Text.Len() && Text[At] >= '0' && Text[At] <= '9' && At - Start < 10)
    {
        ++At;
    }
    return At > Start;
}

/** Whether Text holds four hexadecimal digits (0-9, A-F) at At. */
bool IsFourHexDigits(const FString& Text, int32 At)
{
    for (int32 Index = At; Index < At + 4; ++Index)
    {
        if (Index >= Text.Len() || !((Text[Index] >= '0' && Text[Index] <= '9') || (Text[Index] >= 'A' && Text[Index] <= 'F')))
        {
            return false;
        }
    }
    return true;
}

/**
 * Reads a cursor information report at Text[At] (ESC P 1 $ u row ; column ; 1 ; rendition ; @ ;
 * flags ; 0 ; 2 ; L ; BBAA ESC \, the rendition and the flags characters from '@' up with the bits
 * the emulator sets), advancing At past it; false (At kept) for none. Row and column go to
 * OnPosition.
 */
bool ReadCursorInformation(const FString& Text, int32& At, TFunctionRef<void(int64 Row, int64 Column)> OnPosition)
{
    int32 Next = At;
    if (Text.Mid(Next, 5) != TEXT("\x1bP1$u"))
    {
        return false;
    }
    Next += 5;
    int64 Numbers[2] = {0, 0};
    for (int64& Number : Numbers)
    {
        const int32 Start = Next;
        if (!ReadDigits(Text, Next) || Text.Mid(Next, 1) != TEXT(";"))
        {
            return false;
        }
        Number = FCString::Atoi64(*Text.Mid(Start, Next - Start));
        ++Next;
    }
    // Rendition: bold 1, reverse 8; flags: origin mode 1, a wrap due 8.
    const auto IsFlags = [&Text](int32 Index) { return Index < Text.Len() && Text[Index] >= 0x40 && ((Text[Index] - 0x40) & ~9) == 0; };
    if (Numbers[0] < 1 || Numbers[1] < 1 || Text.Mid(Next, 2) != TEXT("1;") || !IsFlags(Next + 2) || Text.Mid(Next + 3, 3) != TEXT(";@;") ||
        !IsFlags(Next + 6) || Text.Mid(Next + 7, 13) != TEXT(";0;2;L;BBAA\x1b\\"))
    {
        return false;
    }
    At = Next + 20;
    OnPosition(Numbers[0], Numbers[1]);
    return true;
}

/** Reads a mode report or a checksum (of the macros, or of a rectangle) at Text[At], advancing At past it; false (At kept) for neither. */
bool ReadModeOrChecksumReport(const FString& Text, int32& At)
{
    int32 Next = At;
    if (Text.Mid(Next, 2) == TEXT("\x1bP"))
    {
        Next += 2;
        if (ReadDigits(Text, Next) && Text.Mid(Next, 2) == TEXT("!~") && IsFourHexDigits(Text, Next + 2) &&
            Text.Mid(Next + 6, 2) == TEXT("\x1b\\"))
        {
            At = Next + 8;
            return true;
        }
        return false;
    }
    if (Text.Mid(Next, 2) != TEXT("\x1b["))
    {
        return false;
    }
    Next += 2;
    Next += Next < Text.Len() && Text[Next] == '?' ? 1 : 0;
    if (!ReadDigits(Text, Next) || Text.Mid(Next, 1) != TEXT(";"))
    {
        return false;
    }
    ++Next;
    if (Next >= Text.Len() || Text[Next] < '0' || Text[Next] > '2' || Text.Mid(Next + 1, 2) != TEXT("$y"))
    {
        return false;
    }
    At = Next + 3;
    return true;
}

/**
 * Reads the replies in Text (the concatenated answers the emulator sent) one by one; false at the
 * first that is none of the forms the emulator answers with. Each cursor position report's row and
 * column go to OnPosition.
 */
bool ReadReplies(const FString& Text, TFunctionRef<void(int64 Row, int64 Column)> OnPosition)
{
    static const TCHAR* const Fixed[] = {TEXT("\x1b[?1;0c"), TEXT("\x1b[>0;20;0c"), TEXT("\x1bP!|00000000\x1b\\"),
                                         TEXT("\x1b[0n"), TEXT("\x1b[?13n"), TEXT("\x1b[?21n"), TEXT("\x1b[?27;1n"),
                                         TEXT("\x1b[?53n"), TEXT("\x1b[0*{"), TEXT("\x1b[?70n"), TEXT("\x1b[?83n"),
                                         TEXT("\x1bP0$r\x1b\\"), TEXT("\x1bP2$u9/17/25/33/41/49/57/65/73\x1b\\"),
                                         TEXT("\x1b[24;80;1;1;1\"w"), TEXT("\x1b[2;1;1;128;128;1;0x"),
                                         TEXT("\x1b[3;1;1;128;128;1;0x"), TEXT("\x1bP1$s\x1b\\"), TEXT("\x1bP1!uA\x1b\\"),
                                         TEXT("\x1b[1t"), TEXT("\x1b[8;24;80t"), TEXT("\x1b[0&w")};
    int32 At = 0;
    while (At < Text.Len())
    {
        bool bKnown = false;
        for (const TCHAR* Reply : Fixed)
        {
            const int32 Length = FCString::Strlen(Reply);
            if (FCString::Strncmp(*Text + At, Reply, Length) == 0)
            {
                At += Length;
                bKnown = true;
                break;
            }
        }
        if (bKnown)
        {
            continue;
        }
        // A mode's state: ESC [ (?) mode ; state $ y, the state 0 to 2; a checksum of no macros or
        // of a rectangle: ESC P id ! ~ and four hexadecimal digits, ESC \.
        if (ReadModeOrChecksumReport(Text, At) || ReadCursorInformation(Text, At, OnPosition))
        {
            continue;
        }
        // ESC [ row ; column R, both at least 1, or the extended form ESC [ ? row ; column ; 1 R.
        if (Text.Len() - At < 2 || Text[At] != 0x1B || Text[At + 1] != '[')
        {
            return false;
        }
        At += 2;
        const bool bExtended = At < Text.Len() && Text[At] == '?';
        At += bExtended ? 1 : 0;
        int64 Numbers[2] = {0, 0};
        for (int32 Index = 0; Index < 2; ++Index)
        {
            const int32 Start = At;
            while (At < Text.Len() && Text[At] >= '0' && Text[At] <= '9' && At - Start < 10)
            {
                Numbers[Index] = Numbers[Index] * 10 + (Text[At++] - '0');
            }
            const TCHAR End = Index == 0 || bExtended ? ';' : 'R';
            if (At == Start || Numbers[Index] < 1 || At >= Text.Len() || Text[At] != End)
            {
                return false;
            }
            ++At;
        }
        if (bExtended)
        {
            if (Text.Len() - At < 2 || Text[At] != '1' || Text[At + 1] != 'R')
            {
                return false;
            }
            At += 2;
        }
        OnPosition(Numbers[0], Numbers[1]);
    }
    return true;
}

bool SameCells(const TArray<FQVVTScreenCells::FCell>& A, const TArray<FQVVTScreenCells::FCell>& B)
{
    if (A.Num() != B.Num())
    {
        return false;
    }
    for (int32 Index = 0; Index < A.Num(); ++Index)
    {
        if (!SameCell(A[Index], B[Index]))
        {
            return false;
        }
    }
    return true;
}

/** Whether two emulators fed the same input recorded the same edits and stand in the same state. */
bool SameOutcome(const UQVVideoTerminalEmulator& A, const UQVVideoTerminalEmulator& B)
{
    static const TArray<FQVVTEmulatorOperation> None;
    const TSharedPtr<FQVVTEmulatorPayload>& PA = A.GetPendingVTEmuPayload();
    const TSharedPtr<FQVVTEmulatorPayload>& PB = B.GetPendingVTEmuPayload();
    const TArray<FQVVTEmulatorOperation>& EA = PA.IsValid() ? PA->Operations.Expanded() : None;
    const TArray<FQVVTEmulatorOperation>& EB = PB.IsValid() ? PB->Operations.Expanded() : None;
    if (EA.Num() != EB.Num())
    {
        return false;
    }
    for (int32 Index = 0; Index < EA.Num(); ++Index)
    {
        const FQVVTEmulatorOperation& OA = EA[Index];
        const FQVVTEmulatorOperation& OB = EB[Index];
        if (OA.Type != OB.Type || !(OA.Coord == OB.Coord) || !(OA.ToCoord == OB.ToCoord) || OA.Cell.Glyph != OB.Cell.Glyph ||
            OA.Cell.bEmpty != OB.Cell.bEmpty || OA.Cell.FGColor != OB.Cell.FGColor || OA.Cell.BGColor != OB.Cell.BGColor)
        {
            return false;
        }
    }
    return A.GetCursorPos() == B.GetCursorPos() && A.GetParserState() == B.GetParserState() &&
           A.GetCollectedParams() == B.GetCollectedParams() &&
           A.GetCollectedIntermediates() == B.GetCollectedIntermediates() &&
           A.GetCollectedOSCString() == B.GetCollectedOSCString() && A.GetMargins() == B.GetMargins() &&
           A.GetWindowTitle() == B.GetWindowTitle();
}
/**
 * The replies one byte made, read; a position report among them must name the cursor's cell as
 * addressing counts: where the cursor stands within the placement's bounds (the margins in origin
 * mode, else the screen's rows and the columns up to the right margin), addressing it by the
 * report's row and column leaves it there. The emulator is addressed so (the reply was made on the
 * ground state, which the addressing leaves it in).
 */
void CheckPositionReport(UQVVideoTerminalEmulator& Emulator, const FString& NewReplies)
{
    int64 Row = 0;
    int64 Column = 0;
    Require(ReadReplies(NewReplies, [&Row, &Column](int64 R, int64 C)
    {
        Row = R;
        Column = C;
    }));
    const FQVCoord Cursor = Emulator.GetCursorPos();
    const FQVIntMargin Margins = Emulator.GetMargins();
    const bool bOrigin = Emulator.IsOriginMode();
    const bool bReachable = Row > 0 && Emulator.bCanScroll && Cursor.X >= (bOrigin ? Margins.Left : 1) &&
                            Cursor.X <= Margins.Right && Cursor.Y >= (bOrigin ? Margins.Top : 1) &&
                            Cursor.Y <= (bOrigin ? Margins.Bottom : Rows);
    if (!bReachable)
    {
        return;
    }
    const FString Address = FString::Printf(TEXT("\x1b[%lld;%lldH"), Row, Column);
    for (const TCHAR Character : Address)
    {
        Emulator.ParseChar(Character);
    }
    Require(Emulator.GetCursorPos() == Cursor);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static UQuorvinWidget* Widget = []
    {
        QVLogUtils::bLoggingEnabled = false;
        QVLogUtils::bLogOnScreenMessages = false;
        QVLogUtils::bShowOnScreenMessages = false;
        UQuorvinWidget* Made = NewObject<UQuorvinWidget>();
        Made->AddToRoot();
        return Made;
    }();
    static FQVScreenWorker Owner(FQuorvinID(RootID), nullptr, FQVScreenWorker::ERunMode::Stepped);
    static FQuorvinCellBuffer Buffer(&Owner, nullptr);
    static const bool bSized = Buffer.Resize(Columns, Rows);
    Require(bSized);
    if (Size == 0)
    {
        return 0;
    }
    // Each input replays into an empty layer, so that what it shows is this input's alone.
    if (FQVCellBufLayerBase* Layer = Buffer.GetRootLayer() != nullptr ? Buffer.GetRootLayer()->GetLayer(ReplayChain()) : nullptr)
    {
        Layer->HardReset();
    }

    const bool bUTF8 = (Data[0] & 8) != 0;
    const bool bPaced = (Data[0] & 16) != 0;
    const bool bText = !bUTF8 && (Data[0] & 32) != 0;
    const auto Make = [Data]
    {
        UQVVideoTerminalEmulator* Made = NewObject<UQVVideoTerminalEmulator>();
        Made->AddToRoot();
        Made->bCanScroll = (Data[0] & 1) == 0;
        Made->ColumnMode = static_cast<EQuorvinColumnMode>((Data[0] >> 1) & 3);
        Made->ScreenObjectInit(Widget);
        Made->UpdateScreenRect(FQVIntRect(0, 0, Columns, Rows), true);
        Require(Made->GetTermSize() == FIntPoint(Columns, Rows));
        return Made;
    };
    UQVVideoTerminalEmulator* Emulator = Make();
    const EQuorvinColumnMode OwnersColumnMode = Emulator->ColumnMode;
    const FQVIntMargin ScreenMargins = Emulator->GetMargins();
    UQVVideoTerminalEmulator* Twin = bUTF8 && !bPaced ? Make() : nullptr;
    FString Replies;
    FString TwinReplies;
    Emulator->StandardInputDelegate.BindLambda([&Replies](const FString& Text) { Replies += Text; });
    if (Twin != nullptr)
    {
        Twin->StandardInputDelegate.BindLambda([&TwinReplies](const FString& Text) { TwinReplies += Text; });
    }
    Emulator->LimitBaudRate(bPaced ? 9600 : 0);
    // The cursor stays on the screen's cells: on its rows while the screen scrolls (without
    // scrolling, output goes on below it), and within the columns, or within the 132 of that column
    // mode when the owner chose it (a narrower screen then clips it).
    const int32 LastColumn = Emulator->ColumnMode == EQuorvinColumnMode::Mode132 ? 132 : Columns;
    const auto RequireCursorOnScreen = [Emulator, LastColumn]
    {
        const FQVCoord& Cursor = Emulator->GetCursorPos();
        Require(Cursor.X >= 1 && Cursor.X <= LastColumn && Cursor.Y >= 1);
        Require(!Emulator->bCanScroll || Cursor.Y <= Rows);
    };
    // One frame of the tick walk: the emulator parses what its pacing has earned.
    const auto Tick = [Emulator](float DeltaTime)
    {
        GFrameCounter.fetch_add(1);
        Emulator->ScreenObjectTick(DeltaTime, FQVIntRect(0, 0, Columns, Rows));
    };

    for (size_t Start = 1; Start < Size; Start += ChunkSize)
    {
        const size_t Count = Size - Start < ChunkSize ? Size - Start : ChunkSize;
        if (bUTF8)
        {
            Emulator->ParseUTF8(Data + Start, static_cast<int32>(Count));
            for (size_t Index = 0; Twin != nullptr && Index < Count; ++Index)
            {
                Twin->ParseUTF8(Data + Start + Index, 1);
            }
        }
        else if (bText)
        {
            FString Text;
            for (size_t Index = 0; Index + 1 < Count; Index += 2)
            {
                const TCHAR Unit = static_cast<TCHAR>(Data[Start + Index] | (Data[Start + Index + 1] << 8));
                // Text never holds a NUL: the string type ends there.
                if (Unit != 0)
                {
                    Text.AppendChar(Unit);
                }
            }
            Emulator->Parse(Text);
        }
        else
        {
            for (size_t Index = 0; Index < Count; ++Index)
            {
                const uint8 Byte = Data[Start + Index];
                const FQVIntMargin Margins = Emulator->GetMargins();
                const FQVCoord Before = Emulator->GetCursorPos();
                // Only a region short of the screen leaves rows outside it to watch.
                const bool bRegion = !bPaced && (Margins.Top > 1 || Margins.Bottom < Rows);
                const bool bLineFeed = Byte >= 0x0A && Byte <= 0x0C;
                // Inside a string (OSC, DCS, SOS, PM, APC) a line feed is no control and moves nothing.
                const bool bLineFeedActs = bLineFeed && Emulator->GetParserState() <= EQuorvinVTState::CsiIgnore;
                const bool bMayWrap = Byte >= 0x20 && Byte < 0x7F && Emulator->GetParserState() == EQuorvinVTState::Ground &&
                                      Before.X >= Margins.Right;
                TArray<FQVVTScreenCells::FCell> Outside;
                if (bRegion && (bLineFeed || bMayWrap))
                {
                    Outside = RowsOutsideRegion(*Emulator, bLineFeed ? 0 : Before.Y, bLineFeed ? 0 : Before.Y + 1);
                }
                // Paced, the byte waits for a tick: nothing is parsed here.
                const bool bFullReset = !bPaced && Byte == 'c' && Emulator->GetParserState() == EQuorvinVTState::Escape &&
                                        Emulator->GetCollectedIntermediates().IsEmpty();
                const int32 RepliedBefore = Replies.Len();
                Emulator->ParseByte(Byte);
                RequireCursorOnScreen();
                if (!bPaced && Replies.Len() > RepliedBefore)
                {
                    CheckPositionReport(*Emulator, Replies.Mid(RepliedBefore));
                }
                if (bFullReset)
                {
                    Require(Emulator->ColumnMode == OwnersColumnMode && Emulator->GetMargins() == ScreenMargins);
                    Require(Emulator->GetCursorPos() == FQVCoord(1, 1) && IsScreenBlank(*Emulator));
                }
                if (bRegion && (bLineFeed || bMayWrap))
                {
                    // A wrap below the region stays on the cursor's row; one above it goes to the next.
                    Require(Emulator->GetMargins() == Margins);
                    Require(SameCells(Outside, RowsOutsideRegion(*Emulator, bLineFeed ? 0 : Before.Y, bLineFeed ? 0 : Before.Y + 1)));
                }
                if (!bPaced && bLineFeedActs && Emulator->bCanScroll && Before.Y == Margins.Bottom)
                {
                    // The row brought in, across the columns the region moves.
                    Require(IsBroughtInFill(Emulator->GetScreenCells(), Margins.Bottom, Margins.Left, Margins.Right,
                                            Emulator->GetBroughtInFill()));
                }
            }
        }
        if (bPaced)
        {
            Tick(1.0f / 60.0f);
        }
        Require(Emulator->GetCollectedParams().Len() <= UQVVideoTerminalEmulator::MaxParamsLength);
        Require(Emulator->GetCollectedIntermediates().Len() <= UQVVideoTerminalEmulator::MaxIntermediatesLength);
        Require(Emulator->GetCollectedOSCString().Len() <= UQVVideoTerminalEmulator::MaxOSCLength);
        const FQVIntMargin Margins = Emulator->GetMargins();
        Require(Margins.Top >= 1 && Margins.Top <= Rows && Margins.Bottom >= 1 && Margins.Bottom <= Rows);
        Require(Margins.Left >= 1);
        RequireCursorOnScreen();
    }
    if (bPaced)
    {
        // The rest is parsed in frames of the longest tick the pacing counts. Each earns 1200
        // characters at 9600 bit/s unless the frame's edits reach their bound, when they are
        // checked and handed over as a render would; every frame parses at least one character.
        for (size_t Frame = 0; Emulator->HasPendingPacedOutput(); ++Frame)
        {
            Require(Frame <= Size);
            if (Emulator->GetPendingVTEmuPayload().IsValid() &&
                Emulator->GetPendingVTEmuPayload()->Operations.Num() >= UQVVideoTerminalEmulator::MaxOperationsPerPayload)
            {
                CheckAndReplay(Emulator->GetPendingVTEmuPayload(), Size, Buffer);
                Emulator->DispatchEditsBeyond(0);
            }
            Tick(UQVVideoTerminalEmulator::MaxPacedTickSeconds);
        }
    }
    RequireCursorOnScreen();
    Require(ReadReplies(Replies, [](int64, int64) {}));
    if (Twin != nullptr)
    {
        Require(SameOutcome(*Emulator, *Twin) && Replies == TwinReplies);
    }
    CheckAndReplay(Emulator->GetPendingVTEmuPayload(), Size, Buffer);
    Require(LayerShowsKeptScreen(*Emulator, Buffer, ReplayChain()));

    // The emulator is freed before the input ends: libFuzzer scans the whole heap for leaks after
    // every input that ends with more allocations than frees, so what an input makes must go with it.
    const TWeakObjectPtr<UQVVideoTerminalEmulator> Made(Emulator);
    const TWeakObjectPtr<UQVVideoTerminalEmulator> MadeTwin(Twin);
    Emulator->RemoveFromRoot();
    if (Twin != nullptr)
    {
        Twin->RemoveFromRoot();
    }
    CollectGarbage();
    Require(!Made.IsValid(true) && !MadeTwin.IsValid(true));
    return 0;
}
