/*
 * Checks FQuorvinFontAtlas against the plugin's default font. It covers loading a face through a
 * theme and sizing cells from the theme's rules. It then checks rasterising glyphs into cell-sized
 * slots on pixel pages and recycling slots of glyphs missing from the caller's in-use set once the
 * memory budget is spent. The remaining checks cover placing glyphs on the baseline, reporting
 * font load errors to a hooked console listener, routing characters to sub-typefaces and listing
 * glyphs as dump lines. Every atlas is given UpdateSettings before UpdateFontSize. SlotInk and
 * RenderDirectly measure a slot's alpha and a plain FreeType render, so the two can be compared.
 */
#include "CellBuffer/QVCellSizeRules.h"
#include "CellBuffer/QVGlyphDump.h"
#include "CellBuffer/QVPixelBuffer.h"
#include "CellBuffer/QuorvinFontAtlas.h"
#include "Debug/QVDebugStats.h"
#include "Engine/AssetLoading.h"
#include "Engine/DataTable.h"
#include "Engine/Font.h"
#include "Themes/QuorvinTheme.h"

#include "Async/TaskGraphInterfaces.h"
#include "Common/QvScopedTempDir.h"
#include "Containers/StringConv.h"
#include "EngineLoop.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Logging/LogCapture.h"
#include "Support/QVRecordingScreenObject.h"
#include "Utils/QuorvinConsole.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
const FString ContentDir = FString(QV_CONTENT_DIR);
const FString MonoPath = ContentDir + TEXT("/Fonts/DejaVuSansMono.ttf");
const FName DefaultName(TEXT("DEFAULT"));

// The content directory must be set before LoadObject so that the /Quorvin package path resolves
// to the shipped asset.
UFont* LoadDefaultFont()
{
    FContentMount::SetContentDir(ContentDir);
    return LoadObject<UFont>(nullptr, TEXT("/Quorvin/Fonts/QuorvinDefaultFont.QuorvinDefaultFont"));
}

// An atlas set up from a theme with the plugin's default font.
class FQVFontAtlasTest : public ::testing::Test
{
protected:
    // Atlas.Stats shares the fixture's Stats object, so tests can read the counters the atlas
    // updates. The ASSERT ends only SetUp, and gtest then skips the test body.
    void SetUp() override
    {
        Theme.Font = LoadDefaultFont();
        ASSERT_NE(Theme.Font, nullptr);
        Atlas.Stats = Stats;
    }

    // Settings go in first and the size second; the size is computed from the theme's cell rules
    // at a scale of 1.0.
    void Apply(int32 FontSize = 14)
    {
        Atlas.UpdateSettings(Theme);
        Atlas.UpdateFontSize(FontSize, 1.0f);
    }

    // Renders Count visible glyphs (box drawing, printable ASCII, geometric shapes), all kept
    // in use. The block elements U+2580..U+259F are left for the tests.
    void AddInUse(int32 Count)
    {
        TArray<uint32> Codes;
        for (uint32 Code = 0x2500; Code <= 0x257F; ++Code)
        {
            Codes.Add(Code);
        }
        for (uint32 Code = 33; Code <= 126; ++Code)
        {
            Codes.Add(Code);
        }
        for (uint32 Code = 0x25A0; Code <= 0x25FF; ++Code)
        {
            Codes.Add(Code);
        }
        for (const uint32 Code : Codes)
        {
            if (Count == 0)
            {
                return;
            }
            const FQVGlyphKey Key(Code, DefaultName);
            InUse.Add(Key);
            // An ASSERT inside this void helper leaves only the helper; the calling test carries
            // on unless it checks HasFatalFailure.
            ASSERT_TRUE(Atlas.AddGlyph(Key, InUse, true)) << Code;
            --Count;
        }
    }

    FQuorvinTheme Theme;
    TSharedPtr<FQVDebugStats> Stats = MakeShared<FQVDebugStats>();
    FQuorvinFontAtlas Atlas;
    TSet<FQVGlyphKey> InUse;
};

// Where a glyph's ink lies in its slot (slot pixels) and how much coverage it holds in total.
struct FInk
{
    int64 Sum = 0;
    // The starting bounds mark an empty slot: MaxX and MaxY stay -1 and the minimums stay INT_MAX
    // when no pixel has alpha.
    int32 MinX = INT_MAX;
    int32 MinY = INT_MAX;
    int32 MaxX = -1;
    int32 MaxY = -1;
};

// Coordinates in the result are relative to the slot's top-left corner, not the page's. A glyph
// absent from the atlas records a failure and returns the empty FInk.
FInk SlotInk(const FQuorvinFontAtlas& Atlas, const FQVGlyphKey& Key)
{
    FInk Ink;
    const FQVAtlasGlyph* Entry = Atlas.FindGlyph(Key);
    if (Entry == nullptr)
    {
        ADD_FAILURE() << "glyph " << Key.Code << " is not in the atlas";
        return Ink;
    }
    const FQVPixelBuffer& Page = *Atlas.GetPages()[Entry->PageIndex].GetPixelBuffer();
    for (int32 Y = 0; Y < Entry->Height; ++Y)
    {
        for (int32 X = 0; X < Entry->Width; ++X)
        {
            // Pages are 4 bytes per pixel with alpha last. For example, on an 80-wide page, pixel
            // (1, 2) of a slot at (16, 0) is byte ((0 + 2) * 80 + 16 + 1) * 4 + 3 = 711.
            const uint8 Alpha = Page.GetData()[((Entry->Y + Y) * Page.Width + Entry->X + X) * 4 + 3];
            if (Alpha != 0)
            {
                Ink.Sum += Alpha;
                Ink.MinX = FMath::Min(Ink.MinX, X);
                Ink.MinY = FMath::Min(Ink.MinY, Y);
                Ink.MaxX = FMath::Max(Ink.MaxX, X);
                Ink.MaxY = FMath::Max(Ink.MaxY, Y);
            }
        }
    }
    return Ink;
}

// Code rendered straight through FreeType by Face at its current size: its total coverage and its
// bitmap width.
struct FRendered
{
    int64 Sum = 0;
    int32 Width = 0;
};

