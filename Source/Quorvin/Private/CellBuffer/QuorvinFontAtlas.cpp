/*
 * Builds a glyph atlas for a cell terminal. It loads FreeType faces from a composite font or a
 * file path, searches for a font size whose glyph box fits the theme's cell rules, and works out
 * the cell size from it. It then renders glyphs on demand into pages of equal cell-sized slots,
 * within a byte budget. Calls run in this order: UpdateSettings (which clears and loads the
 * fonts), then UpdateFontSize, then AddGlyph or AddGlyphs and FindGlyph. FontFaces, FontOrder and
 * CreatedFaces hold the loaded faces; Pages and FailedGlyphs hold the rendered state, and Reset
 * drops that state whenever the cell size changes or fonts are reloaded.
 */
#include "CellBuffer/QuorvinFontAtlas.h"

#include "CellBuffer/QVCellSizeRules.h"
#include "CellBuffer/QVGlyphBitmap.h"
#include "CellBuffer/QVGlyphDump.h"
#include "CellBuffer/QVPixelBuffer.h"
#include "Debug/QVDebugStats.h"
#include "Debug/QVLogUtils.h"
#include "Engine/Font.h"
#include "Glyph/QVCodePage437.h"
#include "ID/QuorvinID.h"
#include "Themes/QuorvinTheme.h"
#include "Utils/QuorvinConsole.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>

namespace
{
// A face filed under this name goes to the front of FontOrder and is the one GetDefaultFace
// prefers; Reset also files codes 0 and 32 under it as failed.
const FName DefaultFontName(TEXT("DEFAULT"));
constexpr int32 MinFontSize = 1;
constexpr int32 MaxFontSize = 1000;
// Bounds the size search in UpdateFontSize so that it ends even if the constraints never settle.
constexpr int32 MaxFontSizeSearchSteps = 1000;
/** 4 bytes per pixel times the 12 pages: the bytes of one slot column or row over all pages. */
constexpr int64 BytesPerPixelAllPages = 4 * FQuorvinFontAtlas::MaxPages;
} // namespace

FQuorvinFontAtlas::FQuorvinFontAtlas()
{
    // A nonzero return is a FreeType error; Library is then left null, and the destructor checks
    // for null before calling FT_Done_FreeType.
    if (FT_Init_FreeType(&Library) != 0)
    {
        Library = nullptr;
        QVLogUtils::Error(TEXT("FQuorvinFontAtlas::FQuorvinFontAtlas() :: Could not initialize FreeType: FreeTypeLibrary failed to init."));
    }
}

FQuorvinFontAtlas::~FQuorvinFontAtlas()
{
    // Faces are closed before the library is shut down, because FT_Done_FreeType discards every
    // face still open under it.
    ClearFonts();
    Pages.Empty();
    if (Library != nullptr)
    {
        FT_Done_FreeType(Library);
        Library = nullptr;
    }
    Stats.Reset();
}

void FQuorvinFontAtlas::UpdateSettings(const FQuorvinTheme& Theme)
{
    if (Theme.Font == nullptr || Theme.DefaultFontSize < 1)
    {
        QVLogUtils::Error(TEXT("FQuorvinFontAtlas::UpdateSettings() :: Theme is invalid."));
        return;
    }
    // The budget is clamped to 0.25 through 192 megabytes and turned into bytes; for example, 1.5
    // gives 1572864 bytes, and the largest value still fits an int32.
    float Megabytes = Theme.FontAtlasMaxSizeMegabytes;
    if (!(Megabytes >= 0.25f))
    {
        Megabytes = 0.25f; // also a NaN
    }
    Megabytes = FMath::Min(Megabytes, 192.0f);
    MaxBytes = (int32)(Megabytes * 1048576.0);

    bCenterGlyphsInTermCells = Theme.bCenterGlyphsInTermCells;
    bForceCellSize = Theme.bForceCellSize;
    ForcedCellSize = FIntPoint(FMath::Max(Theme.ForcedCellSize.X, 1), FMath::Max(Theme.ForcedCellSize.Y, 1));
    bForceCellAspectRatio = Theme.bForceCellAspectRatio;

    const FIntPoint Ratio = Theme.ForcedCellAspectRatio;
    // The ratio is kept as the width over the height; for example, (1, 2) gives 0.5, and a zero Y
    // takes the absolute value of X alone.
    CellAspectRatio = Ratio.Y == 0 ? FMath::Abs((float)Ratio.X) : FMath::Abs((float)Ratio.X / (float)Ratio.Y);

    MinimumCellSize = FIntPoint(FMath::Max(Theme.MinimumCellSize.X, 1), FMath::Max(Theme.MinimumCellSize.Y, 1));
    // The maximum is raised to at least the minimum, so ClampCellSize always gets an ordered
    // range.
    MaximumCellSize = FIntPoint(FMath::Max3(Theme.MaximumCellSize.X, 1, MinimumCellSize.X),
                                FMath::Max3(Theme.MaximumCellSize.Y, 1, MinimumCellSize.Y));

    CellSizeAdjust = Theme.CellSizeAdjust;
    GlyphAlignmentAdjust = Theme.GlyphAlignmentAdjust;
    bEnableStyleFallback = Theme.bEnableStyleFallback;
    GlyphOverrides = Theme.GlyphOverrides;

    // The atlas is reloaded from scratch. GlyphSize stays 1 by 1, as ClearFonts sets it, until
    // UpdateFontSize reads the new face's metrics.
    ClearFonts();
    LoadFont(Theme.Font);
}

