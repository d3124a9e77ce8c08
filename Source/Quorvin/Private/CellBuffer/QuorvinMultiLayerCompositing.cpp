// Multi-layer compositing and the read queries: what one terminal position shows through the
// layer tree, front to back, position by position (CompositeCell) or 64 positions of a row at a
// time (CompositeSpan, which the flatten uses); the topmost cell or rectangle at a position.

#include "CellBuffer/QuorvinMultiLayer.h"

#include "CellBuffer/QVCellBlend.h"
#include "QVZIndexOrder.h"

#include <bit>
#include <cstring>
#include <type_traits>

namespace
{
void AddRectEntries(const FQVRectQuadTree& Node, const FIntPoint& P, TArray<FQVCompositeEntry>& Out)
{
    if (!Node.GetQuadRect().Contains(P))
    {
        return;
    }
    for (const FQVFastRect& Item : Node.GetItems())
    {
        if (Item.Rect.Contains(P))
        {
            FQVCompositeEntry& Entry = Out.AddDefaulted_GetRef();
            Entry.ZIndex = Item.ZIndex;
            Entry.FGColor = Item.FGColor;
            Entry.BGColor = Item.BGColor;
            Entry.Brightness = 1.0f;
        }
    }
    for (const TSharedPtr<FQVRectQuadTree>& Child : Node.GetChildren())
    {
        AddRectEntries(*Child, P, Out);
    }
}

void FindTopRect(const FQVRectQuadTree& Node, const FIntPoint& P, const FQVFastRect*& Best)
{
    if (!Node.GetQuadRect().Contains(P))
    {
        return;
    }
    for (const FQVFastRect& Item : Node.GetItems())
    {
        if (Item.Rect.Contains(P) && (!Best || Item.ZIndex > Best->ZIndex))
        {
            Best = &Item;
        }
    }
    for (const TSharedPtr<FQVRectQuadTree>& Child : Node.GetChildren())
    {
        FindTopRect(*Child, P, Best);
    }
}

/** Cell (with invert applied, LayerBG standing in for a transparent background) as a composite entry. */
FORCEINLINE bool MakeEntry(const FQuorvinCell& Cell, const FLinearColor& LayerBG, FQVCompositeEntry& Entry)
{
    Entry.ZIndex = Cell.ZIndex;
    Entry.FGColor = Cell.FGColor;
    Entry.BGColor = Cell.BGColor;
    Entry.Brightness = Cell.Brightness;
    if (Cell.CellStyle == EQuorvinCellStyle::Invert)
    {
        Entry.FGColor = Cell.BGColor;
        Entry.BGColor = Cell.FGColor;
        if (Entry.FGColor.A == 0.0f)
        {
            Entry.FGColor = LayerBG.A == 0.0f ? FLinearColor::Black : LayerBG;
        }
    }
    return Entry.FGColor.A > 0.0f || Entry.BGColor.A > 0.0f;
}

/** Whether Cell (which may be null) draws a glyph. */
FORCEINLINE bool IsGlyphVisible(const FQuorvinCell* Cell) { return Cell && Cell->Glyph != 0 && Cell->FGColor.A > 0.0f; }

/** From the slot list at Head: the first cell with a glyph, else the head cell. */
FORCEINLINE const FQuorvinCell* OwnGlyphCellFrom(const FQVCellStore& Cells, int32 Head)
{
    for (int32 Slot = Head; Slot != INDEX_NONE;)
    {
        const FQVCellSlot& Stored = Cells.GetSlot(Slot);
        if (Stored.Cell.Glyph != 0)
        {
            return &Stored.Cell;
        }
        Slot = Stored.Next;
    }
    return &Cells.GetSlot(Head).Cell;
}
} // namespace

const FQuorvinCell* FQVCellBufMultiLayer::GetCell(FIntPoint Coordinate, bool bRequireGlyph)
{
    for (int32 Slot = Cells.FindHead(ToLocal(Coordinate)); Slot != INDEX_NONE; Slot = Cells.GetSlot(Slot).Next)
    {
        const FQuorvinCell& Cell = Cells.GetSlot(Slot).Cell;
        if (!bRequireGlyph || Cell.Glyph != 0)
        {
            return &Cell;
        }
    }
    return nullptr;
}

