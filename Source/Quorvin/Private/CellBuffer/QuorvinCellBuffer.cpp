/*
 * Holds a grid's layer tree under one root layer, the per-cell pixel buffers that rendering reads,
 * and the record of what changed since the last clean. Callers name a layer by key chain, and
 * RootLayer resolves it. Edits and visibility changes record dirty cells, dirty rects and changed
 * chains here until MarkAllClean drops them. Resize must succeed before any data buffer exists,
 * because CreateDataBuffers does nothing at zero size. ObjectLayers maps each screen object ID to
 * the chains made for it, so that RemoveScreenObjectLayers can undo them.
 */
#include "CellBuffer/QuorvinCellBuffer.h"

#include "CellBuffer/QVCellComposite.h"
#include "CellBuffer/QVPixelBuffer.h"
#include "CellBuffer/QuorvinFontAtlas.h"
#include "Debug/QVLogUtils.h"
#include "ScreenObjects/QVScreenWorker.h"
#include "Themes/QuorvinTheme.h"

#include <cmath>

namespace
{
// Fill value for the scalar ExtraCellData buffer: -1 in every component, unlike the transparent
// fill of the other buffers.
const FLinearColor ExtraCellDataClearColor(-1.0f, -1.0f, -1.0f, -1.0f);

// True when the buffer is missing or its size differs from the grid. In that case
// CreateDataBuffers allocates a new buffer instead of clearing the old one.
bool NeedsNewBuffer(const TSharedPtr<FQVPixelBuffer>& Buffer, int32 Width, int32 Height)
{
    return !Buffer.IsValid() || Buffer->Width != Width || Buffer->Height != Height;
}
} // namespace

// Without an owner the root ID is -1. The worker queries below then report no stop request,
// iteration 0 and no theme.
FQuorvinCellBuffer::FQuorvinCellBuffer(FQVScreenWorker* InOwner, FQuorvinFontAtlas* InFontAtlas)
    : RootID(InOwner ? InOwner->GetCellBufferRootID() : -1)
    , Owner(InOwner)
    , FontAtlas(InFontAtlas)
{
}

FQuorvinCellBuffer::~FQuorvinCellBuffer() = default;

// ---------------------------------------------------------------------------------------------
// Life cycle and settings

bool FQuorvinCellBuffer::Resize(int32 NewWidth, int32 NewHeight)
{
    // A size below 1, or the current size, is refused without clearing anything. A repeated Resize
    // is therefore harmless and returns false.
    if (NewWidth < 1 || NewHeight < 1 || (NewWidth == Width && NewHeight == Height))
    {
        return false;
    }
    // An oversized request logs an error and keeps the old size and all content.
    if (NewWidth > MaxSize || NewHeight > MaxSize)
    {
        QVLogUtils::Error(FString::Printf(
            TEXT("ERROR :: FQuorvinCellBuffer::Resize() :: %d x %d cells exceeds the largest size of %d x %d; size kept at %d x %d."),
            NewWidth, NewHeight, MaxSize, MaxSize, Width, Height));
        return false;
    }
    Width = NewWidth;
    Height = NewHeight;
    // The dirty and visible bitmaps take the new size first. Clear then rebuilds every data
    // buffer, because NeedsNewBuffer now sees a size mismatch.
    DirtyCells.Init(Width, Height);
    VisibleCells.Init(Width, Height);
    if (RootLayer.IsValid())
    {
        // The root keeps its tree and only learns the new size. Clear below then resets it.
        RootLayer->SetSize(Width, Height);
    }
    Clear();
    return true;
}

void FQuorvinCellBuffer::Clear()
{
    // HardReset marks the root's cells dirty through Mark. Those marks are dropped again by
    // MarkAllClean at the end, since the cleared buffers already hold the empty state.
    if (RootLayer.IsValid())
    {
        RootLayer->HardReset();
    }
    CreateDataBuffers();
    // Pending glyph writes and erases in each slice are discarded, so none land on the cleared
    // screen.
    for (FQVFlattenSliceResult& Slice : SliceResults)
    {
        Slice.GlyphWrites.Empty();
        Slice.GlyphErases.Empty();
    }
    MarkAllClean();
}