void FQuorvinFontAtlas::ClearFonts()
{
    if (Stats.IsValid())
    {
        FQVDebugStats::Store(Stats->FontDataCacheBytes, 0);
    }
    FontOrder.Empty();
    GlyphSize = FIntPoint(1, 1);
    Descender = 0;
    FontFaces.Empty();
    SubFontRanges.Empty();
    MaxGlyphs = 0;
    // CreatedFaces holds every FT_Face opened by AddFont or CreateFace. The copies in FontFaces
    // share these handles, so the handles are closed only here.
    for (FT_Face Face : CreatedFaces)
    {
        FT_Done_Face(Face);
    }
    CreatedFaces.Empty();
}

void FQuorvinFontAtlas::LoadFont(const UFont* Font)
{
    if (Font == nullptr)
    {
        QVLogUtils::Error(TEXT("FQuorvinFontAtlas::LoadFont() :: Font is nullptr."));
        return;
    }
    Reset();
    const FCompositeFont& Composite = Font->CompositeFont;
    // Fonts are added in this order: the default typeface, then the sub-typefaces, then the
    // fallback. FontOrder keeps that order, apart from DEFAULT, which goes first.
    for (const FTypefaceEntry& Entry : Composite.DefaultTypeface.Fonts)
    {
        AddFont(Entry.Name, Entry.Font.GetFontFilename());
    }
    for (const FCompositeSubFont& SubTypeface : Composite.SubTypefaces)
    {
        for (const FTypefaceEntry& Entry : SubTypeface.Typeface.Fonts)
        {
            AddFont(Entry.Name, Entry.Font.GetFontFilename());
            for (const FInt32Range& Range : SubTypeface.CharacterRanges)
            {
                // The first font to name a range keeps it. The range is recorded even if AddFont
                // failed, and FindFaceForGlyph then moves on past it.
                if (!SubFontRanges.Contains(Range))
                {
                    SubFontRanges.Add(Range, Entry.Name);
                }
            }
        }
    }
    for (const FTypefaceEntry& Entry : Composite.FallbackTypeface.Typeface.Fonts)
    {
        AddFont(Entry.Name, Entry.Font.GetFontFilename());
    }
    UpdateFontStats();
}

void FQuorvinFontAtlas::LoadFont(FName FontName, const FString& Path, bool bPrintToConsole)
{
    // Other loaded fonts are kept; the new face is added beside them, and on failure nothing
    // changes.
    if (!AddFont(FontName, Path))
    {
        QVLogUtils::Error(FString::Printf(TEXT("FQuorvinFontAtlas::LoadFont() :: Could not load font from path '%s'"), *Path));
        if (bPrintToConsole)
        {
            FQuorvinConsole::Get()->WriteErrorLine(FQuorvinID(RootID),
                                                   FString(TEXT("ERROR: Could not load font from path '")) + Path + TEXT("'."));
        }
        return;
    }
    Reset();
    UpdateFontStats();
    // The size search is rerun at the current size and scale, because the pages and metrics were
    // just dropped.
    UpdateFontSize(FontSize, FontScale);

    const FQVFreeTypeFace* Face = FontFaces.Find(FontName);
    if (bPrintToConsole && Face != nullptr)
    {
        const FString Kind = Face->bIsMonospaced ? TEXT("monospaced font '") : TEXT("non-monospaced font '");
        FQuorvinConsole::Get()->WriteLine(FQuorvinID(RootID), FString(TEXT("Loaded ")) + Kind + Face->FileName +
                                                                  FString::Printf(TEXT("' [%d glyphs]"), Face->GetNumGlyphs()));
    }
}

