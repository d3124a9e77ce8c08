/*
 * Implements the state and write path that every cell buffer layer shares: hide and soft-hide
 * flags, opacity, brightness, offset and draw rects. Each change that can alter the screen calls
 * Mark, which reports the layer's cells and rects to the owning buffer as dirty; offset changes
 * mark both before and after, so old and new positions are redrawn. Cell writes pass through
 * overflow modifiers (Hidden clips, Wrap moves the coordinate), then the lent filter payloads from
 * last to first, then StoreCell, and empty cells become erases. Queries, storage and tree
 * operations return nothing or false here; Create builds an FQVCellBufLayer in single-layer mode
 * and a multi-layer otherwise.
 */
#include "CellBuffer/QuorvinCellBufferLayer.h"

#include "CellBuffer/QVCellBufLayer.h"
#include "CellBuffer/QuorvinCellBuffer.h"
#include "CellBuffer/QuorvinMultiLayer.h"
#include "Filters/QVFilterPayload.h"

namespace
{
/** 0..1; below 0 and NaN give 0. */
float ClampOpacity(float Value)
{
    return Value >= 0.0f ? FMath::Min(Value, 1.0f) : 0.0f;
}

/** Negative values (and NaN) give 0. */
float ClampBrightness(float Value)
{
    return Value >= 0.0f ? Value : 0.0f;
}
} // namespace

// CreationIteration holds the worker iteration in which the layer was built, which
// ApplyLayerSettings compares against. OwnerObjectID is the chain's last screen object, or -1 for
// an empty chain.
FQVCellBufLayerBase::FQVCellBufLayerBase(FQuorvinCellBuffer* InOwnerBuffer, const FQVLayerKeyChain& InLayerKeyChain,
                                         int32 InWidth, int32 InHeight)
    : OwnerBuffer(InOwnerBuffer)
    , CreationIteration(InOwnerBuffer ? InOwnerBuffer->GetWorkerIteration() : 0)
    , Width(InWidth)
    , Height(InHeight)
    , OwnerObjectID(InLayerKeyChain.Num() > 0 ? InLayerKeyChain.Links.Last().ScreenObjectID : -1)
    , LayerKeyChain(InLayerKeyChain)
{
}

FQVCellBufLayerBase::~FQVCellBufLayerBase() = default;

TSharedPtr<FQVCellBufLayerBase> FQVCellBufLayerBase::Create(FQuorvinCellBuffer* Buffer,
                                                            const FQVCellBufLayerSettings& Settings,
                                                            const FQVLayerKeyChain& Chain, int32 InWidth,
                                                            int32 InHeight)
{
    // Without a buffer, a multi-layer is built, the same as in multi-layer mode.
    if (!Buffer || Buffer->GetMode() != EQuorvinCellBufferMode::SingleLayer)
    {
        // A multi-layer root is made exactly like a sub-layer of the same settings.
        return FQVCellBufMultiLayer::CreateSubLayer(Buffer, Settings, Chain, InWidth, InHeight);
    }
    TSharedPtr<FQVCellBufLayerBase> Layer = MakeShared<FQVCellBufLayer>(Buffer, Chain, InWidth, InHeight);
    // Applying the settings can already call Mark, which marks cells dirty in the buffer during
    // creation.
    Layer->UpdateSettings(Settings);
    return Layer;
}

void FQVCellBufLayerBase::SetSize(int32 InWidth, int32 InHeight)
{
    // Stores the size only. Nothing is marked or cleared; callers such as Resize clear afterwards.
    Width = InWidth;
    Height = InHeight;
}

void FQVCellBufLayerBase::SetBGColor(const FLinearColor& Color) { BGColor = Color; }

// A layer without children resolves every chain to itself.
FQVCellBufLayerBase* FQVCellBufLayerBase::GetLayer(const FQVLayerKeyChain& Chain) { return this; }

FQVCellBufLayerBase* FQVCellBufLayerBase::GetOrCreateLayer(const FQVLayerKeyChain& Chain,
                                                           const FQVCellBufLayerSettings& Settings)
{
    return this;
}

