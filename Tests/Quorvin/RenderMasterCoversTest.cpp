#include "HAL/PlatformCPUFeatures.h"
#include "HAL/PlatformTime.h"
#include "Rendering/QVMaterialKernels.h"
#include "Support/RenderRandomDraws.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' allocators count what they hand out.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

// The master screen keeps each pixel's bent scan-line cover from draw to draw. A draw that reads
// kept covers must give the very picture of one that works them out afresh: rows shaded in
// pieces never use the kept covers, so they are the fresh picture to compare with.

namespace
{
using namespace QVRandomDraws;

/** A bent master screen with scan lines at full opacity and every other effect on, flipped as given. */
FDrawSetup BentMaster(uint32 Seed, int32 Width, int32 Height, float Barrel, float Gap, float Thickness, bool bFlipH, bool bFlipV)
{
    FDrawSetup Draw = MasterScreenWithEveryEffect(Seed, Width, Height, Barrel, Gap, Thickness);
    Draw.Scalar(TEXT("ScanLinesOpacity"), 1.0f);
    Draw.Scalar(TEXT("bFlipHorizontal"), bFlipH ? 1.0f : 0.0f);
    Draw.Scalar(TEXT("bFlipVertical"), bFlipV ? 1.0f : 0.0f);
    return Draw;
}

/** The bytes the process holds from the allocator now. */
uint64 AllocatedBytes()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 Info = mallinfo2();
    return Info.uordblks + Info.hblkhd;
#endif
}
} // namespace

TEST(RenderMasterCovers, KeptCoversGiveTheFreshPictureForEveryLookSizeAndBuild)
{
    // One look after another, each changing one thing the covers depend on; the same look on
    // targets of another width or height (and the sizes swapped); the wide build's covers kept
    // before the baseline draws the same look. Each is drawn twice as whole rows (working the
    // covers out, then reading them back) and once in pieces.
    FScopedTestClock Clock([] { return 55.5; });
    struct FCase
    {
        int32 Width;
        int32 Height;
        float Barrel;
        float Gap;
        float Thickness;
        bool bFlipH;
        bool bFlipV;
    };
    const FCase Base{300, 90, 0.3f, 2.0f, 1.0f, false, false};
    const FCase Cases[] = {Base,
                           {300, 90, 0.3f, 2.0f, 3.0f, false, false},
                           {300, 90, 0.3f, 1.0f, 1.0f, false, false},
                           {300, 90, 0.6f, 2.0f, 1.0f, false, false},
                           {300, 90, 0.3f, 2.0f, 1.0f, true, false},
                           {300, 90, 0.3f, 2.0f, 1.0f, false, true},
                           {333, 90, 0.3f, 2.0f, 1.0f, false, false},
                           {300, 77, 0.3f, 2.0f, 1.0f, false, false},
                           {90, 300, 0.3f, 2.0f, 1.0f, false, false},
                           Base};
    const bool bWide = FPlatformCPUFeatures::HasAVX2();
    for (int32 Build = 0; Build < (bWide ? 2 : 1); ++Build)
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << Case.Width << " x " << Case.Height << " barrel " << Case.Barrel << " gap " << Case.Gap << " thickness "
                                        << Case.Thickness << " flips " << Case.bFlipH << Case.bFlipV << (Build == 1 ? " baseline" : ""));
        const FDrawSetup Draw = BentMaster(11u, Case.Width, Case.Height, Case.Barrel, Case.Gap, Case.Thickness, Case.bFlipH, Case.bFlipV);
        const QVMaterialKernels::FKernels Fast = FastOfBuild(EKind::ScreenMaster, Build);
        const TArray<FLinearColor> Fresh = ShadeInTwoPieces(Draw, Fast);
        const TArray<FLinearColor> First = Draw.Shade(Fast);
        const TArray<FLinearColor> Again = Draw.Shade(Fast);
        EXPECT_TRUE(SameBits(Fresh, First));
        EXPECT_TRUE(SameBits(Fresh, Again));
        EXPECT_GT(CountColours(Fresh), 8);
    }
}

TEST(RenderMasterCovers, AHugeTargetKeepsNoCovers)
{
    // Kept covers stay after their target is gone, a float per pixel: a 16384 x 16384 target's
    // would hold a gigabyte for the rest of the process. Such targets work their covers out
    // every draw; the row drawn is still the fresh picture.
    FScopedTestClock Clock([] { return 12.0; });
    // Its textures are made for a small target: only the covers could take that much memory.
    FDrawSetup Draw = BentMaster(7u, 64, 48, 0.3f, 2.0f, 1.0f, false, false);
    Draw.TargetX = 16384;
    Draw.TargetY = 16384;
    const QVMaterialKernels::FKernels Fast = FastOfBuild(EKind::ScreenMaster, 0);
    const uint64 Before = AllocatedBytes();
    TArray<FLinearColor> Whole;
    Whole.SetNumZeroed(Draw.TargetX);
    TArray<FLinearColor> Pieces;
    Pieces.SetNumZeroed(Draw.TargetX);
    {
        const FMaterialShadeContext Context = Draw.Prepared(Fast);
        Fast.Kernel(Context, 8000, 0, Draw.TargetX, Whole.GetData());
        Fast.Kernel(Context, 8000, 0, 256, Pieces.GetData());
        Fast.Kernel(Context, 8000, 256, Draw.TargetX, Pieces.GetData() + 256);
    }
    const uint64 After = AllocatedBytes();
    EXPECT_LT(After, Before + (64ull << 20)) << "the draw kept " << (After - Before) / (1 << 20) << " MiB";
    EXPECT_TRUE(SameBits(Whole, Pieces));
}

TEST(RenderMasterCovers, AGlyphPageReplacedBetweenDrawsIsReadAfresh)
{
    // The wide master screen reads its cells' glyph layout from the table shared by the draws of
    // the same cells; a draw after the atlas page was replaced (same size, other glyph bytes) must
    // read the new page, as the reference kernel does, on both builds.
    FScopedTestClock Clock([] { return 8.5; });
    const bool bWide = FPlatformCPUFeatures::HasAVX2();
    for (int32 Build = 0; Build < (bWide ? 2 : 1); ++Build)
    {
        FDrawSetup Draw = BentMaster(23u, 280, 64, 0.25f, 1.0f, 1.0f, false, false);
        const QVMaterialKernels::FKernels Fast = FastOfBuild(EKind::ScreenMaster, Build);
        const QVMaterialKernels::FKernels Reference = QVMaterialKernels::Reference(EKind::ScreenMaster);
        TArray<FLinearColor> Before;
        for (int32 Page = 0; Page < 3; ++Page)
        {
            SCOPED_TRACE(testing::Message() << "page " << Page << (Build == 1 ? " baseline" : ""));
            if (Page > 0)
            {
                Draw.Texture(TEXT("FontAtlasTexture_0"), Draw.Rand.Page(48, 40, false));
            }
            const TArray<FLinearColor> Expected = Draw.Shade(Reference);
            const TArray<FLinearColor> Actual = Draw.Shade(Fast);
            int32 Worst = -1;
            EXPECT_LE(MaxDifference(Expected, Actual, Worst), 1e-4f) << "at pixel " << Worst;
            EXPECT_FALSE(Page > 0 && SameBits(Before, Expected)) << "the new page changes the picture";
            Before = Expected;
        }
    }
}