bool FQuorvinFontAtlas::AddFont(FName FontName, const FString& Path)
{
    if (FontName.IsNone())
    {
        QVLogUtils::Error(FString::Printf(TEXT("FQuorvinFontAtlas::AddFont() :: Tried to add font with empty name, font not added: '%s'"), *Path));
        return false;
    }
    // The face opens at size 12; only the default face is given its real pixel size later, by
    // UpdateFontSize.
    FQVFreeTypeFace Face(Library, FontName, Path, 12);
    if (!Face.IsValid())
    {
        // A face that failed after FreeType opened it is closed here, and a working face already
        // filed under this name stays: a bad file never costs the terminal its font.
        if (Face.Face != nullptr)
        {
            FT_Done_Face(Face.Face);
        }
        QVLogUtils::Error(FString::Printf(TEXT("FQuorvinFontAtlas::AddFont() :: Font face invalid. Could not load font: '%s'"), *Face.Path));
        return false;
    }
    CreatedFaces.Add(Face.Face);
    // Adding under an existing name replaces the map entry. The old handle stays in CreatedFaces
    // until ClearFonts closes it.
    FontFaces.Add(FontName, Face);
    // The name is removed first so that it appears only once in FontOrder.
    FontOrder.Remove(FontName);
    if (FontName == DefaultFontName)
    {
        FontOrder.Insert(FontName, 0);
    }
    else
    {
        FontOrder.Add(FontName);
    }
    return true;
}

void FQuorvinFontAtlas::CreateFace(FQVFreeTypeFace& OutFace, FName FontName, const FString& Path, int32 Size)
{
    // Same ownership rule as AddFont: a valid face is recorded for ClearFonts, and a half-opened
    // one is closed at once.
    OutFace = FQVFreeTypeFace(Library, FontName, Path, Size);
    if (OutFace.IsValid())
    {
        CreatedFaces.Add(OutFace.Face);
    }
    else if (OutFace.Face != nullptr)
    {
        FT_Done_Face(OutFace.Face);
        OutFace.Face = nullptr;
    }
}

void FQuorvinFontAtlas::UpdateFontStats()
{
    int32 NumGlyphs = 0;
    int32 FontBytes = 0;
    for (const auto& Entry : FontFaces)
    {
        NumGlyphs += Entry.Value.GetNumGlyphs();
        FontBytes += Entry.Value.GetFontDataSize();
    }
    // MaxGlyphs is the sum of glyph counts over all faces. AddPage uses it to cap the number of
    // slots worth making.
    MaxGlyphs = NumGlyphs;
    if (Stats.IsValid())
    {
        FQVDebugStats::Store(Stats->FontDataCacheBytes, FontBytes);
        FQVDebugStats::Store(Stats->FontAtlasTotalGlyphs, MaxGlyphs);
    }
}