void FQuorvinCellBuffer::SetMode(EQuorvinCellBufferMode NewMode)
{
    if (NewMode == Mode)
    {
        return;
    }
    Mode = NewMode;
    // The root is dropped because Create builds a different layer class per mode. The next
    // GetOrCreateLayer makes a root that fits the new mode.
    RootLayer.Reset();
    CreateDataBuffers();
}

void FQuorvinCellBuffer::SetSpecialScreenMode(EQuorvinSpecialScreenMode NewMode)
{
    if (NewMode != SpecialScreenMode)
    {
        SpecialScreenMode = NewMode;
        // A special screen mode change is not tracked per cell; the whole screen is redrawn.
        bFullRedraw = true;
    }
}

void FQuorvinCellBuffer::OnThemeChanged(const FQuorvinTheme& Theme)
{
    // Content is wiped first. The root then takes the new theme's background color.
    Clear();
    if (RootLayer.IsValid())
    {
        RootLayer->SetBGColor(Theme.BGColor);
    }
}

bool FQuorvinCellBuffer::IsWorkerStopRequested() const { return Owner && Owner->IsCellBufferStopRequested(); }

uint64 FQuorvinCellBuffer::GetWorkerIteration() const { return Owner ? Owner->GetCellBufferIteration() : 0; }

const FQuorvinTheme* FQuorvinCellBuffer::GetTermTheme() const { return Owner ? &Owner->GetCellBufferTheme() : nullptr; }

void FQuorvinCellBuffer::CreateDataBuffers()
{
    // At zero size nothing is made, so HasAllDataBuffers stays false until a Resize succeeds.
    if (Width < 1 || Height < 1)
    {
        return;
    }
    // Reuses a buffer of matching size by clearing it, and replaces a missing or wrongly sized
    // one.
    auto MakeOrClear = [this](TSharedPtr<FQVPixelBuffer>& Buffer, auto&& Make)
    {
        if (NeedsNewBuffer(Buffer, Width, Height))
        {
            Buffer = Make();
        }
        else
        {
            Buffer->Clear();
        }
    };
    MakeOrClear(ForegroundColors, [this] { return MakeSharedColorPixelBuffer(Width, Height, FLinearColor::Transparent); });
    MakeOrClear(BackgroundColors, [this] { return MakeSharedColorPixelBuffer(Width, Height, FLinearColor::Transparent); });
    MakeOrClear(ExtraCellData, [this] { return MakeSharedScalarPixelBuffer(Width, Height, ExtraCellDataClearColor); });
    MakeOrClear(GlyphHeaders, [this] { return MakeSharedColorPixelBuffer(Width, Height, FLinearColor::Transparent); });
    MakeOrClear(GlyphCoords, [this] { return MakeSharedFloatPixelBuffer(Width, Height, FLinearColor::Transparent); });
    // The glyph map is rebuilt at grid size every time, whether or not the pixel buffers were
    // reused.
    CellGlyphs.Init(Width, Height);
}

void FQuorvinCellBuffer::ResetRenderData()
{
    // Clears the buffers that already exist without allocating. A missing buffer stays missing,
    // unlike in CreateDataBuffers.
    for (TSharedPtr<FQVPixelBuffer>* Buffer :
         {&ForegroundColors, &BackgroundColors, &ExtraCellData, &GlyphHeaders, &GlyphCoords})
    {
        if (Buffer->IsValid())
        {
            (*Buffer)->Clear();
        }
    }
    CellGlyphs.Init(Width, Height);
}

bool FQuorvinCellBuffer::HasAllDataBuffers() const
{
    return ForegroundColors.IsValid() && BackgroundColors.IsValid() && ExtraCellData.IsValid() &&
           GlyphHeaders.IsValid() && GlyphCoords.IsValid();
}

// ---------------------------------------------------------------------------------------------
// Layers

