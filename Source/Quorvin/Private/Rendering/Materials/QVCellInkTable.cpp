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
    for (int32 Index = 0; Index < Columns * Rows; ++Index)
    {
        const FTextureSampler* Page = BytePage(Grid.Cell(Index % Columns, Index / Columns));
        if (Page != nullptr && (Base == nullptr || Page->GetBytes() < Base))
        {
            Base = Page->GetBytes();
        }
    }
    const EParallelForFlags Flags =
        GForceSingleThreadedMaterialDraws.load() ? EParallelForFlags::ForceSingleThread : EParallelForFlags::None;
    ParallelFor(
        Rows,
        [this, &Grid](int32 CellY) {
            for (int32 CellX = 0; CellX < Columns; ++CellX)
            {
                const FCellData& Cell = Grid.Cell(CellX, CellY);
                const int32 Index = CellY * Columns + CellX;
                GlyphX[Index] = Cell.GlyphX;
                GlyphW[Index] = Cell.GlyphW;
                GlyphY[Index] = Cell.GlyphY;
                GlyphH[Index] = Cell.GlyphH;
                const bool bInk = Cell.Page != nullptr;
                for (int32 Channel = 0; Channel < 4; ++Channel)
                {
                    Foreground[Channel][Index] = bInk ? Cell.Foreground.Component(Channel) : 0.0f;
                    Background[Channel][Index] = Cell.Background.Component(Channel);
                }
                for (int32 Channel = 0; Channel < 4; ++Channel)
                {
                    InkOverBackground[Channel][Index] = Foreground[Channel][Index] - Background[Channel][Index] * Foreground[3][Index];
                }
                Kind[Index] = bInk ? OtherInk : NoInk;
                RowBytes[Index] = LastColumn[Index] = LastRow[Index] = PageOffset[Index] = 0;
                const FTextureSampler* Page = BytePage(Cell);
                if (Page == nullptr)
                {
                    continue;
                }
                const int64 Offset = Page->GetBytes() - Base;
                const int64 Bytes = int64(Page->GetSizeX()) * 4;
                if (Offset + Bytes * Page->GetSizeY() <= int64(MAX_int32))
                {
                    Kind[Index] = DirectInk;
                    RowBytes[Index] = static_cast<int32>(Bytes);
                    LastColumn[Index] = Page->GetSizeX() - 1;
                    LastRow[Index] = Page->GetSizeY() - 1;
                    PageOffset[Index] = static_cast<int32>(Offset);
                }
            }
        },
        Flags);
}
} // namespace QVCellInkTable