int32 FQuorvinFontAtlas::UpdateFontSize(int32 InFontSize, float Scale)
{
    FQVFreeTypeFace* Face = GetDefaultFace();
    if (Face == nullptr || !Face->IsValid())
    {
        QVLogUtils::Error(TEXT("FQuorvinFontAtles::UpdateFontSize() :: No fonts are loaded."));
        // With no fonts, the size is left untouched and 1 is returned.
        return 1;
    }
    FontScale = Scale;
    const FIntPoint PreviousCellSize = GetCellSize();

    FontSize = FMath::Clamp(InFontSize, MinFontSize, MaxFontSize);
    bool bShrinking = false;
    // Each pass moves the size by one; the search stops at the size limits rather than leaving
    // them, so the result is always a usable size.
    const auto StepSize = [this](int32 Step)
    {
        const int32 Next = FontSize + Step;
        if (Next < MinFontSize || Next > MaxFontSize)
        {
            return false;
        }
        FontSize = Next;
        return true;
    };
    for (int32 Pass = 0; Pass < MaxFontSizeSearchSteps; ++Pass)
    {
        // Points are turned into pixels at 4/3; for example, size 12 at scale 1 gives 16.0000008,
        // which truncates to 16.
        PixelSize = (int32)((float)FontSize * FontScale * 1.3333334f);
        // The face is resized only when the pixel size changes. A zero return means success, and
        // the metrics are reread only then.
        if (PixelSize != Face->CharSize && SetFaceCharSize(Face->Face, PixelSize) == 0)
        {
            Face->CharSize = PixelSize;
            Face->UpdateMetrics();
        }
        GlyphSize = FIntPoint(Face->Width, Face->Height);
        Descender = Face->Descender;
        const int32 W = GlyphSize.X;
        const int32 H = GlyphSize.Y;

        // With a forced cell size, the search steps down while the glyph is too big and up while
        // it is smaller. Once it has shrunk it never grows again, so it stops at the first size
        // that fits instead of swinging back and forth. For example, with a forced 10 by 20 cell,
        // an 11 by 22 glyph shrinks, and a 9 by 18 glyph on the next pass ends the search.
        if (bForceCellSize)
        {
            if (W == ForcedCellSize.X && H == ForcedCellSize.Y)
            {
                break;
            }
            if (W > ForcedCellSize.X || H > ForcedCellSize.Y)
            {
                bShrinking = true;
                if (!StepSize(-1))
                {
                    break;
                }
                continue;
            }
            if (bShrinking || !StepSize(+1))
            {
                break;
            }
            continue;
        }

        // Otherwise the size grows until the glyph meets the minimum cell, and shrinks while
        // either side is wider than one page.
        if (W < MinimumCellSize.X || H < MinimumCellSize.Y)
        {
            if (!StepSize(+1))
            {
                break;
            }
            continue;
        }
        if (W > MaxPageDimension || H > MaxPageDimension)
        {
            if (!StepSize(-1))
            {
                break;
            }
            continue;
        }
        if (bForceCellAspectRatio && CellAspectRatio > 0.0f)
        {
            // AspectCellSize is refreshed only here; GetCellSize reads it while the forced ratio
            // is on.
            AspectCellSize = QVFontUtils::ComputeAspectCellSize(W, H, CellAspectRatio, MaximumCellSize);
        }
        break;
    }
    PixelSize = FMath::Clamp(PixelSize, MinFontSize, MaxFontSize);

    // The pages are cut for the old cell size, so a changed cell makes them unusable and they are
    // dropped.
    if (GetCellSize() != PreviousCellSize)
    {
        Reset();
    }
    return FontSize;
}

FIntPoint QVFontUtils::ComputeAspectCellSize(int32 GlyphWidth, int32 GlyphHeight, float Ratio, const FIntPoint& Limit)
{
    // Sizes are worked out in 64 bits and kept within Limit, so a very small or very large ratio
    // cannot overflow or give a cell beyond the largest one allowed.
    const auto Fit = [](double Value, int32 Max) { return (int32)FMath::Clamp(Value, 1.0, (double)FMath::Max(Max, 1)); };
    // When the cell is wider than tall, the glyph height is kept and the width is scaled; for
    // example, height 16 at ratio 1.5 gives 24 by 16.
    if (Ratio > 1.0f)
    {
        return FIntPoint(Fit((double)GlyphHeight * Ratio, Limit.X), Fit(GlyphHeight, Limit.Y));
    }
    int64 Width = GlyphWidth;
    int64 Height = (int64)FMath::Min((double)GlyphWidth / Ratio, (double)MAX_int32);
    // Otherwise the width grows one pixel at a time until the height it implies reaches the glyph
    // height. For example, width 6, height 16 and ratio 0.4 give 15, then width 7 gives 17, so the
    // cell is 7 by 17.
    while (Height < GlyphHeight && Width < Limit.X)
    {
        ++Width;
        Height = (int64)FMath::Min((double)Width * (1.0 / Ratio), (double)MAX_int32);
    }
    return FIntPoint(Fit((double)Width, Limit.X), Fit((double)Height, Limit.Y));
}

