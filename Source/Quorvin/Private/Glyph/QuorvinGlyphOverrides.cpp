/*
 * Holds one override set: a name-to-code map, a code remap, custom glyphs and tilesets. Init must
 * run after CustomGlyphs or Tilesets change, because the lookups read the index and tilesets it
 * prepares.
 */
#include "Glyph/QuorvinGlyphOverrides.h"

void FQuorvinGlyphOverrides::Init()
{
    CustomGlyphIndex.Empty();
    for (const FQuorvinCustomGlyph& CustomGlyph : CustomGlyphs)
    {
        // If two custom glyphs share a UnicodeNum, the later one stays in the index.
        CustomGlyphIndex.Add(CustomGlyph.UnicodeNum, CustomGlyph);
    }
    for (FQuorvinTileset& Tileset : Tilesets)
    {
        Tileset.Init();
    }
}

int32 FQuorvinGlyphOverrides::GetGlyphByName(const FName& Name) const
{
    if (Name.IsNone())
    {
        return 0;
    }
    const int32* Code = GlyphNameMap.Find(Name);
    return Code != nullptr ? *Code : 0;
}

int32 FQuorvinGlyphOverrides::GetGlyphCode(int32 GlyphCode) const
{
    const int32* Replacement = GlyphCodeMap.Find(GlyphCode);
    return Replacement != nullptr ? *Replacement : GlyphCode;
}

const FQuorvinCustomGlyph* FQuorvinGlyphOverrides::GetCustomGlyph(int32 GlyphCode) const
{
    return CustomGlyphIndex.Find(GlyphCode);
}

const FQVTilesetTile* FQuorvinGlyphOverrides::GetTile(int32 GlyphCode) const
{
    for (const FQuorvinTileset& Tileset : Tilesets)
    {
        // Tilesets that are not valid are skipped, and the first one in order that holds the code
        // wins.
        if (Tileset.IsValid())
        {
            if (const FQVTilesetTile* Tile = Tileset.GetTile(GlyphCode))
            {
                return Tile;
            }
        }
    }
    return nullptr;
}
