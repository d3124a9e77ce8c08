// Video-terminal emulator: the screen model the parser drives: cursor placement and movement,
// printing, scrolling, erasing, margins, colours, size changes, the window title and full reset.

#include "ScreenObjects/QVVideoTerminalEmulator.h"

#include "Colors/QuorvinColorPalettes.h"
#include "ScreenObjects/Elements/QVCursor.h"
#include "ScreenObjects/Elements/QVTabBox.h"
#include "UserWidgets/QuorvinWidget.h"

namespace
{
int32 ClampToInt32(int64 Value)
{
    return static_cast<int32>(FMath::Clamp<int64>(Value, TNumericLimits<int32>::Min(), TNumericLimits<int32>::Max()));
}
} // namespace

// -------------------------------------------------------------------------------------------------
// Printing

void UQVVideoTerminalEmulator::PrintGlyph(TCHAR Glyph)
{
    if (bAutoWrap && bPendingWrap)
    {
        CursorIndex(1);
        CarriageReturn();
    }
    const int32 Column = CursorPos.X;
    CellBuffer_DrawGlyph(Glyph, CursorPos);
    CursorPrintMagnitude.X = FMath::Max(CursorPrintMagnitude.X, CursorPos.X);
    CursorPrintMagnitude.Y = FMath::Max(CursorPrintMagnitude.Y, CursorPos.Y);
    int64 Target = static_cast<int64>(CursorPos.X) + 1;
    if (CursorPos.X <= RightMargin)
    {
        Target = FMath::Min<int64>(Target, RightMargin);
    }
    PlaceCursor(Target, CursorPos.Y);
    // With auto-wrap off too: further glyphs then overwrite the cell at the right margin.
    bPendingWrap = CursorPos.X == Column;
    bPendingWrapFromAutoWrap = bAutoWrap;
}

// -------------------------------------------------------------------------------------------------
// Placing and moving the cursor

void UQVVideoTerminalEmulator::SetCursorColumn(int32 X)
{
    const int64 Column = bOriginMode ? static_cast<int64>(X) - 1 + LeftMargin : X;
    PlaceCursor(Column, CursorPos.Y);
}

void UQVVideoTerminalEmulator::SetCursorRow(int32 Y)
{
    const int64 Row = bOriginMode ? static_cast<int64>(Y) - 1 + TopMargin : Y;
    PlaceCursor(CursorPos.X, Row);
}

void UQVVideoTerminalEmulator::MoveCursorToOrigin()
{
    SetCursorPosition(1, 1);
}

void UQVVideoTerminalEmulator::ResetCursor()
{
    SetCursorPosition(1, 1);
    ResetCursorAttributes();
}

void UQVVideoTerminalEmulator::ResetCursorAttributes()
{
    SetRendition(FRendition());
}

void UQVVideoTerminalEmulator::SetRendition(const FRendition& Rendition)
{
    bInverse = Rendition.bInverse;
    bBold = Rendition.bBold;
    SetPaletteForeground(Rendition.FGIndex, Rendition.bBoldBrightensFG);
    BGIndex = Rendition.BGIndex;
    bDefaultBackground = Rendition.bDefaultBackground;
    CustomFGColor = Rendition.CustomFGColor;
    CustomBGColor = Rendition.CustomBGColor;
}

void UQVVideoTerminalEmulator::MoveCursorUp(int32 N)
{
    if (N < 1)
    {
        return;
    }
    int64 Row = static_cast<int64>(CursorPos.Y) - N;
    if (CursorPos.Y >= TopMargin)
    {
        Row = FMath::Max<int64>(Row, TopMargin);
    }
    PlaceCursor(CursorPos.X, Row);
}

void UQVVideoTerminalEmulator::MoveCursorDown(int32 N)
{
    if (N < 1)
    {
        return;
    }
    int64 Row = static_cast<int64>(CursorPos.Y) + N;
    if (bCanScroll && CursorPos.Y <= BottomMargin)
    {
        Row = FMath::Min<int64>(Row, BottomMargin);
    }
    PlaceCursor(CursorPos.X, Row);
}

