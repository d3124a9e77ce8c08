// Video-terminal emulator: construction, initialisation, the object's hooks and the frame payload
// that records every cell edit.

#include "ScreenObjects/QVVideoTerminalEmulator.h"

#include "CellBuffer/Payloads/QVCellBufferOperationPayload.h"
#include "Colors/QVColorUtils.h"
#include "Colors/QuorvinColorPalettes.h"
#include "ScreenObjects/Elements/QVCursor.h"
#include "ScreenObjects/QVVTColorPairHash.h"

const FLinearColor UQVVideoTerminalEmulator::NoCustomColor = FLinearColor(-1.0f, -1.0f, -1.0f, 1.0f);

UQVVideoTerminalEmulator::UQVVideoTerminalEmulator()
{
    AuthorName = TEXT("HALVEX");
    bTicksWhenHidden = true;
    LayerWriteMode = EQuorvinLayerWriteMode::Overwrite;
}

void UQVVideoTerminalEmulator::ExtraScreenObjectInit_Implementation()
{
    Cursor = NewObject<UQVCursor>(GetTransientPackage());
    if (Cursor != nullptr)
    {
        AddScreenObject(Cursor, TNumericLimits<int32>::Max(), false);
    }
    bCursorVisible = bShowCursorAtStart;
    // Hidden until the program draws: then shown when the cursor is on.
    HideCursorUntilNextDraw();
    UpdateTermSize();
    SetColorPalette(UQuorvinColorPalettes::GetColorPalette(EQuorvinColorPalette::CGA));
    ResetMargins();
}

void UQVVideoTerminalEmulator::OnScreenRectChanged_Implementation()
{
    UpdateTermSize();
}

void UQVVideoTerminalEmulator::ExtraOnTermResize_Implementation()
{
    bRepaintScreen = true;
    MarkRenderDirty();
}

void UQVVideoTerminalEmulator::OnRender_Implementation()
{
    if (bRepaintScreen)
    {
        bRepaintScreen = false;
        RepaintScreen();
    }
    DispatchVTEmulatorPayload();
}

void UQVVideoTerminalEmulator::RepaintScreen()
{
    // What reached the emptied layer since it was emptied went there under another offset (edits
    // recorded before the resize, output before this render), and is in the kept copy anyway: the
    // layer is cleared, so that it holds the kept copy and nothing else.
    bClearingForRepaint = true;
    ClearLayer_();
    bClearingForRepaint = false;
    // The layer's offset is set to what the emulator takes it to be, so that what it records from
    // now on (relative scrolls, cells at screen positions) lands where it did before.
    CellBuffer_SetScroll(FQVCoord(NaturalScroll.X + ManualScroll.X, NaturalScroll.Y + ManualScroll.Y));
    // The history too, above the live screen: what scrolled off can still be scrolled back to, and
    // no further.
    RowsDrawnAboveScreen = ScreenCells.GetHistoryRows();
    FQVVTEmulatorPayload& Payload = RecordingPayload();
    for (int32 Y = -ScreenCells.GetHistoryRows(); Y < ScreenCells.GetRows(); ++Y)
    {
        for (int32 X = 0; X < ScreenCells.GetColumns(); ++X)
        {
            const FQVVTScreenCells::FCell Cell = ScreenCells.Get(X, Y);
            if (Cell.bSet)
            {
                Payload.RecordSetCell(FQVCoord(X, Y + ManualScroll.Y), Cell.Glyph, Cell.Foreground, Cell.Background);
            }
        }
    }
}

void UQVVideoTerminalEmulator::OnDispatchPayload(TSharedRef<FQVCellBufferPayload> Payload)
{
    // The frame's edits go out before any other payload of this object (layer clears, hide,
    // show), so those apply to what was drawn before them.
    if (VTEmuPayload.IsValid() && VTEmuPayload.Get() != &Payload.Get())
    {
        DispatchVTEmulatorPayload();
    }
    // A cleared layer shows nothing: a later repaint must not bring back what was on it.
    const auto* Operation = dynamic_cast<const FQVCellBufferOperationPayload*>(&Payload.Get());
    if (Operation != nullptr && Operation->Operation == EQuorvinCellBufferOperation::ClearLayer && !bClearingForRepaint)
    {
        ScreenCells.Clear();
    }
}

// -------------------------------------------------------------------------------------------------
// Characters beyond 16 bits

bool UQVVideoTerminalEmulator::JoinSurrogateHalf(TCHAR& Character)
{
    uint32 Joined[2];
    const int32 Count = SurrogateJoiner.Feed(Character, Joined);
    if (Count == 0)
    {
        return false;
    }
    // A cell holds one 16-bit character: a whole character beyond them shows as one U+FFFD.
    const auto ToCellCharacter = [](uint32 CodePoint)
    { return static_cast<TCHAR>(CodePoint > 0xFFFF ? StringConv::ReplacementChar : CodePoint); };
    if (Count == 2)
    {
        // The half left without its partner, before the character that followed it.
        Parse_Internal(ToCellCharacter(Joined[0]));
    }
    Character = ToCellCharacter(Joined[Count - 1]);
    return true;
}