// The face is used at whatever size the atlas last set on it, so the sum equals the slot's ink
// exactly when the atlas drew the whole glyph.
FRendered RenderDirectly(const FQVFreeTypeFace& Face, uint32 Code)
{
    FRendered Rendered;
    if (FT_Load_Char(Face.Face, Code, FT_LOAD_DEFAULT) != 0 ||
        FT_Render_Glyph(Face.Face->glyph, FT_RENDER_MODE_NORMAL) != 0)
    {
        ADD_FAILURE() << "FreeType could not render " << Code;
        return Rendered;
    }
    const FT_Bitmap& Bitmap = Face.Face->glyph->bitmap;
    EXPECT_EQ(Bitmap.pixel_mode, FT_PIXEL_MODE_GRAY);
    Rendered.Width = int32(Bitmap.width);
    for (uint32 Row = 0; Row < Bitmap.rows; ++Row)
    {
        for (uint32 Column = 0; Column < Bitmap.width; ++Column)
        {
            // Rows are stepped by pitch, not by width, because FreeType may pad each row; the
            // gray-mode check above makes one byte per pixel.
            Rendered.Sum += Bitmap.buffer[Row * Bitmap.pitch + Column];
        }
    }
    return Rendered;
}

// A 16 x 16 cell and the smallest budget: 256 useful slots, 21 per page, pages of 5 x 4 slots.
class FQVSmallAtlasTest : public FQVFontAtlasTest
{
protected:
    // A forced 16 x 16 cell costs 16 * 16 * 4 = 1024 bytes a slot, and 0.25 MB is 262144 bytes.
    // The checks below show pages of 5 x 4 slots, 80 x 64 pixels, with twelve pages filling the
    // atlas.
    void SetUp() override
    {
        FQVFontAtlasTest::SetUp();
        Theme.bForceCellSize = true;
        Theme.ForcedCellSize = FIntPoint(16, 16);
        Theme.FontAtlasMaxSizeMegabytes = 0.25f;
        Apply();
        ASSERT_EQ(Atlas.GetCellSize(), FIntPoint(16, 16));
    }
};
} // namespace

TEST_F(FQVFontAtlasTest, MainFontLoadsAndReportsCellMetrics)
{
    Apply(14);
    ASSERT_TRUE(Atlas.GetLibrary() != nullptr);
    ASSERT_EQ(Atlas.GetFontOrder().Num(), 1);
    EXPECT_EQ(Atlas.GetFontOrder()[0], DefaultName);
    const FQVFreeTypeFace* Face = Atlas.FindFace(DefaultName);
    ASSERT_NE(Face, nullptr);
    EXPECT_TRUE(Face->IsValid());
    EXPECT_TRUE(Face->bIsMonospaced);
    EXPECT_EQ(Face->FileName, TEXT("DejaVuSansMono.ttf"));

    // 14 points at 4/3 pixels per point; the cell is the face's advance and line height.
    EXPECT_EQ(Atlas.GetFontSize(), 14);
    // 14 points times 4/3 is 18.67 pixels, which comes out as 18.
    EXPECT_EQ(Atlas.GetPixelSize(), 18);
    EXPECT_EQ(Face->CharSize, 18);
    EXPECT_EQ(Atlas.GetGlyphSize(), FIntPoint(Face->Width, Face->Height));
    EXPECT_EQ(Atlas.GetCellSize(), Atlas.GetGlyphSize());
    EXPECT_GT(Face->Height, Face->Width);
    EXPECT_LT(Atlas.GetDescender(), 0);
    EXPECT_GT(Atlas.GetMaxGlyphs(), 3000);
    EXPECT_EQ(Stats->FontAtlasTotalGlyphs, Atlas.GetMaxGlyphs());
    EXPECT_EQ(Stats->FontDataCacheBytes, Face->GetFontDataSize());
    // The default theme's budget is 192 MB, or 192 * 1048576 bytes.
    EXPECT_EQ(Atlas.GetMaxBytes(), 192 * 1048576);
}

TEST_F(FQVFontAtlasTest, GlyphRasterisesIntoCellSizedSlotOnce)
{
    Apply(14);
    const FIntPoint Cell = Atlas.GetCellSize();
    const FQVGlyphKey KeyA(uint32('A'), DefaultName);
    // Cleared first, so that the flag can only be true below if this AddGlyph set it.
    Atlas.bAtlasChanged = false;
    ASSERT_TRUE(Atlas.AddGlyph(KeyA, InUse, true));
    EXPECT_TRUE(Atlas.bAtlasChanged);
    // Adding a key that is already present returns false, and no second slot is taken.
    EXPECT_FALSE(Atlas.AddGlyph(KeyA, InUse, true)) << "a known glyph is not rendered again";

    const FQVAtlasGlyph* Entry = Atlas.FindGlyph(KeyA);
    ASSERT_NE(Entry, nullptr);
    EXPECT_EQ(Entry->GlyphCode, int32('A'));
    EXPECT_EQ(Entry->X, 0);
    EXPECT_EQ(Entry->Y, 0);
    EXPECT_EQ(Entry->Width, Cell.X);
    EXPECT_EQ(Entry->Height, Cell.Y);
    EXPECT_EQ(Entry->PageIndex, 0);
    EXPECT_EQ(Entry->bUseActualColor, 0);

    // White pixels with coverage in alpha, all inside the first slot.
    ASSERT_EQ(Atlas.GetPages().Num(), 1);
    const TSharedPtr<FQVPixelBuffer>& Page = Atlas.GetPages()[0].GetPixelBuffer();
    int32 Covered = 0;
    for (int32 Y = 0; Y < Page->Height; ++Y)
    {
        for (int32 X = 0; X < Page->Width; ++X)
        {
            const uint8* Pixel = Page->GetData() + (Y * Page->Width + X) * 4;
            // Transparent pixels are skipped. Every covered pixel must be white and lie in the
            // first cell, with the glyph's shape carried only by alpha.
            if (Pixel[3] == 0)
            {
                continue;
            }
            ++Covered;
            EXPECT_TRUE(X < Cell.X && Y < Cell.Y) << X << "," << Y;
            EXPECT_EQ(Pixel[0], 255);
            EXPECT_EQ(Pixel[1], 255);
            EXPECT_EQ(Pixel[2], 255);
        }
    }
    // More covered pixels than one cell width is a loose sign that a real letter was drawn.
    EXPECT_GT(Covered, Cell.X);

    // The next glyph takes the next slot to the right.
    const FQVGlyphKey KeyB(uint32('B'), DefaultName);
    ASSERT_TRUE(Atlas.AddGlyph(KeyB, InUse, true));
    EXPECT_EQ(Atlas.FindGlyph(KeyB)->X, Cell.X);
    EXPECT_EQ(Atlas.FindGlyph(KeyB)->Y, 0);
    // The stats report glyphs held in X (2 after 'A' and 'B') and total slot capacity in Y.
    EXPECT_EQ(Stats->FontAtlasCapacity.X, 2);
    EXPECT_EQ(Stats->FontAtlasCapacity.Y, Atlas.GetTotalCapacity());
    EXPECT_EQ(Stats->FontAtlasNumPages, 1);

    // A copy of the pages is deep.
    TArray<TSharedPtr<FQVPixelBuffer>> Copies = Atlas.GetPageBufferCopies();
    ASSERT_EQ(Copies.Num(), 1);
    // Different data pointers with equal bytes show that the copies own their own pixels.
    EXPECT_NE(Copies[0]->GetData(), Page->GetData());
    EXPECT_EQ(0, std::memcmp(Copies[0]->GetData(), Page->GetData(), Page->DataSize));
}