bool FQVCellBufLayerBase::DeleteLayer(const FQVLayerKeyChain& Chain) { return false; }

bool FQVCellBufLayerBase::MoveLayer(const FQVLayerKeyChain& From, const FQVLayerKeyChain& To) { return false; }

const FQuorvinCell* FQVCellBufLayerBase::GetCell(FIntPoint Coordinate, bool bRequireGlyph) { return nullptr; }

bool FQVCellBufLayerBase::CompositeCell(FIntPoint Coordinate, FQVCellComposite& Composite, float ParentOpacity)
{
    return false;
}

void FQVCellBufLayerBase::AddCompositeSteps(TArray<FQVCompositeStep>& Out, float ParentOpacity, int32 Depth) const {}

const FQuorvinCell* FQVCellBufLayerBase::GetTopCell(FIntPoint Coordinate, bool bRequireGlyph, bool bVisibleOnly,
                                                    TArray<FQVLayerKeyChain> IgnoredLayers)
{
    return nullptr;
}

bool FQVCellBufLayerBase::GetTopCellOrRect(FIntPoint Coordinate, const FQuorvinCell*& OutCell,
                                           const FQVFastRect*& OutRect, bool bVisibleOnly,
                                           TArray<FQVLayerKeyChain> IgnoredLayers)
{
    return false;
}

bool FQVCellBufLayerBase::EraseCell(FIntPoint Coordinate, int32 ZIndex) { return false; }

bool FQVCellBufLayerBase::EraseCellsAt(FIntPoint Coordinate) { return false; }

void FQVCellBufLayerBase::AddCellPositions(TSet<FIntPoint>& Out, bool bVisibleOnly) {}

TSet<FIntPoint> FQVCellBufLayerBase::GetCellPositions(bool bVisibleOnly) { return TSet<FIntPoint>(); }

void FQVCellBufLayerBase::MarkCellPositions(FQVCellBitmap& Out, bool bVisibleOnly) {}

void FQVCellBufLayerBase::AddRects(TArray<FQVFastRect>& Out, bool bVisibleOnly, float ParentOpacity) {}

TArray<FQVFastRect> FQVCellBufLayerBase::GetRects(bool bVisibleOnly) { return TArray<FQVFastRect>(); }

void FQVCellBufLayerBase::ResetState()
{
    // Marks first, while the layer still shows, so the cells it covered are redrawn. Then
    // visibility, offset, opacity and brightness go back to their defaults.
    if (IsVisible(true))
    {
        Mark();
    }
    bHidden = false;
    bSoftHidden = false;
    Offset = FIntPoint(0, 0);
    Opacity = 1.0f;
    Brightness = 1.0f;
}

void FQVCellBufLayerBase::HardReset() { ResetState(); }

void FQVCellBufLayerBase::Clear()
{
    // Only marks the visible area. Erasing stored content is left to subclasses.
    if (IsVisible(true))
    {
        Mark();
    }
}

FIntPoint FQVCellBufLayerBase::GetOffset() const { return Offset; }

int32 FQVCellBufLayerBase::GetNumSubLayers() const { return 0; }

int32 FQVCellBufLayerBase::GetNumCells() const { return 0; }

int32 FQVCellBufLayerBase::GetNumRects() const { return 0; }

