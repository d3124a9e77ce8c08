/*
 * Checks the defaults of FQuorvinTheme, FQuorvinEffectsOptions and FQVDrawOverflowData, the
 * theme's validity rule, and its copy and move behaviour. It also checks how
 * QVGlyphUtils::ImportGlyphOverrides merges the rows of a glyph-overrides data table into a
 * theme's GlyphOverrides array. The import tests build a two-row table from JSON, attach it with
 * SetGlyphOverridesDataTable, and count the entries after each import. Maps the theme held before
 * stay ahead of the imported rows, importing the same table again refreshes its rows instead of
 * adding more, and rows removed from the table are dropped. Lookups then show which map wins when
 * two of them map the same code.
 */
#include "Engine/DataTable.h"
#include "Glyph/QVGlyphUtils.h"
#include "Structs/QVDrawOverflowData.h"
#include "Structs/QuorvinEffectsOptions.h"
#include "Themes/QuorvinTheme.h"

#include "Engine/Font.h"
#include "Curves/CurveFloat.h"

#include <gtest/gtest.h>

namespace
{
// A glyph-overrides table of two rows, as native code would hand it to a theme.
UDataTable* MakeGlyphOverridesTable()
{
    // Each call makes a new table object, so two calls give two distinct tables, and the import
    // treats them as separate sources.
    UDataTable* Table = NewObject<UDataTable>();
    FString Error;
    // The "Names" row fills GlyphNameMap, and the "Codes" row fills GlyphCodeMap plus one custom
    // glyph; the lookups below expect these values back.
    const bool bLoaded = Table->CreateTableFromJSONString(TEXT(R"({
        "RowStruct": "QuorvinGlyphOverrides",
        "Rows": [
            { "Name": "Names", "GlyphNameMap": { "DIAMOND": 9670, "TIGER": -7793 } },
            { "Name": "Codes", "GlyphCodeMap": { "117": 500000, "108": 500001 },
              "CustomGlyphs": [ { "UnicodeNum": 65, "Scale": 0.5 } ] }
        ]
    })"), TEXT("GlyphOverridesTest"), Error);
    // On a failed parse the table is still returned, and the parser's error text is printed with
    // the failure.
    EXPECT_TRUE(bLoaded) << TCHAR_TO_UTF8(*Error);
    return Table;
}
}