void UQVVideoTerminalEmulator::MoveCursorForward(int32 N)
{
    if (N < 1)
    {
        return;
    }
    int64 Column = static_cast<int64>(CursorPos.X) + N;
    if (CursorPos.X <= RightMargin)
    {
        Column = FMath::Min<int64>(Column, RightMargin);
    }
    PlaceCursor(Column, CursorPos.Y);
}

void UQVVideoTerminalEmulator::MoveCursorBackward(int32 N)
{
    if (N < 1)
    {
        return;
    }
    const int64 Column = static_cast<int64>(CursorPos.X) - N;
    const int64 Width = static_cast<int64>(RightMargin) - LeftMargin + 1;
    if (bReverseWrap && Width >= 1)
    {
        const int64 Over = static_cast<int64>(LeftMargin) - Column;
        if (Over <= 0)
        {
            PlaceCursor(Column, CursorPos.Y);
            return;
        }
        // One cell back from the left margin is the right margin of the line above.
        const int64 Lines = (Over + Width - 1) / Width;
        PlaceCursor(LeftMargin + Lines * Width - Over, static_cast<int64>(CursorPos.Y) - Lines);
        return;
    }
    // Without reverse wrap, or with margins that leave no column to wrap through.
    PlaceCursor(CursorPos.X >= LeftMargin ? FMath::Max<int64>(Column, LeftMargin) : Column, CursorPos.Y);
}

void UQVVideoTerminalEmulator::CarriageReturn()
{
    PlaceCursor(bOriginMode || CursorPos.X >= LeftMargin ? LeftMargin : 1, CursorPos.Y);
}

void UQVVideoTerminalEmulator::CursorNextLine(int32 N)
{
    N = FMath::Max(N, 1);
    int64 Row = static_cast<int64>(CursorPos.Y) + N;
    if (bCanScroll && CursorPos.Y <= BottomMargin)
    {
        Row = FMath::Min<int64>(Row, BottomMargin);
    }
    PlaceCursor(CursorPos.X, Row);
    CarriageReturn();
}

void UQVVideoTerminalEmulator::CursorPreviousLine(int32 N)
{
    N = FMath::Max(N, 1);
    int64 Row = static_cast<int64>(CursorPos.Y) - N;
    if (CursorPos.Y >= TopMargin)
    {
        Row = FMath::Max<int64>(Row, TopMargin);
    }
    PlaceCursor(CursorPos.X, Row);
    CarriageReturn();
}

void UQVVideoTerminalEmulator::CursorIndex(int32 N)
{
    if (N < 1)
    {
        return;
    }
    // Below the bottom margin the cursor moves down to the screen's last row and scrolls nothing;
    // above it, it moves down to it, and the lines beyond scroll the region.
    const int64 Row = CursorPos.Y;
    const int64 Target = Row + N;
    if (!bCanScroll || Target <= BottomMargin || Row > BottomMargin)
    {
        PlaceCursor(CursorPos.X, Target);
        return;
    }
    const int64 Lines = Target - BottomMargin;
    ScrollRegionUp(static_cast<int32>(FMath::Min<int64>(Lines, TNumericLimits<int32>::Max())), true);
    PlaceCursor(CursorPos.X, BottomMargin);
}

void UQVVideoTerminalEmulator::PlaceCursorKeepingPendingWrap(int64 X, int64 Y)
{
    const int32 Column = CursorPos.X;
    const bool bWrapWasPending = bPendingWrap;
    PlaceCursor(X, Y);
    bPendingWrap = bWrapWasPending && CursorPos.X == Column;
}

void UQVVideoTerminalEmulator::SaveCursor()
{
    SavedCursorPos = CursorPos;
    SavedRendition = GetRendition();
    bSavedOriginMode = bOriginMode;
    bCursorSaved = true;
}