TEST_F(FQVFontAtlasTest, SpacesAndMissingGlyphsAreNotRendered)
{
    Apply(14);
    // A space renders nothing and returns false. Code 0 is reported as failed without having been
    // added.
    EXPECT_FALSE(Atlas.AddGlyph(FQVGlyphKey(32, DefaultName), InUse, true));
    EXPECT_TRUE(Atlas.IsGlyphFailed(FQVGlyphKey(0, DefaultName)));

    // A code no font has fails once and is remembered.
    const FQVGlyphKey Missing(0x10FFF0, DefaultName);
    EXPECT_FALSE(Atlas.AddGlyph(Missing, InUse, true));
    EXPECT_TRUE(Atlas.IsGlyphFailed(Missing));
    EXPECT_EQ(Atlas.FindGlyph(Missing), nullptr);

    // A space in another font name falls back to the main face, renders nothing and is not
    // marked failed; the slot stays prepared for the next glyph.
    const FQVGlyphKey OtherSpace(32, FName(TEXT("Other")));
    // The unknown font name "Other" falls back to the main face; the space is treated as blank,
    // not as a failure.
    EXPECT_FALSE(Atlas.AddGlyph(OtherSpace, InUse, true));
    EXPECT_FALSE(Atlas.IsGlyphFailed(OtherSpace));
    ASSERT_TRUE(Atlas.AddGlyph(FQVGlyphKey('x', DefaultName), InUse, true));
    // 'x' landing at X = 0 shows that neither the space nor the missing code used up the first
    // slot.
    EXPECT_EQ(Atlas.FindGlyph(FQVGlyphKey('x', DefaultName))->X, 0);
}

TEST_F(FQVSmallAtlasTest, PagesAreSizedFromTheBudget)
{
    AddInUse(1);
    ASSERT_EQ(Atlas.GetPages().Num(), 1);
    const FQVFontAtlasPage& Page = Atlas.GetPages()[0];
    EXPECT_EQ(Page.GetNumColumns(), 5);
    EXPECT_EQ(Page.GetNumRows(), 4);
    EXPECT_EQ(Page.GetPixelBuffer()->Width, 80);
    EXPECT_EQ(Page.GetPixelBuffer()->Height, 64);
    EXPECT_EQ(Atlas.GetMaxBytes(), 262144);
}

TEST_F(FQVSmallAtlasTest, FullAtlasNeverEvictsGlyphsInUse)
{
    // 240 glyphs fill all twelve pages of 20 slots, and every one is in InUse.
    AddInUse(12 * 20);
    ASSERT_EQ(Atlas.GetPages().Num(), 12);
    ASSERT_TRUE(Atlas.AreAllPagesFull());
    EXPECT_EQ(Stats->FontAtlasNumPages, 12);
    EXPECT_EQ(Stats->FontAtlasCapacity, FIntPoint(240, 240));

    FLogCapture Capture;
    const FQVGlyphKey Extra(0x2588, DefaultName); // full block
    // With every slot in use, the add fails and logs, but the key is not marked failed, so a later
    // frame can try it again once a slot is freed.
    EXPECT_FALSE(Atlas.AddGlyph(Extra, InUse, true));
    EXPECT_TRUE(Capture.Contains(TEXT("FQuorvinFontAtlas::AddGlyph() :: Font Atlas cannot fit glyph.")));
    EXPECT_FALSE(Atlas.IsGlyphFailed(Extra)) << "a glyph without room is tried again later";
    for (const FQVGlyphKey& Key : InUse)
    {
        EXPECT_NE(Atlas.FindGlyph(Key), nullptr) << Key.Code;
    }
}