TEST(QuorvinTheme, Defaults)
{
    const FQuorvinTheme Theme;
    EXPECT_EQ(Theme.Font, nullptr);
    EXPECT_EQ(Theme.DefaultFontSize, 14);
    EXPECT_EQ(Theme.GlyphOverridesDataTable.Get(), nullptr);
    EXPECT_EQ(Theme.GlyphOverrides.Num(), 0);
    EXPECT_TRUE(Theme.bBlinkCursor);
    EXPECT_FLOAT_EQ(Theme.CursorBlinkRate, 0.3f);
    EXPECT_EQ(Theme.MinimumCellSize, FIntPoint(3, 3));
    EXPECT_EQ(Theme.MaximumCellSize, FIntPoint(1000, 1000));
    EXPECT_FALSE(Theme.bForceCellSize);
    EXPECT_EQ(Theme.ForcedCellSize, FIntPoint(16, 16));
    EXPECT_FALSE(Theme.bForceCellAspectRatio);
    EXPECT_EQ(Theme.ForcedCellAspectRatio, FIntPoint(1, 1));
    EXPECT_EQ(Theme.CellSizeAdjust, FIntPoint(0, 0));
    EXPECT_FALSE(Theme.bFlipScreenHorizontal);
    EXPECT_FALSE(Theme.bFlipScreenVertical);
    EXPECT_FLOAT_EQ(Theme.FontAtlasMaxSizeMegabytes, 192.0f);
    EXPECT_FALSE(Theme.bCenterGlyphsInTermCells);
    EXPECT_EQ(Theme.GlyphAlignmentAdjust, FIntPoint(0, 0));
    EXPECT_TRUE(Theme.bEnableStyleFallback);
    EXPECT_EQ(Theme.BGColor, FLinearColor(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(Theme.FGColor, FLinearColor(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(Theme.CursorColor, FLinearColor(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_TRUE(Theme.bShowWindowTitleBar);
    EXPECT_FLOAT_EQ(Theme.WindowTitleBarThickness, 12.0f);
    EXPECT_TRUE(Theme.bShowWindowBorder);
    EXPECT_FLOAT_EQ(Theme.WindowBorderThickness, 2.0f);
    EXPECT_TRUE(Theme.bCanDragWindow);
    EXPECT_TRUE(Theme.bCanResizeWindow);
    EXPECT_EQ(Theme.WindowTitleBarColor, FLinearColor(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(Theme.WindowBorderColor, FLinearColor(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(Theme.WindowTitleTextColor, FLinearColor(0.0f, 0.0f, 0.0f, 1.0f));
    // Every material slot starts empty.
    for (UMaterial* Material : {Theme.ScreenMasterMaterial, Theme.CellMaterial, Theme.DrawRectangleMaterial,
                                Theme.OpacityMaskMaterial, Theme.GlowMaterial, Theme.AfterimageMaterial,
                                Theme.WindowBackgroundMaterial})
    {
        EXPECT_EQ(Material, nullptr);
    }
}

TEST(QuorvinEffectsOptions, Defaults)
{
    const FQuorvinEffectsOptions Options;
    EXPECT_FALSE(Options.bEnableStaticEffect || Options.bEnableGlowEffect || Options.bEnableAfterimageEffect ||
                 Options.bEnableJitterEffect || Options.bEnableScanLinesEffect ||
                 Options.bEnableBarrelDistortionEffect || Options.bEnableRollEffect || Options.bEnableFlickerEffect);
    EXPECT_EQ(Options.StaticStrength, 0.3f);
    EXPECT_EQ(Options.StaticPixelScale, 1.0f);
    EXPECT_EQ(Options.StaticColor, FLinearColor(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(Options.GlowOpacity, 0.5f);
    EXPECT_EQ(Options.GlowOpacityBoost, 0.5f);
    EXPECT_EQ(Options.GlowScale, 0.5f);
    EXPECT_EQ(Options.GlowIterations, 3);
    EXPECT_EQ(Options.AfterimageOpacity, 0.333f);
    EXPECT_EQ(Options.AfterimageFadeSpeed, 0.5f);
    EXPECT_EQ(Options.JitterSpeed, 75.0f);
    EXPECT_EQ(Options.JitterAmplitude, 65.0f);
    EXPECT_EQ(Options.JitterPeriod, 50.0f);
    EXPECT_EQ(Options.ScanLinesGap, 1);
    EXPECT_EQ(Options.ScanLinesThickness, 1);
    EXPECT_EQ(Options.ScanLinesOpacity, 1.0f);
    EXPECT_EQ(Options.BarrelDistortionStrength, 0.1f);
    EXPECT_TRUE(Options.bUseConstantRollSpeedX);
    EXPECT_TRUE(Options.bUseConstantRollSpeedY);
    EXPECT_EQ(Options.RollSpeedConstantX, 0.0f);
    EXPECT_EQ(Options.RollSpeedConstantY, 0.3f);
    EXPECT_FALSE(Options.bUseRandomSpeedCurveX);
    EXPECT_FALSE(Options.bUseRandomSpeedCurveY);
    EXPECT_EQ(Options.RollSpeedCurvesX.Num(), 0);
    EXPECT_EQ(Options.RollSpeedCurvesY.Num(), 0);
    EXPECT_EQ(Options.MinFlickerOutFrames, 1);
    EXPECT_EQ(Options.MaxFlickerOutFrames, 3);
    EXPECT_EQ(Options.MinFlickerInFrames, 6);
    EXPECT_EQ(Options.MaxFlickerInFrames, 10);
    EXPECT_EQ(Options.ChanceToFlicker, 0.3f);
    EXPECT_EQ(Options.MinFlickerOpacity, 0.8f);
    EXPECT_EQ(Options.MaxFlickerOpacity, 0.95f);

    // 39 reflected fields, each editable and Blueprint visible.
    int32 NumFields = 0;
    // Walks every reflected property of the struct, requires each to be both editable and
    // Blueprint visible, and counts them so that an added or removed field no longer matches 39.
    for (TFieldIterator<FProperty> It(FQuorvinEffectsOptions::StaticStruct()); It; ++It)
    {
        EXPECT_TRUE(It->HasAllPropertyFlags(CPF_Edit | CPF_BlueprintVisible)) << TCHAR_TO_UTF8(*It->GetName());
        ++NumFields;
    }
    EXPECT_EQ(NumFields, 39);
}

TEST(QuorvinTheme, ValidOnlyWithAFontAndAPositiveSize)
{
    FQuorvinTheme Theme;
    // A default theme has no font, so it is invalid; a font plus a size of at least 1 makes it
    // valid, and a size of 0 does not.
    EXPECT_FALSE(Theme.IsValid());
    Theme.Font = NewObject<UFont>();
    EXPECT_TRUE(Theme.IsValid());
    Theme.DefaultFontSize = 0;
    EXPECT_FALSE(Theme.IsValid());
    Theme.DefaultFontSize = 1;
    EXPECT_TRUE(Theme.IsValid());
}

TEST(QuorvinTheme, CopyAndMove)
{
    UCurveFloat* Curve = NewObject<UCurveFloat>();
    FQuorvinTheme Source;
    Source.Font = NewObject<UFont>();
    Source.DefaultFontSize = 20;
    Source.FGColor = FLinearColor(0.0f, 1.0f, 0.0f, 1.0f);
    Source.GlyphOverrides.AddDefaulted(2);
    Source.GlyphOverrides[1].GlyphNameMap.Add(FName(TEXT("SPACE")), 32);
    Source.EffectsOptions.bEnableRollEffect = true;
    Source.EffectsOptions.RollSpeedCurvesX.Add(Curve);
    Source.EffectsOptions.RollSpeedCurvesY.Add(Curve);

    // Copying carries the nested arrays along, including the override's name map and the curve
    // list.
    const FQuorvinTheme Copy(Source);
    EXPECT_EQ(Copy.Font, Source.Font);
    EXPECT_EQ(Copy.GlyphOverrides.Num(), 2);
    EXPECT_EQ(Copy.GlyphOverrides[1].GetGlyphByName(FName(TEXT("SPACE"))), 32);
    EXPECT_EQ(Copy.EffectsOptions.RollSpeedCurvesX.Num(), 1);
    EXPECT_EQ(Source.GlyphOverrides.Num(), 2) << "copying leaves the source alone";

    FQuorvinTheme Target;
    // Target's five entries must be replaced by Source's two, not added to them.
    Target.GlyphOverrides.AddDefaulted(5);
    Target = MoveTemp(Source);
    EXPECT_EQ(Target.Font, Copy.Font);
    EXPECT_EQ(Target.DefaultFontSize, 20);
    EXPECT_EQ(Target.FGColor, Copy.FGColor);
    EXPECT_EQ(Target.GlyphOverrides.Num(), 2);
    EXPECT_EQ(Target.GlyphOverrides[1].GetGlyphByName(FName(TEXT("SPACE"))), 32);
    EXPECT_TRUE(Target.EffectsOptions.bEnableRollEffect);
    EXPECT_EQ(Target.EffectsOptions.RollSpeedCurvesX.Num(), 1);
    EXPECT_EQ(Target.EffectsOptions.RollSpeedCurvesY.Num(), 1);

    // The source keeps its plain fields and loses its arrays.
    EXPECT_EQ(Source.Font, Copy.Font);
    EXPECT_EQ(Source.DefaultFontSize, 20);
    EXPECT_TRUE(Source.EffectsOptions.bEnableRollEffect);
    EXPECT_EQ(Source.GlyphOverrides.Num(), 0);
    EXPECT_EQ(Source.EffectsOptions.RollSpeedCurvesX.Num(), 0);
    EXPECT_EQ(Source.EffectsOptions.RollSpeedCurvesY.Num(), 0);

    // Moving a theme onto itself keeps everything.
    FQuorvinTheme& Alias = Target;
    Target = MoveTemp(Alias);
    EXPECT_EQ(Target.GlyphOverrides.Num(), 2);
    EXPECT_EQ(Target.EffectsOptions.RollSpeedCurvesX.Num(), 1);
    FQuorvinEffectsOptions& OptionsAlias = Target.EffectsOptions;
    // The nested effects options moved onto themselves keep their arrays as well.
    Target.EffectsOptions = MoveTemp(OptionsAlias);
    EXPECT_EQ(Target.EffectsOptions.RollSpeedCurvesY.Num(), 1);
}

TEST(QVGlyphUtils, ImportGlyphOverridesDoesNotGrowWhenAThemeIsAppliedAgain)
{
    FQuorvinTheme Theme;
    QVGlyphUtils::ImportGlyphOverrides(Theme);
    EXPECT_EQ(Theme.GlyphOverrides.Num(), 0) << "without a table nothing happens";

    // A map the theme already had stays first; imported rows follow it.
    Theme.GlyphOverrides.AddDefaulted();
    Theme.GlyphOverrides[0].GlyphCodeMap.Add(117, 42);
    Theme.SetGlyphOverridesDataTable(MakeGlyphOverridesTable());
    QVGlyphUtils::ImportGlyphOverrides(Theme);
    // One map of the theme's own plus the table's two rows gives 3.
    ASSERT_EQ(Theme.GlyphOverrides.Num(), 3);
    // 117 is mapped both by the theme's own map (42) and by the table's "Codes" row (500000).
    // Getting 42 shows that a lookup takes the first map holding the code.
    EXPECT_EQ(QVGlyphUtils::GetGlyphCode(Theme.GlyphOverrides, 117), 42);
    // 108 appears only in the table, so the table's value comes back.
    EXPECT_EQ(QVGlyphUtils::GetGlyphCode(Theme.GlyphOverrides, 108), 500001);
    EXPECT_EQ(QVGlyphUtils::GetGlyphByName(Theme.GlyphOverrides, FName(TEXT("TIGER"))), -7793);
    ASSERT_NE(QVGlyphUtils::GetCustomGlyph(Theme.GlyphOverrides, 65), nullptr) << "imported rows are initialised";
    // The Scale from the JSON survives the import.
    EXPECT_EQ(QVGlyphUtils::GetCustomGlyph(Theme.GlyphOverrides, 65)->Scale, 0.5f);

    // Applying the theme again, directly or through a copy, refreshes the imported rows in place.
    QVGlyphUtils::ImportGlyphOverrides(Theme);
    FQuorvinTheme Applied(Theme);
    // The copy still refers to the same table, so importing into it finds its rows already present
    // and stays at 3.
    QVGlyphUtils::ImportGlyphOverrides(Applied);
    EXPECT_EQ(Theme.GlyphOverrides.Num(), 3);
    EXPECT_EQ(Applied.GlyphOverrides.Num(), 3);
    EXPECT_EQ(QVGlyphUtils::GetGlyphCode(Applied.GlyphOverrides, 108), 500001);

    // Another table adds its own rows.
    Applied.SetGlyphOverridesDataTable(MakeGlyphOverridesTable());
    QVGlyphUtils::ImportGlyphOverrides(Applied);
    // A second table from MakeGlyphOverridesTable is a different object, so its two rows are added
    // after the first table's: 3 + 2 = 5.
    EXPECT_EQ(Applied.GlyphOverrides.Num(), 5);
}

TEST(QVGlyphUtils, ImportGlyphOverridesDropsRowsRemovedFromTheTable)
{
    FQuorvinTheme Theme;
    Theme.GlyphOverrides.AddDefaulted();
    Theme.GlyphOverrides[0].GlyphNameMap.Add(FName(TEXT("SPACE")), 32);
    UDataTable* Table = MakeGlyphOverridesTable();
    Theme.SetGlyphOverridesDataTable(Table);
    // 1 + 2 = 3 entries before the table is edited.
    QVGlyphUtils::ImportGlyphOverrides(Theme);
    ASSERT_EQ(Theme.GlyphOverrides.Num(), 3);

    // The table is edited: the "Names" row is gone, "Codes" maps 117 elsewhere.
    FString Error;
    // Loading new JSON into the same table object replaces its rows, so the next import sees a
    // single row.
    ASSERT_TRUE(Table->CreateTableFromJSONString(TEXT(R"({
        "RowStruct": "QuorvinGlyphOverrides",
        "Rows": [ { "Name": "Codes", "GlyphCodeMap": { "117": 600000 } } ]
    })"), TEXT("GlyphOverridesTest"), Error)) << TCHAR_TO_UTF8(*Error);
    QVGlyphUtils::ImportGlyphOverrides(Theme);
    // The own map plus the one remaining row; the entry for the removed "Names" row is taken out
    // of the theme.
    ASSERT_EQ(Theme.GlyphOverrides.Num(), 2);
    // A name that no map knows gives 0.
    EXPECT_EQ(QVGlyphUtils::GetGlyphByName(Theme.GlyphOverrides, FName(TEXT("TIGER"))), 0);
    EXPECT_EQ(QVGlyphUtils::GetGlyphCode(Theme.GlyphOverrides, 117), 600000);
    // A code that no map knows comes back unchanged: 108 is no longer mapped, so the result is
    // 108.
    EXPECT_EQ(QVGlyphUtils::GetGlyphCode(Theme.GlyphOverrides, 108), 108);
    // The theme's own map is not the table's and stays.
    EXPECT_EQ(QVGlyphUtils::GetGlyphByName(Theme.GlyphOverrides, FName(TEXT("SPACE"))), 32);
}

TEST(QVDrawOverflowData, DefaultIsHiddenWithAnEmptyRect)
{
    const FQVDrawOverflowData Data;
    // A default overflow setting hides content, and all four edges of its rect start at 0.
    EXPECT_EQ(Data.OverflowMode, EQuorvinOverflowMode::Hidden);
    EXPECT_EQ(Data.Rect.X0, 0);
    EXPECT_EQ(Data.Rect.Y0, 0);
    EXPECT_EQ(Data.Rect.X1, 0);
    EXPECT_EQ(Data.Rect.Y1, 0);
    EXPECT_EQ(Data.Rect.Area64(), 0);
}
