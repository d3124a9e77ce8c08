#include "Rendering/Materials/QVCellInkTable.h"

#include "CanvasTypes.h"
#include "Rendering/Materials/QVKeptBlocks.h"

namespace
{
using QVCellShading::FCellData;

/** A page of bytes that clamps its coordinates, whose glyphs' coverage can be read directly. */
bool IsBytePage(const FTextureSampler& Page)
{
    return Page.GetSizeX() > 0 && Page.GetSizeY() > 0 && Page.GetFloatPixels() == nullptr && Page.GetBytes() != nullptr &&
           Page.GetFormat() == PF_B8G8R8A8 && Page.GetAddressX() == TA_Clamp && Page.GetAddressY() == TA_Clamp;
}

/**
 * The page whose bytes a plain glyph's coverage is read from directly (as FInkRow reads it, and
 * as its sampler reads what lies off the page: clamped); else null.
 */
const FTextureSampler* BytePage(const FCellData& Cell)
{
    return Cell.Page != nullptr && !Cell.bColoredGlyph && IsBytePage(*Cell.Page) ? Cell.Page : nullptr;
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

void FCellInkTable::Begin(int32 InColumns, int32 InRows, const FTextureSampler* Pages, int32 NumPages)
{
    Columns = InColumns;
    Rows = InRows;
    // Every cell's entries are written by FillRow; only the padding is cleared here. The memory is
    // an ended table's where there is one.
    const int32 Num = Columns * Rows + Padding;
    TKeptBlocks<float>::Take(Floats);
    TKeptBlocks<int32>::Take(Ints);
    float* const FloatFields = SizeFields(Floats, NumFloatFields, Num, Padding);
    int32* const IntFields = SizeFields(Ints, NumIntFields, Num, Padding);
    for (int32 Field = 0; Field < NumFloatFields; ++Field)
    {
        FloatField[Field] = FloatFields + int64(Field) * Num;
    }
    for (int32 Field = 0; Field < NumIntFields; ++Field)
    {
        IntField[Field] = IntFields + int64(Field) * Num;
    }
    GlyphX = FloatField[0];
    GlyphW = FloatField[1];
    GlyphY = FloatField[2];
    GlyphH = FloatField[3];
    for (int32 Channel = 0; Channel < 4; ++Channel)
    {
        Foreground[Channel] = FloatField[4 + Channel];
        Background[Channel] = FloatField[8 + Channel];
        InkOverBackground[Channel] = FloatField[12 + Channel];
    }
    Kind = IntField[0];
    RowBytes = IntField[1];
    LastColumn = IntField[2];
    LastRow = IntField[3];
    PageOffset = IntField[4];
    // Offsets count from the lowest page that can be read directly; a page too far from it for a
    // 32-bit offset is read pixel by pixel.
    Base = nullptr;
    for (int32 Index = 0; Index < NumPages; ++Index)
    {
        const FTextureSampler& Page = Pages[Index];
        if (Page.IsValid() && IsBytePage(Page) && (Base == nullptr || Page.GetBytes() < Base))
        {
            Base = Page.GetBytes();
        }
    }
}

void FCellInkTable::FillRow(int32 CellY, const FCellData* RowCells)
{
    for (int32 CellX = 0; CellX < Columns; ++CellX)
    {
        const FCellData& Cell = RowCells[CellX];
        const int32 Index = CellY * Columns + CellX;
        const bool bInk = Cell.Page != nullptr;
        const float Glyph[4] = {Cell.GlyphX, Cell.GlyphW, Cell.GlyphY, Cell.GlyphH};
        for (int32 Field = 0; Field < 4; ++Field)
        {
            FloatField[Field][Index] = Glyph[Field];
        }
        const float InkAlpha = bInk ? Cell.Foreground.A : 0.0f;
        for (int32 Channel = 0; Channel < 4; ++Channel)
        {
            const float Ink = bInk ? Cell.Foreground.Component(Channel) : 0.0f;
            const float Behind = Cell.Background.Component(Channel);
            FloatField[4 + Channel][Index] = Ink;
            FloatField[8 + Channel][Index] = Behind;
            FloatField[12 + Channel][Index] = Ink - Behind * InkAlpha;
        }
        int32 Layout[5] = {bInk ? OtherInk : NoInk, 0, 0, 0, 0};
        const FTextureSampler* Page = BytePage(Cell);
        const int64 Offset = Page != nullptr && Base != nullptr ? Page->GetBytes() - Base : -1;
        const int64 Bytes = Page != nullptr ? int64(Page->GetSizeX()) * 4 : 0;
        if (Page != nullptr && Offset >= 0 && Offset + Bytes * Page->GetSizeY() <= int64(MAX_int32))
        {
            Layout[0] = DirectInk;
            Layout[1] = static_cast<int32>(Bytes);
            Layout[2] = Page->GetSizeX() - 1;
            Layout[3] = Page->GetSizeY() - 1;
            Layout[4] = static_cast<int32>(Offset);
        }
        for (int32 Field = 0; Field < NumIntFields; ++Field)
        {
            IntField[Field][Index] = Layout[Field];
        }
    }
}

const FCellInkTable& TableOf(const FCellGrid* Grid)
{
    static const FCellInkTable* const Empty = new FCellInkTable;
    return Grid != nullptr ? Grid->GetInkTable() : *Empty;
}
} // namespace QVCellInkTable