void UQVVideoTerminalEmulator::RestoreCursor()
{
    // The colours and attributes come back with the place, so a status line drawn between a save
    // and a restore leaves the program's output in its own colours; with nothing saved, the saved
    // state is still the one a reset left (home, the default rendition, origin mode off). Origin
    // mode comes back first: it decides where the saved place may lie.
    SetRendition(SavedRendition);
    bOriginMode = bSavedOriginMode;
    // The saved place is a cell of the screen, where the text that was there may have scrolled
    // away. Placed as every placement is, the cursor stays on the screen: on any row of it outside
    // origin mode, within the margins in it, and within the right margin. A wrap pending on the
    // cell it comes back to stays pending; one pending anywhere else, on the same column of another
    // row too, belongs to the row it was left on.
    const FQVCoord Before = CursorPos;
    const bool bWrapWasPending = bPendingWrap;
    PlaceCursor(SavedCursorPos.X, SavedCursorPos.Y);
    bPendingWrap = bWrapWasPending && CursorPos == Before;
}

// -------------------------------------------------------------------------------------------------
// Scrolling

bool UQVVideoTerminalEmulator::IsRegionFullWidth() const
{
    // Without left and right margins the right margin is the column mode's, which narrows where
    // text wraps, not what scrolls.
    return !bLeftRightMarginMode || (LeftMargin <= GetDefaultLeftMargin() && RightMargin >= GetDefaultRightMargin());
}

void UQVVideoTerminalEmulator::ScrollRegionUp(int32 Lines, bool bFillBroughtIn)
{
    if (!bCanScroll || Lines <= 0)
    {
        return;
    }
    // The rows brought in take the current background (under reverse video too); in the default
    // background, or where they stay empty (the ANSI renderer), nothing is recorded for them, which
    // costs nothing to replay.
    const TOptional<FLinearColor> BroughtInFill = GetBroughtInFill();
    const FLinearColor* const Fill = bFillBroughtIn && BroughtInFill.IsSet() ? &BroughtInFill.GetValue() : nullptr;
    const bool bFullWidth = IsRegionFullWidth();
    if (TopMargin <= 1 && BottomMargin >= LastScreenRow && bFullWidth)
    {
        // The whole screen: the layer moves, and the rows leaving the top stay above the screen
        // for scrolling back; the cursor keeps its place on the screen.
        CellBuffer_Scroll(FQVCoord(0, -Lines));
        ScreenCells.Scroll(-Lines);
        RowsDrawnAboveScreen += Lines;
        NaturalScroll.Y -= Lines;
        if (Fill != nullptr)
        {
            // Row by row: an erase range over several rows runs to the buffer's right edge. The
            // positions are the view's, ManualScroll rows down, as the cursor's are.
            for (int64 Row = FMath::Max<int64>(static_cast<int64>(BottomMargin) - Lines + 1, 1); Row <= BottomMargin; ++Row)
            {
                CellBuffer_FillBroughtInRow(static_cast<int32>(Row) + ManualScroll.Y, *Fill);
            }
        }
        return;
    }
    // A region short of the screen: its rectangle moves as one recorded operation, the layer's
    // cells and the kept screen's alike, and what leaves it is gone. The layer holds the live
    // screen ManualScroll rows down, as every recorded cell does.
    const int32 Left = bFullWidth ? 1 : LeftMargin;
    const int32 Right = bFullWidth ? TermSize.X : RightMargin;
    RecordingPayload().RecordScrollRect(FQVCoord(Left - 1, TopMargin - 1 + ManualScroll.Y),
                                        FQVCoord(Right - 1, BottomMargin - 1 + ManualScroll.Y), Lines, Fill);
    ScreenCells.ScrollRectUp(FIntPoint(Left - 1, TopMargin - 1), FIntPoint(Right - 1, BottomMargin - 1), Lines, Fill);
}