const FQuorvinCell* FQVCellBufMultiLayer::GetOwnGlyphCell(FIntPoint Coordinate)
{
    const int32 Head = Cells.FindHead(ToLocal(Coordinate));
    return Head == INDEX_NONE ? nullptr : OwnGlyphCellFrom(Cells, Head);
}

bool FQVCellBufMultiLayer::MakeCellEntry(const FQuorvinCell& Cell, FQVCompositeEntry& Entry) const
{
    return MakeEntry(Cell, BGColor, Entry);
}

TArray<FQVCompositeEntry> FQVCellBufMultiLayer::GetCompositeEntries(FIntPoint Coordinate, bool bSort)
{
    TArray<FQVCompositeEntry> Entries;
    GetCompositeEntries(Coordinate, bSort, Entries);
    return Entries;
}

void FQVCellBufMultiLayer::GetCompositeEntries(FIntPoint Coordinate, bool bSort, TArray<FQVCompositeEntry>& Out)
{
    GatherCompositeEntries(ToLocal(Coordinate), bSort, Out);
}

void FQVCellBufMultiLayer::GatherCompositeEntries(const FIntPoint& P, bool bSort, TArray<FQVCompositeEntry>& Out) const
{
    // The cells come highest z-index first, and a stable sort keeps them ahead of rectangles of
    // the same z-index.
    for (int32 Slot = Cells.FindHead(P); Slot != INDEX_NONE; Slot = Cells.GetSlot(Slot).Next)
    {
        FQVCompositeEntry Entry;
        if (MakeEntry(Cells.GetSlot(Slot).Cell, BGColor, Entry))
        {
            Out.Add(Entry);
        }
    }
    if (!HasOwnRects())
    {
        return;
    }
    AddRectEntries(RectTree, P, Out);
    if (bSort)
    {
        SortByZIndexDescending(Out);
    }
}

bool FQVCellBufMultiLayer::CompositeCell(FIntPoint Coordinate, FQVCellComposite& Composite, float ParentOpacity)
{
    if (!IsVisible(false) || Composite.IsOpaque())
    {
        return false;
    }
    const float LayerOpacity = ParentOpacity * Opacity;
    bool bContributed = false;
    const TArray<FQVSubLayerEntry>* Subs = SubLayers.Get();
    const int32 NumSubs = Subs ? Subs->Num() : 0;
    const int32 FirstNonNegative = LowerBoundSubLayer(0);
    for (int32 Index = NumSubs - 1; Index >= FirstNonNegative && !Composite.IsOpaque(); --Index)
    {
        bContributed |= (*Subs)[Index].Layer->CompositeCell(Coordinate, Composite, LayerOpacity);
    }
    if (!bSoftHidden && !Composite.IsOpaque())
    {
        bContributed |= CompositeOwnCell(Coordinate, Composite, LayerOpacity);
    }
    for (int32 Index = FirstNonNegative - 1; Index >= 0 && !Composite.IsOpaque(); --Index)
    {
        bContributed |= (*Subs)[Index].Layer->CompositeCell(Coordinate, Composite, LayerOpacity);
    }
    if (bContributed)
    {
        Composite.Brightness *= Brightness;
    }
    return bContributed;
}

namespace
{
/** Blends one premultiplied entry into Composite; true once the composite is opaque. */
FORCEINLINE bool BlendEntry(const FQVCompositeEntry& Entry, FQVCellComposite& Composite, bool bGlyphVisible, bool bOwnGlyph,
                bool bBlendForeground)
{
    if (bGlyphVisible && bOwnGlyph)
    {
        const int32 GlyphZ = Composite.GlyphCell->ZIndex;
        if (Entry.ZIndex > GlyphZ)
        {
            Composite.FGColor =
                QVCellBlend::AlphaComposite(QVCellBlend::AlphaComposite(Composite.FGColor, Entry.FGColor), Entry.BGColor);
        }
        else if (Entry.ZIndex == GlyphZ)
        {
            Composite.FGColor = bBlendForeground ? QVCellBlend::AlphaComposite(Composite.FGColor, Entry.FGColor)
                                                 : QVCellBlend::AlphaComposite(Composite.BGColor, Entry.FGColor);
        }
    }
    else if (!bGlyphVisible)
    {
        Composite.FGColor =
            QVCellBlend::AlphaComposite(QVCellBlend::AlphaComposite(Composite.FGColor, Entry.FGColor), Entry.BGColor);
    }
    Composite.BGColor = QVCellBlend::AlphaComposite(Composite.BGColor, Entry.BGColor);
    Composite.Brightness *= Entry.Brightness;
    if (Composite.IsOpaque())
    {
        if (bOwnGlyph && Composite.GlyphCell && Entry.ZIndex > Composite.GlyphCell->ZIndex)
        {
            Composite.bGlyphCovered = true;
        }
        return true;
    }
    return false;
}
} // namespace

