// Flatten: compositing the changed positions of the layer tree into the per-cell pixel buffers.
//
// The dirty positions are cut into slices of whole rows, shared out over the calling thread and
// pool helpers (QVFlattenTeam). Each slice composites its positions 64 at a time and writes their
// background, brightness and foreground pixels itself, one pass per pixel buffer over the 64 (no
// two slices share a pixel); the glyph changes it finds are applied afterwards on the calling
// thread, in slice order, since they change the glyph records and the font atlas. A cell whose
// glyph stays the same costs no glyph bookkeeping at all.

#include "CellBuffer/QuorvinCellBuffer.h"

#include "Async/WorkerThreadPool.h"
#include "CellBuffer/QVCellBlend.h"
#include "CellBuffer/QVCellComposite.h"
#include "CellBuffer/QVPixelBuffer.h"
#include "CellBuffer/QuorvinFontAtlas.h"
#include "CellBuffer/QuorvinMultiLayer.h"
#include "QVFlattenTeam.h"

namespace
{
/** Positions times layers from which a flatten of fewer than MinCellsForPool positions uses the pool. */
constexpr int64 MinLayerCellsForPool = 4096;
/** Positions times layers per pool helper woken. */
constexpr int64 MinLayerCellsPerHelper = 2048;
} // namespace

bool FQuorvinCellBuffer::Flatten()
{
    if (!HasPendingChanges())
    {
        return false;
    }
    FQVCellBufLayerBase* Root = RootLayer.Get();
    // A single layer wrote its cells into the pixel buffers itself; compositing its (empty) tree
    // would erase them.
    const bool bMulti = Mode == EQuorvinCellBufferMode::MultiLayer;
    if (!bFullRedraw)
    {
        if (Root)
        {
            const int32 NumTerminalCells = Width * Height;
            for (const FQVLayerKeyChain& Chain : ChangedLayers.GetMarkedChains())
            {
                if (FQVCellBufLayerBase* Layer = Root->GetLayer(Chain))
                {
                    if (DirtyCells.Num() < NumTerminalCells)
                    {
                        Layer->MarkCellPositions(DirtyCells, false);
                    }
                    Layer->AddRects(DirtyRects, false, 1.0f);
                }
            }
        }
        // A changed rectangle re-composites the visible cells under it.
        if (DirtyRects.Num() > 0 && Root)
        {
            VisibleCells.Empty();
            Root->MarkCellPositions(VisibleCells, true);
            for (const FQVFastRect& Dirty : DirtyRects)
            {
                const int32 Y0 = FMath::Max(Dirty.Rect.Y0, 0);
                const int32 Y1 = FMath::Min(Dirty.Rect.Y1, Height);
                for (int32 Y = Y0; Y < Y1; ++Y)
                {
                    DirtyCells.AddMaskedRange(Y, Dirty.Rect.X0, Dirty.Rect.X1, VisibleCells);
                }
            }
        }
        if (bMulti && DirtyCells.Num() > 0)
        {
            FlattenDirtyCells(Root, false);
        }
    }
    else if (bMulti)
    {
        // Everything anew: the visible cell positions are composited, every other one cleared.
        DirtyCells.Empty();
        if (Root)
        {
            Root->MarkCellPositions(DirtyCells, true);
        }
        FlattenDirtyCells(Root, true);
    }
    MarkAllClean();
    return true;
}

