#pragma once

// How the terminal's materials read the cell parameters: which cell a target pixel lies in, what
// that cell's background and glyph ink are, and the rectangles under it. Shared by the cells,
// opacity mask, afterimage and master screen kernels.

#include "CoreMinimal.h"
#include "Materials/MaterialShading.h"

namespace QVCellInkTable
{
class FCellInkTable;
}

namespace QVCellShading
{
/** Premultiplied A over premultiplied B. */
inline FLinearColor Over(const FLinearColor& A, const FLinearColor& B)
{
    const float Rest = 1.0f - A.A;
    return FLinearColor(A.R + B.R * Rest, A.G + B.G * Rest, A.B + B.B * Rest, A.A + B.A * Rest);
}

inline FLinearColor Premultiplied(const FLinearColor& C) { return FLinearColor(C.R * C.A, C.G * C.A, C.B * C.A, C.A); }

/**
 * The rectangles over cell (CellX, CellY), composited front to back: NumRectangles entries of the
 * rectangle data, coordinates (X0, Y0, X1, Y1) and colours, laid out row by row.
 */
FLinearColor CompositeRectangles(const FTextureSampler& Coords, const FTextureSampler& Colors, int32 NumRectangles, int32 CellX,
                                 int32 CellY);

/**
 * A place that falls this little short of a texel's edge counts as on it: a pixel centre that
 * lies on a texel boundary (a cell grid half a pixel off the target's, as a centred grid is) comes
 * out of the arithmetic a hair either side of it.
 */
constexpr float GlyphTexelSnap = 1.0f / 1024.0f;

/**
 * The texel of a glyph that place Frac (0..1) of its cell reads, along one axis of a glyph Size
 * texels long starting at texel Origin of its page. It is counted from the glyph's own first texel
 * and never passes its last, so a glyph shows the same texels wherever the atlas put it (the atlas
 * fills its slots in the order glyphs are first drawn); adding the place to the origin first would
 * round it by the origin's magnitude.
 */
inline int32 GlyphTexel(float Origin, float Frac, float Size)
{
    return static_cast<int32>(Origin) + static_cast<int32>(FMath::Min(Frac * Size + GlyphTexelSnap, Size - 1.0f));
}

/** What one cell shows: its background and, when it has a glyph, where the glyph lies in its atlas page. */
struct FCellData
{
    FLinearColor Background = FLinearColor::Transparent;
    FLinearColor Foreground = FLinearColor::Transparent;
    const FTextureSampler* Page = nullptr;
    float GlyphX = 0.0f;
    float GlyphY = 0.0f;
    float GlyphW = 0.0f;
    float GlyphH = 0.0f;
    bool bColoredGlyph = false;
};

class FCellSet;

/** Whether a draw's cells come with the wide kernels' table of them (QVCellInkTable). */
enum class ECellTable : uint8
{
    Without,
    With,
};

/**
 * The cell grid of one draw, read from the cell parameters once per draw (the materials' prepare
 * step): the grid ("ScreenSize" pixels) is centred in the target ("RenderSize" pixels) and
 * "TermSize" cells split it. The cells' data comes from the set of the draw's cell data
 * (FCellSet), fetched once for every draw that reads the same data.
 */
class FCellGrid : public FMaterialDrawData
{
public:
    explicit FCellGrid(const FMaterialShadeContext& Context, ECellTable InkTable = ECellTable::Without);
    ~FCellGrid() override;

    /** The cell holding target point (PX, PY) and the point's place in it (0..1); false off the grid. */
    bool Locate(float PX, float PY, int32& OutCellX, int32& OutCellY, float& OutFracX, float& OutFracY) const
    {
        return LocateAxis(PX, Origin.X, InvCellSize.X, Columns, OutCellX, OutFracX) &&
               LocateAxis(PY, Origin.Y, InvCellSize.Y, Rows, OutCellY, OutFracY);
    }
    /** The column of target X coordinate PX and its place in the cell; false off the grid. */
    bool LocateColumn(float PX, int32& OutCellX, float& OutFracX) const
    {
        return LocateAxis(PX, Origin.X, InvCellSize.X, Columns, OutCellX, OutFracX);
    }
    bool LocateRow(float PY, int32& OutCellY, float& OutFracY) const
    {
        return LocateAxis(PY, Origin.Y, InvCellSize.Y, Rows, OutCellY, OutFracY);
    }
    /** The background (premultiplied, rectangles included) and glyph of a cell on the grid. */
    const FCellData& Cell(int32 CellX, int32 CellY) const { return Cells[CellY * Columns + CellX]; }
    /** The wide kernels' table of the cells (built on the first ask unless the grid was made with it). */
    const QVCellInkTable::FCellInkTable& GetInkTable() const;
    /** The shared cells this grid reads. */
    const FCellSet& GetCellSet() const { return *Set; }
    /** The glyph's ink at (FracX, FracY) of its cell, premultiplied. */
    static FLinearColor Ink(const FCellData& Cell, float FracX, float FracY)
    {
        if (Cell.Page == nullptr)
        {
            return FLinearColor::Transparent;
        }
        const FLinearColor Texel = Cell.Page->Texel(GlyphTexel(Cell.GlyphX, FracX, Cell.GlyphW), GlyphTexel(Cell.GlyphY, FracY, Cell.GlyphH));
        if (Cell.bColoredGlyph)
        {
            return Premultiplied(Texel);
        }
        // Coverage in alpha; the foreground colour is premultiplied already.
        return Cell.Foreground * Texel.A;
    }
    /** The horizontal jitter shift of target row PY, in target pixels (0 without jitter). */
    float JitterShift(float PY) const;

