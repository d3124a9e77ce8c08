/*
 * Builds a glyph-code-to-tile map from a list of textures cut into equal tiles. Init first counts
 * every tile to check the total against a size cap and the int32 glyph-code range, and only then
 * fills Tiles with consecutive codes starting at StartGlyphCode. Codes run in texture order, and
 * within a texture in tile-index order.
 */
#include "Tileset/QuorvinTileset.h"

#include "Debug/QVLogUtils.h"
#include "Engine/Texture2D.h"

namespace
{
// The most tiles one tileset may hold: 16-by-16 tiles on a 16384-by-16384 texture. Tiny tiles on
// a large texture would otherwise ask for gigabytes of tile entries (2048 by 2048 one-pixel tiles
// are four million).
constexpr int64 MaxTilesPerTileset = int64(1) << 20;

// Tiles across times tiles down; 64 bits, since both factors can be large.
int64 CountTiles(const UTexture2D& Texture, const FIntPoint& TileDimensions)
{
    // Integer division drops partial tiles: a 100-pixel-wide texture with 16-pixel tiles gives 6
    // tiles across, and the leftover 4 pixels are unused.
    const int64 Across = int64(Texture.GetSizeX()) / TileDimensions.X;
    const int64 Down = int64(Texture.GetSizeY()) / TileDimensions.Y;
    return FMath::Max<int64>(Across, 0) * FMath::Max<int64>(Down, 0);
}
}

void FQuorvinTileset::Init()
{
    // Invalid settings return before anything is cleared, so tiles from an earlier Init stay as
    // they were.
    if (TileDimensions.X < 1 || TileDimensions.Y < 1 || Textures.Num() == 0)
    {
        return;
    }

    NumTiles = 0;
    Tiles.Empty();

    // The first pass only counts, so both limits are checked before any memory is reserved. Null
    // textures add no tiles.
    int64 TotalTiles = 0;
    for (const UTexture2D* Texture : Textures)
    {
        if (Texture != nullptr)
        {
            TotalTiles += CountTiles(*Texture, TileDimensions);
        }
    }
    if (TotalTiles > MaxTilesPerTileset)
    {
        QVLogUtils::Error(FString::Printf(
            TEXT("ERROR :: QuorvinTileset::Init() :: %d x %d pixel tiles make %lld tiles, more than the %lld a tileset may hold; the tileset is not loaded."),
            TileDimensions.X, TileDimensions.Y, static_cast<long long>(TotalTiles),
            static_cast<long long>(MaxTilesPerTileset)));
        return;
    }
    // Example: StartGlyphCode 1000 with 300 tiles uses codes 1000 to 1299, so the last code is
    // 1299.
    const int64 LastCode = int64(StartGlyphCode) + TotalTiles - 1;
    if (LastCode > int64(MAX_int32))
    {
        QVLogUtils::Error(FString::Printf(
            TEXT("ERROR :: QuorvinTileset::Init() :: %lld tiles starting at glyph code %d run past the largest glyph code %d; the tileset is not loaded."),
            static_cast<long long>(TotalTiles), StartGlyphCode, MAX_int32));
        return;
    }

    // TotalTiles is at most MaxTilesPerTileset here, so it fits in int32.
    Tiles.Reserve(int32(TotalTiles));
    for (UTexture2D* Texture : Textures)
    {
        if (Texture == nullptr)
        {
            continue;
        }
        const int32 Count = int32(CountTiles(*Texture, TileDimensions));
        for (int32 TileIndex = 0; TileIndex < Count; ++TileIndex)
        {
            // NumTiles keeps counting across textures, so the codes have no gaps even where a null
            // texture is skipped.
            const int32 GlyphCode = int32(int64(StartGlyphCode) + NumTiles);
            FQVTilesetTile Tile;
            Tile.Texture = Texture;
            Tile.TileIndex = TileIndex;
            Tile.GlyphCode = GlyphCode;
            Tile.TileDimensions = TileDimensions;
            Tiles.Add(GlyphCode, Tile);
            ++NumTiles;
        }
    }
}

bool FQuorvinTileset::IsValid() const
{
    // Checks only the settings, not whether Init has filled Tiles.
    return TileDimensions.X >= 1 && TileDimensions.Y >= 1 && Textures.Num() > 0;
}