bool FQVCellBufMultiLayer::CompositeOwnCell(FIntPoint Coordinate, FQVCellComposite& Composite, float InOpacity)
{
    if (bClipToDrawRect && !ClippedDrawRect.Contains(Coordinate))
    {
        return false;
    }
    const FIntPoint Local = ToLocal(Coordinate);
    return CompositeOwnAt(Local, Cells.FindHead(Local), Composite, InOpacity);
}

namespace
{
/**
 * Whether Composite shows a glyph already; else the glyph cell of the slot list at Head (not
 * INDEX_NONE) becomes its glyph cell, and bOwnGlyph is set.
 */
FORCEINLINE bool TakeGlyphCell(const FQVCellStore& Cells, int32 Head, FQVCellComposite& Composite, bool& bOwnGlyph)
{
    if (IsGlyphVisible(Composite.GlyphCell))
    {
        return true;
    }
    Composite.GlyphCell = OwnGlyphCellFrom(Cells, Head);
    bOwnGlyph = true;
    return IsGlyphVisible(Composite.GlyphCell);
}

/**
 * Composites the cells of the slot list at Head (not INDEX_NONE) of a layer without rectangles,
 * premultiplied by Opacity; true when they contributed (what CompositeOwnAt returns).
 */
FORCEINLINE bool CompositeCellList(const FQVCellStore& Cells, int32 Head, const FLinearColor& LayerBG,
                                   bool bBlendForeground, FQVCellComposite& Composite, float Opacity)
{
    bool bOwnGlyph = false;
    const bool bGlyphVisible = TakeGlyphCell(Cells, Head, Composite, bOwnGlyph);
    // Cells alone come highest z-index first: no list to build or sort.
    bool bAnyEntry = false;
    for (int32 Slot = Head; Slot != INDEX_NONE;)
    {
        const FQVCellSlot& Stored = Cells.GetSlot(Slot);
        Slot = Stored.Next;
        FQVCompositeEntry Entry;
        if (!MakeEntry(Stored.Cell, LayerBG, Entry))
        {
            continue;
        }
        bAnyEntry = true;
        // Under a glyph of a layer above, the entry's foreground is never read.
        if (!bGlyphVisible || bOwnGlyph)
        {
            QVCellBlend::Premultiply(Entry.FGColor, Opacity);
        }
        QVCellBlend::Premultiply(Entry.BGColor, Opacity);
        if (BlendEntry(Entry, Composite, bGlyphVisible, bOwnGlyph, bBlendForeground))
        {
            return true;
        }
    }
    return bAnyEntry || bOwnGlyph;
}

/** CompositeCellList for a slot list of one cell, Cell: no list to walk. */
FORCEINLINE bool CompositeSingleCell(const FQuorvinCell& Cell, const FLinearColor& LayerBG, bool bBlendForeground,
                                     FQVCellComposite& Composite, float Opacity)
{
    bool bOwnGlyph = false;
    bool bGlyphVisible = IsGlyphVisible(Composite.GlyphCell);
    if (!bGlyphVisible)
    {
        // The glyph cell of a list of one is its cell, glyph or not.
        Composite.GlyphCell = &Cell;
        bOwnGlyph = true;
        bGlyphVisible = IsGlyphVisible(&Cell);
    }
    FQVCompositeEntry Entry;
    if (!MakeEntry(Cell, LayerBG, Entry))
    {
        return bOwnGlyph;
    }
    if (!bGlyphVisible || bOwnGlyph)
    {
        QVCellBlend::Premultiply(Entry.FGColor, Opacity);
    }
    QVCellBlend::Premultiply(Entry.BGColor, Opacity);
    BlendEntry(Entry, Composite, bGlyphVisible, bOwnGlyph, bBlendForeground);
    return true;
}

/**
 * CompositeSingleCell for a cell that is not inverted, under a glyph of a layer above: only its
 * background and brightness count. The same operations in the same order, without the rest.
 */
FORCEINLINE bool CompositeBackgroundOnly(const FQuorvinCell& Cell, FQVCellComposite& Composite, float Opacity)
{
    if (!(Cell.FGColor.A > 0.0f || Cell.BGColor.A > 0.0f))
    {
        return false;
    }
    FLinearColor Background = Cell.BGColor;
    QVCellBlend::Premultiply(Background, Opacity);
    Composite.BGColor = QVCellBlend::AlphaComposite(Composite.BGColor, Background);
    Composite.Brightness *= Cell.Brightness;
    return true;
}
} // namespace