FQVCellBufLayerBase* FQuorvinCellBuffer::GetOrCreateLayer(const FQVLayerKeyChain& Chain,
                                                          const FQVCellBufLayerSettings& Settings)
{
    // A chain needs a root ID and at least one link, and its last link must name a screen object.
    if (Chain.RootID == -1 || Chain.Num() == 0)
    {
        QVLogUtils::Warning(TEXT("WARNING :: FQuorvinCellBuffer::GetOrCreateLayer() :: KeyChain is invalid."));
        return nullptr;
    }
    if (Chain.Links.Last().ScreenObjectID == -1)
    {
        QVLogUtils::Warning(TEXT("WARNING :: FQuorvinCellBuffer::GetOrCreateLayer() :: ScreenObjectID is invalid."));
        return nullptr;
    }
    // A single layer is the only kind of its mode, so a write mode never replaces it.
    const bool bKindMatches = Mode == EQuorvinCellBufferMode::SingleLayer || Chain.Num() > 1 ||
                              (RootLayer.IsValid() && RootLayer->WriteMode == Settings.LayerWriteMode);
    // The root is rebuilt when it is absent, has zero size, belongs to another root ID, or has the
    // wrong write mode. Example: in multi-layer mode with a ClearEveryFrame root, a one-link chain
    // asking for a different write mode gets a fresh root.
    const bool bKeepRoot = RootLayer.IsValid() && RootLayer->IsValid() &&
                           RootLayer->LayerKeyChain.RootID == Chain.RootID && bKindMatches;
    if (!bKeepRoot)
    {
        const bool bHadRoot = RootLayer.IsValid();
        // The new root is built from the chain's root part only. The full chain is resolved
        // beneath it below.
        RootLayer = FQVCellBufLayerBase::Create(this, Settings, Chain.GetRootChain(), Width, Height);
        if (Owner)
        {
            RootLayer->SetBGColor(Owner->GetCellBufferTheme().BGColor);
        }
        // Replacing an existing root forces a full redraw in both modes. Only single-layer mode
        // also clears the data buffers here.
        if (bHadRoot)
        {
            // The old tree's pixels must not stay on screen: everything is composited anew.
            if (Mode == EQuorvinCellBufferMode::SingleLayer)
            {
                ResetRenderData();
            }
            bFullRedraw = true;
        }
    }
    // The root finds or builds the layer the chain names. A null result means nothing is recorded
    // for the object.
    FQVCellBufLayerBase* Layer = RootLayer->GetOrCreateLayer(Chain, Settings);
    if (!Layer)
    {
        QVLogUtils::Error(TEXT("FQuorvinCellBuffer::GetOrCreateLayear() :: OutLayer is nullptr!"));
        return nullptr;
    }
    // Only the full chain is recorded, under its last link's screen object. MoveLayer, by
    // contrast, records every shorter chain as well.
    ObjectLayers.FindOrAdd(Chain.Links.Last().ScreenObjectID).AddChain(Chain, 0);
    return Layer;
}

void FQuorvinCellBuffer::RemoveScreenObjectLayers(const int32& ScreenObjectID)
{
    const FQVLayerChainNode* Node = ObjectLayers.Find(ScreenObjectID);
    if (!Node)
    {
        return;
    }
    // Every chain recorded for the object is undone. A chain that addresses the root, or any chain
    // in single-layer mode, resets the root in place instead of deleting it, so the root survives.
    for (const FQVLayerKeyChain& Chain : Node->GetMarkedChains())
    {
        if (!RootLayer.IsValid() || !Chain.IsValid())
        {
            continue;
        }
        if (Mode == EQuorvinCellBufferMode::SingleLayer ||
            (Chain.Num() == 1 && Chain.RootID == RootLayer->LayerKeyChain.RootID))
        {
            RootLayer->HardReset();
        }
        else
        {
            RootLayer->DeleteLayer(Chain);
        }
    }
    // The object's entry is removed even when no root existed to act on.
    ObjectLayers.Remove(ScreenObjectID);
}