FIntPoint QVFontUtils::ClampCellSize(const FIntPoint& Size, const FIntPoint& Minimum, const FIntPoint& Maximum)
{
    // The minimum is tested first, so it wins if the bounds ever cross.
    const auto ClampSide = [](int32 Value, int32 Min, int32 Max) { return Value < Min ? Min : FMath::Min(Value, Max); };
    return FIntPoint(ClampSide(Size.X, Minimum.X, Maximum.X), ClampSide(Size.Y, Minimum.Y, Maximum.Y));
}

FIntPoint FQuorvinFontAtlas::GetCellSize() const
{
    FIntPoint Size;
    // The forced size wins over the aspect cell, which wins over the glyph box plus the
    // adjustment; for example, 8 by 16 with an adjustment of (1, 2) gives 9 by 18. The result is
    // then clamped.
    if (bForceCellSize)
    {
        Size = ForcedCellSize;
    }
    else if (bForceCellAspectRatio)
    {
        Size = AspectCellSize;
    }
    else
    {
        Size = GlyphSize + CellSizeAdjust;
    }
    return QVFontUtils::ClampCellSize(Size, MinimumCellSize, MaximumCellSize);
}

FQVFreeTypeFace* FQuorvinFontAtlas::GetDefaultFace()
{
    if (FQVFreeTypeFace* Default = FontFaces.Find(DefaultFontName))
    {
        return Default;
    }
    // Without a DEFAULT face, the first font in FontOrder stands in; with no fonts, the result is
    // null.
    return FontOrder.Num() > 0 ? FontFaces.Find(FontOrder[0]) : nullptr;
}

FQVFreeTypeFace* FQuorvinFontAtlas::FindFaceForGlyph(uint32 Code, const FName& FontName)
{
    const auto Qualifies = [Code](FQVFreeTypeFace* Face)
    { return Face != nullptr && Face->Face != nullptr && FT_Get_Char_Index(Face->Face, Code) != 0; };

    // Candidates are tried in this order: a sub-font whose range holds the code, then the
    // requested font, then every font in FontOrder when style fallback is on. Ranges are checked
    // only for codes that fit an int32.
    if (Code <= (uint32)MAX_int32)
    {
        for (const auto& Entry : SubFontRanges)
        {
            if (Entry.Key.Contains((int32)Code))
            {
                FQVFreeTypeFace* Face = FontFaces.Find(Entry.Value);
                if (Qualifies(Face))
                {
                    return Face;
                }
            }
        }
    }
    if (FQVFreeTypeFace* Face = FontFaces.Find(FontName); Qualifies(Face))
    {
        return Face;
    }
    if (bEnableStyleFallback)
    {
        for (const FName& Name : FontOrder)
        {
            if (FQVFreeTypeFace* Face = FontFaces.Find(Name); Qualifies(Face))
            {
                return Face;
            }
        }
    }
    return nullptr;
}

