/*
 * Fetches every cell of one state of the cell data into a shared set and keeps the last set so
 * later draws of the same state reuse it. Find builds a key from each texture input's image
 * revision and address modes plus the grid size and the rectangle scalars, and returns the kept
 * set when the keys are equal. Otherwise it makes a set that copies the context's samplers,
 * fetches the cell rows in parallel and makes that set the kept one. The ink table is filled in
 * that same pass, or later by the first GetInkTable call under a mutex and an atomic flag.
 */
#include "Rendering/Materials/QVCellSet.h"

#include "Async/ParallelFor.h"
#include "CanvasTypes.h"
#include "HAL/CriticalSection.h"
#include "Misc/ScopeLock.h"
#include "Rendering/Materials/QVKeptBlocks.h"
#include "Rendering/QVCellMaterialParams.h"

#include <cstring>

namespace
{
const FName NameAnyCells(TEXT("bAnyCells"));
const FName NameFG(TEXT("TermFGColorsTexture"));
const FName NameBG(TEXT("TermBGColorsTexture"));
const FName NameHeaders(TEXT("GlyphHeaderTexture"));
const FName NameCoords(TEXT("GlyphCoordsTexture"));
const FName NameAnyRectangles(TEXT("bAnyRectangles"));
const FName NameTextureRectangles(TEXT("bTextureRectangles"));
const FName NameRectanglesTexture(TEXT("RectanglesTexture"));
const FName NameNumRectangles(TEXT("NumRectangles"));
const FName NameRectangleCoords(TEXT("RectangleCoords"));
const FName NameRectangleColors(TEXT("RectangleColors"));

static_assert(QVCellMaterialParams::MaxAtlasPages == QVCellShading::FCellSet::NumPages, "a set keeps every atlas page");

/** The texture inputs in the key's order. */
const FName& InputName(int32 Input)
{
    // Inputs 0 to 3 are the four cell buffers, 4 to 15 the atlas pages and 16 to 18 the
    // rectangles; for example, input 17 reads Rectangles[17 - 4 - 12], the rectangle coordinates.
    static const FName* const Fixed[] = {&NameFG, &NameBG, &NameHeaders, &NameCoords};
    if (Input < 4)
    {
        return *Fixed[Input];
    }
    if (Input < 4 + QVCellShading::FCellSet::NumPages)
    {
        return QVCellMaterialParams::AtlasPageName(Input - 4);
    }
    static const FName* const Rectangles[] = {&NameRectanglesTexture, &NameRectangleCoords, &NameRectangleColors};
    return *Rectangles[Input - 4 - QVCellShading::FCellSet::NumPages];
}

QVCellShading::FCellSet::FKey KeyOf(const FMaterialShadeContext& Context, int32 Columns, int32 Rows)
{
    QVCellShading::FCellSet::FKey Key;
    for (int32 Input = 0; Input < QVCellShading::FCellSet::NumInputs; ++Input)
    {
        const FTextureSampler& Sampler = Context.GetTexture(InputName(Input));
        // An image's revision changes with every write of it and differs between images.
        Key.Revisions[Input] = Sampler.GetImage() != nullptr ? Sampler.GetImage()->GetRevision() : 0;
        // Packs both address modes into one byte, X in the low four bits and Y shifted into the
        // high four, so a change of either mode changes the key even when no image was written.
        Key.Addresses[Input] = static_cast<uint8>(Sampler.GetAddressX() | (Sampler.GetAddressY() << 4));
    }
    Key.Columns = Columns;
    Key.Rows = Rows;
    // The count arrives as a float scalar and is truncated toward zero.
    Key.NumRectangles = static_cast<int32>(Context.GetScalar(NameNumRectangles));
    // Flag scalars count as set above 0.5.
    Key.bAnyCells = Context.GetScalar(NameAnyCells) > 0.5f;
    Key.bAnyRectangles = Context.GetScalar(NameAnyRectangles) > 0.5f;
    Key.bTextureRectangles = Context.GetScalar(NameTextureRectangles) > 0.5f;
    return Key;
}

/** The set of the last fetch, for the next draws of the same data (one frame reads one). */
struct FKeptSet
{
    FCriticalSection Lock;
    TSharedPtr<const QVCellShading::FCellSet> Set;
};

/** Made once and never destroyed, so draws that end late in the process still find it. */
FKeptSet& Kept()
{
    static FKeptSet* const State = new FKeptSet;
    return *State;
}

EParallelForFlags FetchFlags()
{
    // With the global flag set, ParallelFor runs every row on the calling thread.
    return GForceSingleThreadedMaterialDraws.load() ? EParallelForFlags::ForceSingleThread : EParallelForFlags::None;
}
} // namespace

