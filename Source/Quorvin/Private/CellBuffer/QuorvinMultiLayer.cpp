// Multi-layer: the sub-layer tree, visibility through hidden parents, storing cells and fast
// rectangles, and the reports of positions and rectangles that mark what a flatten redraws.
// Compositing and the top-cell queries are in QuorvinMultiLayerCompositing.cpp.

#include "CellBuffer/QuorvinMultiLayer.h"

#include "CellBuffer/QVCellBitmap.h"
#include "CellBuffer/QVCellBufOverwriteLayer.h"
#include "CellBuffer/QVCellBlend.h"
#include "CellBuffer/QuorvinCellBuffer.h"
#include "Debug/QVLogUtils.h"
#include "QVZIndexOrder.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace
{
int32 CountRects(const FQVRectQuadTree& Node)
{
    int32 Count = Node.GetItems().Num();
    for (const TSharedPtr<FQVRectQuadTree>& Child : Node.GetChildren())
    {
        Count += CountRects(*Child);
    }
    return Count;
}

void CollectRects(const FQVRectQuadTree& Node, TArray<FQVFastRect>& Out)
{
    Out.Append(Node.GetItems());
    for (const TSharedPtr<FQVRectQuadTree>& Child : Node.GetChildren())
    {
        CollectRects(*Child, Out);
    }
}

FQVCellBufLayerSettings DefaultSettings() { return FQVCellBufLayerSettings(); }

/** Chain's keys start with every key of Prefix. */
bool StartsWithKeys(const FQVLayerKeyChain& Chain, const FQVLayerKeyChain& Prefix)
{
    if (Chain.Num() < Prefix.Num())
    {
        return false;
    }
    for (int32 Index = 0; Index < Prefix.Num(); ++Index)
    {
        if (Chain.Links[Index].Key != Prefix.Links[Index].Key)
        {
            return false;
        }
    }
    return true;
}
} // namespace

FQVCellBufMultiLayer::FQVCellBufMultiLayer(FQuorvinCellBuffer* InOwnerBuffer, const FQVLayerKeyChain& InLayerKeyChain,
                                           int32 InWidth, int32 InHeight)
    : FQVCellBufLayerBase(InOwnerBuffer, InLayerKeyChain, InWidth, InHeight)
    , RectTree(FQVIntRect(0, 0, InWidth + 1, InHeight + 1))
{
    Cells.SetWindowSize(InWidth, InHeight);
}

FQVCellBufMultiLayer::~FQVCellBufMultiLayer() = default;

FQVRectQuadTree FQVCellBufMultiLayer::MakeRectTree() const { return FQVRectQuadTree(FQVIntRect(0, 0, Width + 1, Height + 1)); }

FQVCellBufMultiLayer* FQVCellBufMultiLayer::AsMulti(const TSharedPtr<FQVCellBufLayerBase>& Layer)
{
    // Sub-layers are only ever made by CreateSubLayer, so every one is a multi-layer kind.
    return static_cast<FQVCellBufMultiLayer*>(Layer.Get());
}

TSharedPtr<FQVCellBufLayerBase> FQVCellBufMultiLayer::CreateSubLayer(FQuorvinCellBuffer* Buffer,
                                                                     const FQVCellBufLayerSettings& Settings,
                                                                     const FQVLayerKeyChain& Chain, int32 InWidth,
                                                                     int32 InHeight)
{
    TSharedPtr<FQVCellBufLayerBase> Layer;
    if (Settings.LayerWriteMode == EQuorvinLayerWriteMode::Overwrite)
    {
        Layer = MakeShared<FQVCellBufOverwriteLayer>(Buffer, Chain, InWidth, InHeight);
        Layer->WriteMode = EQuorvinLayerWriteMode::Overwrite;
    }
    else
    {
        Layer = MakeShared<FQVCellBufMultiLayer>(Buffer, Chain, InWidth, InHeight);
    }
    Layer->UpdateSettings(Settings);
    return Layer;
}

void FQVCellBufMultiLayer::SetSize(int32 InWidth, int32 InHeight)
{
    Width = InWidth;
    Height = InHeight;
    Cells.SetWindowSize(InWidth, InHeight);
    if (SubLayers.IsValid())
    {
        for (const FQVSubLayerEntry& Entry : *SubLayers)
        {
            Entry.Layer->SetSize(InWidth, InHeight);
        }
    }
}