void FQuorvinCellBuffer::HideLayer(const FQVLayerKeyChain& Chain)
{
    // Does what Layer->Hide does, but marks through this buffer directly rather than through the
    // layer's OwnerBuffer.
    FQVCellBufLayerBase* Layer = RootLayer.IsValid() ? RootLayer->GetLayer(Chain) : nullptr;
    if (Layer && !Layer->bHidden)
    {
        Layer->bHidden = true;
        Layer->bSoftHidden = false;
        MarkLayerDirty(Layer);
        Layer->OnVisibilityChanged();
    }
}

void FQuorvinCellBuffer::ShowLayer(const FQVLayerKeyChain& Chain)
{
    if (FQVCellBufLayerBase* Layer = RootLayer.IsValid() ? RootLayer->GetLayer(Chain) : nullptr)
    {
        Layer->Show();
    }
}

void FQuorvinCellBuffer::SoftHideLayer(const FQVLayerKeyChain& Chain)
{
    if (FQVCellBufLayerBase* Layer = RootLayer.IsValid() ? RootLayer->GetLayer(Chain) : nullptr)
    {
        Layer->SoftHide();
    }
}

void FQuorvinCellBuffer::SoftShowLayer(const FQVLayerKeyChain& Chain)
{
    if (FQVCellBufLayerBase* Layer = RootLayer.IsValid() ? RootLayer->GetLayer(Chain) : nullptr)
    {
        Layer->SoftShow();
    }
}

void FQuorvinCellBuffer::SetLayerOpacity(const FQVLayerKeyChain& Chain, float NewOpacity)
{
    if (FQVCellBufLayerBase* Layer = RootLayer.IsValid() ? RootLayer->GetLayer(Chain) : nullptr)
    {
        Layer->SetOpacity(NewOpacity);
    }
}

void FQuorvinCellBuffer::SetLayerBrightness(const FQVLayerKeyChain& Chain, float NewBrightness)
{
    if (FQVCellBufLayerBase* Layer = RootLayer.IsValid() ? RootLayer->GetLayer(Chain) : nullptr)
    {
        Layer->SetBrightness(NewBrightness);
    }
}

void FQuorvinCellBuffer::SetLayerVisibility(const FQVLayerKeyChain& Chain, bool bNewHidden, float NewOpacity)
{
    FQVCellBufLayerBase* Layer = RootLayer.IsValid() ? RootLayer->GetLayer(Chain) : nullptr;
    if (!Layer)
    {
        return;
    }
    // Hide clears a soft hide and Show clears both kinds of hide. Opacity is then set whatever the
    // visibility, so a later Show reveals the layer at this opacity.
    if (bNewHidden)
    {
        Layer->Hide();
    }
    else
    {
        Layer->Show();
    }
    Layer->SetOpacity(NewOpacity);
}

void FQuorvinCellBuffer::ClearLayer(const FQVLayerKeyChain& Chain)
{
    if (FQVCellBufLayerBase* Layer = RootLayer.IsValid() ? RootLayer->GetLayer(Chain) : nullptr)
    {
        Layer->Clear();
    }
}

bool FQuorvinCellBuffer::IsLayerVisible(const FQVLayerKeyChain& Chain, bool bCheckSoftHidden)
{
    FQVCellBufLayerBase* Layer = RootLayer.IsValid() ? RootLayer->GetLayer(Chain) : nullptr;
    // A chain that resolves to no layer counts as not visible.
    return Layer && Layer->IsVisible(bCheckSoftHidden);
}

void FQuorvinCellBuffer::OffsetLayer(const FQVLayerKeyChain& Chain, const FIntPoint& Delta)
{
    // A missing layer makes this a no-op, through AddLayerOffset's null check.
    AddLayerOffset(RootLayer.IsValid() ? RootLayer->GetLayer(Chain) : nullptr, Delta);
}

void FQuorvinCellBuffer::AddLayerOffset(FQVCellBufLayerBase* Layer, const FIntPoint& Delta)
{
    if (Layer)
    {
        Layer->AddOffset(Delta);
    }
}

