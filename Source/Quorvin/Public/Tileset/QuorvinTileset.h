#pragma once

#include "CoreMinimal.h"
#include "Engine/Texture2D.h"
#include "Tileset/QVTilesetTile.h"
#include "QuorvinTileset.generated.h"

/** Textures cut into tiles that take consecutive glyph codes from StartGlyphCode on. */
USTRUCT(BlueprintType, meta = (ToolTip = "TILESET"))
struct QUORVIN_API FQuorvinTileset
{
    GENERATED_BODY()

public:
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Tileset",
              meta = (ToolTip = "The glyph code of the first tile.\n\nThe min value == int32 min, and max value == int32 max."))
    int32 StartGlyphCode = 500000;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Tileset",
              meta = (ToolTip = "The dimensions of one tile in this tileset in pixels."))
    FIntPoint TileDimensions = FIntPoint(16, 16);

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Tileset", meta = (ToolTip = "The tileset texture."))
    TArray<UTexture2D*> Textures;

    /** Tiles made by the last Init. */
    int32 NumTiles = 0;

    /** The tile of each glyph code. */
    TMap<int32, FQVTilesetTile> Tiles;

    /**
     * Cuts every non-null texture into tiles, codes running on from one texture to the next.
     * Does nothing without tile dimensions or textures. A tileset whose codes would run past the
     * int32 range is refused with a logged error and left without tiles.
     */
    void Init();

    /** Tile dimensions of at least 1 x 1 and at least one texture entry. */
    bool IsValid() const;

    int32 GetStartGlyphCode() const { return StartGlyphCode; }

    /** The code of the last tile; one below the start when there are no tiles (hence 64 bits). */
    int64 GetEndGlyphCode() const { return int64(StartGlyphCode) + int64(NumTiles) - 1; }

    /** The tile of GlyphCode, or null. */
    const FQVTilesetTile* GetTile(int32 GlyphCode) const { return Tiles.Find(GlyphCode); }
};
