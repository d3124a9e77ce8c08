// Where the font atlas puts a glyph is its own business: the atlas fills its slots in the order
// glyphs are first drawn, which follows the frames the worker happened to apply. Every material
// that reads glyph ink, on every shading path, must show a glyph the same wherever it lies.

#include "HAL/PlatformCPUFeatures.h"
#include "HAL/PlatformTime.h"
#include "Support/RenderRandomDraws.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace
{
using namespace QVRandomDraws;

constexpr int32 GlyphW = 11;
constexpr int32 GlyphH = 21;
constexpr int32 SlotColumns = 33;
constexpr int32 SlotRows = 6;

/** One glyph's coverage, and a page of noise with the glyph in slot (SlotX, SlotY). */
struct FGlyphPages
{
    explicit FGlyphPages(uint32 Seed) : Random(Seed)
    {
        Glyph.SetNum(GlyphW * GlyphH);
        for (uint8& Coverage : Glyph)
        {
            Coverage = static_cast<uint8>(std::uniform_int_distribution<int32>(0, 255)(Random));
        }
        Noise.SetNum(SlotColumns * GlyphW * SlotRows * GlyphH);
        for (uint8& Coverage : Noise)
        {
            Coverage = static_cast<uint8>(std::uniform_int_distribution<int32>(0, 255)(Random));
        }
    }

    FTextureSampler Page(int32 SlotX, int32 SlotY) const
    {
        const int32 Width = SlotColumns * GlyphW;
        TSharedPtr<FTextureImage> Image = MakeShared<FTextureImage>(Width, SlotRows * GlyphH, PF_B8G8R8A8, false);
        for (int32 Y = 0; Y < SlotRows * GlyphH; ++Y)
        {
            for (int32 X = 0; X < Width; ++X)
            {
                const int32 GX = X - SlotX * GlyphW;
                const int32 GY = Y - SlotY * GlyphH;
                const bool bGlyph = GX >= 0 && GX < GlyphW && GY >= 0 && GY < GlyphH;
                uint8* Texel = Image->Bytes.GetData() + (int64(Y) * Width + X) * 4;
                Texel[0] = Texel[1] = Texel[2] = 255;
                Texel[3] = bGlyph ? Glyph[GY * GlyphW + GX] : Noise[Y * Width + X];
            }
        }
        return FTextureSampler(Image, TF_Nearest, TA_Clamp, TA_Clamp);
    }

    std::mt19937 Random;
    TArray<uint8> Glyph;
    TArray<uint8> Noise;
};

/** A grid of cells in a target, as the renderer sizes them. */
struct FGridCase
{
    const char* Name;
    int32 Rows;
    /** The render size is the cell grid's size plus this many pixels. */
    FIntPoint Margin;
    /** The target is the render size times Scale, the grid drawn Scale times its size in it. */
    float Scale;
};

/** Kind's draw of Grid with every cell showing the glyph of slot (SlotX, SlotY). */
FDrawSetup GlyphDraw(EKind Kind, uint32 Seed, const FGlyphPages& Pages, int32 SlotX, int32 SlotY, const FGridCase& Grid)
{
    constexpr int32 Columns = 7;
    const int32 Rows = Grid.Rows;
    const float GridX = Columns * GlyphW * Grid.Scale;
    const float GridY = Rows * GlyphH * Grid.Scale;
    FDrawSetup Draw(Seed, static_cast<int32>((Columns * GlyphW + Grid.Margin.X) * Grid.Scale),
                    static_cast<int32>((Rows * GlyphH + Grid.Margin.Y) * Grid.Scale));
    MaterialParameters(Kind, Draw);
    FRandomDraw Colors(Seed);
    Draw.Scalar(TEXT("bAnyCells"), 1.0f);
    Draw.Scalar(TEXT("bEnableJitter"), 0.0f);
    Draw.Scalar(TEXT("bUsePreRenderedCellsTexture"), 0.0f);
    // The master screen shows the grid unbent, unrolled and the right way round, as the cells do.
    for (const TCHAR* Switch : {TEXT("bEnableBarrelDistortion"), TEXT("bEnableRoll"), TEXT("bFlipHorizontal"), TEXT("bFlipVertical")})
    {
        Draw.Scalar(Switch, 0.0f);
    }
    // The afterimage draws this frame's foreground over its last image.
    Draw.Scalar(TEXT("bINIT"), 0.0f);
    Draw.Scalar(TEXT("bForeground"), 1.0f);
    Draw.Scalar(TEXT("OpacityMod"), 1.0f);
    Draw.Texture(TEXT("TermFGColorsTexture"), Colors.FloatImage(Columns, Rows, [] { return FLinearColor(0.9f, 0.8f, 0.7f, 1.0f); }));
    Draw.Texture(TEXT("TermBGColorsTexture"), Colors.FloatImage(Columns, Rows, [] { return FLinearColor::Transparent; }));
    Draw.Texture(TEXT("GlyphHeaderTexture"), Colors.FloatImage(Columns, Rows, [] { return FLinearColor(0.0f, 0.0f, 0.0f, 1.0f); }));
    Draw.Texture(TEXT("GlyphCoordsTexture"), Colors.FloatImage(Columns, Rows, [SlotX, SlotY] {
        return FLinearColor(static_cast<float>(SlotX * GlyphW), static_cast<float>(SlotY * GlyphH), static_cast<float>(GlyphW),
                            static_cast<float>(GlyphH));
    }));
    Draw.Texture(TEXT("FontAtlasTexture_0"), Pages.Page(SlotX, SlotY));
    Draw.Vector(TEXT("TermSize"), FLinearColor(static_cast<float>(Columns), static_cast<float>(Rows), 0.0f));
    Draw.Vector(TEXT("ScreenSize"), FLinearColor(GridX, GridY, 0.0f));
    Draw.Vector(TEXT("RenderSize"), FLinearColor(static_cast<float>(Draw.TargetX), static_cast<float>(Draw.TargetY), 0.0f));
    return Draw;
}
} // namespace