bool FQuorvinFontAtlas::AddGlyph(const FQVGlyphKey& Key, const TSet<FQVGlyphKey>& GlyphsInUse, bool bSkipKnown)
{
    if (bSkipKnown)
    {
        // Known keys are skipped, so a batch neither renders a glyph twice nor retries one that
        // failed before the next Reset.
        if (FailedGlyphs.Contains(Key))
        {
            return false;
        }
        for (const FQVFontAtlasPage& Page : Pages)
        {
            if (Page.GetGlyphKeys().Contains(Key))
            {
                return false;
            }
        }
    }
    const int32 CellW = GetCellWidth();
    const int32 CellH = GetCellHeight();

    uint32 Code = Key.Code;
    // The first override set that maps the code to something else wins; an identity mapping lets
    // later sets try. Failures are still recorded under the original key.
    for (const FQuorvinGlyphOverrides& Overrides : GlyphOverrides)
    {
        if (const int32* Mapped = Overrides.GlyphCodeMap.Find((int32)Key.Code); Mapped != nullptr && (uint32)*Mapped != Key.Code)
        {
            Code = (uint32)*Mapped;
            break;
        }
    }

    FQVFreeTypeFace* Face = FindFaceForGlyph(Code, Key.FontName);
    if (Face == nullptr || !Face->IsValid())
    {
        // A key is recorded as failed so that it is not searched again until Reset clears the
        // list.
        FailedGlyphs.Add(Key);
        return false;
    }
    // Fitted to the cell and rendered; the face keeps the size it is scaled to.
    const FT_GlyphSlot Slot = Face->LoadAndRenderGlyph(Code, FIntPoint(CellW, CellH), false);
    // The face is fitted to the cell before rendering, so the slot's metrics belong to the fitted
    // size.
    if (Slot == nullptr)
    {
        FailedGlyphs.Add(Key);
        return false;
    }

    // The bitmap is read with its own pitch and pixel mode into one coverage byte per pixel.
    TArray<uint8> Coverage;
    int32 BitmapWidth = 0;
    int32 BitmapRows = 0;
    FQVGlyphBitmapView Bitmap;
    Bitmap.Buffer = Slot->bitmap.buffer;
    Bitmap.Width = (int32)Slot->bitmap.width;
    Bitmap.Rows = (int32)Slot->bitmap.rows;
    Bitmap.Pitch = Slot->bitmap.pitch;
    Bitmap.PixelMode = (EQVGlyphPixelMode)Slot->bitmap.pixel_mode;
    Bitmap.NumGrays = Slot->bitmap.num_grays;
    QVGlyphBitmap::ToCoverage(Bitmap, Coverage, BitmapWidth, BitmapRows);

    // With centering on, half the spare width is added; for example, a 6-pixel bitmap in a
    // 10-pixel cell moves 2 to the right.
    int32 OffsetX = Slot->bitmap_left + GlyphAlignmentAdjust.X;
    if (bCenterGlyphsInTermCells && BitmapWidth < CellW)
    {
        OffsetX += (CellW - BitmapWidth) / 2;
    }
    // The baseline lies the fitted face's height plus its (negative) descender below the top of
    // the slot; for the main face at its own size that is GlyphSize.Y + Descender.
    const int32 OffsetY = Face->Descender - Slot->bitmap_top + GlyphAlignmentAdjust.Y + Face->Height;

    bool bAdded = false;
    FQVFontAtlasPage* Page = FindOrPreparePage(Key, GlyphsInUse);
    if (Page == nullptr)
    {
        QVLogUtils::Error(TEXT("FQuorvinFontAtlas::AddGlyph() :: Font Atlas cannot fit glyph."));
    }
    else
    {
        bAdded = Page->AddGlyph(Key, BitmapWidth, BitmapRows, OffsetX, OffsetY,
                                Coverage.Num() > 0 ? Coverage.GetData() : nullptr, false);
    }
    // OR-ed in, so a later failed add never clears a change already made.
    bAtlasChanged |= bAdded;
    if (Stats.IsValid())
    {
        FIntPoint Capacity = FQVDebugStats::Load(Stats->FontAtlasCapacity);
        // X holds the slots in use; UpdatePageStats sets Y, the total slots.
        Capacity.X = GetTotalCapacity() - GetTotalFreeSlots();
        FQVDebugStats::Store(Stats->FontAtlasCapacity, Capacity);
    }
    return bAdded;
}

bool FQuorvinFontAtlas::AddGlyphs(const TSet<FQVGlyphKey>& Keys)
{
    bool bAnyAdded = false;
    for (const FQVGlyphKey& Key : Keys)
    {
        // The whole batch is passed as the glyphs in use, so that PrepareSlot can see the other
        // keys of the batch when it picks a slot.
        bAnyAdded |= AddGlyph(Key, Keys, true);
    }
    return bAnyAdded;
}

FQVFontAtlasPage* FQuorvinFontAtlas::FindOrPreparePage(const FQVGlyphKey& Key, const TSet<FQVGlyphKey>& GlyphsInUse)
{
    // Order of attempts: a page with a free slot, then a new page, then recycling. AreAllPagesFull
    // counts pages, so AddPage may still refuse a page for lack of budget.
    if (!AreAllPagesFull())
    {
        for (FQVFontAtlasPage& Page : Pages)
        {
            if (!Page.IsFull() && Page.PrepareSlot(Key, GlyphsInUse))
            {
                return &Page;
            }
        }
        FQVFontAtlasPage* NewPage = AddPage();
        if (NewPage != nullptr && NewPage->PrepareSlot(Key, GlyphsInUse))
        {
            return NewPage;
        }
    }
    // No free slot and no room for another page, whether the twelve pages are made or the budget
    // allows fewer: a slot of a glyph that is not on screen is recycled.
    return RecycleSlot(Key, GlyphsInUse);
}

