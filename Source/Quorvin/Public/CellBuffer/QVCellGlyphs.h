#pragma once

#include "CoreMinimal.h"
#include "CellBuffer/QVGlyphKey.h"

/**
 * Which glyph each terminal cell shows (row-major, index y * Width + x) and how many cells show
 * each glyph. Glyphs get small identifiers on first use, so a cell holds an index and a change of
 * glyph touches two use counts; the set of glyphs in use changes only when a count reaches or
 * leaves zero.
 */
class QUORVIN_API FQVCellGlyphs
{
public:
    /** Every cell shows no glyph; identifiers are forgotten. */
    void Init(int32 InWidth, int32 InHeight);

    /** Cells that show a glyph. */
    int32 Num() const { return NumGlyphCells; }
    /** The glyph the cell at P shows, or null. */
    const FQVGlyphKey* Find(const FIntPoint& P) const;
    const TSet<FQVGlyphKey>& GetGlyphsInUse() const { return GlyphsInUse; }

    /** The identifier of the glyph cell Index shows, or INDEX_NONE. */
    int32 GetIdAt(int32 Index) const { return CellIds[Index]; }
    bool ShowsGlyph(int32 Index, uint32 Code, const FName& FontName) const
    {
        const int32 Id = CellIds[Index];
        return Id != INDEX_NONE && Keys[Id].Code == Code && Keys[Id].FontName == FontName;
    }
    const FQVGlyphKey& GetKey(int32 Id) const { return Keys[Id]; }
    int32 NumIds() const { return Keys.Num(); }
    int32 GetUseCount(int32 Id) const { return UseCounts[Id]; }

    /** Cell Index shows Key from now on; true when no cell showed Key before. */
    bool Assign(int32 Index, const FQVGlyphKey& Key, int32& OutId);
    /** Cell Index shows no glyph from now on; false when it showed none. */
    bool Release(int32 Index);

private:
    TArray<int32> CellIds;
    TArray<FQVGlyphKey> Keys;
    TArray<int32> UseCounts;
    TMap<FQVGlyphKey, int32> Ids;
    TSet<FQVGlyphKey> GlyphsInUse;
    int32 Width = 0;
    int32 Height = 0;
    int32 NumGlyphCells = 0;
};