void UQVVideoTerminalEmulator::ManuallyScrollScreenVertically(int32 ScrollDelta)
{
    if (!bCanScroll || ScrollDelta == 0)
    {
        return;
    }
    const int64 Natural = NaturalScroll.Y;
    const int64 Manual = ManualScroll.Y;
    int64 Delta = 0;
    if (ScrollDelta < 0)
    {
        if (Manual <= 0)
        {
            return;
        }
        Delta = FMath::Max<int64>(ScrollDelta, -Manual);
    }
    else
    {
        if (Natural == 0 && Manual == 0)
        {
            return;
        }
        // The view never moves above the first row drawn (Natural + Manual + Delta <= 0), nor above
        // the oldest the layer still holds since it was drawn again from the kept history.
        const int64 Above = FMath::Min<int64>(-Natural, RowsDrawnAboveScreen);
        Delta = FMath::Min<int64>(ScrollDelta, Above - Manual);
    }
    if (Delta == 0 || (ScrollDelta > 0) != (Delta > 0))
    {
        return;
    }
    const int32 Applied = static_cast<int32>(Delta);
    CellBuffer_Scroll(FQVCoord(0, Applied));
    // The saved place stays a place of the live screen, where the program returns to it.
    CursorPos.Y += Applied;
    ManualScroll.Y += Applied;
    // The cursor goes with its row, and out of sight once the row is below the view.
    UpdateCursorPosition();
    RefreshCursorVisibility();
}

void UQVVideoTerminalEmulator::ResetManualScreenScroll()
{
    if (!bCanScroll || ManualScroll == FIntPoint(0, 0))
    {
        return;
    }
    CursorPos = FQVCoord(CursorPos.X - ManualScroll.X, CursorPos.Y - ManualScroll.Y);
    ManualScroll = FIntPoint(0, 0);
    UpdateCursorPosition();
    RefreshCursorVisibility();
    CellBuffer_SetScroll(FQVCoord(NaturalScroll.X, NaturalScroll.Y));
}

void UQVVideoTerminalEmulator::ResetScreenScroll()
{
    if (!bCanScroll)
    {
        return;
    }
    // The layer goes back to where nothing had scrolled, and the cursor with it.
    const int32 Shift = ManualScroll.Y + NaturalScroll.Y;
    CellBuffer_SetScroll(FQVCoord(0, 0));
    CursorPos.Y -= Shift;
    NaturalScroll = FIntPoint(0, 0);
    ManualScroll = FIntPoint(0, 0);
    UpdateCursorPosition();
    RefreshCursorVisibility();
}

// -------------------------------------------------------------------------------------------------
// Erasing

void UQVVideoTerminalEmulator::EraseInDisplay()
{
    // The screen's rows, whatever the scrolling region, and whole: the rows before the last run to
    // the layer's edge, and so does the last, left and right margins or not (as erase in line).
    const FQVCoord End(FMath::Max(RightMargin, TermSize.X), LastScreenRow);
    if (Params.IsEmpty() || Params == TEXT("0"))
    {
        CellBuffer_EraseInLine(CursorPos, End);
    }
    else if (Params == TEXT("1"))
    {
        CellBuffer_EraseInLine(FQVCoord(1, 1), CursorPos);
    }
    else if (Params == TEXT("2"))
    {
        CellBuffer_EraseInLine(FQVCoord(1, 1), End);
    }
}

void UQVVideoTerminalEmulator::EraseInLine(int32 Mode)
{
    const int32 Row = CursorPos.Y;
    switch (Mode)
    {
    case 0: CellBuffer_EraseInLine(CursorPos, FQVCoord(TermSize.X, Row)); break;
    case 1: CellBuffer_EraseInLine(FQVCoord(1, Row), CursorPos); break;
    case 2: CellBuffer_EraseInLine(FQVCoord(1, Row), FQVCoord(TermSize.X, Row)); break;
    default: break;
    }
}

void UQVVideoTerminalEmulator::EraseCharacter(int32 N)
{
    // Stops at the terminal's last column: no cell beyond it exists to erase.
    const int64 Count = N < 2 ? 1 : FMath::Min<int64>(N, static_cast<int64>(TermSize.X) - CursorPos.X + 1);
    for (int64 Index = 0; Index < Count; ++Index)
    {
        CellBuffer_DrawGlyph(TEXT(' '), FQVCoord(ClampToInt32(CursorPos.X + Index), CursorPos.Y));
    }
}

// -------------------------------------------------------------------------------------------------
// Margins and size