void FQuorvinCellBuffer::FlattenDirtyCells(FQVCellBufLayerBase* Root, bool bFullRedrawAll)
{
    if (Width < 1 || Height < 1)
    {
        return;
    }
    if (!HasAllDataBuffers())
    {
        CreateDataBuffers();
    }
    // The atlas may have changed since the last flatten.
    ++AtlasStamp;
    bRewriteGlyphEntries = bFullRedrawAll;
    if (bFullRedrawAll)
    {
        PrepareAtlasEntries();
    }

    // The walk through the layer tree is taken once; the slices then composite row by row.
    CompositeSteps.Reset();
    if (Root)
    {
        Root->AddCompositeSteps(CompositeSteps, 1.0f, 0);
    }
    int32 MaxDepth = 0;
    int32 NumOwnSteps = 0;
    for (const FQVCompositeStep& Step : CompositeSteps)
    {
        MaxDepth = FMath::Max(MaxDepth, Step.Depth);
        NumOwnSteps += Step.Kind == FQVCompositeStep::EKind::Own ? 1 : 0;
    }

    const int32 NumWork = bFullRedrawAll ? Width * Height : DirtyCells.Num();
    // Each helper must have enough layer cells to pay for waking it; rows are never split between
    // slices, so work on a single row stays on the calling thread.
    const int64 NumLayerCells = static_cast<int64>(NumWork) * (NumOwnSteps + 1);
    int32 NumHelpers = 0;
    if (NumWork >= MinCellsForPool || NumLayerCells >= MinLayerCellsForPool)
    {
        NumHelpers = static_cast<int32>(FMath::Min<int64>(FWorkerThreadPool::GetNumWorkers(), NumLayerCells / MinLayerCellsPerHelper));
    }
    CutSlices(bFullRedrawAll, NumWork, NumHelpers + 1);
    const int32 NumUsedSlices = SliceRows.Num() - 1;
    NumHelpers = FMath::Min(NumHelpers, NumUsedSlices - 1);
    if (SliceResults.Num() < NumUsedSlices)
    {
        SliceResults.SetNum(NumUsedSlices);
    }
    if (SliceSpans.Num() < NumHelpers + 1)
    {
        SliceSpans.SetNum(NumHelpers + 1);
    }
    for (int32 Slice = 0; Slice < NumUsedSlices; ++Slice)
    {
        SliceResults[Slice].GlyphWrites.Reset();
        SliceResults[Slice].GlyphErases.Reset();
    }
    for (int32 Member = 0; Member <= NumHelpers; ++Member)
    {
        SliceSpans[Member].Init(MaxDepth);
    }
    // Each slice composites only its own rows and appends only to its own result record; each
    // thread taking part keeps one span of composites.
    QVFlattenTeam::Run(NumUsedSlices, NumHelpers,
                       [this, Root, bFullRedrawAll](int32 Slice, int32 Member)
                       { FlattenRows(Root, Slice, SliceSpans[Member], bFullRedrawAll); });
    bRewriteGlyphEntries = false;
    for (int32 Slice = 0; Slice < NumUsedSlices; ++Slice)
    {
        ApplySliceResult(SliceResults[Slice]);
    }
}

void FQuorvinCellBuffer::CutSlices(bool bFullRedrawAll, int32 NumWork, int32 NumThreads)
{
    SliceRows.Reset();
    SliceRows.Add(0);
    if (NumThreads > 1)
    {
        // Slices shrink as they go, each about half a thread's share of what is left: the threads
        // start on large ones while the helpers wake, and the last ones, which decide when the
        // flatten ends, are a row or two.
        int64 Left = NumWork;
        int64 Target = FMath::Max<int64>(1, Left / (2 * NumThreads));
        int32 InSlice = 0;
        for (int32 Y = 0; Y < Height - 1; ++Y)
        {
            InSlice += bFullRedrawAll ? Width : DirtyCells.CountRows(Y, Y + 1);
            // Rows after the last one with work join the last slice rather than make one of nothing.
            if (InSlice >= Target && Left > InSlice)
            {
                SliceRows.Add(Y + 1);
                Left -= InSlice;
                InSlice = 0;
                Target = FMath::Max<int64>(1, Left / (2 * NumThreads));
            }
        }
    }
    SliceRows.Add(Height);
}