bool FQuorvinCellBuffer::EraseCell(FIntPoint Coordinate, int32 ZIndex, const FQVLayerKeyChain& Chain)
{
    FQVCellBufLayerBase* Layer = RootLayer.IsValid() ? RootLayer->GetLayer(Chain) : nullptr;
    // Returns false when no layer matches, as well as when the layer erased nothing.
    return Layer && Layer->EraseCell(Coordinate, ZIndex);
}

const FQuorvinCell* FQuorvinCellBuffer::GetCell(FIntPoint Coordinate, const FQVLayerKeyChain& Chain, bool bRequireGlyph)
{
    FQVCellBufLayerBase* Layer = RootLayer.IsValid() ? RootLayer->GetLayer(Chain) : nullptr;
    return Layer ? Layer->GetCell(Coordinate, bRequireGlyph) : nullptr;
}

bool FQuorvinCellBuffer::DeleteLayer(const FQVLayerKeyChain& Chain)
{
    if (!RootLayer.IsValid() || !Chain.IsValid())
    {
        return false;
    }
    // The root's own one-link chain is never deleted. That chain, or any chain in single-layer
    // mode, resets the root and always reports true.
    const bool bRootChain = Chain.Num() == 1 && Chain.RootID == RootLayer->LayerKeyChain.RootID;
    if (Mode == EQuorvinCellBufferMode::MultiLayer && !bRootChain)
    {
        return RootLayer->DeleteLayer(Chain);
    }
    RootLayer->HardReset();
    return true;
}

void FQuorvinCellBuffer::MoveLayer(const FQVLayerKeyChain& From, const FQVLayerKeyChain& To)
{
    if (!RootLayer.IsValid() || !RootLayer->MoveLayer(From, To))
    {
        return;
    }
    // After a successful move, the destination chain and each shorter chain that ChopInline leaves
    // are recorded under their last link's screen object. This repeats until no link remains.
    for (FQVLayerKeyChain Chain = To; Chain.Num() >= 1; Chain.ChopInline(1))
    {
        ObjectLayers.FindOrAdd(Chain.Links.Last().ScreenObjectID).AddChain(Chain, 0);
    }
}

FQVCellBufLayerBase* FQuorvinCellBuffer::GetPayloadLayer(const FQVLayerKeyChain& Chain, uint64 FrameNumber,
                                                         const FQVCellBufLayerSettings& Settings, bool bCreate,
                                                         bool bAllowClear)
{
    FQVCellBufLayerBase* Layer = nullptr;
    if (bCreate)
    {
        // GetOrCreateLayer may replace the whole root, for example on a write mode mismatch.
        Layer = GetOrCreateLayer(Chain, Settings);
    }
    else if (RootLayer.IsValid() && Chain.IsValid())
    {
        // A chain that names no layer finds none, in either mode: a single layer, to which every
        // layer's chain leads, would otherwise take over (and with it clear or hide) the whole
        // screen for a payload that targets no layer.
        Layer = RootLayer->GetLayer(Chain);
    }
    if (Layer)
    {
        // Settings apply to both found and created layers. bAllowClear lets a ClearEveryFrame
        // layer clear itself here, at most once per frame.
        Layer->ApplyLayerSettings(Settings, FrameNumber, bAllowClear);
    }
    return Layer;
}

// The root counts as one layer, on top of its sub-layers. With no root there are none.
int32 FQuorvinCellBuffer::GetNumLayers() const { return RootLayer.IsValid() ? RootLayer->GetNumSubLayers() + 1 : 0; }

int32 FQuorvinCellBuffer::GetNumCells() const
{
    // Only a hard-hidden or zero-opacity root counts as empty. A soft-hidden root still counts,
    // because of IsVisible(false).
    if (!RootLayer.IsValid() || !RootLayer->IsVisible(false))
    {
        return 0;
    }
    // Counts distinct occupied positions, not stored cells, since a set is returned.
    return RootLayer->GetCellPositions(false).Num();
}

// ---------------------------------------------------------------------------------------------
// Change tracking

