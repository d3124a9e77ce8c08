#pragma once

#include "CoreMinimal.h"
#include "CellBuffer/QVAtlasGlyph.h"
#include "CellBuffer/QVGlyphKey.h"

class FQVPixelBuffer;

/**
 * One page of the font atlas: an 8-bit BGRA image split into a grid of equal slots, one glyph per
 * slot, written white with coverage in alpha. A cursor walks the slots in rows; once the page has
 * gone round, a slot whose glyph is not in use is wiped and reused.
 */
class QUORVIN_API FQVFontAtlasPage
{
public:
    FQVFontAtlasPage(int32 PageWidth, int32 PageHeight, int32 InSlotWidth, int32 InSlotHeight, int32 InPageIndex);
    FQVFontAtlasPage(FQVFontAtlasPage&& Other) = default;
    FQVFontAtlasPage& operator=(FQVFontAtlasPage&& Other) = default;

    /**
     * Makes the slot at the cursor, or the next slot holding no glyph of GlyphsInUse, free for a
     * new glyph, evicting the glyph it held. False when every slot holds a glyph in use.
     */
    bool PrepareSlot(const FQVGlyphKey& Key, const TSet<FQVGlyphKey>& GlyphsInUse);

    /**
     * Writes an 8-bit coverage bitmap (Height rows, Width bytes apart) into the prepared slot at
     * (OffsetX, OffsetY); pixels outside the slot are cut. With bThreshold any coverage is opaque.
     * True when the glyph is on the page afterwards.
     */
    bool AddGlyph(const FQVGlyphKey& Key, int32 Width, int32 Height, int32 OffsetX, int32 OffsetY,
                  const uint8* Coverage, bool bThreshold);
    /** The same for a bitmap of colours (Height rows of Width pixels), copied unchanged. */
    bool AddGlyph(const FQVGlyphKey& Key, int32 Width, int32 Height, int32 OffsetX, int32 OffsetY,
                  bool bUseActualColor, const TArray<FColor>& Pixels);

    /** Next slot in row order, wrapping to (0, 0); the new slot is not prepared. */
    void AdvanceCursor();
    /** Frees one slot and wipes its pixels. */
    void RemoveSlot(const FIntPoint& Slot);

    const FQVAtlasGlyph* FindGlyph(const FQVGlyphKey& Key) const { return GlyphEntries.Find(Key); }
    int32 GetNumSlots() const { return NumSlots; }
    int32 GetNumFreeSlots() const { return NumSlots - GlyphEntries.Num(); }
    bool IsFull() const { return NumSlots == 0 || GlyphEntries.Num() >= NumSlots; }
    bool IsFullAtStart() const { return IsFull() && Cursor == FIntPoint(0, 0); }
    FIntPoint GetCursor() const { return Cursor; }
    const TSet<FQVGlyphKey>& GetGlyphKeys() const { return GlyphKeys; }
    const TSharedPtr<FQVPixelBuffer>& GetPixelBuffer() const { return PixelBuffer; }
    int32 GetPageIndex() const { return PageIndex; }
    int32 GetNumColumns() const { return NumColumns; }
    int32 GetNumRows() const { return NumRows; }
    int32 GetSlotWidth() const { return SlotWidth; }
    int32 GetSlotHeight() const { return SlotHeight; }

private:
    /** Begins a glyph entry at the cursor; false when the slot is not prepared. */
    bool BeginGlyph(const FQVGlyphKey& Key, bool bUseActualColor);
    // Copies a Width x Height source into the current slot at the offset, clipped to the slot.
    // Pixel(Row, Column, OutColor) gives each source pixel; returning false ends that row.
    void WriteClippedToSlot(int32 Width, int32 Height, int32 OffsetX, int32 OffsetY,
                            TFunctionRef<bool(int32, int32, FColor&)> Pixel);
    void WipeSlotPixels(const FIntPoint& Slot);

    TSharedPtr<FQVPixelBuffer> PixelBuffer;
    int32 PageIndex = 0;
    FIntPoint Cursor = FIntPoint(0, 0);
    TMap<FIntPoint, FQVGlyphKey> SlotMap;
    TSet<FQVGlyphKey> GlyphKeys;
    TMap<FQVGlyphKey, FQVAtlasGlyph> GlyphEntries;
    int32 NumSlots = 0;
    int32 SlotWidth = 0;
    int32 SlotHeight = 0;
    int32 NumColumns = 0;
    int32 NumRows = 0;
    FIntPoint CursorPixel = FIntPoint(0, 0);
    bool bSlotPrepared = false;
};