bool FQVCellBufLayerBase::UpdateSettings(const FQVCellBufLayerSettings& Settings)
{
    bool bChanged = false;
    // The overflow mode is taken silently and never counts as a change.
    OverflowMode = Settings.OverflowMode;

    bool bHiddenChanged = false;
    // Clearing the hard hide also clears a soft hide, and the next check restores the soft hide
    // from the settings. Example: hidden=false and soft=true stored, with settings hidden=false
    // and soft=true: the first block clears soft and marks, then the second sets soft back and
    // marks again.
    if (Settings.bHidden)
    {
        if (!bHidden)
        {
            bHidden = true;
            bHiddenChanged = true;
        }
    }
    else if (bHidden || bSoftHidden)
    {
        bHidden = false;
        bHiddenChanged = true;
    }
    if (bHiddenChanged)
    {
        bSoftHidden = false;
        Mark();
        OnVisibilityChanged();
        bChanged = true;
    }

    if (Settings.bSoftHidden != bSoftHidden)
    {
        bSoftHidden = Settings.bSoftHidden;
        Mark();
        OnVisibilityChanged();
        bChanged = true;
    }

    // The clamp runs before the comparison. Example: settings opacity 1.5 against a stored 1 gives
    // no change.
    const float NewOpacity = ClampOpacity(Settings.MasterOpacity);
    if (NewOpacity != Opacity)
    {
        Opacity = NewOpacity;
        Mark();
        OnVisibilityChanged();
        bChanged = true;
    }

    const float NewBrightness = ClampBrightness(Settings.MasterBrightness);
    if (NewBrightness != Brightness)
    {
        Brightness = NewBrightness;
        // A brightness change marks cells only while the layer shows, because hidden cells do not
        // reach the screen.
        if (IsVisible(true))
        {
            Mark();
        }
        bChanged = true;
    }

    // Changes to the draw rects and to clipping are reported as changes but mark no cells.
    if (DrawRect != Settings.DrawRect)
    {
        DrawRect = Settings.DrawRect;
        bChanged = true;
    }
    if (ClippedDrawRect != Settings.ClippedDrawRect)
    {
        ClippedDrawRect = Settings.ClippedDrawRect;
        bChanged = true;
    }
    if (bClipToDrawRect != Settings.bClipToDrawRect)
    {
        bClipToDrawRect = Settings.bClipToDrawRect;
        bChanged = true;
    }
    return bChanged;
}

FQVCellBufLayerSettings FQVCellBufLayerBase::GetLayerSettings() const
{
    FQVCellBufLayerSettings Settings;
    Settings.bHidden = bHidden;
    Settings.bSoftHidden = bSoftHidden;
    Settings.MasterOpacity = Opacity;
    Settings.MasterBrightness = Brightness;
    // The write mode comes from the WriteMode field, and UpdateSettings never sets it.
    // bBlendForegroundColors is always reported false.
    Settings.LayerWriteMode = WriteMode;
    Settings.OverflowMode = OverflowMode;
    Settings.DrawRect = DrawRect;
    Settings.ClippedDrawRect = ClippedDrawRect;
    Settings.bClipToDrawRect = bClipToDrawRect;
    Settings.bBlendForegroundColors = false;
    return Settings;
}

void FQVCellBufLayerBase::ApplyLayerSettings(const FQVCellBufLayerSettings& Settings, uint64 FrameNumber,
                                             bool bAllowClear)
{
    bool bCleared = false;
    const uint64 Iteration = OwnerBuffer ? OwnerBuffer->GetWorkerIteration() : 0;
    // A ClearEveryFrame layer clears only for a frame number above the last one cleared, and never
    // in the worker iteration that created it.
    if (bAllowClear && Settings.LayerWriteMode == EQuorvinLayerWriteMode::ClearEveryFrame &&
        FrameNumber > LastClearedFrame && Iteration != CreationIteration)
    {
        Clear();
        LastClearedFrame = FrameNumber;
        bCleared = true;
    }
    const bool bWasVisible = IsVisible(true);
    const bool bChanged = UpdateSettings(Settings);
    // A layer that stayed visible and changed settings, without clearing, is reported through
    // MarkChanged. Visibility changes have already marked cells through Mark.
    if (bWasVisible && bChanged && !bCleared && IsVisible(true))
    {
        MarkChanged(true);
    }
}

void FQVCellBufLayerBase::OnVisibilityChanged() {}

bool FQVCellBufLayerBase::IsVisible(bool bCheckSoftHidden) const
{
    // Zero opacity hides the layer like bHidden does. A soft hide counts only when the caller asks
    // for it.
    if (bHidden || Opacity <= 0.0f)
    {
        return false;
    }
    return !(bCheckSoftHidden && bSoftHidden);
}

