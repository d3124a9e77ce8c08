/*
 * Writes a single layer's cells straight into the owning buffer's pixel buffers. StoreCell sets or
 * releases the glyph, writes or erases the premultiplied background, and writes the brightness.
 * EraseCell releases the glyph and erases the background and extra data pixels. Each write or
 * erase that reaches the owner sets its bFullRedraw.
 */
#include "CellBuffer/QVCellBufLayer.h"

#include "CellBuffer/QVPixelBuffer.h"
#include "CellBuffer/QuorvinCellBuffer.h"

void FQVCellBufLayer::SetSize(int32 InWidth, int32 InHeight)
{
    FQVCellBufLayerBase::SetSize(InWidth, InHeight);
    if (OwnerBuffer)
    {
        // The owner's data buffers are rebuilt so that they match the new size.
        OwnerBuffer->CreateDataBuffers();
    }
}

bool FQVCellBufLayer::IsInside(const FIntPoint& Coordinate) const
{
    // The pixel index is y * width + x: a column past the row's end would land in the next row.
    return OwnerBuffer && Coordinate.X >= 0 && Coordinate.Y >= 0 && Coordinate.X < OwnerBuffer->GetWidth() &&
           Coordinate.Y < OwnerBuffer->GetHeight();
}

bool FQVCellBufLayer::EraseCell(FIntPoint Coordinate, int32 ZIndex)
{
    if (!OwnerBuffer)
    {
        return false;
    }
    // Releasing the glyph also erases the foreground and glyph entry pixels of a position that
    // held one.
    OwnerBuffer->ReleaseCellGlyph(Coordinate);
    if (OwnerBuffer->BackgroundColors.IsValid())
    {
        OwnerBuffer->BackgroundColors->ErasePixelAt(Coordinate);
    }
    if (OwnerBuffer->ExtraCellData.IsValid())
    {
        OwnerBuffer->ExtraCellData->ErasePixelAt(Coordinate);
    }
    OwnerBuffer->bFullRedraw = true;
    return true;
}

// Erasing here works the same for any z index, so 0 is passed.
bool FQVCellBufLayer::EraseCellsAt(FIntPoint Coordinate) { return EraseCell(Coordinate, 0); }

void FQVCellBufLayer::HardReset()
{
    ResetState();
    if (OwnerBuffer)
    {
        OwnerBuffer->ResetRenderData();
        // The wiped image must reach the screen even when nothing is drawn afterwards.
        OwnerBuffer->bFullRedraw = true;
    }
}

void FQVCellBufLayer::Clear()
{
    FQVCellBufLayerBase::Clear();
    if (OwnerBuffer)
    {
        OwnerBuffer->ResetRenderData();
        OwnerBuffer->bFullRedraw = true;
    }
}

bool FQVCellBufLayer::StoreCell(const FQuorvinCell& Cell, FIntPoint Coordinate)
{
    // All three pixel buffers must exist; otherwise nothing is written and false is returned.
    if (!OwnerBuffer || !OwnerBuffer->ForegroundColors.IsValid() || !OwnerBuffer->BackgroundColors.IsValid() ||
        !OwnerBuffer->ExtraCellData.IsValid())
    {
        return false;
    }
    if (!IsInside(Coordinate))
    {
        return false;
    }
    // Glyph 0, a space (32) or a fully transparent foreground releases the glyph instead of
    // placing one.
    if (Cell.Glyph != 0 && Cell.Glyph != 32 && Cell.FGColor.A > 0.0f)
    {
        FLinearColor Foreground = Cell.FGColor;
        OwnerBuffer->WriteCellToTextures(Coordinate, FQVGlyphKey(static_cast<uint32>(Cell.Glyph), Cell.FontName),
                                         Foreground);
    }
    else
    {
        OwnerBuffer->ReleaseCellGlyph(Coordinate);
    }
    if (Cell.BGColor.A > 0.0f)
    {
        const FLinearColor& BG = Cell.BGColor;
        // A background of (1, 0.5, 0, 0.5) is stored as (0.5, 0.25, 0, 0.5) before it is quantized
        // to 8 bits.
        const FLinearColor Premultiplied(BG.R * BG.A, BG.G * BG.A, BG.B * BG.A, BG.A);
        OwnerBuffer->BackgroundColors->WriteColorAt(Coordinate, Premultiplied.QuantizeRound());
    }
    else
    {
        OwnerBuffer->BackgroundColors->ErasePixelAt(Coordinate);
    }
    // Brightness is written in every case, even when the glyph and background were erased.
    OwnerBuffer->ExtraCellData->WriteFloatAt(Coordinate, Cell.Brightness);
    OwnerBuffer->bFullRedraw = true;
    return true;
}
