#pragma once

#include "CoreMinimal.h"
#include "Engine/DataTable.h"
#include "Glyph/QuorvinCustomGlyph.h"
#include "Tileset/QuorvinTileset.h"
#include "UObject/WeakObjectPtr.h"
#include "QuorvinGlyphOverrides.generated.h"

/**
 * A glyph map, one row of a glyph-overrides data table: custom glyphs, tilesets, names for glyph
 * codes and code-to-code replacements. Call Init after filling it in.
 */
USTRUCT(BlueprintType, meta = (ToolTip = "QUORVIN GLYPH OVERRIDES"))
struct QUORVIN_API FQuorvinGlyphOverrides : public FTableRowBase
{
    GENERATED_BODY()

public:
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "CustomGlyphs",
              meta = (ToolTip = "Load custom glyphs from image files into arbitrary character numbers,\noverriding both tilesets and font faces."))
    TArray<FQuorvinCustomGlyph> CustomGlyphs;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Tilesets",
              meta = (ToolTip = "Load custom tilesets into arbitrary character number ranges,\noverriding font faces.\n\nNOTE: Tilesets can be overridden by custom glyphs."))
    TArray<FQuorvinTileset> Tilesets;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "NameMappings",
              meta = (ToolTip = "Map any name to any glyph code, e.g.\nSPACE = 32\nDIAMOND = 9670\nTIGER = -7793"))
    TMap<FName, int32> GlyphNameMap;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "GlyphCodeMappings",
              meta = (ToolTip = "Replace a glyph code by another glyph code, e.g.\n117 = 500000\n108 = 500001"))
    TMap<int32, int32> GlyphCodeMap;

    /** The custom glyphs by UnicodeNum, built by Init. */
    TMap<int32, FQuorvinCustomGlyph> CustomGlyphIndex;

    /**
     * Where this map was imported from, when it came from a data table: the table and the row.
     * Lets a theme that is applied again refresh its imported maps instead of adding them twice.
     */
    TWeakObjectPtr<UDataTable> SourceTable;
    FName SourceRowName;

    /** Indexes the custom glyphs (a later entry with the same code wins) and cuts the tilesets. */
    void Init();

    /** The code named Name; 0 for NAME_None or an unknown name. */
    int32 GetGlyphByName(const FName& Name) const;

    /** The replacement of GlyphCode, or GlyphCode itself. */
    int32 GetGlyphCode(int32 GlyphCode) const;

    /** The custom glyph of GlyphCode, or null. */
    const FQuorvinCustomGlyph* GetCustomGlyph(int32 GlyphCode) const;

    /** The tile of the first valid tileset that holds GlyphCode, or null. */
    const FQVTilesetTile* GetTile(int32 GlyphCode) const;
};