void FQVCellBufLayerBase::UpdateSubLayerKeyChains() {}

// A layer of zero width or height is invalid, and the buffer replaces such a root.
bool FQVCellBufLayerBase::IsValid() const { return Width >= 1 && Height >= 1; }

FString FQVCellBufLayerBase::ToString(bool bIncludeHidden) { return FString(); }

bool FQVCellBufLayerBase::StoreCell(const FQuorvinCell& Cell, FIntPoint Coordinate) { return false; }

// Default run storage calls StoreCell for each cell, with X advancing along the row.
void FQVCellBufLayerBase::StoreCellRun(const FQuorvinCell* Cells, FIntPoint Start, int32 Count)
{
    for (int32 Index = 0; Index < Count; ++Index)
    {
        StoreCell(Cells[Index], FIntPoint(Start.X + Index, Start.Y));
    }
}

void FQVCellBufLayerBase::StoreStyledCells(const FStyledCell* Cells, int32 Count)
{
    for (int32 Index = 0; Index < Count; ++Index)
    {
        // Each styled cell copies its style and then replaces the glyph. Style must point to a
        // cell.
        FQuorvinCell Cell = *Cells[Index].Style;
        Cell.Glyph = Cells[Index].Glyph;
        StoreCell(Cell, Cells[Index].Coordinate);
    }
}

bool FQVCellBufLayerBase::AddRect(const FQVIntRect& Rect, const FLinearColor& FGColor, const FLinearColor& InBGColor,
                                  int32 ZIndex)
{
    return false;
}

bool FQVCellBufLayerBase::SetCell(FQuorvinCell& Cell, FIntPoint& Coordinate,
                                  const TArray<FQVDrawOverflowData>& Modifiers)
{
    // Modifiers apply in order. A Wrap rewrites the caller's Coordinate, so later levels and the
    // store see the moved position.
    for (const FQVDrawOverflowData& Level : Modifiers)
    {
        if (Level.OverflowMode == EQuorvinOverflowMode::Hidden)
        {
            // A cell outside a Hidden level's rect is dropped and returns false. The lent filters
            // are told of the clip first, in forward order.
            if (!Level.Rect.Contains(Coordinate))
            {
                if (LentFilterPayloads)
                {
                    const FQVCoord Coord(Coordinate);
                    for (const TSharedPtr<FQVFilterPayload>& Filter : *LentFilterPayloads)
                    {
                        if (Filter.IsValid())
                        {
                            Filter->OnCellClipped(OwnerBuffer, Cell, Coord);
                        }
                    }
                }
                return false;
            }
        }
        else if (Level.OverflowMode == EQuorvinOverflowMode::Wrap)
        {
            Coordinate = Level.Rect.WrapCoord(Coordinate);
        }
    }
    return SetCellFiltered(Cell, Coordinate);
}

bool FQVCellBufLayerBase::SetCellFiltered(FQuorvinCell& Cell, FIntPoint& Coordinate)
{
    // An empty cell erases whatever sits at its z-index, and filters never see it.
    if (Cell.bEmpty)
    {
        return EraseCell(Coordinate, Cell.ZIndex);
    }
    if (HasLentFilterPayloads())
    {
        const FQVCoord Coord(Coordinate);
        // Filters run from last to first and change Cell in place. Each gets a copy of the
        // coordinate, so a filter cannot move the cell.
        for (int32 Index = LentFilterPayloads->Num() - 1; Index >= 0; --Index)
        {
            const TSharedPtr<FQVFilterPayload>& Filter = (*LentFilterPayloads)[Index];
            if (Filter.IsValid())
            {
                Filter->FilterCell(OwnerBuffer, Cell, Coord);
            }
        }
    }
    return StoreCell(Cell, Coordinate);
}