TEST_F(FQVSmallAtlasTest, FullAtlasRecyclesSlotsOfGlyphsNoLongerShown)
{
    // Dropping a key from InUse is what makes its slot recyclable; the block then takes exactly
    // that slot on page 0.
    AddInUse(12 * 20);
    // The screen stops showing the first glyph of page 0 and one glyph of page 1.
    const FQVGlyphKey FirstOnPage0(0x2500, DefaultName);
    const FQVAtlasGlyph FirstEntry = *Atlas.FindGlyph(FirstOnPage0);
    ASSERT_EQ(FirstEntry.PageIndex, 0);
    InUse.Remove(FirstOnPage0);

    const FQVGlyphKey Block(0x2588, DefaultName);
    ASSERT_TRUE(Atlas.AddGlyph(Block, InUse, true));
    EXPECT_EQ(Atlas.FindGlyph(FirstOnPage0), nullptr) << "evicted";
    const FQVAtlasGlyph* BlockEntry = Atlas.FindGlyph(Block);
    ASSERT_NE(BlockEntry, nullptr);
    EXPECT_EQ(BlockEntry->PageIndex, 0);
    EXPECT_EQ(BlockEntry->X, FirstEntry.X);
    EXPECT_EQ(BlockEntry->Y, FirstEntry.Y);

    // The slot holds exactly what the block renders into an empty atlas: the old glyph was wiped.
    FQuorvinFontAtlas Fresh;
    Fresh.UpdateSettings(Theme);
    Fresh.UpdateFontSize(14, 1.0f);
    ASSERT_TRUE(Fresh.AddGlyph(Block, TSet<FQVGlyphKey>(), true));
    const TSharedPtr<FQVPixelBuffer>& Page = Atlas.GetPages()[0].GetPixelBuffer();
    const TSharedPtr<FQVPixelBuffer>& Reference = Fresh.GetPages()[0].GetPixelBuffer();
    for (int32 Y = 0; Y < 16; ++Y)
    {
        for (int32 X = 0; X < 16; ++X)
        {
            const uint8* Got = Page->GetData() + ((BlockEntry->Y + Y) * Page->Width + BlockEntry->X + X) * 4;
            const uint8* Want = Reference->GetData() + (Y * Reference->Width + X) * 4;
            EXPECT_EQ(0, std::memcmp(Got, Want, 4)) << X << "," << Y;
        }
    }

    // With every slot of page 0 in use again, the next free slot is found on a later page.
    InUse.Add(Block);
    // Page 0 is all in use again and pages 1 and 2 stay fully in use, so the search must pass them
    // and take the freed slot on page 3.
    const FQVGlyphKey OnPage3 = *Atlas.GetPages()[3].GetGlyphKeys().begin();
    InUse.Remove(OnPage3);
    const FQVGlyphKey Shade(0x2591, DefaultName);
    ASSERT_TRUE(Atlas.AddGlyph(Shade, InUse, true));
    EXPECT_EQ(Atlas.FindGlyph(Shade)->PageIndex, 3);
    EXPECT_EQ(Atlas.FindGlyph(OnPage3), nullptr);
}

TEST_F(FQVFontAtlasTest, SmallBudgetRecyclesSlotsOfGlyphsNoLongerShown)
{
    // 100 x 100 cells in 0.25 MB: six one-slot pages, fewer than twelve.
    Theme.bForceCellSize = true;
    Theme.ForcedCellSize = FIntPoint(100, 100);
    Theme.FontAtlasMaxSizeMegabytes = 0.25f;
    Apply();
    ASSERT_EQ(Atlas.GetCellSize(), FIntPoint(100, 100));

    FLogCapture Capture;
    for (uint32 Code = 'A'; Code <= 'Z'; ++Code)
    {
        EXPECT_TRUE(Atlas.AddGlyph(FQVGlyphKey(Code, DefaultName), TSet<FQVGlyphKey>(), true)) << char(Code);
    }
    EXPECT_FALSE(Capture.Contains(TEXT("Font Atlas cannot fit glyph.")));
    EXPECT_EQ(Atlas.GetPages().Num(), 6);
    EXPECT_EQ(Atlas.GetTotalCapacity(), 6);
    // The six newest are held; the older ones gave up their slots.
    for (uint32 Code = 'A'; Code <= 'Z'; ++Code)
    {
        // Feeding 26 letters through six slots leaves only the last six, U to Z.
        EXPECT_EQ(Atlas.FindGlyph(FQVGlyphKey(Code, DefaultName)) != nullptr, Code >= 'U') << char(Code);
    }

    // With those six on screen there is no slot to recycle: nothing is evicted.
    for (uint32 Code = 'U'; Code <= 'Z'; ++Code)
    {
        InUse.Add(FQVGlyphKey(Code, DefaultName));
    }
    // Once those six are in use there is no slot to take, so 'a' fails and is logged while U to Z
    // all stay.
    EXPECT_FALSE(Atlas.AddGlyph(FQVGlyphKey('a', DefaultName), InUse, true));
    EXPECT_TRUE(Capture.Contains(TEXT("FQuorvinFontAtlas::AddGlyph() :: Font Atlas cannot fit glyph.")));
    for (const FQVGlyphKey& Key : InUse)
    {
        EXPECT_NE(Atlas.FindGlyph(Key), nullptr) << char(Key.Code);
    }
}