void FQVCellBufMultiLayer::SetBGColor(const FLinearColor& Color)
{
    BGColor = Color;
    if (SubLayers.IsValid())
    {
        for (const FQVSubLayerEntry& Entry : *SubLayers)
        {
            Entry.Layer->SetBGColor(Color);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Sub-layer tree

TSharedPtr<FQVCellBufLayerBase> FQVCellBufMultiLayer::GetSubLayer(int32 Key) const
{
    if (!SubLayers.IsValid())
    {
        return nullptr;
    }
    const int32 Index = LowerBoundSubLayer(Key);
    if (Index < SubLayers->Num() && (*SubLayers)[Index].Key == Key)
    {
        return (*SubLayers)[Index].Layer;
    }
    return nullptr;
}

TSharedPtr<FQVCellBufLayerBase> FQVCellBufMultiLayer::AddSubLayer(int32 Key, const TSharedPtr<FQVCellBufLayerBase>& Layer)
{
    if (!SubLayers.IsValid())
    {
        SubLayers = MakeShared<TArray<FQVSubLayerEntry>>();
    }
    const int32 Index = LowerBoundSubLayer(Key);
    if (Index < SubLayers->Num() && (*SubLayers)[Index].Key == Key)
    {
        (*SubLayers)[Index].Layer = Layer;
    }
    else
    {
        FQVSubLayerEntry Entry;
        Entry.Key = Key;
        Entry.Layer = Layer;
        SubLayers->Insert(Entry, Index);
    }
    return (*SubLayers)[Index].Layer;
}

FQVCellBufLayerBase* FQVCellBufMultiLayer::GetLayer(const FQVLayerKeyChain& Chain)
{
    if (LayerKeyChain.Num() == 1 && Chain.Num() == 1)
    {
        return this;
    }
    return FindSubLayer(Chain).Get();
}

TSharedPtr<FQVCellBufLayerBase> FQVCellBufMultiLayer::FindSubLayer(const FQVLayerKeyChain& Chain) const
{
    const int32 Depth = LayerKeyChain.Num();
    if (!Chain.IsValid() || Chain.RootID != LayerKeyChain.RootID || !SubLayers.IsValid() || Depth >= Chain.Num())
    {
        return nullptr;
    }
    const FQVLayerKeyLink& Link = Chain.Links[Depth];
    TSharedPtr<FQVCellBufLayerBase> Sub = GetSubLayer(Link.Key.Value);
    if (!Sub.IsValid())
    {
        return nullptr;
    }
    if (Chain.Num() == Depth + 1)
    {
        return Link.ScreenObjectID == Sub->OwnerObjectID ? Sub : nullptr;
    }
    return AsMulti(Sub)->FindSubLayer(Chain);
}

FQVCellBufLayerBase* FQVCellBufMultiLayer::GetOrCreateLayer(const FQVLayerKeyChain& Chain,
                                                            const FQVCellBufLayerSettings& Settings)
{
    if (LayerKeyChain.Num() == 1 && Chain.Num() == 1)
    {
        return this;
    }
    FQVCellBufLayerBase* Layer = GetOrCreateSubLayer(Chain, Settings);
    if (!Layer)
    {
        return nullptr;
    }
    if (Layer->WriteMode == Settings.LayerWriteMode)
    {
        return Layer;
    }
    DeleteLayer(Chain);
    return GetOrCreateSubLayer(Chain, Settings);
}

FQVCellBufLayerBase* FQVCellBufMultiLayer::GetOrCreateSubLayer(const FQVLayerKeyChain& Chain,
                                                               const FQVCellBufLayerSettings& Settings)
{
    if (Chain.RootID == -1 || Chain.Num() == 0)
    {
        QVLogUtils::Warning(TEXT("FQVCellBufMultiLayer::GetOrCreateSubLayer() :: Key chain is invalid. Returning nullptr layer."));
        return nullptr;
    }
    if (Chain.RootID != LayerKeyChain.RootID)
    {
        HardReset();
        LayerKeyChain.RootID = Chain.RootID;
    }
    const int32 Depth = LayerKeyChain.Num();
    const int32 Index = Depth - 1;
    if (Index < 0 || Index >= Chain.Num())
    {
        QVLogUtils::Warning(TEXT("FQVCellBufMultiLayer::GetOrCreateSubLayer() :: No chain link at ChainIndex. Returning nullptr layer."));
        return nullptr;
    }
    const FQVLayerKeyLink& Link = Chain.Links[Index];
    if (Link.Key.Value != GetLayerKey())
    {
        QVLogUtils::Warning(TEXT("FQVCellBufMultiLayer::GetOrCreateSubLayer() :: Chain link key does not match. Returning nullptr layer."));
        return nullptr;
    }
    if (Link.ScreenObjectID != OwnerObjectID)
    {
        HardReset();
        OwnerObjectID = Link.ScreenObjectID;
    }
    if (Depth == Chain.Num())
    {
        return this;
    }
    const FQVLayerKeyLink& Next = Chain.Links[Depth];
    if (TSharedPtr<FQVCellBufLayerBase> Existing = GetSubLayer(Next.Key.Value))
    {
        return AsMulti(Existing)->GetOrCreateSubLayer(Chain, Settings);
    }
    TSharedPtr<FQVCellBufLayerBase> Sub =
        AddSubLayer(Next.Key.Value, CreateSubLayer(OwnerBuffer, Settings, FQVLayerKeyChain(LayerKeyChain, Next), Width, Height));
    if (!Sub.IsValid())
    {
        QVLogUtils::Error(TEXT("FQVCellBufMultiLayer::GetOrCreateSubLayer() :: NewSubLayer is nullptr."));
        return nullptr;
    }
    FQVCellBufMultiLayer* SubMulti = AsMulti(Sub);
    for (const int32 ParentID : HiddenParents)
    {
        SubMulti->AddHiddenParent(ParentID);
    }
    if (bHidden || Opacity <= 0.0f)
    {
        SubMulti->AddHiddenParent(LayerID.GetID());
    }
    SubMulti->SetBGColor(BGColor);
    return SubMulti->GetOrCreateSubLayer(Chain, Settings);
}

bool FQVCellBufMultiLayer::DeleteLayer(const FQVLayerKeyChain& Chain)
{
    const int32 Depth = LayerKeyChain.Num();
    if (!Chain.IsValid() || Chain.RootID != LayerKeyChain.RootID || !SubLayers.IsValid() || Depth >= Chain.Num())
    {
        return false;
    }
    const FQVLayerKeyLink& Link = Chain.Links[Depth];
    TSharedPtr<FQVCellBufLayerBase> Sub = GetSubLayer(Link.Key.Value);
    if (Depth + 1 < Chain.Num())
    {
        return Sub.IsValid() && Sub->DeleteLayer(Chain);
    }
    if (!Sub.IsValid() || Sub->OwnerObjectID != Link.ScreenObjectID)
    {
        return false;
    }
    if (Sub->IsVisible(true) && OwnerBuffer)
    {
        OwnerBuffer->MarkLayerDirty(Sub.Get());
    }
    SubLayers->RemoveAt(LowerBoundSubLayer(Link.Key.Value));
    return true;
}

bool FQVCellBufMultiLayer::MoveLayer(const FQVLayerKeyChain& From, const FQVLayerKeyChain& To)
{
    TSharedPtr<FQVCellBufLayerBase> Moved = FindSubLayer(From);
    if (!Moved.IsValid() || To.Num() < 2)
    {
        return false;
    }
    const FQVLayerKeyChain ParentChain = To.Chop(1);
    // A layer cannot go below itself: its new parent would be dropped with it.
    if (StartsWithKeys(ParentChain, From))
    {
        return false;
    }
    // The target must accept the layer before the source is given up.
    FQVCellBufLayerBase* Parent = GetOrCreateSubLayer(ParentChain, DefaultSettings());
    if (!Parent)
    {
        return false;
    }
    FQVCellBufMultiLayer* ParentMulti = static_cast<FQVCellBufMultiLayer*>(Parent);
    DeleteLayer(From);
    DeleteLayer(To);
    ParentMulti->AddSubLayer(To.Links.Last().Key.Value, Moved);
    Moved->SetLayerKeyChain(To);

    // Hidden below the new parent exactly while an ancestor there hides it: the parent's own hidden
    // parents, and the parent itself when its own flags hide it. Taking the parent's identifier for
    // an inherited hiding would keep the layer hidden after that ancestor shows again.
    FQVCellBufMultiLayer* MovedMulti = AsMulti(Moved);
    MovedMulti->ResetHiddenParents();
    for (const int32 ParentID : ParentMulti->HiddenParents)
    {
        MovedMulti->AddHiddenParent(ParentID);
    }
    if (ParentMulti->bHidden || ParentMulti->Opacity <= 0.0f)
    {
        MovedMulti->AddHiddenParent(ParentMulti->LayerID.GetID());
    }
    // Its positions now show through another place of the tree.
    if (OwnerBuffer)
    {
        OwnerBuffer->MarkLayerDirty(Moved.Get());
    }
    return true;
}

bool FQVCellBufMultiLayer::EraseCellInLayer(FIntPoint Coordinate, int32 ZIndex, const FQVLayerKeyChain& Chain)
{
    TSharedPtr<FQVCellBufLayerBase> Layer = FindSubLayer(Chain);
    return Layer.IsValid() && Layer->EraseCell(Coordinate, ZIndex);
}

// ---------------------------------------------------------------------------------------------
// Hidden parents

void FQVCellBufMultiLayer::OnVisibilityChanged()
{
    if (!SubLayers.IsValid())
    {
        return;
    }
    const bool bShown = !bHidden && Opacity > 0.0f;
    for (const FQVSubLayerEntry& Entry : *SubLayers)
    {
        if (bShown)
        {
            AsMulti(Entry.Layer)->RemoveHiddenParent(LayerID.GetID());
        }
        else
        {
            AsMulti(Entry.Layer)->AddHiddenParent(LayerID.GetID());
        }
    }
}

void FQVCellBufMultiLayer::AddHiddenParent(int32 ParentLayerID)
{
    const bool bWasEmpty = HiddenParents.Num() == 0;
    HiddenParents.Add(ParentLayerID);
    if (bWasEmpty && HiddenParents.Num() > 0 && OwnerBuffer)
    {
        OwnerBuffer->MarkLayerDirty(this);
    }
    if (SubLayers.IsValid())
    {
        for (const FQVSubLayerEntry& Entry : *SubLayers)
        {
            AsMulti(Entry.Layer)->AddHiddenParent(ParentLayerID);
        }
    }
}

void FQVCellBufMultiLayer::RemoveHiddenParent(int32 ParentLayerID)
{
    if (HiddenParents.Num() > 0)
    {
        HiddenParents.Remove(ParentLayerID);
        if (HiddenParents.Num() == 0 && OwnerBuffer)
        {
            OwnerBuffer->MarkLayerDirty(this);
        }
    }
    if (SubLayers.IsValid())
    {
        for (const FQVSubLayerEntry& Entry : *SubLayers)
        {
            AsMulti(Entry.Layer)->RemoveHiddenParent(ParentLayerID);
        }
    }
}

void FQVCellBufMultiLayer::ResetHiddenParents()
{
    HiddenParents.Empty();
    const bool bVisible = IsVisible(false);
    if (!SubLayers.IsValid())
    {
        return;
    }
    for (const FQVSubLayerEntry& Entry : *SubLayers)
    {
        FQVCellBufMultiLayer* Sub = AsMulti(Entry.Layer);
        Sub->ResetHiddenParents();
        if (!bVisible)
        {
            Sub->AddHiddenParent(LayerID.GetID());
        }
    }
}

void FQVCellBufMultiLayer::UpdateSubLayerKeyChains()
{
    if (!SubLayers.IsValid())
    {
        return;
    }
    for (const FQVSubLayerEntry& Entry : *SubLayers)
    {
        const FQVLayerKeyChain& SubChain = Entry.Layer->LayerKeyChain;
        const FQVLayerKeyLink Last = SubChain.Num() > 0 ? SubChain.Links.Last() : FQVLayerKeyLink::Invalid();
        Entry.Layer->LayerKeyChain = FQVLayerKeyChain(LayerKeyChain, Last);
        Entry.Layer->UpdateSubLayerKeyChains();
    }
}

bool FQVCellBufMultiLayer::IsVisible(bool bCheckSoftHidden) const
{
    if (bHidden || Opacity <= 0.0f || HiddenParents.Num() > 0)
    {
        return false;
    }
    return !(bCheckSoftHidden && bSoftHidden);
}

bool FQVCellBufMultiLayer::IsValid() const { return OwnerObjectID != -1 && Width >= 1 && Height >= 1; }

// ---------------------------------------------------------------------------------------------
// Cells and rectangles

namespace
{
/** A position no store holds and no window contains: asking for room there asks whether the off-screen bound is met. */
const FIntPoint FarOffPosition(MIN_int32, MIN_int32);

/**
 * Moves the store's dense window onto the terminal as the layer's offset shows it (terminal
 * position (0, 0) is layer position -Offset), so that the positions on screen are found in the
 * array rather than the map. An offset whose negation does not fit leaves the window where it is.
 */
void AlignWindow(FQVCellStore& Cells, const FIntPoint& Offset)
{
    if (Offset.X == MIN_int32 || Offset.Y == MIN_int32)
    {
        return;
    }
    const FIntPoint Origin(-Offset.X, -Offset.Y);
    if (Cells.GetWindowOrigin() != Origin)
    {
        Cells.SetWindowOrigin(Origin);
    }
}

} // namespace

bool FQVCellBufMultiLayer::StoreCell(const FQuorvinCell& Cell, FIntPoint Coordinate)
{
    if (Cell.bEmpty)
    {
        return EraseCell(Coordinate, Cell.ZIndex);
    }
    const FIntPoint LayerOffset = GetOffset();
    AlignWindow(Cells, LayerOffset);
    const FIntPoint Local = Coordinate - LayerOffset;
    // What the terminal shows now is always kept; further off-screen positions only up to the
    // store's bound, which can be met by a huge shape drawn without clipping.
    const bool bOnTerminal = Coordinate.X >= 0 && Coordinate.Y >= 0 && Coordinate.X < Width && Coordinate.Y < Height;
    if (!bOnTerminal && !Cells.HasRoomFor(Local))
    {
        if (!bWarnedOffScreenBound)
        {
            bWarnedOffScreenBound = true;
            UE_LOG(LogQuorvin, Warning, TEXT("A layer keeps at most %d cells off screen; further cells drawn off screen are dropped"),
                   Cells.GetMaxOuterPositions());
        }
        return false;
    }
    Cells.Store(Local, Cell);
    if (bOnTerminal && !Cells.HasRoomFor(FarOffPosition))
    {
        // Cells written on the terminal and then moved off it by the offset (scrolling) pass the
        // bound unrefused: the farthest of them are dropped.
        // A layer moved by scrolling keeps every row it scrolled off: without this its history
        // would grow without end.
        Cells.TrimOuterPositions(FIntPoint(0, 0) - LayerOffset, FIntPoint(Width, Height) - LayerOffset);
    }
    if (IsVisible(true) && OwnerBuffer)
    {
        OwnerBuffer->MarkCellDirty(Coordinate);
    }
    return true;
}

void FQVCellBufMultiLayer::StoreCellRun(const FQuorvinCell* InCells, FIntPoint Start, int32 Count)
{
    if (Start.Y < 0 || Start.Y >= Height)
    {
        FQVCellBufLayerBase::StoreCellRun(InCells, Start, Count);
        return;
    }
    // The cells left of the terminal, those on it, those right of it, in this order as cell by cell.
    const int32 First = static_cast<int32>(FMath::Clamp<int64>(-static_cast<int64>(Start.X), 0, Count));
    const int32 Last = static_cast<int32>(FMath::Clamp<int64>(static_cast<int64>(Width) - Start.X, First, Count));
    for (int32 Index = 0; Index < First; ++Index)
    {
        StoreCell(InCells[Index], FIntPoint(Start.X + Index, Start.Y));
    }
    const FIntPoint LayerOffset = GetOffset();
    AlignWindow(Cells, LayerOffset);
    // With the window aligned to the terminal (it has the terminal's size), the terminal's
    // positions are the window's. A store at its off-screen bound trims after every cell stored on
    // the terminal, and an empty cell (a filter may make one) is an erase: those go cell by cell.
    bool bWholeRun = CanStoreInWindow(LayerOffset);
    for (int32 Index = First; Index < Last && bWholeRun; ++Index)
    {
        bWholeRun = !InCells[Index].bEmpty;
    }
    if (bWholeRun && First < Last)
    {
        const FIntPoint TerminalStart(Start.X + First, Start.Y);
        Cells.StoreRun(TerminalStart - LayerOffset, InCells + First, Last - First);
        if (IsVisible(true) && OwnerBuffer)
        {
            OwnerBuffer->MarkCellRunDirty(TerminalStart, Last - First);
        }
    }
    else
    {
        for (int32 Index = First; Index < Last; ++Index)
        {
            StoreCell(InCells[Index], FIntPoint(Start.X + Index, Start.Y));
        }
    }
    for (int32 Index = Last; Index < Count; ++Index)
    {
        StoreCell(InCells[Index], FIntPoint(Start.X + Index, Start.Y));
    }
}

void FQVCellBufMultiLayer::StoreStyledCells(const FStyledCell* InCells, int32 Count)
{
    // What StoreCellRun does for one cell on the terminal, with the offset, the window and the
    // visibility looked at once for all of them; a cell off the terminal goes through StoreCell,
    // which may trim the store, so the window is looked at again after it.
    const FIntPoint LayerOffset = GetOffset();
    AlignWindow(Cells, LayerOffset);
    bool bInWindow = CanStoreInWindow(LayerOffset);
    const bool bMark = IsVisible(true) && OwnerBuffer;
    // Scattered positions miss the cache: the slots a few cells ahead are asked for early.
    constexpr int32 PrefetchDistance = 4;
    for (int32 Index = 0; Index < FMath::Min(Count, PrefetchDistance); ++Index)
    {
        Cells.PrefetchWindowSlot(InCells[Index].Coordinate - LayerOffset);
    }
    for (int32 Index = 0; Index < Count; ++Index)
    {
        if (Index + PrefetchDistance < Count)
        {
            Cells.PrefetchWindowSlot(InCells[Index + PrefetchDistance].Coordinate - LayerOffset);
        }
        const FStyledCell& Styled = InCells[Index];
        const FIntPoint& Coordinate = Styled.Coordinate;
        const bool bOnTerminal = Coordinate.X >= 0 && Coordinate.Y >= 0 && Coordinate.X < Width && Coordinate.Y < Height;
        if (!bOnTerminal || !bInWindow)
        {
            FQuorvinCell Cell = *Styled.Style;
            Cell.Glyph = Styled.Glyph;
            StoreCell(Cell, Coordinate);
            bInWindow = CanStoreInWindow(LayerOffset);
            continue;
        }
        Cells.StoreGlyphInWindow(Coordinate - LayerOffset, *Styled.Style, Styled.Glyph);
        if (bMark)
        {
            OwnerBuffer->MarkCellDirty(Coordinate);
        }
    }
}

bool FQVCellBufMultiLayer::CanStoreInWindow(const FIntPoint& LayerOffset) const
{
    return Cells.HasDenseWindow() && Cells.GetWindowOrigin() == FIntPoint(0, 0) - LayerOffset &&
           Cells.GetWindowWidth() == Width && Cells.GetWindowHeight() == Height && Cells.HasRoomFor(FarOffPosition);
}

void FQVCellBufMultiLayer::MoveOffset(const FIntPoint& NewOffset)
{
    // A layer whose window is not dense (it has not been moved before) marks the plain way, and so
    // does the first move since bits of the dirty set were last cleared (a flatten): a layer moved
    // once a frame marks only its cells. Further moves before the next flatten mark the area.
    if (!OwnerBuffer || !IsVisible(true) || !Cells.HasDenseWindow() || OwnerBuffer->DirtyCells.GetClearStamp() != MovedStamp)
    {
        FQVCellBufLayerBase::MoveOffset(NewOffset);
        if (OwnerBuffer)
        {
            // Marking sets bits only: the stamp read after it is the one the next move compares.
            MovedStamp = OwnerBuffer->DirtyCells.GetClearStamp();
        }
        return;
    }
    FQVCellBitmap& Dirty = OwnerBuffer->DirtyCells;
    // What MarkCellPositions reports lies on the grid, and inside the clip while there is an offset
    // (overflow hidden): with an offset both before and after, the clip's part of the grid holds
    // both marks; else the whole grid does.
    const FIntPoint Before = GetOffset();
    const FIntPoint OldOffset = Offset;
    Offset = NewOffset;
    const FIntPoint After = GetOffset();
    Offset = OldOffset;
    const bool bClip = OverflowMode == EQuorvinOverflowMode::Hidden && Before != FIntPoint(0, 0) && After != FIntPoint(0, 0);
    const FQVIntRect Area(bClip ? FMath::Max(ClippedDrawRect.X0, 0) : 0, bClip ? FMath::Max(ClippedDrawRect.Y0, 0) : 0,
                          bClip ? FMath::Min(ClippedDrawRect.X1, Dirty.GetWidth()) : Dirty.GetWidth(),
                          bClip ? FMath::Min(ClippedDrawRect.Y1, Dirty.GetHeight()) : Dirty.GetHeight());
    // The rectangles are reported before and after, as a plain move reports them.
    AddRects(OwnerBuffer->DirtyRects, false, 1.0f);
    // A layer that scrolls many times between two flattens marks its area once: while no bit of
    // the dirty set was cleared since, that area is marked still.
    const bool bMarkedStill = MovedArea.X0 <= Area.X0 && MovedArea.Y0 <= Area.Y0 && MovedArea.X1 >= Area.X1 &&
                              MovedArea.Y1 >= Area.Y1 && MovedAreaStamp == Dirty.GetClearStamp();
    if (!bMarkedStill)
    {
        Dirty.AddRect(Area.X0, Area.Y0, Area.X1, Area.Y1);
        MovedArea = Area;
        MovedAreaStamp = Dirty.GetClearStamp();
    }
    // Sub-layers keep their own offsets: their positions, the same before and after, are marked once.
    if (SubLayers.IsValid())
    {
        for (const FQVSubLayerEntry& Entry : *SubLayers)
        {
            Entry.Layer->MarkCellPositions(Dirty, false);
        }
    }
    Offset = NewOffset;
    // The window follows the terminal a move at a time, as the plain marks would move it.
    AlignWindow(Cells, GetOffset());
    AddRects(OwnerBuffer->DirtyRects, false, 1.0f);
}

void FQVCellBufMultiLayer::MoveCellRows(const FQVIntRect& Rect, int32 Lines)
{
    if (Lines <= 0 || Rect.X0 >= Rect.X1 || Rect.Y0 >= Rect.Y1)
    {
        return;
    }
    const FIntPoint LayerOffset = GetOffset();
    // The window on the terminal, so that a rectangle on it moves inside the window's array.
    AlignWindow(Cells, LayerOffset);
    Cells.MoveRowsUp(FIntPoint(Rect.X0, Rect.Y0) - LayerOffset, FIntPoint(Rect.X1, Rect.Y1) - LayerOffset, Lines);
    if (IsVisible(true) && OwnerBuffer)
    {
        // Every position of the rectangle may show something else now; the grid clips the marks.
        OwnerBuffer->DirtyCells.AddRect(Rect.X0, Rect.Y0, Rect.X1, Rect.Y1);
    }
}

bool FQVCellBufMultiLayer::EraseCell(FIntPoint Coordinate, int32 ZIndex)
{
    if (!Cells.Erase(ToLocal(Coordinate), ZIndex))
    {
        return false;
    }
    if (IsVisible(true) && OwnerBuffer)
    {
        OwnerBuffer->MarkCellDirty(Coordinate);
    }
    return true;
}

bool FQVCellBufMultiLayer::EraseCellsAt(FIntPoint Coordinate)
{
    Cells.EraseAll(ToLocal(Coordinate));
    if (IsVisible(true) && OwnerBuffer)
    {
        OwnerBuffer->MarkCellDirty(Coordinate);
    }
    return true;
}

bool FQVCellBufMultiLayer::AddRect(const FQVIntRect& Rect, const FLinearColor& FGColor, const FLinearColor& InBGColor,
                                   int32 ZIndex)
{
    if (!RectTree.Insert(FQVFastRect(Rect, OwnerObjectID, FGColor, InBGColor, ZIndex)))
    {
        return false;
    }
    if (IsVisible(true) && OwnerBuffer)
    {
        OwnerBuffer->AddDirtyRect(Rect);
    }
    return true;
}

void FQVCellBufMultiLayer::Clear()
{
    if (IsVisible(true) && OwnerBuffer)
    {
        OwnerBuffer->MarkLayerDirty(this);
    }
    // A layer cleared every frame gets about as many cells again.
    Cells.Reset(true);
    RectTree = FQVRectQuadTree(RectTree.GetQuadRect());
}

void FQVCellBufMultiLayer::HardReset()
{
    ResetState();
    Cells.Reset(false);
    HiddenParents.Empty();
    RectTree = MakeRectTree();
    SubLayers.Reset();
}

// ---------------------------------------------------------------------------------------------
// Reports

bool FQVCellBufMultiLayer::PassesReportClip(const FIntPoint& Coordinate) const
{
    return OverflowMode != EQuorvinOverflowMode::Hidden || ClippedDrawRect.Contains(Coordinate);
}

template <typename FReport>
void FQVCellBufMultiLayer::ForEachReportedPosition(const FIntPoint& ScanSize, FReport&& Report) const
{
    const FIntPoint LayerOffset = GetOffset();
    if (LayerOffset == FIntPoint(0, 0))
    {
        Cells.ForEachPosition([&Report](const FIntPoint& P, int32) { Report(P); });
    }
    else if (static_cast<int64>(ScanSize.X) * ScanSize.Y < Cells.NumPositions())
    {
        // More cells than terminal positions: look the positions up instead.
        for (int32 Y = 0; Y < ScanSize.Y; ++Y)
        {
            for (int32 X = 0; X < ScanSize.X; ++X)
            {
                const FIntPoint Terminal(X, Y);
                if (PassesReportClip(Terminal) && Cells.FindHead(Terminal - LayerOffset) != INDEX_NONE)
                {
                    Report(Terminal);
                }
            }
        }
    }
    else
    {
        Cells.ForEachPosition(
            [this, &Report, &LayerOffset](const FIntPoint& P, int32)
            {
                const FIntPoint Terminal = P + LayerOffset;
                if (PassesReportClip(Terminal))
                {
                    Report(Terminal);
                }
            });
    }
}

void FQVCellBufMultiLayer::AddCellPositions(TSet<FIntPoint>& Out, bool bVisibleOnly)
{
    if (bVisibleOnly && !IsVisible(false))
    {
        return;
    }
    if (!(bVisibleOnly && bSoftHidden))
    {
        // Without an offset, the positions inside the terminal are reported whatever the clip.
        const bool bOffset = GetOffset() != FIntPoint(0, 0);
        ForEachReportedPosition(FIntPoint(Width, Height),
                                [this, &Out, bOffset](const FIntPoint& P)
                                {
                                    if (bOffset || !OwnerBuffer || OwnerBuffer->IsInside(P))
                                    {
                                        Out.Add(P);
                                    }
                                });
    }
    if (SubLayers.IsValid())
    {
        for (const FQVSubLayerEntry& Entry : *SubLayers)
        {
            Entry.Layer->AddCellPositions(Out, bVisibleOnly);
        }
    }
}

void FQVCellBufMultiLayer::MarkCellPositions(FQVCellBitmap& Out, bool bVisibleOnly)
{
    if (bVisibleOnly && !IsVisible(false))
    {
        return;
    }
    if (!(bVisibleOnly && bSoftHidden) && Cells.NumPositions() > 0)
    {
        const FIntPoint LayerOffset = GetOffset();
        AlignWindow(Cells, LayerOffset);
        // A dense window that covers the terminal exactly holds every position on it; the map
        // holds only positions off it, which the grid has no bits for.
        const bool bWindowIsGrid = Cells.HasDenseWindow() && Cells.GetWindowWidth() == Out.GetWidth() &&
                                   Cells.GetWindowHeight() == Out.GetHeight() &&
                                   Cells.GetWindowOrigin() == FIntPoint(0, 0) - LayerOffset;
        if (bWindowIsGrid)
        {
            // Without an offset every position is reported; with one, only those the clip passes.
            const bool bClip = LayerOffset != FIntPoint(0, 0) && OverflowMode == EQuorvinOverflowMode::Hidden;
            const int32 X0 = bClip ? ClippedDrawRect.X0 : 0;
            const int32 X1 = bClip ? ClippedDrawRect.X1 : Out.GetWidth();
            const int32 Y0 = bClip ? FMath::Max(ClippedDrawRect.Y0, 0) : 0;
            const int32 Y1 = bClip ? FMath::Min(ClippedDrawRect.Y1, Out.GetHeight()) : Out.GetHeight();
            // Window row Y is ring row RingRow(Y): the rows go in two runs, split where the ring wraps.
            const int32 Wrap = FMath::Clamp(Out.GetHeight() - Cells.RingRow(0), Y0, FMath::Max(Y0, Y1));
            if (Cells.GetWindowOccupancy().Num() > 0)
            {
                Out.AddMaskedRows(Y0, Wrap, X0, X1, Cells.GetWindowOccupancy(), Y0 < Wrap ? Cells.RingRow(Y0) : 0);
                Out.AddMaskedRows(Wrap, Y1, X0, X1, Cells.GetWindowOccupancy(), Wrap < Y1 ? Cells.RingRow(Wrap) : 0);
            }
        }
        else
        {
            ForEachReportedPosition(FIntPoint(Out.GetWidth(), Out.GetHeight()),
                                    [&Out](const FIntPoint& P) { Out.Add(P); });
        }
    }
    if (SubLayers.IsValid())
    {
        for (const FQVSubLayerEntry& Entry : *SubLayers)
        {
            Entry.Layer->MarkCellPositions(Out, bVisibleOnly);
        }
    }
}

TSet<FIntPoint> FQVCellBufMultiLayer::GetOccupiedPositions() const
{
    TSet<FIntPoint> Positions;
    Cells.ForEachPosition([&Positions](const FIntPoint& P, int32) { Positions.Add(P); });
    return Positions;
}

TSet<FIntPoint> FQVCellBufMultiLayer::GetCellPositions(bool bVisibleOnly)
{
    TSet<FIntPoint> Positions;
    AddCellPositions(Positions, bVisibleOnly);
    return Positions;
}

void FQVCellBufMultiLayer::AddRects(TArray<FQVFastRect>& Out, bool bVisibleOnly, float ParentOpacity)
{
    if (bVisibleOnly && !IsVisible(false))
    {
        return;
    }
    const float LayerOpacity = ParentOpacity * Opacity;
    const int32 NumSubs = SubLayers.IsValid() ? SubLayers->Num() : 0;
    const int32 FirstNonNegative = LowerBoundSubLayer(0);
    for (int32 Index = NumSubs - 1; Index >= FirstNonNegative; --Index)
    {
        (*SubLayers)[Index].Layer->AddRects(Out, bVisibleOnly, LayerOpacity);
    }
    if (!(bVisibleOnly && bSoftHidden))
    {
        TArray<FQVFastRect> Own;
        CollectRects(RectTree, Own);
        SortByZIndexDescending(Own);
        for (FQVFastRect& Rect : Own)
        {
            QVCellBlend::Premultiply(Rect.FGColor, LayerOpacity);
            QVCellBlend::Premultiply(Rect.BGColor, LayerOpacity);
            Out.Add(Rect);
        }
    }
    for (int32 Index = FirstNonNegative - 1; Index >= 0; --Index)
    {
        (*SubLayers)[Index].Layer->AddRects(Out, bVisibleOnly, LayerOpacity);
    }
}

TArray<FQVFastRect> FQVCellBufMultiLayer::GetRects(bool bVisibleOnly)
{
    TArray<FQVFastRect> Rects;
    AddRects(Rects, bVisibleOnly, 1.0f);
    return Rects;
}

int32 FQVCellBufMultiLayer::GetNumSubLayers() const
{
    if (!SubLayers.IsValid())
    {
        return 0;
    }
    int32 Count = SubLayers->Num();
    for (const FQVSubLayerEntry& Entry : *SubLayers)
    {
        Count += Entry.Layer->GetNumSubLayers();
    }
    return Count;
}

int32 FQVCellBufMultiLayer::GetNumCells() const
{
    int32 Count = Cells.NumPositions();
    if (SubLayers.IsValid())
    {
        for (const FQVSubLayerEntry& Entry : *SubLayers)
        {
            Count += Entry.Layer->GetNumCells();
        }
    }
    return Count;
}

int32 FQVCellBufMultiLayer::GetNumRects() const
{
    int32 Count = CountRects(RectTree);
    if (SubLayers.IsValid())
    {
        for (const FQVSubLayerEntry& Entry : *SubLayers)
        {
            Count += Entry.Layer->GetNumRects();
        }
    }
    return Count;
}

bool FQVCellBufMultiLayer::UpdateSettings(const FQVCellBufLayerSettings& Settings)
{
    const bool bBlendChanged = bBlendForegroundColors != Settings.bBlendForegroundColors;
    bBlendForegroundColors = Settings.bBlendForegroundColors;
    const bool bBaseChanged = FQVCellBufLayerBase::UpdateSettings(Settings);
    return bBaseChanged || bBlendChanged;
}

FQVCellBufLayerSettings FQVCellBufMultiLayer::GetLayerSettings() const
{
    FQVCellBufLayerSettings Settings = FQVCellBufLayerBase::GetLayerSettings();
    Settings.bBlendForegroundColors = bBlendForegroundColors;
    return Settings;
}

FString FQVCellBufMultiLayer::ToString(bool bIncludeHidden)
{
    if (!bIncludeHidden && !IsVisible(true))
    {
        return FString();
    }
    FString Result;
    for (int32 Index = 0; Index < LayerKeyChain.Num(); ++Index)
    {
        Result += TEXT("   ");
    }
    Result += FString::Printf(
        TEXT("DEPTH: %d | KEY: %d | SUBLAYERS: %d | CELLS: %d | RECTS: %d | HIDDEN_PARENTS: %d | ID: %d"),
        LayerKeyChain.Num() - 1, GetLayerKey(), GetNumDirectSubLayers(), Cells.NumPositions(), CountRects(RectTree),
        HiddenParents.Num(), LayerID.GetID());
    if (!IsVisible(false))
    {
        Result += TEXT(" [HIDDEN]");
    }
    if (bSoftHidden)
    {
        Result += TEXT(" [SOFT HIDDEN]");
    }
    Result += TEXT("\n");
    if (SubLayers.IsValid())
    {
        for (const FQVSubLayerEntry& Entry : *SubLayers)
        {
            Result += Entry.Layer->ToString(true);
        }
    }
    return Result;
}