int32 UQVVideoTerminalEmulator::GetDefaultRightMargin() const
{
    int32 Columns = 80;
    switch (ColumnMode)
    {
    case EQuorvinColumnMode::TermWidth: return TermSize.X;
    case EQuorvinColumnMode::Mode80: Columns = 80; break;
    case EQuorvinColumnMode::Mode132: Columns = 132; break;
    case EQuorvinColumnMode::Custom: Columns = CustomColumnWidth; break;
    default: break;
    }
    // The program cannot widen the screen: the width it asks for narrows the margin at most.
    if (bFitProgramColumnModeToScreen && IsColumnModeFromProgram())
    {
        return FMath::Min(Columns, TermSize.X);
    }
    return Columns;
}

int32 UQVVideoTerminalEmulator::GetDefaultBottomMargin() const
{
    return GetVerticalSizingMode() == EQuorvinSizingMode::Auto ? GetScreenRect().Height() : GetDrawRect().Height();
}

void UQVVideoTerminalEmulator::EndProgramColumnModeIfOwnersTookOver()
{
    if (ProgramColumnMode.IsSet() && ProgramColumnMode != ColumnMode)
    {
        ProgramColumnMode.Reset();
    }
}

void UQVVideoTerminalEmulator::ResetMargins()
{
    EndProgramColumnModeIfOwnersTookOver();
    LeftMargin = GetDefaultLeftMargin();
    RightMargin = GetDefaultRightMargin();
    TopMargin = GetDefaultTopMargin();
    BottomMargin = GetDefaultBottomMargin();
    LastScreenRow = BottomMargin;
}

void UQVVideoTerminalEmulator::SetTopAndBottomMargins(const int32* Values, int32 NumValues)
{
    // Kept on the terminal's rows: a margin far below it would make erases and scrolls visit rows
    // that no layer holds.
    const int32 LastRow = FMath::Max(GetDefaultBottomMargin(), 1);
    LastScreenRow = LastRow;
    const int32 Top = NumValues >= 1 && Values[0] >= 1 ? Values[0] : 1;
    const int32 Bottom = NumValues >= 2 && Values[1] >= 1 ? FMath::Min(Values[1], LastRow) : LastRow;
    // A region holds two rows at least; a request for less (or upside down) changes nothing.
    if (Top >= Bottom)
    {
        return;
    }
    TopMargin = Top;
    BottomMargin = Bottom;
    MoveCursorToOrigin();
}

void UQVVideoTerminalEmulator::SetLeftAndRightMargins()
{
    if (!bLeftRightMarginMode)
    {
        return;
    }
    // Called while its sequence is dispatched: the numbers read are those of Params.
    const int32* const Values = CSINumbers;
    EndProgramColumnModeIfOwnersTookOver();
    const int32 DefaultRight = GetDefaultRightMargin();
    // Both kept on the terminal's columns (a left margin of 0 would put the cursor off the layer).
    const int32 Left = NumCSINumbers >= 1 ? FMath::Max(Values[0], 1) : 1;
    int32 Right = NumCSINumbers >= 2 ? Values[1] : DefaultRight;
    Right = FMath::Clamp(Right, 1, FMath::Max(DefaultRight, 1));
    if (Right > Left)
    {
        LeftMargin = Left;
        RightMargin = Right;
        SetCursorPosition(1, 1);
    }
}

void UQVVideoTerminalEmulator::UpdateTermSize()
{
    const FQVIntRect DrawRect = GetDrawRect();
    const FIntPoint NewSize(DrawRect.Width(), DrawRect.Height());
    if (NewSize == TermSize)
    {
        return;
    }
    const bool bFirstSize = TermSize.X <= 0 || TermSize.Y <= 0;
    TermSize = NewSize;
    if (bFirstSize)
    {
        // The screen is set up: the cursor at home, the rendition reset.
        ScreenCells.Resize(TermSize.X, TermSize.Y);
        ResetMargins();
        SetCursorPosition(1, 1);
        ResetCursorAttributes();
        HideCursorUntilNextDraw();
        ResetManualScreenScroll();
    }
    else
    {
        KeepScreenThroughResize();
    }
    TermSizeChangedDelegate.ExecuteIfBound(TermSize.X, TermSize.Y);
}

