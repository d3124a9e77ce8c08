/*
 * Places glyphs in fixed-size slots of one atlas page, a grid of NumColumns by NumRows slots over
 * a transparent pixel buffer. A cursor walks the slots row by row and wraps to the first slot.
 * PrepareSlot must run before each add, finding a free slot or evicting a glyph not in use;
 * BeginGlyph refuses to record a glyph until then. Each AddGlyph writes the key into SlotMap,
 * GlyphKeys and GlyphEntries, copies pixels clipped to the slot and advances the cursor, which
 * clears the prepared flag so the next add needs another PrepareSlot.
 */
#include "CellBuffer/QVFontAtlasPage.h"

#include "CellBuffer/QVPixelBuffer.h"
#include "Debug/QVLogUtils.h"

FQVFontAtlasPage::FQVFontAtlasPage(int32 PageWidth, int32 PageHeight, int32 InSlotWidth, int32 InSlotHeight,
                                   int32 InPageIndex)
    : PageIndex(InPageIndex)
{
    // On bad sizes the page keeps its default fields and gets no pixel buffer, so every AddGlyph
    // on it returns false.
    if (PageWidth < 1 || PageHeight < 1 || InSlotWidth < 1 || InSlotHeight < 1)
    {
        QVLogUtils::Error(TEXT("FQVFontAtlasPage::FQVFontAtlasPage() :: Constructor failed to initialize due to invalid parameters."));
        return;
    }
    SlotWidth = InSlotWidth;
    SlotHeight = InSlotHeight;
    // Integer division drops leftover pixels: a page 100 wide with slots 16 wide gives 6 columns
    // and leaves the last 4 pixel columns unused.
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
    // The flag stays set until an add advances the cursor, so repeated calls keep the same slot.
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
        // Back at the start after a full lap means every slot holds a glyph in use, and nothing is
        // evicted.
        if (Cursor == Start)
        {
            return false;
        }
    }

    // The slot found may still hold a glyph nobody shows; it is evicted and its pixels are wiped.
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
    // The pixel position and size are stored in 16 bits and the page index in 8.
    Entry.X = (uint16)CursorPixel.X;
    Entry.Y = (uint16)CursorPixel.Y;
    Entry.Width = (uint16)SlotWidth;
    Entry.Height = (uint16)SlotHeight;
    Entry.PageIndex = (uint8)PageIndex;
    Entry.bUseActualColor = bUseActualColor ? 1 : 0;
    GlyphEntries.Add(Key, Entry);
    return true;
}

void FQVFontAtlasPage::WriteClippedToSlot(int32 Width, int32 Height, int32 OffsetX, int32 OffsetY,
                                          TFunctionRef<bool(int32, int32, FColor&)> Pixel)
{
    const int32 BufferWidth = PixelBuffer->Width;
    // Source rows above the slot are skipped and the first row below it ends the copy. Within a
    // row, columns left of the slot are skipped, and a column past its right edge or a false from
    // Pixel ends that row.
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
            if (X < 0)
            {
                continue;
            }
            FColor Color;
            if (X >= SlotWidth || !Pixel(Row, Column, Color))
            {
                break;
            }
            // The index is the slot's top-left pixel plus the offset: with CursorPixel (32, 16), a
            // buffer 256 wide, X 3 and Y 2, it is 18 * 256 + 35 = 4643.
            PixelBuffer->WriteColor((CursorPixel.Y + Y) * BufferWidth + CursorPixel.X + X, Color);
        }
    }
}

bool FQVFontAtlasPage::AddGlyph(const FQVGlyphKey& Key, int32 Width, int32 Height, int32 OffsetX, int32 OffsetY,
                                const uint8* Coverage, bool bThreshold)
{
    if (Key.Code == 0 || !PixelBuffer.IsValid() || Coverage == nullptr || Width < 1 || Height < 1)
    {
        return false;
    }
    // A glyph already on the page is reported as added without writing pixels or moving the
    // cursor.
    if (GlyphKeys.Contains(Key))
    {
        return true;
    }
    if (!BeginGlyph(Key, false))
    {
        return false;
    }
    WriteClippedToSlot(Width, Height, OffsetX, OffsetY, [Coverage, Width, bThreshold](int32 Row, int32 Column, FColor& Out)
    {
        const uint8 Value = Coverage[(SIZE_T)Row * Width + Column];
        // With the threshold, any nonzero coverage becomes fully opaque white; otherwise the
        // coverage is the alpha.
        Out = FColor(255, 255, 255, bThreshold ? (Value != 0 ? 255 : 0) : Value);
        return true;
    });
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
    WriteClippedToSlot(Width, Height, OffsetX, OffsetY, [&Pixels, Width](int32 Row, int32 Column, FColor& Out)
    {
        const int32 SourceIndex = Row * Width + Column;
        // A pixel array shorter than Width * Height ends each row at its first missing pixel.
        if (SourceIndex >= Pixels.Num())
        {
            return false;
        }
        Out = Pixels[SourceIndex];
        return true;
    });
    AdvanceCursor();
    return true;
}

void FQVFontAtlasPage::AdvanceCursor()
{
    // With 6 columns and 4 rows, the cursor at slot (5, 3) wraps to (0, 0).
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
    // The key is copied because Occupant points into SlotMap, whose entry is removed below.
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