void FQuorvinCellBuffer::FlattenRows(FQVCellBufLayerBase* Root, int32 Slice, FQVCompositeSpan& Span, bool bFullRedrawAll)
{
    FQVFlattenSliceResult& Result = SliceResults[Slice];
    FQVSpanPixels Pixels;
    const int32 WordsPerRow = DirtyCells.GetWordsPerRow();
    const int32 EndRow = SliceRows[Slice + 1];
    for (int32 Y = SliceRows[Slice]; Y < EndRow; ++Y)
    {
        for (int32 Word = 0; Word < WordsPerRow; ++Word)
        {
            const uint64 Dirty = DirtyCells.GetWord(Y, Word);
            if (Dirty == 0 && !bFullRedrawAll)
            {
                continue;
            }
            Span.X0 = Word * FQVCompositeSpan::NumPositions;
            Span.Y = Y;
            Span.Open = Dirty;
            // The word after this one in the slice, whose cells the span asks for ahead.
            const bool bRowGoesOn = Word + 1 < WordsPerRow;
            Span.NextX0 = bRowGoesOn ? Span.X0 + FQVCompositeSpan::NumPositions : 0;
            Span.NextY = bRowGoesOn ? Y : Y + 1;
            Span.NextOpen = bRowGoesOn || Y + 1 < EndRow ? DirtyCells.GetWord(Span.NextY, bRowGoesOn ? Word + 1 : 0) : 0;
            if (Dirty != 0 && Root)
            {
                FQVCellBufMultiLayer::CompositeSpan(CompositeSteps, Span);
            }
            if (bFullRedrawAll)
            {
                const int32 NumInWord = FMath::Min(FQVCompositeSpan::NumPositions, Width - Span.X0);
                for (int32 Bit = 0; Bit < NumInWord; ++Bit)
                {
                    const FIntPoint Position(Span.X0 + Bit, Y);
                    if (((Dirty >> Bit) & 1) == 0)
                    {
                        ResolveClear(Position, 1ull << Bit, Pixels, Result);
                    }
                    else if (Root)
                    {
                        ResolveComposite(Position, Bit, Span.IsShown(Bit), Span.Composites[Bit], Pixels, Result);
                    }
                }
            }
            else if (Root)
            {
                for (uint64 Bits = Dirty; Bits != 0; Bits &= Bits - 1)
                {
                    const int32 Bit = FMath::CountTrailingZeros64(Bits);
                    ResolveComposite(FIntPoint(Span.X0 + Bit, Y), Bit, Span.IsShown(Bit), Span.Composites[Bit], Pixels,
                                     Result);
                }
            }
            WriteSpanPixels(Span.X0, Y, Pixels);
        }
    }
}

bool FQuorvinCellBuffer::CompositePosition(const FIntPoint& Position, FQVCellBufLayerBase* Root, FQVCellComposite& Out)
{
    Out = FQVCellComposite();
    return Root->CompositeCell(Position, Out, 1.0f);
}

// Inline: the slices call it for every position.
FORCEINLINE void FQuorvinCellBuffer::ResolveClearGlyph(const FIntPoint& Position, uint64 Bit, FQVSpanPixels& Pixels,
                                                       FQVFlattenSliceResult& Result)
{
    // A position without a glyph record has clear glyph pixels already, except on a full redraw,
    // which makes sure of it.
    const bool bHadGlyph = CellGlyphs.GetIdAt(Position.Y * Width + Position.X) != INDEX_NONE;
    if (bHadGlyph || bRewriteGlyphEntries)
    {
        Pixels.ForegroundErases |= Bit;
        Pixels.GlyphEntryErases |= Bit;
    }
    if (bHadGlyph)
    {
        Result.GlyphErases.Add(Position);
    }
}

// Inline: the slices call it for every position.
FORCEINLINE void FQuorvinCellBuffer::ResolveClear(const FIntPoint& Position, uint64 Bit, FQVSpanPixels& Pixels,
                                                  FQVFlattenSliceResult& Result)
{
    ResolveClearGlyph(Position, Bit, Pixels, Result);
    Pixels.BackgroundErases |= Bit;
    Pixels.BrightnessErases |= Bit;
}

void FQuorvinCellBuffer::FlattenCell(const FIntPoint& Position, FQVCellBufLayerBase* Root, FQVFlattenSliceResult& Result)
{
    if (!Root || !IsInside(Position) || !HasAllDataBuffers())
    {
        return;
    }
    FQVCellComposite Composite;
    const bool bShown = CompositePosition(Position, Root, Composite);
    FQVSpanPixels Pixels;
    ResolveComposite(Position, 0, bShown, Composite, Pixels, Result);
    WriteSpanPixels(Position.X, Position.Y, Pixels);
}