TEST(RenderGlyphPlacement, AGlyphLooksTheSameInEverySlotOfTheAtlas)
{
    FScopedTestClock Clock([] { return 1234.5; });
    const FGlyphPages Pages(77);
    const bool bWide = FPlatformCPUFeatures::HasAVX2();
    // A grid centred half a pixel off the target's (pixel centres on texel edges), the glow's
    // cells at 0.5625 of their size in the geometry of a 1024 x 640 host, and enlarged cells.
    const FGridCase Grids[] = {{"full size", 3, {1, 10}, 1.0f}, {"glow", 14, {1, 10}, 0.5625f}, {"enlarged", 3, {3, 5}, 1.37f}};
    // Slots near and far, on the first row and below it.
    const FIntPoint Slots[] = {{1, 0}, {2, 0}, {7, 0}, {13, 0}, {32, 0}, {0, 1}, {4, 2}, {19, 3}, {32, 5}};
    for (const EKind Kind : {EKind::Cells, EKind::OpacityMask, EKind::Afterimage, EKind::ScreenMaster})
    {
        for (int32 Path = 0; Path < (bWide ? 3 : 2); ++Path)
        {
            const QVMaterialKernels::FKernels Kernels = Path == 0 ? QVMaterialKernels::Reference(Kind) : FastOfBuild(Kind, Path == 1 ? 1 : 0);
            const char* PathName = Path == 0 ? "reference" : Path == 1 ? "baseline" : "AVX2";
            for (const FGridCase& Grid : Grids)
            {
                const uint32 Seed = 31u * static_cast<uint32>(Kind) + static_cast<uint32>(Grid.Rows);
                const TArray<FLinearColor> AtOrigin = GlyphDraw(Kind, Seed, Pages, 0, 0, Grid).Shade(Kernels);
                ASSERT_GE(CountColours(AtOrigin), 2) << TCHAR_TO_UTF8(KindName(Kind)) << " shows the glyph";
                if (Kind == EKind::Cells && Grid.Scale == 1.0f)
                {
                    // The grid lies half a pixel right of the target's (origin 0.5, 5): each pixel
                    // centre falls on the left edge of a texel, and shows that texel, so the cells
                    // show the glyph texel for texel, none twice and none left out.
                    int32 NumWrong = 0;
                    for (int32 Y = 5; Y < 5 + Grid.Rows * GlyphH; ++Y)
                    {
                        for (int32 X = 0; X < 7 * GlyphW; ++X)
                        {
                            const int32 Coverage = Pages.Glyph[((Y - 5) % GlyphH) * GlyphW + X % GlyphW];
                            NumWrong += FMath::RoundToInt(AtOrigin[Y * (7 * GlyphW + 1) + X].A * 255.0f) == Coverage ? 0 : 1;
                        }
                    }
                    EXPECT_EQ(NumWrong, 0) << PathName << " path: pixels of the cells that do not show their own glyph texel";
                }
                FString Where;
                for (const FIntPoint& Slot : Slots)
                {
                    if (!SameBits(AtOrigin, GlyphDraw(Kind, Seed, Pages, Slot.X, Slot.Y, Grid).Shade(Kernels)))
                    {
                        Where += FString::Printf(TEXT(" (%d, %d)"), Slot.X, Slot.Y);
                    }
                }
                EXPECT_TRUE(Where.IsEmpty()) << TCHAR_TO_UTF8(KindName(Kind)) << ", " << PathName << " path, " << Grid.Name
                                             << ": the picture differs from the first slot's with the glyph in slots" << TCHAR_TO_UTF8(*Where);
            }
        }
    }
}