TEST_F(FQVFontAtlasTest, GlyphsFitTheirCellWholeOnTheBaseline)
{
    // The shipped font in cells of several shapes: the glyph is scaled so that the face's cell
    // fits on both sides, and placed with the fitted face's metrics, so nothing is cut off.
    struct FCase
    {
        const char* Name;
        bool bForceCellSize;
        FIntPoint ForcedCellSize;
        FIntPoint CellSizeAdjust;
    };
    const FCase Cases[] = {
        {"natural 14 pt cell", false, FIntPoint(16, 16), FIntPoint(0, 0)},
        {"narrow forced cell", true, FIntPoint(10, 24), FIntPoint(0, 0)},
        {"wide forced cell", true, FIntPoint(24, 12), FIntPoint(0, 0)},
        {"cell grown by the adjustment", false, FIntPoint(16, 16), FIntPoint(6, 6)},
    };
    const uint32 FullBlock = 0x2588;
    // The same atlas is re-applied for each case, and InUse stays empty throughout.
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Theme.bForceCellSize = Case.bForceCellSize;
        Theme.ForcedCellSize = Case.ForcedCellSize;
        Theme.CellSizeAdjust = Case.CellSizeAdjust;
        Apply(14);
        const FIntPoint Cell = Atlas.GetCellSize();
        for (const uint32 Code : {uint32('M'), uint32('x'), uint32('g'), uint32('|'), FullBlock})
        {
            ASSERT_TRUE(Atlas.AddGlyph(FQVGlyphKey(Code, DefaultName), InUse, true)) << Code;
        }
        const FQVFreeTypeFace& Face = *Atlas.FindFace(DefaultName);
        // The fitted face's cell lies inside the terminal cell.
        EXPECT_LE(Face.Width, Cell.X);
        EXPECT_LE(Face.Height, Cell.Y);
        for (const uint32 Code : {uint32('M'), uint32('g'), uint32('|')})
        {
            SCOPED_TRACE(Code);
            // Equal sums between the slot and a direct FreeType render at the fitted size mean
            // that no pixel of the glyph fell outside the slot.
            EXPECT_EQ(SlotInk(Atlas, FQVGlyphKey(Code, DefaultName)).Sum, RenderDirectly(Face, Code).Sum)
                << "part of the glyph was cut off";
        }
        // The font draws the full block a little past its own cell box, so a sliver of it is
        // always cut; most of it stays (a glyph scaled past the cell lost about a third).
        EXPECT_GT(SlotInk(Atlas, FQVGlyphKey(FullBlock, DefaultName)).Sum * 10,
                  RenderDirectly(Face, FullBlock).Sum * 9);
        // 'M' and 'x' stand on one baseline, the fitted face's height plus its descender below
        // the top; 'g' reaches below it.
        const int32 Baseline = Face.Height + Face.Descender - 1;
        EXPECT_EQ(SlotInk(Atlas, FQVGlyphKey('M', DefaultName)).MaxY, Baseline);
        EXPECT_EQ(SlotInk(Atlas, FQVGlyphKey('x', DefaultName)).MaxY, Baseline);
        EXPECT_GT(SlotInk(Atlas, FQVGlyphKey('g', DefaultName)).MaxY, Baseline);
        // The full block fills the fitted face's cell from the top of the slot.
        const FInk Block = SlotInk(Atlas, FQVGlyphKey(FullBlock, DefaultName));
        EXPECT_EQ(Block.MinY, 0);
        // One pixel of slack is allowed at the block's bottom and right edges.
        EXPECT_NEAR(Block.MaxY + 1, Face.Height, 1);
        EXPECT_NEAR(Block.MaxX + 1, Face.Width, 1);
    }
}

TEST_F(FQVFontAtlasTest, GlyphsAreCentredAndShiftedInTheirCell)
{
    // A forced cell twice as wide as the glyphs: the bar sits left of the middle unless centred.
    Theme.bForceCellSize = true;
    Theme.ForcedCellSize = FIntPoint(24, 16);
    Apply(14);
    const FQVGlyphKey Bar('|', DefaultName);
    const FQVGlyphKey M('M', DefaultName);
    ASSERT_TRUE(Atlas.AddGlyph(Bar, InUse, true));
    ASSERT_TRUE(Atlas.AddGlyph(M, InUse, true));
    const FInk Plain = SlotInk(Atlas, Bar);
    const FInk PlainM = SlotInk(Atlas, M);
    // The gap right of the bar exceeds the gap left of it by more than 2, so the uncentred bar
    // sits left of the middle.
    EXPECT_GT((24 - 1 - Plain.MaxX) - Plain.MinX, 2);

    // Centring moves a glyph narrower than the cell right by half the room its bitmap leaves
    // (on top of the glyph's own left bearing, which stays).
    Theme.bCenterGlyphsInTermCells = true;
    Apply(14);
    // ASSERT_TRUE here shows that re-applying the settings emptied the atlas, so the bar is
    // rendered afresh with centring.
    ASSERT_TRUE(Atlas.AddGlyph(Bar, InUse, true));
    const FInk Centred = SlotInk(Atlas, Bar);
    const int32 BarWidth = RenderDirectly(*Atlas.FindFace(DefaultName), '|').Width;
    // Centring adds half the room the bitmap leaves. For example, a bar bitmap 2 wide in a 24-wide
    // cell moves right by (24 - 2) / 2 = 11.
    EXPECT_EQ(Centred.MinX, Plain.MinX + (24 - BarWidth) / 2);
    EXPECT_EQ(Centred.MinY, Plain.MinY);
    EXPECT_EQ(Centred.Sum, Plain.Sum);

    // The alignment adjustment moves the glyph by exactly its amount, after the centring.
    Theme.bCenterGlyphsInTermCells = false;
    Theme.GlyphAlignmentAdjust = FIntPoint(2, 1);
    Apply(14);
    ASSERT_TRUE(Atlas.AddGlyph(M, InUse, true));
    const FInk Shifted = SlotInk(Atlas, M);
    EXPECT_EQ(Shifted.MinX, PlainM.MinX + 2);
    EXPECT_EQ(Shifted.MaxX, PlainM.MaxX + 2);
    EXPECT_EQ(Shifted.MinY, PlainM.MinY + 1);
    EXPECT_EQ(Shifted.MaxY, PlainM.MaxY + 1);
    // The ink moves by exactly (2, 1) with no loss of coverage, so the adjustment clipped nothing.
    EXPECT_EQ(Shifted.Sum, PlainM.Sum);
}

