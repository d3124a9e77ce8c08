#pragma once

// The cells of one state of the cell data (colours, glyph headers and rectangles, atlas pages,
// grid size), fetched once and shared by every draw that reads that same state: a frame's cells,
// glow, afterimage and master screen draws read one set instead of fetching the cells each. A set
// is found again by its inputs' revisions, which change with every write of a texture and differ
// between textures, so a draw never sees cells of data that changed since they were fetched.

#include "CoreMinimal.h"
#include "Rendering/Materials/QVCellInkTable.h"
#include "Rendering/Materials/QVCellShading.h"

#include <atomic>
#include <mutex>

namespace QVCellShading
{
class FCellSet
{
public:
    /** Texture inputs a set reads: the four cell buffers, the atlas pages and the rectangles. */
    static constexpr int32 NumPages = 12;
    static constexpr int32 NumInputs = 4 + NumPages + 3;

    /** What a set is fetched from; two sets of equal keys hold the same cells. */
    struct FKey
    {
        uint64 Revisions[NumInputs] = {};
        uint8 Addresses[NumInputs] = {};
        int32 Columns = 0;
        int32 Rows = 0;
        int32 NumRectangles = 0;
        bool bAnyCells = false;
        bool bAnyRectangles = false;
        bool bTextureRectangles = false;

        bool operator==(const FKey& Other) const;
    };

    /**
     * The cells of Columns x Rows of the context's cell data: the set last fetched for the same
     * data when there is one, else one fetched now (its ink table built in the same pass when
     * bInkTable).
     */
    static TSharedRef<const FCellSet> Find(const FMaterialShadeContext& Context, int32 Columns, int32 Rows, bool bInkTable);

    /** Forgets the kept set (the next Find fetches anew). */
    static void ForgetKept();

    FCellSet(const FMaterialShadeContext& Context, int32 InColumns, int32 InRows);
    FCellSet(const FCellSet&) = delete;
    FCellSet& operator=(const FCellSet&) = delete;
    /** Hands the cells' memory on to the next set. */
    ~FCellSet();

    const FCellData* GetCells() const { return Cells.GetData(); }
    const FKey& GetKey() const { return Key; }
    /** The cells laid out for the wide kernels, built on the first ask unless Find built it already. */
    const QVCellInkTable::FCellInkTable& GetInkTable() const;
    bool HasInkTable() const { return bTableBuilt.load(std::memory_order_acquire); }

private:
    /** Fetches every cell (and fills the ink table when bInkTable), cell rows in parallel. */
    void Fetch(bool bInkTable);
    FLinearColor RectangleColor(int32 CellX, int32 CellY) const;
    void FetchCell(int32 CellX, int32 CellY, FCellData& Out) const;

    FKey Key;
    /** Whether the cell buffers are read (the cells are asked for and all four are there). */
    bool bReadCells = false;
    int32 Columns = 0;
    int32 Rows = 0;
    /** The inputs, as the draw that fetched the set captured them (pages kept: cells point at them). */
    FTextureSampler FG, BG, Headers, Coords;
    FTextureSampler Pages[NumPages];
    FTextureSampler RectanglesTexture, RectangleCoords, RectangleColors;
    TArray<FCellData> Cells;
    mutable QVCellInkTable::FCellInkTable Table;
    mutable std::atomic<bool> bTableBuilt{false};
    mutable std::mutex TableMutex;
};
} // namespace QVCellShading