void UQVVideoTerminalEmulator::KeepScreenThroughResize()
{
    // A program under a pseudo terminal is only told the new size; nothing repaints what it
    // printed. So nothing is lost: the text stays, and the cursor and its colours stay with the
    // text, the cursor clamped to the new size. When the screen became too short for the cursor's
    // row, the text above it scrolls off the top (it can be scrolled back to) and the cursor's
    // line becomes the last. Full-screen programs redraw themselves.
    ResetManualScreenScroll();
    ResetMargins();
    if (bCanScroll && BottomMargin >= 1 && CursorPos.Y > BottomMargin)
    {
        // The margins are the screen's now: the whole screen scrolls, and nothing is brought in
        // (the rows below the cursor are cut off).
        const int32 Lines = CursorPos.Y - BottomMargin;
        ScrollRegionUp(Lines, false);
        CursorPos.Y -= Lines;
        UpdateCursorPosition();
    }
    // After the scroll, which moved the kept screen's rows on its old size.
    ScreenCells.Resize(TermSize.X, TermSize.Y);
    // A wrap pending on the last column stays while that column is still the last. On a wider
    // screen the row has room: for a wrap auto-wrap left pending, the cursor takes the column right
    // of the glyph that left it, where the program, told the new width, puts the next one; with
    // auto-wrap off when that glyph was printed the cursor never left its column, and stays on it,
    // though auto-wrap was switched on since.
    PlaceCursorKeepingPendingWrap(CursorPos.X, CursorPos.Y);
    if (bPendingWrap && CursorPos.X < RightMargin)
    {
        if (bPendingWrapFromAutoWrap)
        {
            PlaceCursor(static_cast<int64>(CursorPos.X) + 1, CursorPos.Y);
        }
        bPendingWrap = false;
    }
    // The layer is drawn again from the kept screen. A terminal resize empties it; a change of the
    // emulator's own rect in a terminal that kept its size does not, and the rows below a shorter
    // screen would stay in it for line feeds to scroll back into view.
    bRepaintScreen = true;
    MarkRenderDirty();
}

// -------------------------------------------------------------------------------------------------
// Colours

FLinearColor UQVVideoTerminalEmulator::GetEraseColor() const
{
    return bInverse ? GetCursorFGColor() : GetShownBGColor();
}

void UQVVideoTerminalEmulator::SetColorPalette(const TMap<FName, FLinearColor>& _ColorPalette)
{
    static const TCHAR* const Names[16] = {
        TEXT("Black"),       TEXT("Red"),          TEXT("Green"),       TEXT("Yellow"),
        TEXT("Blue"),        TEXT("Magenta"),      TEXT("Cyan"),        TEXT("White"),
        TEXT("BrightBlack"), TEXT("BrightRed"),    TEXT("BrightGreen"), TEXT("BrightYellow"),
        TEXT("BrightBlue"),  TEXT("BrightMagenta"), TEXT("BrightCyan"), TEXT("BrightWhite")};
    const TMap<FName, FLinearColor> CGA = UQuorvinColorPalettes::GetColorPalette(EQuorvinColorPalette::CGA);
    TArray<FLinearColor> Palette;
    Palette.Reserve(16);
    for (const TCHAR* Name : Names)
    {
        const FName Key(Name);
        const FLinearColor* Found = _ColorPalette.Find(Key);
        if (Found == nullptr)
        {
            Found = CGA.Find(Key);
        }
        Palette.Add(Found != nullptr ? *Found : FLinearColor::Transparent);
    }
    ColorPalette = MoveTemp(Palette);
    // The same indices now stand for other colours.
    ForgetPenRenditions();
}

// -------------------------------------------------------------------------------------------------
// Title and cursor element

void UQVVideoTerminalEmulator::SetWindowTitle(const FString& Title)
{
    WindowTitle = Title;
    if (UQuorvinWidget* Widget = GetParentWidget_())
    {
        Widget->SetWindowTitle(Title);
    }
    if (UQVTabBox* TabBox = FindParentScreenObjectOfClass<UQVTabBox>())
    {
        TabBox->OnContentTabNameChanged();
    }
}