TEST_F(FQVFontAtlasTest, FontSizeRulesTable)
{
    struct FCase
    {
        const char* Name;
        bool bForceCellSize;
        FIntPoint ForcedCellSize;
        bool bForceAspect;
        FIntPoint Aspect;
        FIntPoint MinCell;
        FIntPoint MaxCell;
        int32 RequestedSize;
    };
    const FCase Cases[] = {
        {"forced 8x16", true, FIntPoint(8, 16), false, FIntPoint(1, 1), FIntPoint(3, 3), FIntPoint(1000, 1000), 14},
        {"forced 8x16 from small", true, FIntPoint(8, 16), false, FIntPoint(1, 1), FIntPoint(3, 3), FIntPoint(1000, 1000), 2},
        {"forced 1x1", true, FIntPoint(1, 1), false, FIntPoint(1, 1), FIntPoint(1, 1), FIntPoint(1000, 1000), 14},
        {"size 0", false, FIntPoint(16, 16), false, FIntPoint(1, 1), FIntPoint(3, 3), FIntPoint(1000, 1000), 0},
        {"size 5000", false, FIntPoint(16, 16), false, FIntPoint(1, 1), FIntPoint(3, 3), FIntPoint(1000, 1000), 5000},
        {"minimum 20x30", false, FIntPoint(16, 16), false, FIntPoint(1, 1), FIntPoint(20, 30), FIntPoint(1000, 1000), 8},
        {"maximum below minimum", false, FIntPoint(16, 16), false, FIntPoint(1, 1), FIntPoint(12, 12), FIntPoint(4, 4), 14},
        {"aspect 4:3", false, FIntPoint(16, 16), true, FIntPoint(4, 3), FIntPoint(3, 3), FIntPoint(1000, 1000), 14},
        {"aspect 1:2", false, FIntPoint(16, 16), true, FIntPoint(1, 2), FIntPoint(3, 3), FIntPoint(1000, 1000), 14},
        {"aspect 1:1000 within maximum", false, FIntPoint(16, 16), true, FIntPoint(1, 1000), FIntPoint(3, 3), FIntPoint(64, 64), 14},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Theme.bForceCellSize = Case.bForceCellSize;
        Theme.ForcedCellSize = Case.ForcedCellSize;
        Theme.bForceCellAspectRatio = Case.bForceAspect;
        Theme.ForcedCellAspectRatio = Case.Aspect;
        Theme.MinimumCellSize = Case.MinCell;
        Theme.MaximumCellSize = Case.MaxCell;
        Atlas.UpdateSettings(Theme);
        const int32 Size = Atlas.UpdateFontSize(Case.RequestedSize, 1.0f);
        const FIntPoint Glyph = Atlas.GetGlyphSize();
        const FIntPoint Cell = Atlas.GetCellSize();
        // When the maximum lies below the minimum, the minimum is the bound on both sides. For
        // example, a max of 4 and a min of 12 give 12.
        const FIntPoint EffectiveMax(FMath::Max(Case.MaxCell.X, Case.MinCell.X), FMath::Max(Case.MaxCell.Y, Case.MinCell.Y));

        // Every case must end with a font size and a pixel size within 1 to 1000 and a cell inside
        // the effective bounds.
        EXPECT_GE(Size, 1);
        EXPECT_LE(Size, 1000);
        EXPECT_GE(Atlas.GetPixelSize(), 1);
        EXPECT_LE(Atlas.GetPixelSize(), 1000);
        EXPECT_GE(Cell.X, Case.MinCell.X);
        EXPECT_GE(Cell.Y, Case.MinCell.Y);
        EXPECT_LE(Cell.X, EffectiveMax.X);
        EXPECT_LE(Cell.Y, EffectiveMax.Y);
        if (Case.bForceCellSize)
        {
            EXPECT_EQ(Cell, Case.ForcedCellSize);
            // Cells narrower than 4 skip the probe; the 1 x 1 case only checks that the forced
            // size is kept.
            if (Case.ForcedCellSize.X >= 4)
            {
                // The largest size whose glyph box fits: one size more would not.
                EXPECT_LE(Glyph.X, Case.ForcedCellSize.X);
                EXPECT_LE(Glyph.Y, Case.ForcedCellSize.Y);
                Atlas.UpdateSettings(Theme);
                Theme.bForceCellSize = false;
                Theme.MinimumCellSize = FIntPoint(1, 1);
                // The probe is unforced with a minimum of 1 x 1, so its glyph box at Size + 1 is
                // the face's own. Overflowing the forced cell on one axis shows that Size was the
                // largest size that fitted.
                FQuorvinFontAtlas Probe;
                Probe.UpdateSettings(Theme);
                Probe.UpdateFontSize(Size + 1, 1.0f);
                EXPECT_TRUE(Probe.GetGlyphSize().X > Case.ForcedCellSize.X || Probe.GetGlyphSize().Y > Case.ForcedCellSize.Y);
            }
        }
        else if (Case.RequestedSize == 0)
        {
            // Starts from 1 and grows to the first size whose glyph reaches the 3 x 3 minimum.
            EXPECT_GE(Glyph.X, 3);
            EXPECT_GE(Glyph.Y, 3);
            // A probe asked for size 1 grows to the same size as a request of 0. One size smaller,
            // with the minimum relaxed, is below 3 on some axis.
            FQuorvinFontAtlas Probe;
            Probe.UpdateSettings(Theme);
            Probe.UpdateFontSize(1, 1.0f);
            EXPECT_EQ(Probe.GetFontSize(), Size);
            Theme.MinimumCellSize = FIntPoint(1, 1);
            Probe.UpdateSettings(Theme);
            Probe.UpdateFontSize(Size - 1, 1.0f);
            EXPECT_TRUE(Probe.GetGlyphSize().X < 3 || Probe.GetGlyphSize().Y < 3);
        }
        else if (Case.RequestedSize == 5000)
        {
            EXPECT_EQ(Size, 1000) << "starts from 1000, whose glyph fits 2048 pixels";
            EXPECT_EQ(Atlas.GetPixelSize(), 1000) << "1333 pixels limited to 1000";
            EXPECT_LE(Glyph.Y, 2048);
        }
        else if (Case.MinCell == FIntPoint(20, 30))
        {
            EXPECT_GE(Glyph.X, 20);
            EXPECT_GE(Glyph.Y, 30);
        }
        else if (Case.MaxCell == FIntPoint(4, 4))
        {
            EXPECT_EQ(Cell, FIntPoint(12, 12)) << "the minimum wins";
        }
        else if (Case.Aspect == FIntPoint(4, 3))
        {
            // The width is the glyph height times 4/3, truncated. For example, a glyph 18 high
            // gives 24 x 18.
            EXPECT_EQ(Cell, FIntPoint((int32)(Glyph.Y * 1.3333334f), Glyph.Y));
        }
        else if (Case.Aspect == FIntPoint(1, 2))
        {
            // For 1:2 the height is exactly twice the width and never shorter than the glyph.
            EXPECT_EQ(Cell.X * 2, Cell.Y);
            EXPECT_GE(Cell.Y, Glyph.Y);
        }
    }
}