FORCEINLINE bool FQVCellBufMultiLayer::CompositeOwnAt(const FIntPoint& Local, int32 Head, FQVCellComposite& Composite,
                                                      float InOpacity) const
{
    const bool bHasRects = HasOwnRects();
    if (Head == INDEX_NONE && !bHasRects)
    {
        return false;
    }
    if (!bHasRects)
    {
        return CompositeCellList(Cells, Head, BGColor, bBlendForegroundColors, Composite, InOpacity);
    }
    bool bOwnGlyph = false;
    const bool bGlyphVisible =
        Head != INDEX_NONE ? TakeGlyphCell(Cells, Head, Composite, bOwnGlyph) : IsGlyphVisible(Composite.GlyphCell);

    // One scratch list per thread: compositing never nests this call, and pool threads composite
    // different positions at once.
    thread_local TArray<FQVCompositeEntry> Entries;
    Entries.Reset();
    GatherCompositeEntries(Local, true, Entries);
    if (Entries.Num() == 0)
    {
        return bOwnGlyph;
    }
    for (FQVCompositeEntry& Entry : Entries)
    {
        QVCellBlend::Premultiply(Entry.FGColor, InOpacity);
        QVCellBlend::Premultiply(Entry.BGColor, InOpacity);
        if (BlendEntry(Entry, Composite, bGlyphVisible, bOwnGlyph, bBlendForegroundColors))
        {
            return true;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Row compositing: the walk of CompositeCell taken once, then applied to whole rows.

void FQVCellBufMultiLayer::AddCompositeSteps(TArray<FQVCompositeStep>& Out, float ParentOpacity, int32 Depth) const
{
    // As CompositeCell: an invisible layer contributes nothing, nor does anything below it.
    if (!IsVisible(false))
    {
        return;
    }
    const int32 Start = Out.Num();
    const float LayerOpacity = ParentOpacity * Opacity;
    FQVCompositeStep& Enter = Out.AddDefaulted_GetRef();
    Enter.Kind = FQVCompositeStep::EKind::Enter;
    Enter.Depth = Depth;
    Enter.Layer = this;
    const int32 NumBefore = Out.Num();
    const TArray<FQVSubLayerEntry>* Subs = SubLayers.Get();
    const int32 NumSubs = Subs ? Subs->Num() : 0;
    const int32 FirstNonNegative = LowerBoundSubLayer(0);
    for (int32 Index = NumSubs - 1; Index >= FirstNonNegative; --Index)
    {
        (*Subs)[Index].Layer->AddCompositeSteps(Out, LayerOpacity, Depth + 1);
    }
    if (!bSoftHidden && (Cells.NumPositions() > 0 || HasOwnRects()))
    {
        FQVCompositeStep& Own = Out.AddDefaulted_GetRef();
        Own.Kind = FQVCompositeStep::EKind::Own;
        Own.Depth = Depth;
        Own.Layer = this;
        Own.Value = LayerOpacity;
        Own.Offset = GetOffset();
    }
    for (int32 Index = FirstNonNegative - 1; Index >= 0; --Index)
    {
        (*Subs)[Index].Layer->AddCompositeSteps(Out, LayerOpacity, Depth + 1);
    }
    if (Out.Num() == NumBefore)
    {
        // Nothing here or below can contribute: the layer would never change a composite.
        Out.SetNum(Start, false);
        return;
    }
    FQVCompositeStep& Exit = Out.AddDefaulted_GetRef();
    Exit.Kind = FQVCompositeStep::EKind::Exit;
    Exit.Depth = Depth;
    Exit.Layer = this;
    Exit.Value = Brightness;
}

const int32* FQVCellBufMultiLayer::FindDenseRowHeads(const FQVCompositeStep& Step, int32 X0, int32 Y, uint64& Bits) const
{
    // The window's row of the span, when the window's columns line up with the terminal's.
    const int64 WindowY = static_cast<int64>(Y) - Step.Offset.Y - Cells.GetWindowOrigin().Y;
    if (HasOwnRects() || !Cells.HasDenseWindow() || static_cast<int64>(Step.Offset.X) + Cells.GetWindowOrigin().X != 0 ||
        WindowY < 0 || WindowY >= Cells.GetWindowHeight())
    {
        return nullptr;
    }
    // Only occupied positions can contribute, and the window's occupancy has them word for word;
    // positions past the window's width are in the map, if anywhere.
    const bool bAllInWindow = X0 + FQVCompositeSpan::NumPositions <= Cells.GetWindowWidth();
    if (!bAllInWindow && Cells.HasMappedPositions())
    {
        return nullptr;
    }
    const int32 Word = X0 >> 6;
    Bits &= Word < Cells.GetWindowOccupancy().GetWordsPerRow() ? Cells.GetWindowOccupancyWord(static_cast<int32>(WindowY), Word) : 0;
    return Cells.GetWindowRowHeads(static_cast<int32>(WindowY));
}

void FQVCellBufMultiLayer::PrefetchOwnSpan(const FQVCompositeStep& Step, int32 X0, int32 Y, uint64 Open,
                                           FQVCompositeSpan& Span) const
{
    uint64 Bits = Open;
    const int32* Heads = FindDenseRowHeads(Step, X0, Y, Bits);
    if (!Heads)
    {
        return;
    }
    // The layer's heads of the next span (on this row, else at the start of the ring's next row,
    // where the next window row mostly lies) are read a whole span from now: asked for now.
    // (Addresses as numbers: past the last ring row the address may lie outside the heads.)
    constexpr UPTRINT HeadsLineSize = 64;
    const int32 NextX0 = X0 + FQVCompositeSpan::NumPositions;
    const UPTRINT NextHeads = reinterpret_cast<UPTRINT>(Heads) +
                              sizeof(int32) * static_cast<UPTRINT>(NextX0 < Cells.GetWindowWidth() ? NextX0 : Cells.GetWindowWidth());
    for (UPTRINT Line = NextHeads & ~(HeadsLineSize - 1); Line < NextHeads + FQVCompositeSpan::NumPositions * sizeof(int32);
         Line += HeadsLineSize)
    {
        __builtin_prefetch(reinterpret_cast<const void*>(Line));
    }
    if (Bits == 0)
    {
        return;
    }
    // Cells stored in row order lie one after another: then the lines from the first position's
    // slot to the last one's (a slot is a line) are left to the layer compositing now, which asks
    // for them one by one as it goes. (Addresses as numbers: the two slots may lie in different
    // chunks.)
    const UPTRINT First = reinterpret_cast<UPTRINT>(&Cells.GetSlot(Heads[X0 + FMath::CountTrailingZeros64(Bits)]));
    const UPTRINT Last = reinterpret_cast<UPTRINT>(&Cells.GetSlot(Heads[X0 + 63 - FMath::CountLeadingZeros64(Bits)]));
    if (First <= Last && Last - First < FQVCompositeSpan::NumPositions * sizeof(FQVCellSlot))
    {
        Span.PrefetchLine = First;
        Span.PrefetchEnd = Last + sizeof(FQVCellSlot);
        return;
    }
    for (; Bits != 0; Bits &= Bits - 1)
    {
        __builtin_prefetch(&Cells.GetSlot(Heads[X0 + FMath::CountTrailingZeros64(Bits)]));
    }
}

namespace
{
/** Asks the memory for the line at Line and moves on to the next one, unless End is reached. */
FORCEINLINE void PrefetchNextLine(UPTRINT& Line, UPTRINT End)
{
    if (Line < End)
    {
        __builtin_prefetch(reinterpret_cast<const void*>(Line));
        Line += sizeof(FQVCellSlot);
    }
}

/** Asks the memory for every prefetch line of the span still left. */
void PrefetchRemainingLines(FQVCompositeSpan& Span)
{
    for (; Span.PrefetchLine < Span.PrefetchEnd; Span.PrefetchLine += sizeof(FQVCellSlot))
    {
        __builtin_prefetch(reinterpret_cast<const void*>(Span.PrefetchLine));
    }
}
} // namespace

void FQVCellBufMultiLayer::CompositeOwnSpan(const FQVCompositeStep& Step, FQVCompositeSpan& Span) const
{
    uint64 Bits = Span.Open;
    if (bClipToDrawRect)
    {
        if (Span.Y < ClippedDrawRect.Y0 || Span.Y >= ClippedDrawRect.Y1)
        {
            return;
        }
        const int32 First = ClippedDrawRect.X0 - Span.X0;
        const int32 End = ClippedDrawRect.X1 - Span.X0;
        if (End <= 0 || First >= FQVCompositeSpan::NumPositions || First >= End)
        {
            return;
        }
        if (First > 0)
        {
            Bits &= ~0ull << First;
        }
        if (End < FQVCompositeSpan::NumPositions)
        {
            Bits &= ~(~0ull << End);
        }
    }
    const int32 LocalY = Span.Y - Step.Offset.Y;
    const bool bHasRects = HasOwnRects();
    uint64* Contributed = Span.Contributed.GetData() + Step.Depth;
    // Held here, where the composites' stores cannot be taken to change them.
    UPTRINT PrefetchLine = Span.PrefetchLine;
    const UPTRINT PrefetchEnd = Span.PrefetchEnd;
    if (const int32* Heads = FindDenseRowHeads(Step, Span.X0, Span.Y, Bits))
    {
        // Every position left holds a cell in the window's row: its heads are read straight from
        // the row, and the cells composited without the rectangle path. The masks are gathered
        // in registers and written once.
        const int32* SpanHeads = Heads + Span.X0;
        const float Opacity = Step.Value;
        const uint64 GlyphShown = Span.GlyphShown;
        uint64 ContributedBits = 0;
        uint64 OpaqueBits = 0;
        uint64 NewGlyphShown = 0;
        for (; Bits != 0; Bits &= Bits - 1)
        {
            const int32 Bit = FMath::CountTrailingZeros64(Bits);
            PrefetchNextLine(PrefetchLine, PrefetchEnd);
            FQVCellComposite& Composite = Span.Composites[Bit];
            const int32 Head = SpanHeads[Bit];
            const FQVCellSlot& First = Cells.GetSlot(Head);
            bool bContributed;
            if (First.Next != INDEX_NONE)
            {
                bContributed = CompositeCellList(Cells, Head, BGColor, bBlendForegroundColors, Composite, Opacity);
            }
            else if (First.Cell.CellStyle != EQuorvinCellStyle::Invert &&
                     (((GlyphShown >> Bit) & 1) != 0 || IsGlyphVisible(Composite.GlyphCell)))
            {
                // Most positions hold one cell, and below the top layer a glyph shows already.
                bContributed = CompositeBackgroundOnly(First.Cell, Composite, Opacity);
            }
            else
            {
                bContributed = CompositeSingleCell(First.Cell, BGColor, bBlendForegroundColors, Composite, Opacity);
            }
            ContributedBits |= static_cast<uint64>(bContributed) << Bit;
            OpaqueBits |= static_cast<uint64>(Composite.IsOpaque()) << Bit;
            NewGlyphShown |= static_cast<uint64>(((GlyphShown >> Bit) & 1) == 0 && IsGlyphVisible(Composite.GlyphCell)) << Bit;
        }
        *Contributed |= ContributedBits;
        Span.Open &= ~OpaqueBits;
        Span.GlyphShown = GlyphShown | NewGlyphShown;
        Span.PrefetchLine = PrefetchLine;
        return;
    }
    if (!bHasRects && Cells.HasDenseWindow() && !Cells.HasMappedPositions() &&
        (static_cast<int64>(LocalY) - Cells.GetWindowOrigin().Y < 0 ||
         static_cast<int64>(LocalY) - Cells.GetWindowOrigin().Y >= Cells.GetWindowHeight()))
    {
        return;
    }
    for (; Bits != 0; Bits &= Bits - 1)
    {
        const int32 Bit = FMath::CountTrailingZeros64(Bits);
        const FIntPoint Local(Span.X0 + Bit - Step.Offset.X, LocalY);
        const int32 Head = Cells.FindHead(Local);
        if (Head == INDEX_NONE && !bHasRects)
        {
            continue;
        }
        if (Head != INDEX_NONE)
        {
            // Slots stored one after another are read one after another: ask for the next ones early.
            __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<UPTRINT>(&Cells.GetSlot(Head)) + 4 * sizeof(FQVCellSlot)));
        }
        PrefetchNextLine(PrefetchLine, PrefetchEnd);
        FQVCellComposite& Composite = Span.Composites[Bit];
        if (CompositeOwnAt(Local, Head, Composite, Step.Value))
        {
            *Contributed |= 1ull << Bit;
        }
        if (Composite.IsOpaque())
        {
            Span.Open &= ~(1ull << Bit);
        }
    }
    Span.PrefetchLine = PrefetchLine;
}

namespace
{
/** What every composite of a span starts from. */
static_assert(std::is_trivially_copyable_v<FQVCellComposite>);
const FQVCellComposite FreshComposites[FQVCompositeSpan::NumPositions] = {};
} // namespace

void FQVCellBufMultiLayer::CompositeSpan(const TArray<FQVCompositeStep>& Steps, FQVCompositeSpan& Span)
{
    if (std::popcount(Span.Open) >= FQVCompositeSpan::NumPositions / 4)
    {
        // A span of many positions starts from fresh composites in one block copy (composites
        // of positions that are not asked for are never read).
        std::memcpy(Span.Composites, FreshComposites, sizeof(Span.Composites));
    }
    else
    {
        for (uint64 Bits = Span.Open; Bits != 0; Bits &= Bits - 1)
        {
            Span.Composites[FMath::CountTrailingZeros64(Bits)] = FQVCellComposite();
        }
    }
    Span.Contributed[0] = 0;
    Span.GlyphShown = 0;
    const int32 NumSteps = Steps.Num();
    int32 FirstOwnStep = 0;
    while (FirstOwnStep < NumSteps && Steps[FirstOwnStep].Kind != FQVCompositeStep::EKind::Own)
    {
        ++FirstOwnStep;
    }
    for (int32 Index = 0; Index < NumSteps; ++Index)
    {
        const FQVCompositeStep& Step = Steps[Index];
        uint64& Contributed = Span.Contributed[Step.Depth];
        switch (Step.Kind)
        {
        case FQVCompositeStep::EKind::Enter:
            Contributed = 0;
            break;
        case FQVCompositeStep::EKind::Own:
        {
            // The next layer's cells of the span are mostly out of cache: they are asked for
            // while this layer composites; after the last layer, the next span's first ones.
            int32 Next = Index + 1;
            while (Next < NumSteps && Steps[Next].Kind != FQVCompositeStep::EKind::Own)
            {
                ++Next;
            }
            if (Next < NumSteps)
            {
                Steps[Next].Layer->PrefetchOwnSpan(Steps[Next], Span.X0, Span.Y, Span.Open, Span);
            }
            else if (Span.NextOpen != 0)
            {
                const FQVCompositeStep& FirstOwn = Steps[FirstOwnStep];
                FirstOwn.Layer->PrefetchOwnSpan(FirstOwn, Span.NextX0, Span.NextY, Span.NextOpen, Span);
            }
            Step.Layer->CompositeOwnSpan(Step, Span);
            // Lines of the next layer this one had too few positions to ask for.
            PrefetchRemainingLines(Span);
            break;
        }
        case FQVCompositeStep::EKind::Exit:
            // A layer that contributed multiplies its brightness in after everything below it,
            // and counts as contributing for its parent. A brightness of 1 changes nothing.
            if (Step.Value != 1.0f)
            {
                for (uint64 Bits = Contributed; Bits != 0; Bits &= Bits - 1)
                {
                    Span.Composites[FMath::CountTrailingZeros64(Bits)].Brightness *= Step.Value;
                }
            }
            if (Step.Depth > 0)
            {
                Span.Contributed[Step.Depth - 1] |= Contributed;
            }
            break;
        }
    }
}

const FQuorvinCell* FQVCellBufMultiLayer::GetTopCell(FIntPoint Coordinate, bool bRequireGlyph, bool bVisibleOnly,
                                                     TArray<FQVLayerKeyChain> IgnoredLayers)
{
    if (bVisibleOnly && !IsVisible(false))
    {
        return nullptr;
    }
    if (IgnoredLayers.Contains(LayerKeyChain))
    {
        return nullptr;
    }
    const int32 NumSubs = SubLayers.IsValid() ? SubLayers->Num() : 0;
    const int32 FirstNonNegative = LowerBoundSubLayer(0);
    for (int32 Index = NumSubs - 1; Index >= FirstNonNegative; --Index)
    {
        if (const FQuorvinCell* Cell = (*SubLayers)[Index].Layer->GetTopCell(Coordinate, bRequireGlyph, bVisibleOnly, IgnoredLayers))
        {
            return Cell;
        }
    }
    if (!bSoftHidden)
    {
        if (const FQuorvinCell* Cell = GetCell(Coordinate, bRequireGlyph))
        {
            return Cell;
        }
    }
    for (int32 Index = FirstNonNegative - 1; Index >= 0; --Index)
    {
        if (const FQuorvinCell* Cell = (*SubLayers)[Index].Layer->GetTopCell(Coordinate, bRequireGlyph, bVisibleOnly, IgnoredLayers))
        {
            return Cell;
        }
    }
    return nullptr;
}

const FQVFastRect* FQVCellBufMultiLayer::FindTopRectAt(const FIntPoint& P) const
{
    const FQVFastRect* Best = nullptr;
    FindTopRect(RectTree, P, Best);
    return Best;
}

bool FQVCellBufMultiLayer::GetTopCellOrRect(FIntPoint Coordinate, const FQuorvinCell*& OutCell,
                                            const FQVFastRect*& OutRect, bool bVisibleOnly,
                                            TArray<FQVLayerKeyChain> IgnoredLayers)
{
    if (bVisibleOnly && !IsVisible(false))
    {
        return false;
    }
    if (IgnoredLayers.Contains(LayerKeyChain))
    {
        return false;
    }
    const int32 NumSubs = SubLayers.IsValid() ? SubLayers->Num() : 0;
    const int32 FirstNonNegative = LowerBoundSubLayer(0);
    for (int32 Index = NumSubs - 1; Index >= FirstNonNegative; --Index)
    {
        if ((*SubLayers)[Index].Layer->GetTopCellOrRect(Coordinate, OutCell, OutRect, bVisibleOnly, IgnoredLayers))
        {
            return true;
        }
    }
    if (!bSoftHidden)
    {
        const FQuorvinCell* Cell = GetCell(Coordinate, false);
        const FQVFastRect* Rect = FindTopRectAt(ToLocal(Coordinate));
        if (Rect && (!Cell || Cell->ZIndex < Rect->ZIndex))
        {
            OutRect = Rect;
            return true;
        }
        if (Cell)
        {
            OutCell = Cell;
            return true;
        }
    }
    for (int32 Index = FirstNonNegative - 1; Index >= 0; --Index)
    {
        if ((*SubLayers)[Index].Layer->GetTopCellOrRect(Coordinate, OutCell, OutRect, bVisibleOnly, IgnoredLayers))
        {
            return true;
        }
    }
    return false;
}