bool FQuorvinCellBuffer::MarkLayerDirty(FQVCellBufLayerBase* Layer)
{
    if (!Layer)
    {
        return false;
    }
    // bVisibleOnly is false, so a layer that was just hidden still marks the cells and rects it
    // covered, and those get redrawn without it.
    Layer->MarkCellPositions(DirtyCells, false);
    // The layer's rects join DirtyRects, with the parent opacity passed as 1.
    Layer->AddRects(DirtyRects, false, 1.0f);
    return true;
}

bool FQuorvinCellBuffer::MarkLayerDirtyByChain(const FQVLayerKeyChain& Chain)
{
    return RootLayer.IsValid() && MarkLayerDirty(RootLayer->GetLayer(Chain));
}

bool FQuorvinCellBuffer::MarkLayerChanged(FQVCellBufLayerBase* Layer)
{
    if (!Layer)
    {
        return false;
    }
    // Records the layer's whole key chain in ChangedLayers, the same list MarkChanged fills.
    ChangedLayers.AddChain(Layer->LayerKeyChain, 0);
    return true;
}

void FQuorvinCellBuffer::AddDirtyRect(const FQVIntRect& Rect)
{
    // Dirty rects are kept in the same FQVFastRect form that layers report through AddRects.
    DirtyRects.Add(FQVFastRect(Rect, -1, FLinearColor::Transparent, FLinearColor::Transparent, 0));
}

void FQuorvinCellBuffer::MarkCellDirty(const FIntPoint& Position)
{
    // bDirtyOutside is raised only when the bitmap refuses the position and the position lies
    // outside the grid.
    if (!DirtyCells.Add(Position) && !IsInside(Position))
    {
        bDirtyOutside = true;
    }
}

void FQuorvinCellBuffer::MarkCellRunDirty(const FIntPoint& Start, int32 Count)
{
    if (Count <= 0)
    {
        return;
    }
    // The end is computed in 64 bits so Start.X + Count cannot overflow. Example: Start.X =
    // MAX_int32 - 1 with Count 5 exceeds Width, sets bDirtyOutside, and X1 is clamped to
    // MAX_int32.
    const int64 End = static_cast<int64>(Start.X) + Count;
    if (Start.Y < 0 || Start.Y >= Height || Start.X < 0 || End > Width)
    {
        bDirtyOutside = true;
    }
    // X1 is one past the last cell. Example: Start (-2, 3) with Count 5 gives End 3, which flags
    // outside (X < 0), and marks row 3 from X0 0 to X1 3, that is cells 0 to 2.
    const int32 X0 = static_cast<int32>(FMath::Max<int64>(Start.X, 0));
    const int32 X1 = static_cast<int32>(FMath::Min<int64>(End, MAX_int32));
    DirtyCells.AddRange(Start.Y, X0, X1);
}

void FQuorvinCellBuffer::MarkAllClean()
{
    // Drops every kind of pending change: full redraw, dirty cells, the outside flag, dirty rects
    // and changed chains.
    bFullRedraw = false;
    DirtyCells.Empty();
    bDirtyOutside = false;
    DirtyRects.Reset();
    ChangedLayers.Reset();
}

// ---------------------------------------------------------------------------------------------
// Compositing and pixel writes

FString FQuorvinCellBuffer::ToString()
{
    // Builds one text line per row from the topmost glyph-bearing cell at each position, keeping
    // only the glyph's low 16 bits. Positions without such a cell print a space, and in
    // single-layer mode every position does, because GetTopCellPtr returns null.
    FString Result = TEXT("\n");
    for (int32 Y = 0; Y < Height; ++Y)
    {
        for (int32 X = 0; X < Width; ++X)
        {
            const FQuorvinCell* Cell = GetTopCellPtr(FIntPoint(X, Y), true, TArray<FQVLayerKeyChain>());
            Result.AppendChar(Cell ? static_cast<TCHAR>(Cell->Glyph & 0xFFFF) : TEXT(' '));
        }
        Result += TEXT("\n");
    }
    return Result;
}

// ---------------------------------------------------------------------------------------------
// Queries