// Inline: the slices call it for every position.
FORCEINLINE void FQuorvinCellBuffer::ResolveComposite(const FIntPoint& Position, int32 I, bool bShown,
                                                      const FQVCellComposite& Composite, FQVSpanPixels& Pixels,
                                                      FQVFlattenSliceResult& Result)
{
    const uint64 Bit = 1ull << I;
    if (!bShown)
    {
        ResolveClear(Position, Bit, Pixels, Result);
        return;
    }
    const FQuorvinCell* GlyphCell = Composite.GlyphCell;
    if (!GlyphCell)
    {
        ResolveClearGlyph(Position, Bit, Pixels, Result);
        Pixels.BackgroundErases |= Bit;
    }
    else
    {
        if (Composite.bGlyphCovered || (GlyphCell->Glyph & ~32) == 0 || GlyphCell->FGColor.A <= 0.0f)
        {
            ResolveClearGlyph(Position, Bit, Pixels, Result);
        }
        else
        {
            Pixels.Foreground[I] = QVCellBlend::QuantizePremultiplied(Composite.FGColor);
            Pixels.ForegroundWrites |= Bit;
            const int32 Index = Position.Y * Width + Position.X;
            const uint32 Code = static_cast<uint32>(GlyphCell->Glyph);
            if (!CellGlyphs.ShowsGlyph(Index, Code, GlyphCell->FontName))
            {
                FQVCellGlyphWrite& Write = Result.GlyphWrites.AddDefaulted_GetRef();
                Write.Coord = Position;
                Write.Key = FQVGlyphKey(Code, GlyphCell->FontName);
            }
            else if (bRewriteGlyphEntries)
            {
                // Looked up before the slices started; nothing changes the atlas while they run.
                const FQVAtlasGlyph* Entry = AtlasEntries[CellGlyphs.GetIdAt(Index)];
                Pixels.Glyphs[I] = Entry;
                (Entry ? Pixels.GlyphEntryWrites : Pixels.GlyphEntryErases) |= Bit;
            }
        }
        const FColor Background = QVCellBlend::Quantize(Composite.BGColor);
        Pixels.Background[I] = Background;
        (Background.A != 0 ? Pixels.BackgroundWrites : Pixels.BackgroundErases) |= Bit;
    }
    Pixels.Brightness[I] = Composite.Brightness;
    Pixels.BrightnessWrites |= Bit;
}

void FQuorvinCellBuffer::WriteSpanPixels(int32 X0, int32 Y, FQVSpanPixels& Pixels)
{
    // Here the pixel buffers are reached through Get(), without the null check of every
    // dereference: a flatten has made sure of them.
    // Only buffers with something to write are called.
    if (Pixels.ForegroundWrites != 0)
    {
        ForegroundColors.Get()->WriteColorSpan(X0, Y, Pixels.Foreground, Pixels.ForegroundWrites);
    }
    if (Pixels.BackgroundWrites != 0)
    {
        BackgroundColors.Get()->WriteColorSpan(X0, Y, Pixels.Background, Pixels.BackgroundWrites);
    }
    if (Pixels.BrightnessWrites != 0)
    {
        ExtraCellData.Get()->WriteFloatSpan(X0, Y, Pixels.Brightness, Pixels.BrightnessWrites);
    }
    if (Pixels.GlyphEntryWrites != 0)
    {
        GlyphHeaders.Get()->WriteGlyphHeaderSpan(X0, Y, Pixels.Glyphs, Pixels.GlyphEntryWrites);
        GlyphCoords.Get()->WriteGlyphCoordsSpan(X0, Y, Pixels.Glyphs, Pixels.GlyphEntryWrites);
    }
    const auto Erase = [X0, Y](FQVPixelBuffer* Buffer, uint64 Mask)
    {
        if (Mask != 0)
        {
            Buffer->EraseSpan(X0, Y, Mask);
        }
    };
    Erase(ForegroundColors.Get(), Pixels.ForegroundErases);
    Erase(BackgroundColors.Get(), Pixels.BackgroundErases);
    Erase(ExtraCellData.Get(), Pixels.BrightnessErases);
    Erase(GlyphHeaders.Get(), Pixels.GlyphEntryErases);
    Erase(GlyphCoords.Get(), Pixels.GlyphEntryErases);
    Pixels.ForegroundWrites = Pixels.ForegroundErases = 0;
    Pixels.BackgroundWrites = Pixels.BackgroundErases = 0;
    Pixels.BrightnessWrites = Pixels.BrightnessErases = 0;
    Pixels.GlyphEntryWrites = Pixels.GlyphEntryErases = 0;
}

void FQuorvinCellBuffer::ApplySliceResult(const FQVFlattenSliceResult& Result)
{
    // The foreground pixels are written by the slice already.
    for (const FQVCellGlyphWrite& Write : Result.GlyphWrites)
    {
        AssignCellGlyph(Write.Coord, Write.Key);
    }
    for (const FIntPoint& Position : Result.GlyphErases)
    {
        CellGlyphs.Release(Position.Y * Width + Position.X);
    }
}