namespace QVCellShading
{
bool FCellSet::FKey::operator==(const FKey& Other) const
{
    // The two arrays are compared byte for byte; the remaining members are compared one by one, so
    // padding bytes inside the struct never affect equality.
    return std::memcmp(Revisions, Other.Revisions, sizeof(Revisions)) == 0 && std::memcmp(Addresses, Other.Addresses, sizeof(Addresses)) == 0 &&
           Columns == Other.Columns && Rows == Other.Rows && NumRectangles == Other.NumRectangles && bAnyCells == Other.bAnyCells &&
           bAnyRectangles == Other.bAnyRectangles && bTextureRectangles == Other.bTextureRectangles;
}

TSharedRef<const FCellSet> FCellSet::Find(const FMaterialShadeContext& Context, int32 Columns, int32 Rows, bool bInkTable)
{
    const FKey Key = KeyOf(Context, Columns, Rows);
    FKeptSet& State = Kept();
    {
        FScopeLock Guard(&State.Lock);
        // A hit hands out the same set, which is then shared by every draw of that state.
        if (State.Set.IsValid() && State.Set->Key == Key)
        {
            return State.Set.ToSharedRef();
        }
    }
    // Fetched outside the lock: draws of other data on other threads go on meanwhile.
    TSharedRef<FCellSet> Set = MakeShared<FCellSet>(Context, Columns, Rows);
    Set->Key = Key;
    Set->Fetch(bInkTable);
    FScopeLock Guard(&State.Lock);
    State.Set = Set;
    return Set;
}

void FCellSet::ForgetKept()
{
    FKeptSet& State = Kept();
    // Declared before the guard, so it is destroyed after the lock is released and the set's
    // destructor runs outside the lock.
    TSharedPtr<const FCellSet> Forgotten;
    FScopeLock Guard(&State.Lock);
    Forgotten = MoveTemp(State.Set);
}

FCellSet::FCellSet(const FMaterialShadeContext& Context, int32 InColumns, int32 InRows)
    : Columns(InColumns), Rows(InRows), FG(Context.GetTexture(NameFG)), BG(Context.GetTexture(NameBG)),
      Headers(Context.GetTexture(NameHeaders)), Coords(Context.GetTexture(NameCoords)),
      RectanglesTexture(Context.GetTexture(NameRectanglesTexture)), RectangleCoords(Context.GetTexture(NameRectangleCoords)),
      RectangleColors(Context.GetTexture(NameRectangleColors))
{
    for (int32 Page = 0; Page < NumPages; ++Page)
    {
        Pages[Page] = Context.GetTexture(QVCellMaterialParams::AtlasPageName(Page));
    }
}

FCellSet::~FCellSet() { TKeptBlocks<FCellData>::Give(Cells); }

void FCellSet::Fetch(bool bInkTable)
{
    // Without the cell flag or any of the four buffers, cells carry only the rectangles' colour.
    bReadCells = Key.bAnyCells && FG.IsValid() && BG.IsValid() && Headers.IsValid() && Coords.IsValid();
    // Every cell is fetched once here, into an ended set's memory where there is one; with its
    // table, each task lays out the cell rows it fetched while they are in its cache.
    TKeptBlocks<FCellData>::Take(Cells);
    // No shrinking, so reused memory keeps its capacity; each element is overwritten by FetchCell.
    Cells.SetNum(Columns * Rows, false);
    if (bInkTable)
    {
        // Begin must size the table before any task runs FillRow; each row writes its own disjoint
        // index range.
        Table.Begin(Columns, Rows, Pages, NumPages);
    }
    ParallelFor(
        Rows,
        [this, bInkTable](int32 CellY) {
            FCellData* Row = Cells.GetData() + int64(CellY) * Columns;
            for (int32 CellX = 0; CellX < Columns; ++CellX)
            {
                FetchCell(CellX, CellY, Row[CellX]);
            }
            if (bInkTable)
            {
                Table.FillRow(CellY, Row);
            }
        },
        FetchFlags());
    // The release store publishes the table's writes to the acquire loads in GetInkTable and
    // HasInkTable.
    bTableBuilt.store(bInkTable, std::memory_order_release);
}

const QVCellInkTable::FCellInkTable& FCellSet::GetInkTable() const
{
    // Double-checked: the fast path skips the mutex once built; inside the mutex a relaxed load
    // suffices because the mutex orders it.
    if (!bTableBuilt.load(std::memory_order_acquire))
    {
        std::lock_guard Guard(TableMutex);
        if (!bTableBuilt.load(std::memory_order_relaxed))
        {
            // Lays the table out from the cells Fetch already stored.
            Table.Begin(Columns, Rows, Pages, NumPages);
            ParallelFor(
                Rows, [this](int32 CellY) { Table.FillRow(CellY, Cells.GetData() + int64(CellY) * Columns); }, FetchFlags());
            bTableBuilt.store(true, std::memory_order_release);
        }
    }
    return Table;
}

FLinearColor FCellSet::RectangleColor(int32 CellX, int32 CellY) const
{
    // No rectangles: transparent; texture rectangles read one texel per cell; otherwise the
    // rectangle list is composited.
    if (!Key.bAnyRectangles)
    {
        return FLinearColor::Transparent;
    }
    if (Key.bTextureRectangles)
    {
        return RectanglesTexture.Texel(CellX, CellY);
    }
    return CompositeRectangles(RectangleCoords, RectangleColors, Key.NumRectangles, CellX, CellY);
}

void FCellSet::FetchCell(int32 CellX, int32 CellY, FCellData& Out) const
{
    // Resets the element first, so memory from an ended set leaves no stale glyph or colour.
    Out = FCellData();
    if (!bReadCells)
    {
        Out.Background = RectangleColor(CellX, CellY);
        return;
    }
    // The background buffer holds the rectangles already, composited with the cells in depth
    // order; a rectangle shows from its own input only where a cell has no background at all.
    Out.Background = BG.Texel(CellX, CellY);
    // Only a cell whose background alpha is zero shows the rectangle colour.
    if (Out.Background.A <= 0.0f && Key.bAnyRectangles)
    {
        Out.Background = RectangleColor(CellX, CellY);
    }
    const FLinearColor Header = Headers.Texel(CellX, CellY);
    // Header alpha zero means the cell has no glyph.
    if (Header.A <= 0.0f)
    {
        return;
    }
    // The page index is stored as a byte in red and rounded to nearest: R = 3/255 gives 3.0 + 0.5,
    // truncated to 3.
    const int32 Page = static_cast<int32>(Header.R * 255.0f + 0.5f);
    if (Page < 0 || Page >= NumPages || !Pages[Page].IsValid())
    {
        return;
    }
    const FLinearColor Rect = Coords.Texel(CellX, CellY);
    // A zero width or height leaves the cell without a glyph.
    if (Rect.B <= 0.0f || Rect.A <= 0.0f)
    {
        return;
    }
    // Points into this set's own Pages, so the pointer lives as long as the set.
    Out.Page = &Pages[Page];
    Out.GlyphX = Rect.R;
    Out.GlyphY = Rect.G;
    Out.GlyphW = Rect.B;
    Out.GlyphH = Rect.A;
    // A positive green in the header marks a coloured glyph, read as its own colour instead of as
    // coverage.
    Out.bColoredGlyph = Header.G > 0.0f;
    Out.Foreground = FG.Texel(CellX, CellY);
}
} // namespace QVCellShading