FQVFontAtlasPage* FQuorvinFontAtlas::RecycleSlot(const FQVGlyphKey& Key, const TSet<FQVGlyphKey>& GlyphsInUse)
{
    if (Pages.Num() == 0)
    {
        return nullptr;
    }
    // RecyclePageIndex persists between calls, so recycling rotates over the pages; an index left
    // past the end wraps to 0 here.
    if (RecyclePageIndex < 0 || RecyclePageIndex >= Pages.Num())
    {
        RecyclePageIndex = 0;
    }
    const int32 StartIndex = RecyclePageIndex;
    // Each page is tried once from the start index; if none yields a slot, the result is null.
    while (!Pages[RecyclePageIndex].PrepareSlot(Key, GlyphsInUse))
    {
        RecyclePageIndex = (RecyclePageIndex + 1) % Pages.Num();
        if (RecyclePageIndex == StartIndex)
        {
            return nullptr;
        }
    }
    FQVFontAtlasPage& Page = Pages[RecyclePageIndex];
    // When the page's cursor reaches its last slot, the next call starts on the next page.
    if (Page.GetCursor() == FIntPoint(Page.GetNumColumns() - 1, Page.GetNumRows() - 1))
    {
        ++RecyclePageIndex;
    }
    return &Page;
}

FQVFontAtlasPage* FQuorvinFontAtlas::AddPage()
{
    const int32 CellW = GetCellWidth();
    const int32 CellH = GetCellHeight();
    if (Pages.Num() >= MaxPages || CellW < 1 || CellH < 1)
    {
        return nullptr;
    }
    const int32 MaxCols = MaxPageDimension / CellW;
    const int32 MaxRows = MaxPageDimension / CellH;
    const int64 SlotBytes = (int64)CellW * CellH * 4;
    if (MaxCols < 1 || MaxRows < 1 || SlotBytes < 1)
    {
        return nullptr;
    }
    // Slots are capped by the budget and by the glyph count; for example, a 4194304-byte budget
    // with 8 by 16 cells (512 bytes each) allows 8192 slots, so 3000 glyphs cap it at 3000. With
    // no glyphs, no page is made.
    const int32 TotalSlots = (int32)FMath::Min((int64)MaxBytes / SlotBytes, (int64)MaxGlyphs);
    const int32 PageSlots = FMath::Max(TotalSlots / MaxPages, 1);
    // A page is refused when the pages made so far plus this one would need more slots than
    // TotalSlots.
    if ((int64)(Pages.Num() + 1) * PageSlots > TotalSlots)
    {
        return nullptr;
    }

    // The grid starts near the square root of the slots, stretched to the page's shape; for
    // example, a square page and 250 slots give 15 by 15, which the loop then grows.
    const float Aspect = (float)MaxCols / (float)MaxRows;
    const float Root = std::sqrt((float)PageSlots);
    int32 Cols = FMath::Clamp((int32)(Aspect * Root), 1, MaxCols);
    int32 Rows = FMath::Clamp((int32)(Root / Aspect), 1, MaxRows);
    // Grow the grid to hold a twelfth of the useful slots; a step past that is only taken while
    // twelve pages of the grown size still fit the budget.
    const auto TwelvePagesBytes = [CellW, CellH](int64 Columns, int64 NumRows)
    { return Columns * CellW * BytesPerPixelAllPages * CellH * NumRows; };
    // Columns grow before rows. A step that overshoots PageSlots is taken only while MaxPages
    // pages of the grown grid still fit the budget.
    while (Cols * Rows < PageSlots)
    {
        if (Cols < MaxCols)
        {
            if ((Cols + 1) * Rows > PageSlots && TwelvePagesBytes(Cols + 1, Rows) > MaxBytes)
            {
                break;
            }
            ++Cols;
            if (Rows >= MaxRows)
            {
                continue;
            }
        }
        if (Cols >= MaxCols && Rows >= MaxRows)
        {
            break;
        }
        if ((Rows + 1) * Cols > PageSlots && TwelvePagesBytes(Cols, Rows + 1) > MaxBytes)
        {
            break;
        }
        ++Rows;
    }

    // The page is sized in pixels from its grid and takes its index from its position in Pages.
    Pages.Emplace(Cols * CellW, Rows * CellH, CellW, CellH, Pages.Num());
    // A page whose pixel buffer could not be made is removed again, and the caller gets null.
    if (!Pages.Last().GetPixelBuffer().IsValid())
    {
        Pages.RemoveAt(Pages.Num() - 1);
        return nullptr;
    }
    UpdatePageStats();
    return &Pages.Last();
}