void FQVCellBufLayerBase::SetCellRunFiltered(FQuorvinCell* Cells, const FIntPoint& Start, int32 Count)
{
    bool bRunWise = true;
    // A run goes out whole only if no cell in it is empty and every valid filter accepts runs.
    for (int32 Index = 0; Index < Count && bRunWise; ++Index)
    {
        bRunWise = !Cells[Index].bEmpty;
    }
    if (bRunWise && HasLentFilterPayloads())
    {
        for (const TSharedPtr<FQVFilterPayload>& Filter : *LentFilterPayloads)
        {
            bRunWise &= !Filter.IsValid() || Filter->CanFilterRuns();
        }
    }
    if (!bRunWise)
    {
        // An erase among the cells, or a filter that must see each cell with the ones before it
        // stored: cell by cell.
        for (int32 Index = 0; Index < Count; ++Index)
        {
            FIntPoint Coordinate(Start.X + Index, Start.Y);
            SetCellFiltered(Cells[Index], Coordinate);
        }
        return;
    }
    if (HasLentFilterPayloads())
    {
        const FQVCoord Coord(Start);
        // Each filter sees the whole run once, given its start coordinate, from last filter to
        // first. No overflow modifiers are applied on this path.
        for (int32 Index = LentFilterPayloads->Num() - 1; Index >= 0; --Index)
        {
            const TSharedPtr<FQVFilterPayload>& Filter = (*LentFilterPayloads)[Index];
            if (Filter.IsValid())
            {
                Filter->FilterCellRun(OwnerBuffer, Cells, Coord, Count);
            }
        }
    }
    StoreCellRun(Cells, Start, Count);
}

void FQVCellBufLayerBase::SetStyledCellsFiltered(const FStyledCell* Cells, int32 Count)
{
    // Styled cells are stored at once only when no filters are lent and no style is empty.
    // Otherwise each cell goes through SetCellFiltered.
    bool bAtOnce = !HasLentFilterPayloads();
    for (int32 Index = 0; Index < Count && bAtOnce; ++Index)
    {
        bAtOnce = !Cells[Index].Style->bEmpty;
    }
    if (bAtOnce)
    {
        StoreStyledCells(Cells, Count);
        return;
    }
    for (int32 Index = 0; Index < Count; ++Index)
    {
        FQuorvinCell Cell = *Cells[Index].Style;
        Cell.Glyph = Cells[Index].Glyph;
        FIntPoint Coordinate = Cells[Index].Coordinate;
        SetCellFiltered(Cell, Coordinate);
    }
}

bool FQVCellBufLayerBase::DrawFastRect(FQVIntRect Rect, const FLinearColor& Foreground,
                                       const FLinearColor& Background, int32 ZIndex,
                                       const TArray<FQVDrawOverflowData>& Modifiers)
{
    // Without modifiers the rect goes straight to AddFastRect.
    if (Modifiers.Num() == 0)
    {
        return AddFastRect(Rect, Foreground, Background, ZIndex);
    }
    TArray<FQVIntRect> Pieces;
    Pieces.Add(Rect);
    for (const FQVDrawOverflowData& Level : Modifiers)
    {
        if (Level.OverflowMode == EQuorvinOverflowMode::Hidden)
        {
            for (FQVIntRect& Piece : Pieces)
            {
                // Each piece is intersected with the level's rect, and X1 and Y1 are kept no less
                // than X0 and Y0. Example: piece X 5 to 9 against level X 0 to 4 gives X0 5, X1
                // max(5, 4) = 5, an empty piece that AddFastRect later rejects.
                Piece.X0 = FMath::Max(Piece.X0, Level.Rect.X0);
                Piece.Y0 = FMath::Max(Piece.Y0, Level.Rect.Y0);
                Piece.X1 = FMath::Max(Piece.X0, FMath::Min(Piece.X1, Level.Rect.X1));
                Piece.Y1 = FMath::Max(Piece.Y0, FMath::Min(Piece.Y1, Level.Rect.Y1));
            }
        }
        else if (Level.OverflowMode == EQuorvinOverflowMode::Wrap)
        {
            TArray<FQVIntRect> Wrapped;
            for (const FQVIntRect& Piece : Pieces)
            {
                // A Wrap level replaces the piece list with whatever SplitWrapped produces for
                // every piece.
                Level.Rect.SplitWrapped(Piece, Wrapped);
            }
            Pieces = MoveTemp(Wrapped);
        }
    }
    bool bAnyChanged = false;
    for (const FQVIntRect& Piece : Pieces)
    {
        // Every piece is added. The result is true if any one of them changed the layer.
        bAnyChanged |= AddFastRect(Piece, Foreground, Background, ZIndex);
    }
    return bAnyChanged;
}