void UQVVideoTerminalEmulator::MoveCursorElement()
{
    if (Cursor != nullptr)
    {
        Cursor->SetCursorPosition(FQVCoord(CursorPos.X - 1, CursorPos.Y - 1));
        Cursor->ResetCursorBlink();
    }
}

bool UQVVideoTerminalEmulator::IsCursorRowInView() const
{
    // Unscrolled, the cursor is where the program put it (below the screen, too, when the screen
    // does not scroll); scrolled back by hand, its row may have left the view at the bottom.
    return ManualScroll.Y == 0 || (CursorPos.Y >= 1 && CursorPos.Y <= TermSize.Y);
}

void UQVVideoTerminalEmulator::UpdateCursorVisibility()
{
    if (Cursor == nullptr)
    {
        return;
    }
    if (bCursorVisible && IsCursorRowInView())
    {
        Cursor->Show();
    }
    else
    {
        Cursor->Hide();
    }
}

void UQVVideoTerminalEmulator::HideCursorUntilNextDraw()
{
    if (Cursor != nullptr)
    {
        Cursor->Hide();
    }
    bHideCursorUntilNextDraw = true;
}

void UQVVideoTerminalEmulator::RefreshCursorVisibility()
{
    // A cursor hidden until the next draw waits for that draw.
    if (!bHideCursorUntilNextDraw)
    {
        UpdateCursorVisibility();
    }
}

// -------------------------------------------------------------------------------------------------
// Full reset

void UQVVideoTerminalEmulator::ResetTerminalModes()
{
    ResetMargins();
    ResetCursorAttributes();
    SavedCursorPos = FQVCoord(1, 1);
    SavedRendition = FRendition();
    bSavedOriginMode = false;
    bCursorSaved = false;
    LineFeedMode = EQuorvinLineFeedMode::LineFeed;
    bAutoWrap = true;
    bReverseWrap = false;
    bOriginMode = false;
    bLeftRightMarginMode = false;
    bPendingWrap = false;
    bPendingWrapFromAutoWrap = false;
    bCursorVisible = bShowCursorAtStart;
    ParserState = EQuorvinVTState::Ground;
    OSCString.Reset();
    Intermediates.Reset();
    Params.Reset();
}

void UQVVideoTerminalEmulator::ResetEmulator()
{
    if (Cursor != nullptr)
    {
        Cursor->Hide();
    }
    // A full reset ends the program's hold on the column mode: what ColumnMode holds now is the
    // owner's, so an owner that set the same mode the program had set, then resets, gets its width.
    ProgramColumnMode.Reset();
    ResetTerminalModes();
    ResetScreenScroll();
    ResetManualScreenScroll();
    NaturalScroll = FIntPoint(0, 0);
    ManualScroll = FIntPoint(0, 0);
    bHideCursorUntilNextDraw = false;
    SetCursorPosition(1, 1);
    bAutoRepeat = false;
    ResetBaudRateToParseCache();
    UTF8Decoder.Reset();
    SurrogateJoiner.Reset();
    // Edits not yet rendered are dropped; the cells already in the layer stay. Their number still
    // sizes the next payload: a redraw from memory records about as many again.
    TakeVTEmuPayload();
    // Shown at home when the cursor is on from the start, as a terminal shows it after a reset.
    UpdateCursorVisibility();
}

void UQVVideoTerminalEmulator::ResetToInitialState()
{
    // The column mode the program set ends and the owner's comes back, as a terminal's reset goes
    // back to its own width; the margins take it.
    if (IsColumnModeFromProgram())
    {
        ColumnMode = OwnerColumnMode;
    }
    ProgramColumnMode.Reset();
    ResetTerminalModes();
    // As a new emulator has it; the owner's reset leaves it off.
    bAutoRepeat = true;
    // The screen in the default colours the reset gave; what scrolled off the top stays above it,
    // and so do the edits recorded before (output the program wrote before its reset).
    CellBuffer_EraseInLine(FQVCoord(1, 1), FQVCoord(TermSize.X, LastScreenRow));
    SetCursorPosition(1, 1);
    RefreshCursorVisibility();
}