void UQVVideoTerminalEmulator::ReleaseHeldSurrogateHalf()
{
    // Paced output keeps its order through the cache; otherwise the half goes out now, before
    // glyphs printed without the state machine.
    if (!bLimitBaudRate && SurrogateJoiner.IsHolding())
    {
        SurrogateJoiner.Reset();
        Parse_Internal(static_cast<TCHAR>(StringConv::ReplacementChar));
    }
}

// -------------------------------------------------------------------------------------------------
// Recording

TSharedRef<FQVVTEmulatorPayload> UQVVideoTerminalEmulator::GetVTEmuPayload()
{
    if (!VTEmuPayload.IsValid())
    {
        TSharedRef<FQVVTEmulatorPayload> Payload = MakeShared<FQVVTEmulatorPayload>();
        InitCellBufPayload(Payload, 0, false);
        // Each payload carries only the edits made after the previous one: none may be skipped.
        Payload->bDiscardIfLate = false;
        // The edits go into the memory of a payload already replayed, when one is back.
        Payload->EditRecycler = EditRecycler;
        TArray<FQVVTEmulatorEdit> KeptEdits;
        if (EditRecycler->Take(KeptEdits))
        {
            Payload->Operations.AdoptEditStorage(MoveTemp(KeptEdits));
        }
        constexpr int32 MaxReservedOperations = 1 << 16;
        Payload->Operations.Reserve(FMath::Min(LastPayloadOperations, MaxReservedOperations));
        Payload->ReserveDrawStyles(LastPayloadDrawStylePairs);
        VTEmuPayload = Payload;
        // 0 marks a colour pair whose style is not known.
        PayloadSerial = PayloadSerial + 1 == 0 ? 1 : PayloadSerial + 1;
        OnInitVTEmuPayload(VTEmuPayload);
    }
    MarkRenderDirty();
    return VTEmuPayload.ToSharedRef();
}

void UQVVideoTerminalEmulator::DispatchVTEmulatorPayload()
{
    if (!VTEmuPayload.IsValid())
    {
        return;
    }
    // Taken first: dispatching runs OnDispatchPayload, which must not see it pending again.
    TSharedRef<FQVVTEmulatorPayload> Payload = TakeVTEmuPayload().ToSharedRef();
    OnDispatchVTEmulatorPayload(Payload);
    DispatchPayload(Payload);
}

bool UQVVideoTerminalEmulator::DispatchEditsBeyond(int32 MaxEdits)
{
    if (!VTEmuPayload.IsValid() || VTEmuPayload->Operations.Num() <= MaxEdits)
    {
        return false;
    }
    DispatchVTEmulatorPayload();
    return true;
}

TSharedPtr<FQVVTEmulatorPayload> UQVVideoTerminalEmulator::TakeVTEmuPayload()
{
    TSharedPtr<FQVVTEmulatorPayload> Payload = MoveTemp(VTEmuPayload);
    VTEmuPayload.Reset();
    if (Payload.IsValid())
    {
        LastPayloadOperations = Payload->Operations.Num();
        LastPayloadDrawStylePairs = Payload->NumDrawStylePairs();
    }
    return Payload;
}

void UQVVideoTerminalEmulator::CellBuffer_DrawGlyph(TCHAR Glyph, const FQVCoord& Position)
{
    CellBuffer_DrawGlyphRun(&Glyph, 1, Position);
}