bool FQVCellBufLayerBase::AddFastRect(FQVIntRect Rect, const FLinearColor& Foreground, const FLinearColor& Background,
                                      int32 ZIndex)
{
    // The rect is clipped to the layer grid. Example: (-3, 2) to (4, 5) with Width 10 becomes (0,
    // 2) to (4, 5). An empty rect returns false before any filter runs.
    Rect.X0 = FMath::Max(Rect.X0, 0);
    Rect.Y0 = FMath::Max(Rect.Y0, 0);
    Rect.X1 = FMath::Max(Rect.X0, FMath::Min(Rect.X1, Width));
    Rect.Y1 = FMath::Max(Rect.Y0, FMath::Min(Rect.Y1, Height));
    if (Rect.Area64() == 0)
    {
        return false;
    }
    FLinearColor FG = Foreground;
    FLinearColor BG = Background;
    if (HasLentFilterPayloads())
    {
        // Filters run from last to first and may change the rect and both colors before AddRect
        // stores it.
        for (int32 Index = LentFilterPayloads->Num() - 1; Index >= 0; --Index)
        {
            const TSharedPtr<FQVFilterPayload>& Filter = (*LentFilterPayloads)[Index];
            if (Filter.IsValid())
            {
                Filter->FilterRectangle(OwnerBuffer, Rect, FG, BG);
            }
        }
    }
    return AddRect(Rect, FG, BG, ZIndex);
}

bool FQVCellBufLayerBase::AddOffset(const FIntPoint& Delta)
{
    // A zero delta changes nothing and returns false. SetOffset, by contrast, always moves and
    // returns true.
    if (Delta == FIntPoint(0, 0))
    {
        return false;
    }
    MoveOffset(Offset + Delta);
    return true;
}

bool FQVCellBufLayerBase::SetOffset(const FIntPoint& NewOffset)
{
    MoveOffset(NewOffset);
    return true;
}

void FQVCellBufLayerBase::MoveOffset(const FIntPoint& NewOffset)
{
    // Marking both before and after the move redraws the cells the layer leaves as well as the
    // cells it reaches.
    if (IsVisible(true))
    {
        Mark();
    }
    Offset = NewOffset;
    if (IsVisible(true))
    {
        Mark();
    }
}

bool FQVCellBufLayerBase::SetHidden(bool bNewHidden)
{
    if (bNewHidden)
    {
        if (bHidden)
        {
            return false;
        }
        bHidden = true;
    }
    else
    {
        // Unhiding also proceeds when only a soft hide is set, but bSoftHidden is left as it is,
        // unlike Show.
        if (!bHidden && !bSoftHidden)
        {
            return false;
        }
        bHidden = false;
    }
    Mark();
    OnVisibilityChanged();
    return true;
}

bool FQVCellBufLayerBase::SetSoftHidden(bool bNewSoftHidden)
{
    if (bSoftHidden == bNewSoftHidden)
    {
        return false;
    }
    bSoftHidden = bNewSoftHidden;
    Mark();
    OnVisibilityChanged();
    return true;
}

bool FQVCellBufLayerBase::Show()
{
    // Show clears both the hard and the soft hide. It returns false only when neither was set.
    if (!bHidden && !bSoftHidden)
    {
        return false;
    }
    bHidden = false;
    bSoftHidden = false;
    Mark();
    OnVisibilityChanged();
    return true;
}

bool FQVCellBufLayerBase::SoftHide()
{
    // Returns false when the layer is already soft-hidden.
    return bSoftHidden ? false : SetSoftHidden(true);
}