FQuorvinCell FQuorvinCellBuffer::GetTopCell(FIntPoint Coordinate, TArray<FQVLayerKeyChain> IgnoredLayers)
{
    // The default result has ZIndex 0 and no screen object. It is returned in single-layer mode,
    // with no root, or when nothing covers the coordinate.
    FQuorvinCell Result;
    Result.ZIndex = 0;
    Result.ScreenObjectID = FQuorvinID(-1);
    if (Mode == EQuorvinCellBufferMode::SingleLayer || !RootLayer.IsValid())
    {
        return Result;
    }
    const FQuorvinCell* Cell = nullptr;
    const FQVFastRect* Rect = nullptr;
    if (!RootLayer->GetTopCellOrRect(Coordinate, Cell, Rect, true, MoveTemp(IgnoredLayers)))
    {
        return Result;
    }
    // A found cell is returned as stored. A rect gives a non-empty cell carrying the rect's
    // colors, z-index and owner, and leaves the glyph at its default.
    if (Cell)
    {
        return *Cell;
    }
    Result.bEmpty = false;
    Result.BGColor = Rect->BGColor;
    Result.FGColor = Rect->FGColor;
    Result.ZIndex = Rect->ZIndex;
    Result.ScreenObjectID = FQuorvinID(Rect->ScreenObjectID);
    return Result;
}

const FQuorvinCell* FQuorvinCellBuffer::GetTopCellPtr(FIntPoint Coordinate, bool bRequireGlyph,
                                                      TArray<FQVLayerKeyChain> IgnoredLayers)
{
    // Answers only in multi-layer mode. GetTopCellInLayer below has no mode check.
    if (Mode != EQuorvinCellBufferMode::MultiLayer || !RootLayer.IsValid())
    {
        return nullptr;
    }
    return RootLayer->GetTopCell(Coordinate, bRequireGlyph, true, MoveTemp(IgnoredLayers));
}

const FQuorvinCell* FQuorvinCellBuffer::GetTopCellInLayer(FIntPoint Coordinate, const FQVLayerKeyChain& Chain,
                                                          bool bRequireGlyph, TArray<FQVLayerKeyChain> IgnoredLayers)
{
    FQVCellBufLayerBase* Layer = RootLayer.IsValid() ? RootLayer->GetLayer(Chain) : nullptr;
    return Layer ? Layer->GetTopCell(Coordinate, bRequireGlyph, true, MoveTemp(IgnoredLayers)) : nullptr;
}

TSharedPtr<FQVRectRenderData> FQuorvinCellBuffer::BuildRectData()
{
    if (!RootLayer.IsValid())
    {
        return nullptr;
    }
    TSharedPtr<FQVRectRenderData> Data = MakeShared<FQVRectRenderData>();
    const TArray<FQVFastRect> Rects = RootLayer->GetRects(true);
    // With no visible rects, an empty data object is returned. NumRects is left unset and no
    // buffers are made.
    if (Rects.Num() == 0)
    {
        return Data;
    }
    Data->NumRects = Rects.Num();
    // Side is the smallest square that holds every rect: the square root is truncated, then raised
    // by the loop. Example: 10 rects give sqrt 3.16, so 3; since 9 < 10 it becomes 4, a 4x4 buffer
    // with 6 pixels unused.
    int32 Side = static_cast<int32>(std::sqrt(static_cast<double>(Rects.Num())));
    while (Side * Side < Rects.Num())
    {
        ++Side;
    }
    Data->RectCoords = MakeSharedFloatPixelBuffer(Side, Side, FLinearColor::Transparent);
    Data->RectColors = MakeSharedColorPixelBuffer(Side, Side, FLinearColor::Transparent);
    // Rect i is written to pixel index i. Its corners go in as floats and its background color is
    // quantized to 8 bits per channel; the foreground color is not stored.
    for (int32 Index = 0; Index < Rects.Num(); ++Index)
    {
        const FQVIntRect& R = Rects[Index].Rect;
        Data->RectCoords->WriteVector4(Index, FVector4d(R.X0, R.Y0, R.X1, R.Y1));
        Data->RectColors->WriteColor(Index, Rects[Index].BGColor.QuantizeRound());
    }
    return Data;
}