template <typename GlyphType>
void UQVVideoTerminalEmulator::CellBuffer_DrawGlyphRun(const GlyphType* Glyphs, int32 Count, const FQVCoord& Position)
{
    FQVVTEmulatorPayload& Payload = RecordingPayload();
    // Glyph after glyph with the same palette rendition skips resolving the colours: the entry of
    // the last pen holds them still.
    const uint32 PenKey = PaletteRenditionKey();
    if (PenKey != 0 && PenKey != LastPenKey && PenCache[PenByRendition[RenditionSlot(PenKey)]].RenditionKey == PenKey)
    {
        LastPen = PenByRendition[RenditionSlot(PenKey)];
        LastPenKey = PenKey;
    }
    else if (PenKey == 0 || PenKey != LastPenKey)
    {
        // Under inverse the background becomes the glyph's colour, which must be one: the
        // palette's entry for the default background too.
        FLinearColor Foreground = GetCursorFGColor();
        FLinearColor Background = bInverse ? GetCursorBGColor() : GetShownBGColor();
        if (bInverse)
        {
            Swap(Foreground, Background);
        }
        const auto IsPenOf = [&Foreground, &Background](const FPenEntry& Entry)
        {
            return QVColorUtils::SameBits(Entry.Foreground, Foreground) && QVColorUtils::SameBits(Entry.Background, Background);
        };
        // Glyph after glyph in the same colours skips even the hash.
        if (!IsPenOf(PenCache[LastPen]))
        {
            LastPen = QVVTColorPairHash::Of(Foreground, Background, PenCacheBits);
            FPenEntry& Entry = PenCache[LastPen];
            if (!IsPenOf(Entry))
            {
                Entry.Foreground = Foreground;
                Entry.Background = Background;
                Entry.PayloadSerial = 0;
                Entry.ScreenGeneration = 0;
            }
        }
        // The entry stands for this rendition now (an entry given other colours stands for none
        // it stood for before).
        PenCache[LastPen].RenditionKey = PenKey;
        if (PenKey != 0)
        {
            PenByRendition[RenditionSlot(PenKey)] = static_cast<uint8>(LastPen);
        }
        LastPenKey = PenKey;
    }
    FPenEntry& Pen = PenCache[LastPen];
    const FLinearColor& Foreground = Pen.Foreground;
    const FLinearColor& Background = Pen.Background;
    if (Pen.PayloadSerial != PayloadSerial)
    {
        Pen.Style = Payload.DrawStyle(Foreground, Background);
        Pen.PayloadSerial = PayloadSerial;
    }
    if (Pen.ScreenGeneration != ScreenCells.GetIndexGeneration())
    {
        // Packing may rebuild the table: the generation is read after it.
        Pen.ScreenIndices = ScreenCells.PackColors(Foreground, Background);
        Pen.ScreenGeneration = ScreenCells.GetIndexGeneration();
    }
    Payload.RecordSetCellRun(FQVCoord(Position.X - 1, Position.Y - 1), Glyphs, Count, Pen.Style);
    const uint8 Rendition = (bBold ? FQVVTScreenCells::RenditionBold : 0) | (bInverse ? FQVVTScreenCells::RenditionInverse : 0);
    ScreenCells.SetPackedRun(Position.X - 1, Position.Y - 1 - ManualScroll.Y, Glyphs, Count, Pen.ScreenIndices, Rendition);
    if (bHideCursorUntilNextDraw)
    {
        UpdateCursorVisibility();
        bHideCursorUntilNextDraw = false;
    }
}
template void UQVVideoTerminalEmulator::CellBuffer_DrawGlyphRun<uint8>(const uint8*, int32, const FQVCoord&);
template void UQVVideoTerminalEmulator::CellBuffer_DrawGlyphRun<TCHAR>(const TCHAR*, int32, const FQVCoord&);

void UQVVideoTerminalEmulator::ForgetPenRenditions()
{
    for (FPenEntry& Entry : PenCache)
    {
        Entry.RenditionKey = 0;
    }
    LastPenKey = 0;
}

void UQVVideoTerminalEmulator::CellBuffer_EraseInLine(const FQVCoord& From, const FQVCoord& To)
{
    RecordErase(From, To, GetEraseColor(), false);
}

void UQVVideoTerminalEmulator::CellBuffer_FillBroughtInRow(int32 Y, const FLinearColor& Fill)
{
    RecordErase(FQVCoord(1, Y), FQVCoord(TermSize.X, Y), Fill, true);
}

void UQVVideoTerminalEmulator::RecordErase(const FQVCoord& From, const FQVCoord& To, const FLinearColor& Color, bool bBroughtIn)
{
    // Clipped to the terminal's rows, so a range from far-off margins cannot make the worker visit
    // rows no layer holds. Columns are clipped by the replay (rows run to the buffer's edge).
    const int32 Rows = FMath::Max(TermSize.Y, 1);
    FQVCoord First(From.X - 1, From.Y - 1);
    FQVCoord Last(To.X - 1, To.Y - 1);
    if (First.Y > Last.Y || Last.Y < 0 || First.Y >= Rows)
    {
        return;
    }
    if (First.Y < 0)
    {
        First = FQVCoord(0, 0);
    }
    if (Last.Y >= Rows)
    {
        Last = FQVCoord(FMath::Max(TermSize.X, 1) - 1, Rows - 1);
    }
    FQVVTEmulatorPayload& Payload = RecordingPayload();
    if (bBroughtIn)
    {
        Payload.RecordBroughtInFill(First, Last, Color);
    }
    else
    {
        Payload.RecordEraseInLine(First, Last, Color);
    }
    ScreenCells.Erase(FIntPoint(First.X, First.Y - ManualScroll.Y), FIntPoint(Last.X, Last.Y - ManualScroll.Y), Color);
}

void UQVVideoTerminalEmulator::CellBuffer_Scroll(const FQVCoord& Delta)
{
    RecordingPayload().RecordScroll(Delta);
}

void UQVVideoTerminalEmulator::CellBuffer_SetScroll(const FQVCoord& Offset)
{
    RecordingPayload().RecordSetScroll(Offset);
}
