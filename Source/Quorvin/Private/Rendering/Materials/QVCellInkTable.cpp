#include "Rendering/Materials/QVCellInkTable.h"

#include "Async/ParallelFor.h"
#include "CanvasTypes.h"
#include "Rendering/Materials/QVKeptBlocks.h"

namespace
{
using QVCellShading::FCellData;

/**
 * The page whose bytes a plain glyph's coverage is read from directly (as FInkRow reads it, and
 * as its sampler reads what lies off the page: clamped); else null.
 */
const FTextureSampler* BytePage(const FCellData& Cell)
{
    const FTextureSampler* Page = Cell.Page;
    if (Page == nullptr || Page->GetSizeX() <= 0 || Page->GetSizeY() <= 0 || Cell.bColoredGlyph || Page->GetFloatPixels() != nullptr || Page->GetBytes() == nullptr ||
        Page->GetFormat() != PF_B8G8R8A8 || Page->GetAddressX() != TA_Clamp || Page->GetAddressY() != TA_Clamp)
    {
        return nullptr;
    }
    return Page;
}

/** Block, sized for Fields fields of Num entries each, the last Padding of each cleared. */
template <typename T>
T* SizeFields(TArray<T>& Block, int32 Fields, int32 Num, int32 Padding)
{
    Block.SetNumUninitialized(Fields * Num, false);
    for (int32 Field = 0; Field < Fields; ++Field)
    {
        for (int32 Index = Num - Padding; Index < Num; ++Index)
        {
            Block[Field * Num + Index] = 0;
        }
    }
    return Block.GetData();
}
} // namespace

namespace QVCellInkTable
{
FCellInkTable::~FCellInkTable()
{
    TKeptBlocks<float>::Give(Floats);
    TKeptBlocks<int32>::Give(Ints);
}

void FCellInkTable::Build(const FCellGrid& Grid)
{
    float Origin = 0.0f;
    float InvCell = 0.0f;
    Grid.GetColumnLayout(Origin, InvCell, Columns);
    Grid.GetRowLayout(Origin, InvCell, Rows);
    // Every cell's entries are written below; only the padding is cleared here. The memory is
    // an ended table's where there is one.
    const int32 Num = Columns * Rows + Padding;
    TKeptBlocks<float>::Take(Floats);
    TKeptBlocks<int32>::Take(Ints);
    float* const FloatFields = SizeFields(Floats, NumFloatFields, Num, Padding);
    int32* const IntFields = SizeFields(Ints, NumIntFields, Num, Padding);
    float* Fields[NumFloatFields];
    for (int32 Field = 0; Field < NumFloatFields; ++Field)
    {
        Fields[Field] = FloatFields + int64(Field) * Num;
    }
    int32* IntField[NumIntFields];
    for (int32 Field = 0; Field < NumIntFields; ++Field)
    {
        IntField[Field] = IntFields + int64(Field) * Num;
    }
    GlyphX = Fields[0];
    GlyphW = Fields[1];
    GlyphY = Fields[2];
    GlyphH = Fields[3];
    for (int32 Channel = 0; Channel < 4; ++Channel)
    {
        Foreground[Channel] = Fields[4 + Channel];
        Background[Channel] = Fields[8 + Channel];
        InkOverBackground[Channel] = Fields[12 + Channel];
    }
    Kind = IntField[0];
    RowBytes = IntField[1];
    LastColumn = IntField[2];
    LastRow = IntField[3];
    PageOffset = IntField[4];
    // Offsets count from the lowest page; a page too far from it for a 32-bit offset is read
    // pixel by pixel.
    Base = nullptr;
    const FTextureSampler* Seen = nullptr;
    for (int32 Index = 0; Index < Columns * Rows; ++Index)
    {
        const FCellData& Cell = Grid.Cell(Index % Columns, Index / Columns);
        const FTextureSampler* Page = Cell.Page != Seen ? BytePage(Cell) : nullptr;
        Seen = Cell.Page != nullptr && !Cell.bColoredGlyph ? Cell.Page : Seen;
        if (Page != nullptr && (Base == nullptr || Page->GetBytes() < Base))
        {
            Base = Page->GetBytes();
        }
    }
    // The fields are filled cell row by cell row in parallel.
    float* const* Floats16 = Fields;
    int32* const* Ints5 = IntField;
    const EParallelForFlags Flags =
        GForceSingleThreadedMaterialDraws.load() ? EParallelForFlags::ForceSingleThread : EParallelForFlags::None;
    ParallelFor(
        Rows,
        [this, &Grid, Floats16, Ints5](int32 CellY) {
            for (int32 CellX = 0; CellX < Columns; ++CellX)
            {
                const FCellData& Cell = Grid.Cell(CellX, CellY);
                const int32 Index = CellY * Columns + CellX;
                const bool bInk = Cell.Page != nullptr;
                const float Glyph[4] = {Cell.GlyphX, Cell.GlyphW, Cell.GlyphY, Cell.GlyphH};
                for (int32 Field = 0; Field < 4; ++Field)
                {
                    Floats16[Field][Index] = Glyph[Field];
                }
                const float InkAlpha = bInk ? Cell.Foreground.A : 0.0f;
                for (int32 Channel = 0; Channel < 4; ++Channel)
                {
                    const float Ink = bInk ? Cell.Foreground.Component(Channel) : 0.0f;
                    const float Behind = Cell.Background.Component(Channel);
                    Floats16[4 + Channel][Index] = Ink;
                    Floats16[8 + Channel][Index] = Behind;
                    Floats16[12 + Channel][Index] = Ink - Behind * InkAlpha;
                }
                int32 Layout[5] = {bInk ? OtherInk : NoInk, 0, 0, 0, 0};
                const FTextureSampler* Page = BytePage(Cell);
                const int64 Offset = Page != nullptr ? Page->GetBytes() - Base : 0;
                const int64 Bytes = Page != nullptr ? int64(Page->GetSizeX()) * 4 : 0;
                if (Page != nullptr && Offset + Bytes * Page->GetSizeY() <= int64(MAX_int32))
                {
                    Layout[0] = DirectInk;
                    Layout[1] = static_cast<int32>(Bytes);
                    Layout[2] = Page->GetSizeX() - 1;
                    Layout[3] = Page->GetSizeY() - 1;
                    Layout[4] = static_cast<int32>(Offset);
                }
                for (int32 Field = 0; Field < 5; ++Field)
                {
                    Ints5[Field][Index] = Layout[Field];
                }
            }
        },
        Flags);
}
} // namespace QVCellInkTable
