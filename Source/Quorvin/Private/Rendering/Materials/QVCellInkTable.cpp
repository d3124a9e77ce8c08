#include "Rendering/Materials/QVCellInkTable.h"

#include "Async/ParallelFor.h"
#include "CanvasTypes.h"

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

} // namespace

namespace QVCellInkTable
{
void FCellInkTable::Build(const FCellGrid& Grid)
{
    float Origin = 0.0f;
    float InvCell = 0.0f;
    Grid.GetColumnLayout(Origin, InvCell, Columns);
    Grid.GetRowLayout(Origin, InvCell, Rows);
    // Every cell's entries are written below; only the padding is cleared here.
    const int32 Num = Columns * Rows + Padding;
    auto Size = [Num](auto& Field) {
        Field.SetNumUninitialized(Num);
        for (int32 Index = Num - Padding; Index < Num; ++Index)
        {
            Field[Index] = 0;
        }
    };
    for (TArray<float>* Field : {&GlyphX, &GlyphW, &GlyphY, &GlyphH, &Foreground[0], &Foreground[1], &Foreground[2], &Foreground[3],
                                 &Background[0], &Background[1], &Background[2], &Background[3], &InkOverBackground[0],
                                 &InkOverBackground[1], &InkOverBackground[2], &InkOverBackground[3]})
    {
        Size(*Field);
    }
    for (TArray<int32>* Field : {&Kind, &RowBytes, &LastColumn, &LastRow, &PageOffset})
    {
        Size(*Field);
    }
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
    // The fields' memory, filled cell row by cell row in parallel.
    float* Floats[16] = {GlyphX.GetData(), GlyphW.GetData(), GlyphY.GetData(), GlyphH.GetData()};
    for (int32 Channel = 0; Channel < 4; ++Channel)
    {
        Floats[4 + Channel] = Foreground[Channel].GetData();
        Floats[8 + Channel] = Background[Channel].GetData();
        Floats[12 + Channel] = InkOverBackground[Channel].GetData();
    }
    int32* const Ints[5] = {Kind.GetData(), RowBytes.GetData(), LastColumn.GetData(), LastRow.GetData(), PageOffset.GetData()};
    const EParallelForFlags Flags =
        GForceSingleThreadedMaterialDraws.load() ? EParallelForFlags::ForceSingleThread : EParallelForFlags::None;
    ParallelFor(
        Rows,
        [this, &Grid, &Floats, &Ints](int32 CellY) {
            for (int32 CellX = 0; CellX < Columns; ++CellX)
            {
                const FCellData& Cell = Grid.Cell(CellX, CellY);
                const int32 Index = CellY * Columns + CellX;
                const bool bInk = Cell.Page != nullptr;
                const float Glyph[4] = {Cell.GlyphX, Cell.GlyphW, Cell.GlyphY, Cell.GlyphH};
                for (int32 Field = 0; Field < 4; ++Field)
                {
                    Floats[Field][Index] = Glyph[Field];
                }
                const float InkAlpha = bInk ? Cell.Foreground.A : 0.0f;
                for (int32 Channel = 0; Channel < 4; ++Channel)
                {
                    const float Ink = bInk ? Cell.Foreground.Component(Channel) : 0.0f;
                    const float Behind = Cell.Background.Component(Channel);
                    Floats[4 + Channel][Index] = Ink;
                    Floats[8 + Channel][Index] = Behind;
                    Floats[12 + Channel][Index] = Ink - Behind * InkAlpha;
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
                    Ints[Field][Index] = Layout[Field];
                }
            }
        },
        Flags);
}
} // namespace QVCellInkTable