TEST(QVCellSizeRulesTest, AspectCellSizeTable)
{
    struct FCase
    {
        int32 W, H;
        float Ratio;
        FIntPoint Limit;
        FIntPoint Expect;
    };
    const FCase Cases[] = {
        {9, 18, 4.0f / 3.0f, FIntPoint(1000, 1000), FIntPoint(24, 18)},
        {9, 16, 0.5f, FIntPoint(1000, 1000), FIntPoint(9, 18)},
        {9, 16, 1.0f, FIntPoint(1000, 1000), FIntPoint(16, 16)},
        {9, 16, 0.001f, FIntPoint(64, 64), FIntPoint(9, 64)},   // tall ratio kept within the limit
        {9, 16, 1000.0f, FIntPoint(64, 64), FIntPoint(64, 16)}, // wide ratio kept within the limit
    };
    for (const FCase& Case : Cases)
    {
        // One side of the glyph box grows until width / height matches the ratio. 9 x 18 at 4/3
        // widens to 24 x 18, 9 x 16 at 0.5 grows to 9 x 18 and at 1.0 to 16 x 16. Extreme ratios
        // stop at the limit: 9 x 16 at 0.001 would need a height of 9000 but gets 64.
        EXPECT_EQ(QVFontUtils::ComputeAspectCellSize(Case.W, Case.H, Case.Ratio, Case.Limit), Case.Expect)
            << Case.W << "x" << Case.H << " ratio " << Case.Ratio;
    }
    // Each axis is clamped on its own: 2 rises to the minimum 3 and 2000 falls to the maximum
    // 1000.
    EXPECT_EQ(QVFontUtils::ClampCellSize(FIntPoint(2, 2000), FIntPoint(3, 3), FIntPoint(1000, 1000)), FIntPoint(3, 1000));
}

TEST_F(FQVFontAtlasTest, MissingOrCorruptFontChangesNothingAndReportsTheError)
{
    FEngineLoop Loop;
    Apply(14);
    // The atlas routes its messages to root 4242, and the listener hooked on that ID below records
    // them; AddToRoot keeps it from being collected meanwhile.
    Atlas.RootID = 4242;
    ASSERT_TRUE(Atlas.AddGlyph(FQVGlyphKey('A', DefaultName), InUse, true));
    UQVRecordingScreenObject* Listener = NewObject<UQVRecordingScreenObject>();
    Listener->AddToRoot();
    FQuorvinConsole::Get()->Hook(FQuorvinID(4242), Listener);

    const QvTest::FScopedTempDir Dir("qv-corrupt-font");
    const std::string TempPath = Dir / "Corrupt.ttf";
    const FString Corrupt(FUTF8ToTCHAR(TempPath.c_str()).Get());
    ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("this is not a font file"), *Corrupt));
    const FString Missing = ContentDir + TEXT("/Fonts/NoSuchFont.ttf");
    const FIntPoint CellBefore = Atlas.GetCellSize();
    for (const FString& Path : {Missing, Corrupt})
    {
        SCOPED_TRACE(FTCHARToUTF8(*Path).Get());
        FLogCapture Capture;
        Listener->Received.Empty();
        Atlas.LoadFont(DefaultName, Path, true);
        // Game-thread tasks are run until idle before the checks, so that whatever LoadFont queued
        // for the game thread has run by then.
        FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);

        EXPECT_TRUE(Capture.Contains(*FString::Printf(TEXT("FQuorvinFontAtlas::LoadFont() :: Could not load font from path '%s'"), *Path)));
        ASSERT_EQ(Listener->Received.Num(), 1);
        EXPECT_EQ(Listener->Received[0].String, FString(TEXT("ERROR: Could not load font from path '")) + Path + TEXT("'."));
        EXPECT_TRUE(Listener->Received[0].Style.bUseCustomColors);
        EXPECT_EQ(Listener->Received[0].Style.ForegroundColor, FLinearColor::Red);

        // The working main face, the cell size and the rendered glyph are all still there.
        const FQVFreeTypeFace* Face = Atlas.FindFace(DefaultName);
        ASSERT_NE(Face, nullptr);
        EXPECT_TRUE(Face->IsValid());
        EXPECT_EQ(Face->Path, MonoPath);
        EXPECT_EQ(Atlas.GetFontOrder().Num(), 1);
        EXPECT_EQ(Atlas.GetCellSize(), CellBefore);
        EXPECT_NE(Atlas.FindGlyph(FQVGlyphKey('A', DefaultName)), nullptr);
        // A new glyph, 'C' after the missing file and 'D' after the corrupt one, still renders, so
        // the main face is still in working order.
        EXPECT_TRUE(Atlas.AddGlyph(FQVGlyphKey(uint32('C' + (Path == Corrupt)), DefaultName), InUse, true));
    }

    // A good file under a new name is added and announced.
    Listener->Received.Empty();
    Atlas.LoadFont(FName(TEXT("Mono2")), MonoPath, true);
    FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
    ASSERT_EQ(Listener->Received.Num(), 1);
    EXPECT_TRUE(Listener->Received[0].String.StartsWith(TEXT("Loaded monospaced font 'DejaVuSansMono.ttf' [")));
    EXPECT_TRUE(Listener->Received[0].String.EndsWith(TEXT(" glyphs]")));
    EXPECT_EQ(Atlas.GetFontOrder().Num(), 2);
    // Loading a good font empties the pages; glyphs must be rendered again after it.
    EXPECT_EQ(Atlas.GetPages().Num(), 0) << "a loaded font drops the pages";

    // The hook and root reference are undone so that the listener does not outlive this test in
    // the console or in garbage collection.
    FQuorvinConsole::Get()->Unhook(FQuorvinID(4242), Listener);
    Listener->RemoveFromRoot();
}