    /** Where the columns lie: target X of the grid's left edge, 1 / cell width, and the column count. */
    void GetColumnLayout(float& OutOrigin, float& OutInvCellWidth, int32& OutColumns) const
    {
        OutOrigin = Origin.X;
        OutInvCellWidth = InvCellSize.X;
        OutColumns = Columns;
    }
    /** Where the rows lie: target Y of the grid's top edge, 1 / cell height, and the row count. */
    void GetRowLayout(float& OutOrigin, float& OutInvCellHeight, int32& OutRows) const
    {
        OutOrigin = Origin.Y;
        OutInvCellHeight = InvCellSize.Y;
        OutRows = Rows;
    }
    FVector2f GetOrigin() const { return Origin; }
    FVector2f GetScreenSize() const { return ScreenSize; }
    FVector2f GetRenderSize() const { return RenderSize; }

private:

    static bool LocateAxis(float P, float AxisOrigin, float InvCell, int32 Count, int32& OutCell, float& OutFrac)
    {
        const float L = (P - AxisOrigin) * InvCell;
        // Off the grid before the cast, so the truncation below is a floor.
        if (!(L >= 0.0f) || L >= static_cast<float>(Count))
        {
            return false;
        }
        OutCell = static_cast<int32>(L);
        OutFrac = L - static_cast<float>(OutCell);
        return OutCell < Count;
    }

    int32 Columns = 0;
    int32 Rows = 0;
    FVector2f ScreenSize = FVector2f(0.0f, 0.0f);
    FVector2f RenderSize = FVector2f(0.0f, 0.0f);
    FVector2f Origin = FVector2f(0.0f, 0.0f);
    FVector2f CellSize = FVector2f(1.0f, 1.0f);
    FVector2f InvCellSize = FVector2f(0.0f, 0.0f);
    bool bJitter = false;
    float JitterAmplitude = 0.0f;
    float JitterPhase = 0.0f;
    float JitterPeriod = 1.0f;
    TSharedPtr<const FCellSet> Set;
    const FCellData* Cells = nullptr;
};

/** Seconds on the engine clock, the time base of the animated effects. */
double EffectTime();

/**
 * The draw's prepared data as T: the context's, or (for a context drawn without the prepare step)
 * one made here into Own.
 */
template <typename T>
const T& DrawDataOf(const FMaterialShadeContext& Context, TSharedPtr<const FMaterialDrawData>& Own)
{
    if (const FMaterialDrawData* Data = Context.DrawData.Get())
    {
        return *static_cast<const T*>(Data);
    }
    Own = MakeShared<T>(Context);
    return *static_cast<const T*>(Own.Get());
}

/** The prepare step of a material whose draw data is T, made from the context. */
template <typename T>
TSharedPtr<const FMaterialDrawData> PrepareDrawData(const FMaterialShadeContext& Context)
{
    return MakeShared<T>(Context);
}

/**
 * Calls Pixel(X, Background, Ink) for every pixel X0 .. X1 - 1 of target row Y with the grid's
 * background and ink at the pixel's centre: the row's jitter and cell row are found once.
 */
template <typename FPixel>
void ForEachCellPixel(const FCellGrid& Grid, int32 Y, int32 X0, int32 X1, FPixel&& Pixel)
{
    const float PY = static_cast<float>(Y) + 0.5f;
    const float Shift = Grid.JitterShift(PY);
    int32 CellY = 0;
    float FracY = 0.0f;
    if (!Grid.LocateRow(PY, CellY, FracY))
    {
        for (int32 X = X0; X < X1; ++X)
        {
            Pixel(X, FLinearColor::Transparent, FLinearColor::Transparent);
        }
        return;
    }
    for (int32 X = X0; X < X1; ++X)
    {
        int32 CellX = 0;
        float FracX = 0.0f;
        if (!Grid.LocateColumn(static_cast<float>(X) + 0.5f - Shift, CellX, FracX))
        {
            Pixel(X, FLinearColor::Transparent, FLinearColor::Transparent);
            continue;
        }
        const FCellData& Cell = Grid.Cell(CellX, CellY);
        Pixel(X, Cell.Background, FCellGrid::Ink(Cell, FracX, FracY));
    }
}
} // namespace QVCellShading
