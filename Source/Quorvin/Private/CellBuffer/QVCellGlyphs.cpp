/*
 * Maps each cell of a Width x Height grid to an interned glyph key. Assign adds a key once to Keys
 * and Ids, then counts the cells that use it, and Release drops one cell's use. GlyphsInUse holds
 * the keys whose count is above zero, and NumGlyphCells counts the cells that hold any glyph.
 */
#include "CellBuffer/QVCellGlyphs.h"

void FQVCellGlyphs::Init(int32 InWidth, int32 InHeight)
{
    Width = FMath::Max(InWidth, 0);
    Height = FMath::Max(InHeight, 0);
    // INDEX_NONE marks a cell with no glyph; negative sizes were clamped, so the count is never
    // negative.
    CellIds.Init(INDEX_NONE, Width * Height);
    Keys.Reset();
    UseCounts.Reset();
    Ids.Empty();
    GlyphsInUse.Empty();
    NumGlyphCells = 0;
}

const FQVGlyphKey* FQVCellGlyphs::Find(const FIntPoint& P) const
{
    if (P.X < 0 || P.Y < 0 || P.X >= Width || P.Y >= Height)
    {
        return nullptr;
    }
    const int32 Id = CellIds[P.Y * Width + P.X];
    return Id != INDEX_NONE ? &Keys[Id] : nullptr;
}

bool FQVCellGlyphs::Assign(int32 Index, const FQVGlyphKey& Key, int32& OutId)
{
    int32 Id = INDEX_NONE;
    if (const int32* Found = Ids.Find(Key))
    {
        Id = *Found;
    }
    else
    {
        Id = Keys.Add(Key);
        UseCounts.Add(0);
        Ids.Add(Key, Id);
    }
    OutId = Id;
    // Giving a cell the id it already holds changes no count.
    if (CellIds[Index] == Id)
    {
        return false;
    }
    // Drops the cell's old id first so its count stays right; an empty cell releases nothing.
    Release(Index);
    CellIds[Index] = Id;
    ++NumGlyphCells;
    // True only when a key goes from unused to used, as when its count goes from 0 to 1.
    if (UseCounts[Id]++ == 0)
    {
        GlyphsInUse.Add(Key);
        return true;
    }
    return false;
}

bool FQVCellGlyphs::Release(int32 Index)
{
    const int32 Id = CellIds[Index];
    if (Id == INDEX_NONE)
    {
        return false;
    }
    CellIds[Index] = INDEX_NONE;
    --NumGlyphCells;
    if (--UseCounts[Id] == 0)
    {
        // The key stays in Keys and Ids, so assigning it again reuses the same id.
        GlyphsInUse.Remove(Keys[Id]);
    }
    return true;
}
