#pragma once

#include "CoreMinimal.h"
#include "Engine/DataTable.h"
#include "Engine/Font.h"
#include "Glyph/QuorvinGlyphOverrides.h"
#include "Materials/Material.h"
#include "Structs/QuorvinEffectsOptions.h"
#include "QuorvinTheme.generated.h"

/**
 * One row of a themes data table: the font and its size, the rules for the cell size, colours,
 * window-frame look, material overrides, screen-effect settings and the terminal's glyph maps.
 */
USTRUCT(BlueprintType, meta = (ToolTip = "QUORVIN THEME"))
struct QUORVIN_API FQuorvinTheme : public FTableRowBase
{
    GENERATED_BODY()

public:
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Font", meta = (ToolTip = "Font"))
    UFont* Font = nullptr;

    /** Font size requested when the theme is applied. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Font", meta = (ClampMin = "1"))
    int32 DefaultFontSize = 14;

    /**
     * Table of FQuorvinGlyphOverrides rows that QVGlyphUtils::ImportGlyphOverrides brings into
     * GlyphOverrides. Not stored in data tables: native code sets it (SetGlyphOverridesDataTable)
     * before the theme is applied. Weak, since nothing reflected holds it: a table that was
     * collected is simply not imported.
     */
    TWeakObjectPtr<UDataTable> GlyphOverridesDataTable;

    /** The terminal's glyph maps, custom glyphs and tilesets; the first map that answers wins. */
    TArray<FQuorvinGlyphOverrides> GlyphOverrides;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Cursor",
              meta = (ToolTip = "If true, the term cursor will blink in and out."))
    bool bBlinkCursor = true;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Cursor",
              meta = (ClampMin = "0.0", ToolTip = "Term cursor blink rate in seconds."))
    float CursorBlinkRate = 0.3f;

    /** Smallest cell in pixels; wins over MaximumCellSize. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "TermCells", meta = (ClampMin = "1"))
    FIntPoint MinimumCellSize = FIntPoint(3, 3);

    /** Largest cell in pixels. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "TermCells", meta = (ClampMin = "1"))
    FIntPoint MaximumCellSize = FIntPoint(1000, 1000);

    /** Locks the cell size to ForcedCellSize; disables font resizing. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "TermCells")
    bool bForceCellSize = false;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "TermCells", meta = (ClampMin = "1"))
    FIntPoint ForcedCellSize = FIntPoint(16, 16);

    /** Locks the cell aspect ratio to ForcedCellAspectRatio. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "TermCells")
    bool bForceCellAspectRatio = false;

    /** Width : height, e.g. 4:3 = 4/3 = 1.33333... */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "TermCells", meta = (ClampMin = "1"))
    FIntPoint ForcedCellAspectRatio = FIntPoint(1, 1);

    /** Added to the cell size computed from the font; ignored when a size or ratio is forced. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "TermCells")
    FIntPoint CellSizeAdjust = FIntPoint(0, 0);

    /** Mirrors the screen image left to right. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "ScreenTransform")
    bool bFlipScreenHorizontal = false;

    /** Mirrors the screen image top to bottom. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "ScreenTransform")
    bool bFlipScreenVertical = false;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Effects")
    FQuorvinEffectsOptions EffectsOptions;

    /**
     * Memory budget of the font atlas pages in megabytes; the actual use is double, because the
     * game thread keeps its own copy.
     */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "FontAtlas", meta = (ClampMin = "0.25", ClampMax = "240.0"))
    float FontAtlasMaxSizeMegabytes = 192.0f;

    /** Centres glyphs horizontally in cells wider than the glyph; GlyphAlignmentAdjust applies after. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "FontAtlas")
    bool bCenterGlyphsInTermCells = false;

    /** Shift of every glyph inside its cell, in pixels. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "FontAtlas")
    FIntPoint GlyphAlignmentAdjust = FIntPoint(0, 0);

    /** A character missing in one style (e.g. Bold) is taken from another style (e.g. Regular). */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "FontAtlas")
    bool bEnableStyleFallback = true;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Colors", meta = (ToolTip = "Background color of terminal."))
    FLinearColor BGColor = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Colors", meta = (ToolTip = "Default terminal text color."))
    FLinearColor FGColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Colors", meta = (ToolTip = "Color of text input cursor"))
    FLinearColor CursorColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Window")
    bool bShowWindowTitleBar = true;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Window")
    float WindowTitleBarThickness = 12.0f;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Window")
    bool bShowWindowBorder = true;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Window")
    float WindowBorderThickness = 2.0f;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Window")
    bool bCanDragWindow = true;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Window")
    bool bCanResizeWindow = true;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Window")
    FLinearColor WindowTitleBarColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Window")
    FLinearColor WindowBorderColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Window")
    FLinearColor WindowTitleTextColor = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);

    /** Each material, when set, replaces the render chain's default material of that pass. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Material Overrides")
    UMaterial* ScreenMasterMaterial = nullptr;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Material Overrides")
    UMaterial* CellMaterial = nullptr;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Material Overrides")
    UMaterial* DrawRectangleMaterial = nullptr;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Material Overrides")
    UMaterial* OpacityMaskMaterial = nullptr;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Material Overrides")
    UMaterial* GlowMaterial = nullptr;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Material Overrides")
    UMaterial* AfterimageMaterial = nullptr;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Material Overrides")
    UMaterial* WindowBackgroundMaterial = nullptr;

    FQuorvinTheme() = default;
    FQuorvinTheme(const FQuorvinTheme& Other) = default;
    FQuorvinTheme(FQuorvinTheme&& Other) = default;
    FQuorvinTheme& operator=(const FQuorvinTheme& Other) = default;

    /**
     * Copies the plain fields and moves GlyphOverrides and the effects' curve arrays, leaving
     * Other's empty. Moving a theme onto itself keeps everything.
     */
    FQuorvinTheme& operator=(FQuorvinTheme&& Other);

    /** A font is set and DefaultFontSize is at least 1. */
    bool IsValid() const { return Font != nullptr && DefaultFontSize >= 1; }

    /** Names the table of glyph overrides to import when the theme is applied. */
    void SetGlyphOverridesDataTable(UDataTable* Table) { GlyphOverridesDataTable = Table; }
};