TEST_F(FQVFontAtlasTest, SubTypefaceRangeDrawsItsCharacters)
{
    const FString SansPath = TEXT("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    if (!FPaths::FileExists(SansPath))
    {
        GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    UFont* Font = NewObject<UFont>();
    Font->CompositeFont.DefaultTypeface.Fonts.Add(FTypefaceEntry(DefaultName, MonoPath));
    FCompositeSubFont Sub;
    Sub.Typeface.Fonts.Add(FTypefaceEntry(FName(TEXT("Sans")), SansPath));
    Sub.CharacterRanges.Add(FInt32Range::Inclusive('A', 'Z'));
    Font->CompositeFont.SubTypefaces.Add(Sub);
    Theme.Font = Font;
    Apply(14);

    ASSERT_EQ(Atlas.GetFontOrder().Num(), 2);
    EXPECT_FALSE(Atlas.FindFace(FName(TEXT("Sans")))->bIsMonospaced);
    // Lookup under the main font name still routes 'Q', inside the A to Z range, to the Sans
    // sub-typeface, while 'q' stays on the main face. The test skips where that system font is
    // absent.
    EXPECT_EQ(Atlas.FindFaceForGlyph('Q', DefaultName)->FontName, FName(TEXT("Sans")));
    EXPECT_EQ(Atlas.FindFaceForGlyph('q', DefaultName)->FontName, DefaultName);
    EXPECT_TRUE(Atlas.AddGlyph(FQVGlyphKey('Q', DefaultName), InUse, true));
}

TEST_F(FQVFontAtlasTest, GlyphDumpListsGlyphsAsLines)
{
    Apply(14);
    // Dump lines arrive in a queue; draining it puts them in order for indexed checks.
    const auto Drain = [](FQVGlyphDump& Dump)
    {
        TArray<FQVGlyphString> Lines;
        FQVGlyphString Line;
        while (Dump.Lines.Dequeue(Line))
        {
            Lines.Add(Line);
        }
        return Lines;
    };

    TSharedPtr<FQVGlyphDump> Default = MakeShared<FQVGlyphDump>();
    Default->bDefaultFont = true;
    Default->bTilesets = true;
    Atlas.GetGlyphDump(Default);
    TArray<FQVGlyphString> Lines = Drain(*Default);
    // The default-font dump gives a blank line, an inverted header naming the font and its file,
    // another blank line, and one line holding every glyph from code 32 up.
    ASSERT_EQ(Lines.Num(), 4);
    EXPECT_EQ(Lines[0].Glyphs.Num(), 0);
    EXPECT_EQ(Lines[1].ToQuorvinString().String, TEXT("DEFAULT | DejaVuSansMono.ttf"));
    EXPECT_EQ(Lines[1].Style.CellStyle, EQuorvinCellStyle::Invert);
    EXPECT_EQ(Lines[1].Style.FontName, DefaultName);
    EXPECT_EQ(Lines[2].Glyphs.Num(), 0);
    EXPECT_EQ(Lines[3].Style.CellStyle, EQuorvinCellStyle::Normal);
    EXPECT_GT(Lines[3].Glyphs.Num(), 3000);
    EXPECT_EQ(Lines[3].NumLineFeeds, 0);
    EXPECT_EQ(Lines[3].Glyphs[0], 32) << "codes below 32 are dropped";

    TSharedPtr<FQVGlyphDump> CodePage = MakeShared<FQVGlyphDump>();
    CodePage->bCodePage437 = true;
    Atlas.GetGlyphDump(CodePage);
    Lines = Drain(*CodePage);
    // The code page adds one line more than the font dump and lists 255 glyphs, starting from code
    // 1.
    ASSERT_EQ(Lines.Num(), 5);
    EXPECT_EQ(Lines[1].ToQuorvinString().String, TEXT("Code Page 437"));
    EXPECT_EQ(Lines[3].Glyphs.Num(), 255);
    EXPECT_EQ(Lines[3].Glyphs[0], 0x263A) << "code page 437's 1 is the smiling face";

    // All fonts wins over the code page; without glyph maps there are no tilesets to list.
    TSharedPtr<FQVGlyphDump> All = MakeShared<FQVGlyphDump>();
    // With every flag set, the dump takes the font branch over the code page. With no glyph maps,
    // tilesets add nothing, so the four lines of the font dump come back.
    All->bAllFonts = All->bCodePage437 = All->bDefaultFont = All->bTilesets = true;
    Atlas.GetGlyphDump(All);
    Lines = Drain(*All);
    ASSERT_EQ(Lines.Num(), 4);
    EXPECT_EQ(Lines[1].ToQuorvinString().String, TEXT("DEFAULT | DejaVuSansMono.ttf"));

    // A null dump is passed only to check that the call returns.
    Atlas.GetGlyphDump(nullptr);
}

// The shipped themes name the shipped font, and a terminal set up from them gets glyphs.
TEST(DefaultThemeFontTest, ThemesTableLoadsTheDefaultFont)
{
    // Cached assets are forgotten before and after, so the table loads fresh from the shipped
    // content and leaves no loaded state for later tests.
    FContentMount::ForgetLoadedAssets();
    FContentMount::SetContentDir(FString(QV_CONTENT_DIR));
    UDataTable* Table = LoadObject<UDataTable>(nullptr, TEXT("/Quorvin/Themes/DT_Quorvin_DefaultThemes.DT_Quorvin_DefaultThemes"));
    ASSERT_NE(Table, nullptr);
    const FQuorvinTheme* Theme = Table->FindRow<FQuorvinTheme>(FName(TEXT("Default")), TEXT("DefaultThemeFontTest"));
    ASSERT_NE(Theme, nullptr);
    ASSERT_NE(Theme->Font, nullptr);
    EXPECT_EQ(Theme->Font->CompositeFont.DefaultTypeface.Fonts.Num(), 1);

    FQuorvinFontAtlas Atlas;
    Atlas.UpdateSettings(*Theme);
    Atlas.UpdateFontSize(Theme->DefaultFontSize, 1.0f);
    EXPECT_NE(Atlas.GetDefaultFace(), nullptr);
    // The theme's own font size and settings must give an atlas that can render a box-drawing
    // glyph with no glyphs in use.
    EXPECT_TRUE(Atlas.AddGlyph(FQVGlyphKey(0x2554, DefaultName), TSet<FQVGlyphKey>(), true)) << "box drawing";
    FContentMount::ForgetLoadedAssets();
}