void FQuorvinCellBuffer::WriteCompositeCell(const FIntPoint& Position, FQVCellBufLayerBase* Layer)
{
    if (!HasAllDataBuffers())
    {
        return;
    }
    ++AtlasStamp;
    FQVFlattenSliceResult Result;
    FlattenCell(Position, Layer, Result);
    ApplySliceResult(Result);
}

const FQVAtlasGlyph* FQuorvinCellBuffer::FindAtlasEntry(int32 Id)
{
    if (!FontAtlas)
    {
        return nullptr;
    }
    if (AtlasEntries.Num() <= Id)
    {
        AtlasEntries.SetNumZeroed(CellGlyphs.NumIds());
        AtlasEntryStamps.SetNumZeroed(CellGlyphs.NumIds());
    }
    if (AtlasEntryStamps[Id] != AtlasStamp)
    {
        AtlasEntries[Id] = FontAtlas->FindGlyph(CellGlyphs.GetKey(Id));
        AtlasEntryStamps[Id] = AtlasStamp;
    }
    return AtlasEntries[Id];
}

void FQuorvinCellBuffer::PrepareAtlasEntries()
{
    AtlasEntries.SetNumZeroed(CellGlyphs.NumIds());
    AtlasEntryStamps.SetNumZeroed(CellGlyphs.NumIds());
    if (FontAtlas)
    {
        // A redraw of everything puts every glyph in use on the atlas again, which may have been
        // rebuilt; the entries are looked up once all are there.
        for (int32 Id = 0; Id < CellGlyphs.NumIds(); ++Id)
        {
            if (CellGlyphs.GetUseCount(Id) > 0)
            {
                FontAtlas->AddGlyph(CellGlyphs.GetKey(Id), CellGlyphs.GetGlyphsInUse(), true);
            }
        }
    }
    ++AtlasStamp;
    for (int32 Id = 0; Id < CellGlyphs.NumIds(); ++Id)
    {
        FindAtlasEntry(Id);
    }
}

void FQuorvinCellBuffer::AssignCellGlyph(const FIntPoint& Coord, const FQVGlyphKey& Key)
{
    int32 Id = INDEX_NONE;
    const bool bNewInUse = CellGlyphs.Assign(Coord.Y * Width + Coord.X, Key, Id);
    if (FontAtlas && (bNewInUse || !FindAtlasEntry(Id)))
    {
        if (FontAtlas->AddGlyph(Key, CellGlyphs.GetGlyphsInUse(), true))
        {
            // Adding may have moved or recycled entries.
            ++AtlasStamp;
        }
    }
    WriteGlyphEntry(Coord, FindAtlasEntry(Id));
}

// Inline: the slices call it for every position.
FORCEINLINE void FQuorvinCellBuffer::WriteGlyphEntry(const FIntPoint& Coord, const FQVAtlasGlyph* Entry)
{
    if (!GlyphHeaders.IsValid() || !GlyphCoords.IsValid())
    {
        return;
    }
    if (Entry)
    {
        GlyphHeaders.Get()->WriteGlyphHeaderAt(Coord, *Entry);
        GlyphCoords.Get()->WriteGlyphCoordsAt(Coord, *Entry);
    }
    else
    {
        GlyphHeaders.Get()->ErasePixelAt(Coord);
        GlyphCoords.Get()->ErasePixelAt(Coord);
    }
}

void FQuorvinCellBuffer::WriteCellToTextures(const FIntPoint& Coord, const FQVGlyphKey& Key, FLinearColor& Foreground)
{
    if (!IsInside(Coord))
    {
        return;
    }
    if (ForegroundColors.IsValid())
    {
        Foreground.R *= Foreground.A;
        Foreground.G *= Foreground.A;
        Foreground.B *= Foreground.A;
        ForegroundColors->WriteColorAt(Coord, Foreground.QuantizeRound());
    }
    ++AtlasStamp;
    AssignCellGlyph(Coord, Key);
}

void FQuorvinCellBuffer::ReleaseCellGlyph(const FIntPoint& Coord)
{
    if (!IsInside(Coord) || !CellGlyphs.Release(Coord.Y * Width + Coord.X))
    {
        return;
    }
    if (ForegroundColors.IsValid())
    {
        ForegroundColors->ErasePixelAt(Coord);
    }
    if (GlyphHeaders.IsValid() && GlyphCoords.IsValid())
    {
        GlyphHeaders->ErasePixelAt(Coord);
        GlyphCoords->ErasePixelAt(Coord);
    }
}
