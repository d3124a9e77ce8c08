#pragma once

// What the wide cell kernels read of every cell, laid out field by field (one array per value,
// cell rows one after another) so that eight pixels fetch their cells' values with one load and
// one lane shuffle each. Built with the cells it lays out (QVCellShading::FCellSet), once for
// every draw that reads them; the glyph's atlas row, which depends on the target row, is found
// for a whole row of cells at once by the kernels.

#include "CoreMinimal.h"
#include "Rendering/Materials/QVCellShading.h"
#include "Rendering/Materials/QVMaterialDraws.h"

namespace QVCellInkTable
{
using QVCellShading::FCellGrid;

/** How a cell's glyph is read. */
enum ECellInk : int32
{
    /** No glyph: the ink is clear. */
    NoInk = 0,
    /** A plain glyph on a byte page that clamps its coordinates. */
    DirectInk = 1,
    /** Anything else (coloured glyphs, float pages, columns off the page): read pixel by pixel. */
    OtherInk = 2,
};

class FCellInkTable
{
public:
    /** Extra entries after the last cell, so eight neighbouring entries can always be loaded. */
    static constexpr int32 Padding = 8;

    FCellInkTable() = default;
    FCellInkTable(const FCellInkTable&) = delete;
    FCellInkTable& operator=(const FCellInkTable&) = delete;
    /** Hands its memory back for the next table (a new table's pages cost a fault each). */
    ~FCellInkTable();

    /**
     * Sizes the table for Columns x Rows cells whose glyphs lie on Pages (NumPages of them); the
     * rows are then filled by FillRow, in any order and on any threads.
     */
    void Begin(int32 InColumns, int32 InRows, const FTextureSampler* Pages, int32 NumPages);
    /** Fills cell row CellY from its cells (Columns of them). */
    void FillRow(int32 CellY, const QVCellShading::FCellData* RowCells);

    /** The first entry of cell row CellY. */
    int32 RowStart(int32 CellY) const { return CellY * Columns; }

    int32 Columns = 0;
    int32 Rows = 0;
    /** The atlas bytes that every direct glyph's byte offset counts from. */
    const uint8* Base = nullptr;
    /** Glyph rectangle in its page (X, width, Y, height), as FCellData holds it. */
    const float* GlyphX = nullptr;
    const float* GlyphW = nullptr;
    const float* GlyphY = nullptr;
    const float* GlyphH = nullptr;
    /** Premultiplied foreground (clear without a glyph) and background, channel by channel. */
    const float* Foreground[4] = {};
    const float* Background[4] = {};
    /** What full coverage of ink adds to the background: foreground - background x foreground alpha. */
    const float* InkOverBackground[4] = {};
    /** ECellInk; for direct glyphs their page's layout (bytes per row, last column and row, offset from Base). */
    const int32* Kind = nullptr;
    const int32* RowBytes = nullptr;
    const int32* LastColumn = nullptr;
    const int32* LastRow = nullptr;
    const int32* PageOffset = nullptr;

    /** The fields' memory: NumFloatFields and NumIntFields fields of Columns x Rows + Padding entries. */
    static constexpr int32 NumFloatFields = 16;
    static constexpr int32 NumIntFields = 5;

private:
    float* FloatField[NumFloatFields] = {};
    int32* IntField[NumIntFields] = {};
    TArray<float> Floats;
    TArray<int32> Ints;
};

/** The cell grid a draw reads, if any. */
inline const FCellGrid* GridOf(const FCellGrid& Grid) { return &Grid; }
inline const FCellGrid* GridOf(const QVMaterialDraws::FOpacityMaskDraw& Draw) { return Draw.Grid.Get(); }

/** The table of a draw's cell grid (an empty table without one). */
const FCellInkTable& TableOf(const FCellGrid* Grid);

/** A draw's prepared data with the table of its cell grid, built with the grid's cells. */
template <typename TDraw>
struct TWithInkTable : TDraw
{
    explicit TWithInkTable(const FMaterialShadeContext& Context)
        : TDraw(Context, QVCellShading::ECellTable::With), Table(TableOf(GridOf(static_cast<const TDraw&>(*this))))
    {
    }

    const FCellInkTable& Table;
};
} // namespace QVCellInkTable