bool FQVCellBufLayerBase::SoftShow()
{
    // Returns false when the layer is not soft-hidden.
    return bSoftHidden ? SetSoftHidden(false) : false;
}

bool FQVCellBufLayerBase::SetOpacity(float NewOpacity)
{
    const float Clamped = ClampOpacity(NewOpacity);
    // The comparison uses the clamped value, so -1 against a stored 0 is no change.
    if (Clamped == Opacity)
    {
        return false;
    }
    Opacity = Clamped;
    Mark();
    OnVisibilityChanged();
    return true;
}

bool FQVCellBufLayerBase::SetBrightness(float NewBrightness)
{
    const float Clamped = ClampBrightness(NewBrightness);
    if (Clamped == Brightness)
    {
        return false;
    }
    Brightness = Clamped;
    // Like UpdateSettings, a brightness change marks cells only while the layer shows, and it does
    // not call OnVisibilityChanged.
    if (IsVisible(true))
    {
        Mark();
    }
    return true;
}

bool FQVCellBufLayerBase::Hide()
{
    if (bHidden)
    {
        return false;
    }
    bHidden = true;
    // Hiding drops a soft hide, so a later Show or SetHidden(false) leaves the layer fully shown.
    bSoftHidden = false;
    Mark();
    OnVisibilityChanged();
    return true;
}

void FQVCellBufLayerBase::SetLayerKeyChain(const FQVLayerKeyChain& Chain)
{
    LayerKeyChain = Chain;
    // Subclasses use UpdateSubLayerKeyChains to rebuild their children's chains from the new one.
    UpdateSubLayerKeyChains();
}

void FQVCellBufLayerBase::SetParentLayerKeyChain(const FQVLayerKeyChain& Parent)
{
    // The layer keeps its own last link under the new parent. An empty chain contributes an
    // invalid link.
    const FQVLayerKeyLink LastLink = LayerKeyChain.Num() > 0 ? LayerKeyChain.Links.Last() : FQVLayerKeyLink::Invalid();
    LayerKeyChain = FQVLayerKeyChain(Parent, LastLink);
    UpdateSubLayerKeyChains();
}

bool FQVCellBufLayerBase::MarkCellDirty(const FIntPoint& Coordinate, bool bForce)
{
    // bForce marks even when the layer is hidden. The coordinate is passed on as given, without
    // adding Offset.
    if (!bForce && !IsVisible(true))
    {
        return false;
    }
    if (OwnerBuffer)
    {
        OwnerBuffer->MarkCellDirty(Coordinate);
    }
    return true;
}

bool FQVCellBufLayerBase::MarkDirty(bool bForce)
{
    if (!bForce && !IsVisible(true))
    {
        return false;
    }
    Mark();
    return true;
}

bool FQVCellBufLayerBase::MarkChanged(bool bForce)
{
    if (!bForce && !IsVisible(true))
    {
        return false;
    }
    if (OwnerBuffer)
    {
        // The layer's full chain joins ChangedLayers. Without an owner buffer nothing is recorded,
        // but the call still returns true.
        OwnerBuffer->ChangedLayers.AddChain(LayerKeyChain, 0);
    }
    return true;
}

bool FQVCellBufLayerBase::MarkRectDirty(const FQVIntRect& Rect, bool bForce)
{
    if (!bForce && !IsVisible(true))
    {
        return false;
    }
    if (OwnerBuffer)
    {
        OwnerBuffer->AddDirtyRect(Rect);
    }
    return true;
}

int32 FQVCellBufLayerBase::GetLayerKey() const
{
    // An empty chain gives FQVLayerKey::NoKey.
    return LayerKeyChain.Num() > 0 ? LayerKeyChain.Links.Last().Key.Value : FQVLayerKey::NoKey;
}

void FQVCellBufLayerBase::Mark()
{
    // Without an owner buffer, marking does nothing.
    if (OwnerBuffer)
    {
        OwnerBuffer->MarkLayerDirty(this);
    }
}
