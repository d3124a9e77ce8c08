#pragma once

#include "CoreMinimal.h"
#include "CellBuffer/QVAtlasGlyph.h"
#include "CellBuffer/QVFontAtlasPage.h"
#include "CellBuffer/QVFreeTypeFace.h"
#include "CellBuffer/QVFreeTypeTypes.h"
#include "CellBuffer/QVGlyphKey.h"
#include "Glyph/QuorvinGlyphOverrides.h"
#include "Math/Range.h"

class FQVPixelBuffer;
class UFont;
struct FQVDebugStats;
struct FQVGlyphDump;
struct FQuorvinTheme;

/** Sub-typeface ranges are map keys. */
inline uint32 GetTypeHash(const FInt32Range& Range)
{
    auto HashBound = [](const TRangeBound<int32>& Bound) -> uint32
    {
        const uint32 Kind = Bound.IsOpen() ? 0u : (Bound.IsInclusive() ? 1u : 2u);
        return HashCombine(Kind, Bound.IsOpen() ? 0u : GetTypeHash(Bound.GetValue()));
    };
    return HashCombine(HashBound(Range.GetLowerBound()), HashBound(Range.GetUpperBound()));
}

/**
 * The glyphs of one terminal, rasterised with FreeType into up to 12 pages of cell-sized slots.
 * The atlas loads the faces of the theme's font, works out the cell size from the font size and
 * the theme's cell rules, and renders each glyph once. When all pages are full, slots are recycled
 * page by page, never evicting a glyph the screen shows.
 *
 * Owned by a screen worker and used only on its thread.
 */
class QUORVIN_API FQuorvinFontAtlas
{
public:
    static constexpr int32 MaxPages = 12;
    /** Largest page side in pixels. */
    static constexpr int32 MaxPageDimension = 2048;

    FQuorvinFontAtlas();
    ~FQuorvinFontAtlas();
    FQuorvinFontAtlas(const FQuorvinFontAtlas&) = delete;
    FQuorvinFontAtlas& operator=(const FQuorvinFontAtlas&) = delete;

    /** Takes the theme's cell and atlas settings and loads its font; the caller sets the size after. */
    void UpdateSettings(const FQuorvinTheme& Theme);
    /** Forgets every font and closes their faces; pages and failed glyphs stay. */
    void ClearFonts();
    /** Drops the pages and loads every typeface of an engine font asset. */
    void LoadFont(const UFont* Font);
    /**
     * Adds one more font file under FontName (the shell's font loading). A file that fails leaves
     * the fonts and pages as they were and, with bPrintToConsole, posts the error to the console.
     */
    void LoadFont(FName FontName, const FString& Path, bool bPrintToConsole);
    /** Opens a face and files it under FontName; false, changing nothing, when the face is bad. */
    bool AddFont(FName FontName, const FString& Path);
    /** Recomputes MaxGlyphs and the font statistics. */
    void UpdateFontStats();
    /** Finds the font size whose main-face metrics fit the cell rules; returns that size. */
    int32 UpdateFontSize(int32 InFontSize, float Scale);

    /** The terminal cell size in pixels. */
    FIntPoint GetCellSize() const;
    int32 GetCellWidth() const { return GetCellSize().X; }
    int32 GetCellHeight() const { return GetCellSize().Y; }

    /** The face named DEFAULT, else the first font loaded, else null. */
    FQVFreeTypeFace* GetDefaultFace();
    /** The face that draws Code for a cell asking for FontName; null when none has it. */
    FQVFreeTypeFace* FindFaceForGlyph(uint32 Code, const FName& FontName);

    /**
     * Renders the glyph of Key into a free slot, never evicting GlyphsInUse. True only when a glyph
     * was newly written. With bSkipKnown a failed glyph or one already on a page returns false.
     */
    bool AddGlyph(const FQVGlyphKey& Key, const TSet<FQVGlyphKey>& GlyphsInUse, bool bSkipKnown);
    /** Renders every key of Keys that is neither failed nor on a page, protecting the whole set. */
    bool AddGlyphs(const TSet<FQVGlyphKey>& Keys);
    /** Where the glyph lies; null when it failed or is on no page. */
    const FQVAtlasGlyph* FindGlyph(const FQVGlyphKey& Key) const;
    bool IsGlyphFailed(const FQVGlyphKey& Key) const { return FailedGlyphs.Contains(Key); }

