#include "CellBuffer/QVFontAtlasPage.h"

#include "CellBuffer/QVPixelBuffer.h"
#include "Debug/QVLogUtils.h"

FQVFontAtlasPage::FQVFontAtlasPage(int32 PageWidth, int32 PageHeight, int32 InSlotWidth, int32 InSlotHeight,
                                   int32 InPageIndex)
    : PageIndex(InPageIndex)
{
    if (PageWidth < 1 || PageHeight < 1 || InSlotWidth < 1 || InSlotHeight < 1)
    {
        QVLogUtils::Error(TEXT("FQVFontAtlasPage::FQVFontAtlasPage() :: Constructor failed to initialize due to invalid parameters."));
        return;
    }
    SlotWidth = InSlotWidth;
    SlotHeight = InSlotHeight;
    NumColumns = PageWidth / SlotWidth;
    NumRows = PageHeight / SlotHeight;
    if (NumColumns >= 1 && NumRows >= 1)
    {
        NumSlots = NumColumns * NumRows;
        PixelBuffer = MakeSharedColorPixelBuffer(PageWidth, PageHeight, FLinearColor::Transparent);
    }
}

bool FQVFontAtlasPage::PrepareSlot(const FQVGlyphKey& Key, const TSet<FQVGlyphKey>& GlyphsInUse)
{
    if (bSlotPrepared)
    {
        return true;
    }
    if (!SlotMap.Contains(Cursor))
    {
        bSlotPrepared = true;
        return true;
    }

    // Walk on from the cursor to the first slot that is free or holds a glyph nobody shows.
    const FIntPoint Start = Cursor;
    while (const FQVGlyphKey* Occupant = SlotMap.Find(Cursor))
    {
        if (!GlyphsInUse.Contains(*Occupant))
        {
            break;
        }
        AdvanceCursor();
        if (Cursor == Start)
        {
            return false;
        }
    }

    if (PixelBuffer.IsValid() && NumColumns >= 1 && SlotMap.Contains(Cursor))
    {
        RemoveSlot(Cursor);
    }
    bSlotPrepared = true;
    return true;
}

bool FQVFontAtlasPage::BeginGlyph(const FQVGlyphKey& Key, bool bUseActualColor)
{
    if (!bSlotPrepared)
    {
        QVLogUtils::Error(TEXT("FQVFontAtlasPage::AddGlyph() :: Tried to add glyph before preparing slot. Glyph not added."));
        return false;
    }
    SlotMap.Add(Cursor, Key);
    GlyphKeys.Add(Key);
    FQVAtlasGlyph Entry;
    Entry.GlyphCode = (int32)Key.Code;
    Entry.X = (uint16)CursorPixel.X;
    Entry.Y = (uint16)CursorPixel.Y;
    Entry.Width = (uint16)SlotWidth;
    Entry.Height = (uint16)SlotHeight;
    Entry.PageIndex = (uint8)PageIndex;
    Entry.bUseActualColor = bUseActualColor ? 1 : 0;
    GlyphEntries.Add(Key, Entry);
    return true;
}

bool FQVFontAtlasPage::AddGlyph(const FQVGlyphKey& Key, int32 Width, int32 Height, int32 OffsetX, int32 OffsetY,
                                const uint8* Coverage, bool bThreshold)
{
    if (Key.Code == 0 || !PixelBuffer.IsValid() || Coverage == nullptr || Width < 1 || Height < 1)
    {
        return false;
    }
    if (GlyphKeys.Contains(Key))
    {
        return true;
    }
    if (!BeginGlyph(Key, false))
    {
        return false;
    }
    const int32 BufferWidth = PixelBuffer->Width;
    for (int32 Row = 0; Row < Height; ++Row)
    {
        const int32 Y = OffsetY + Row;
        if (Y < 0)
        {
            continue;
        }
        if (Y >= SlotHeight)
        {
            break;
        }
        const uint8* SourceRow = Coverage + (SIZE_T)Row * Width;
        for (int32 Column = 0; Column < Width; ++Column)
        {
            const int32 X = OffsetX + Column;
            if (X < 0)
            {
                continue;
            }
            if (X >= SlotWidth)
            {
                break;
            }
            const uint8 Alpha = bThreshold ? (SourceRow[Column] != 0 ? 255 : 0) : SourceRow[Column];
            PixelBuffer->WriteColor((CursorPixel.Y + Y) * BufferWidth + CursorPixel.X + X, FColor(255, 255, 255, Alpha));
        }
    }
    AdvanceCursor();
    return true;
}

bool FQVFontAtlasPage::AddGlyph(const FQVGlyphKey& Key, int32 Width, int32 Height, int32 OffsetX, int32 OffsetY,
                                bool bUseActualColor, const TArray<FColor>& Pixels)
{
    if (Key.Code == 0 || !PixelBuffer.IsValid() || Pixels.Num() == 0 || Width < 1 || Height < 1)
    {
        return false;
    }
    if (GlyphKeys.Contains(Key))
    {
        return true;
    }
    if (!BeginGlyph(Key, bUseActualColor))
    {
        return false;
    }
    const int32 BufferWidth = PixelBuffer->Width;
    for (int32 Row = 0; Row < Height; ++Row)
    {
        const int32 Y = OffsetY + Row;
        if (Y < 0)
        {
            continue;
        }
        if (Y >= SlotHeight)
        {
            break;
        }
        for (int32 Column = 0; Column < Width; ++Column)
        {
            const int32 X = OffsetX + Column;
            const int32 SourceIndex = Row * Width + Column;
            if (X < 0)
            {
                continue;
            }
            if (X >= SlotWidth || SourceIndex >= Pixels.Num())
            {
                break;
            }
            PixelBuffer->WriteColor((CursorPixel.Y + Y) * BufferWidth + CursorPixel.X + X, Pixels[SourceIndex]);
        }
    }
    AdvanceCursor();
    return true;
}

void FQVFontAtlasPage::AdvanceCursor()
{
    ++Cursor.X;
    if (Cursor.X >= NumColumns)
    {
        Cursor.X = 0;
        ++Cursor.Y;
        if (Cursor.Y >= NumRows)
        {
            Cursor.Y = 0;
        }
    }
    CursorPixel = FIntPoint(Cursor.X * SlotWidth, Cursor.Y * SlotHeight);
    bSlotPrepared = false;
}

void FQVFontAtlasPage::RemoveSlot(const FIntPoint& Slot)
{
    const FQVGlyphKey* Occupant = SlotMap.Find(Slot);
    if (Occupant == nullptr || !PixelBuffer.IsValid() || NumColumns < 1)
    {
        return;
    }
    const FQVGlyphKey Evicted = *Occupant;
    GlyphKeys.Remove(Evicted);
    GlyphEntries.Remove(Evicted);
    SlotMap.Remove(Slot);
    WipeSlotPixels(Slot);
}

void FQVFontAtlasPage::WipeSlotPixels(const FIntPoint& Slot)
{
    const int32 BufferWidth = PixelBuffer->Width;
    const int32 FirstRowStart = (SlotHeight * Slot.Y) * BufferWidth + SlotWidth * Slot.X;
    for (int32 Row = 0; Row < SlotHeight; ++Row)
    {
        PixelBuffer->ZeroPixels(FirstRowStart + Row * BufferWidth, SlotWidth);
    }
}