void FQuorvinFontAtlas::UpdatePageStats()
{
    if (!Stats.IsValid())
    {
        return;
    }
    int64 PageBytes = 0;
    for (const FQVFontAtlasPage& Page : Pages)
    {
        if (const TSharedPtr<FQVPixelBuffer>& Buffer = Page.GetPixelBuffer())
        {
            PageBytes += (int64)Buffer->Width * Buffer->Height * 4;
        }
    }
    FQVDebugStats::Store(Stats->FontAtlasNumPages, Pages.Num());
    FQVDebugStats::Store(Stats->FontAtlasMegabytes, (float)(PageBytes / 1048576));
    FIntPoint Capacity = FQVDebugStats::Load(Stats->FontAtlasCapacity);
    Capacity.Y = GetTotalCapacity();
    FQVDebugStats::Store(Stats->FontAtlasCapacity, Capacity);
}

const FQVAtlasGlyph* FQuorvinFontAtlas::FindGlyph(const FQVGlyphKey& Key) const
{
    // A failed key returns null without scanning the pages.
    if (FailedGlyphs.Contains(Key))
    {
        return nullptr;
    }
    for (const FQVFontAtlasPage& Page : Pages)
    {
        if (const FQVAtlasGlyph* Entry = Page.FindGlyph(Key))
        {
            return Entry;
        }
    }
    return nullptr;
}

void FQuorvinFontAtlas::Reset()
{
    Pages.Empty();
    FailedGlyphs.Empty();
    // Codes 0 and 32 of the default font count as failed from the start, so they never take a
    // slot, and FindGlyph returns null for them.
    FailedGlyphs.Add(FQVGlyphKey(0, DefaultFontName));
    FailedGlyphs.Add(FQVGlyphKey(32, DefaultFontName));
    // Set because every page was dropped.
    bAtlasChanged = true;
    if (Stats.IsValid())
    {
        FQVDebugStats::Store(Stats->FontAtlasNumPages, 0);
        FQVDebugStats::Store(Stats->FontAtlasMegabytes, 0.0f);
        FQVDebugStats::Store(Stats->FontAtlasCapacity, FIntPoint(0, 0));
    }
}

TArray<TSharedPtr<FQVPixelBuffer>> FQuorvinFontAtlas::GetPageBufferCopies() const
{
    TArray<TSharedPtr<FQVPixelBuffer>> Copies;
    for (const FQVFontAtlasPage& Page : Pages)
    {
        if (const TSharedPtr<FQVPixelBuffer>& Buffer = Page.GetPixelBuffer())
        {
            // Each entry is a new buffer built from the page's buffer, not a pointer to the page's
            // own buffer.
            Copies.Add(MakeShared<FQVPixelBuffer>(*Buffer));
        }
    }
    return Copies;
}

int32 FQuorvinFontAtlas::GetTotalCapacity() const
{
    int32 Total = 0;
    for (const FQVFontAtlasPage& Page : Pages)
    {
        Total += Page.GetNumSlots();
    }
    return FMath::Max(Total, 0);
}

int32 FQuorvinFontAtlas::GetTotalFreeSlots() const
{
    int32 Total = 0;
    for (const FQVFontAtlasPage& Page : Pages)
    {
        Total += Page.GetNumFreeSlots();
    }
    return FMath::Max(Total, 0);
}

bool FQuorvinFontAtlas::AreAllPagesFull() const
{
    // With fewer pages than MaxPages, this reports not full, even if every existing page is full.
    if (Pages.Num() < MaxPages)
    {
        return false;
    }
    for (const FQVFontAtlasPage& Page : Pages)
    {
        if (!Page.IsFull())
        {
            return false;
        }
    }
    return true;
}

int32 FQuorvinFontAtlas::GetTotalGlyphKeys() const
{
    int32 Total = 0;
    for (const FQVFontAtlasPage& Page : Pages)
    {
        Total += Page.GetGlyphKeys().Num();
    }
    return Total;
}