    /** Drops every page and failed glyph; fonts and sizes stay. */
    void Reset();

    /** Deep copies of the pages' pixels, in page order. */
    TArray<TSharedPtr<FQVPixelBuffer>> GetPageBufferCopies() const;
    /** Appends the requested listing to Dump->Lines. */
    void GetGlyphDump(TSharedPtr<FQVGlyphDump> Dump);

    int32 GetTotalCapacity() const;
    int32 GetTotalFreeSlots() const;
    bool AreAllPagesFull() const;
    int32 GetTotalGlyphKeys() const;

    /** Opens a face with the atlas's library into OutFace and records its handle when valid. */
    void CreateFace(FQVFreeTypeFace& OutFace, FName FontName, const FString& Path, int32 Size);

    const TArray<FQVFontAtlasPage>& GetPages() const { return Pages; }
    const TArray<FName>& GetFontOrder() const { return FontOrder; }
    const FQVFreeTypeFace* FindFace(const FName& FontName) const { return FontFaces.Find(FontName); }
    FT_Library GetLibrary() const { return Library; }
    int32 GetFontSize() const { return FontSize; }
    int32 GetPixelSize() const { return PixelSize; }
    FIntPoint GetGlyphSize() const { return GlyphSize; }
    int32 GetDescender() const { return Descender; }
    int32 GetMaxBytes() const { return MaxBytes; }
    int32 GetMaxGlyphs() const { return MaxGlyphs; }

    /** The root screen's statistics; set by the screen worker. */
    TSharedPtr<FQVDebugStats> Stats;
    /** The console channel load messages go to; set by the screen worker. */
    int32 RootID = -1;
    /** Pages were added, changed or dropped since the worker last copied them. */
    bool bAtlasChanged = false;

private:
    FQVFontAtlasPage* AddPage();
    FQVFontAtlasPage* FindOrPreparePage(const FQVGlyphKey& Key, const TSet<FQVGlyphKey>& GlyphsInUse);
    /** Frees a slot of a glyph not in GlyphsInUse, page by page from RecyclePageIndex; null when none. */
    FQVFontAtlasPage* RecycleSlot(const FQVGlyphKey& Key, const TSet<FQVGlyphKey>& GlyphsInUse);
    void DumpFont(const FQVFreeTypeFace* Face, FQVGlyphDump& Dump) const;
    void DumpTilesets(FQVGlyphDump& Dump) const;
    void UpdatePageStats();

    FT_Library Library = nullptr;
    TSet<FT_Face> CreatedFaces;
    TArray<FName> FontOrder;
    TMap<FName, FQVFreeTypeFace> FontFaces;
    TMap<FInt32Range, FName> SubFontRanges;
    TSet<FQVGlyphKey> FailedGlyphs;
    TArray<FQuorvinGlyphOverrides> GlyphOverrides;
    TArray<FQVFontAtlasPage> Pages;
    int32 MaxBytes = 0;
    int32 RecyclePageIndex = 0;
    int32 PixelSize = 12;
    int32 FontSize = 12;
    float FontScale = 1.0f;
    bool bEnableStyleFallback = true;
    int32 MaxGlyphs = 0;
    bool bCenterGlyphsInTermCells = false;
    bool bForceCellSize = false;
    FIntPoint ForcedCellSize = FIntPoint(16, 16);
    bool bForceCellAspectRatio = false;
    float CellAspectRatio = 1.0f;
    FIntPoint AspectCellSize = FIntPoint(1, 1);
    FIntPoint MinimumCellSize = FIntPoint(3, 3);
    FIntPoint MaximumCellSize = FIntPoint(1000, 1000);
    FIntPoint CellSizeAdjust = FIntPoint(0, 0);
    FIntPoint GlyphAlignmentAdjust = FIntPoint(0, 0);
    FIntPoint GlyphSize = FIntPoint(0, 0);
    int32 Descender = 0;
};
