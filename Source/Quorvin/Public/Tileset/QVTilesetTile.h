#pragma once

#include "CoreMinimal.h"

class UTexture2D;

/** One tile of a tileset: the texture it is cut from, its index there and its glyph code. */
struct QUORVIN_API FQVTilesetTile
{
    UTexture2D* Texture = nullptr;
    /** Index of the tile inside Texture, row by row from 0. */
    int32 TileIndex = 0;
    int32 GlyphCode = 0;
    FIntPoint TileDimensions = FIntPoint(0, 0);
};
