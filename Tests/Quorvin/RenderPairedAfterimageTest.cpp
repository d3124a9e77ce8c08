#include "HAL/PlatformCPUFeatures.h"
#include "HAL/PlatformTime.h"
#include "Materials/MaterialShading.h"
#include "Rendering/QVMaterialKernels.h"
#include "Support/RenderRandomDraws.h"
#include "TextureImage.h"

#include <gtest/gtest.h>

#include <cstring>

// The afterimage's paired kernel shades the two layers of a pair in one pass over the rows,
// finding each eight pixels' cells once for both: each layer's halves must be those of its own
// draw, to the bit, whichever layer comes first, with a grid smaller than the target (margins
// beside it on every row), jitter, and previous afterimages in halves or floats.

namespace
{
using namespace QVRandomDraws;

/** Draw's context prepared as the second of a pair whose first is First. */
FMaterialShadeContext PreparedSecond(const FDrawSetup& Draw, const FMaterialShadeContext& First, const QVMaterialKernels::FKernels& Kernels)
{
    FMaterialShadeContext Context;
    Context.Parameters = &Draw.Parameters;
    Context.TargetSizeX = Context.TileSizeX = Draw.TargetX;
    Context.TargetSizeY = Context.TileSizeY = Draw.TargetY;
    Context.DrawData = Kernels.PreparePair(Context, First);
    return Context;
}
} // namespace

TEST(RenderPairedAfterimage, BothLayersShadedInOneRowPassAreEachLayersOwnHalves)
{
    FScopedTestClock Clock([] { return 55.5; });
    const QVMaterialKernels::FKernels Kernels = QVMaterialKernels::Fast(EKind::Afterimage);
    if (Kernels.PairedHalfKernel == nullptr)
    {
        ASSERT_FALSE(FPlatformCPUFeatures::HasAVX2()) << "the AVX2 build pairs the afterimage's layers";
        GTEST_SKIP() << "this CPU's build shades each layer of a pair with its own kernel";
    }
    ASSERT_NE(Kernels.PreparePair, nullptr);
    int32 Paired[2] = {};
    for (uint32 Seed = 1; Seed <= 60; ++Seed)
    {
        FDrawSetup First = RandomDraw(EKind::Afterimage, Seed * 613u);
        First.Scalar(TEXT("bINIT"), 0.0f);
        // A grid smaller than the target: rows beside it on both sides, rows above and below it.
        First.Vector(TEXT("ScreenSize"), FLinearColor(First.TargetX * 0.6f, First.TargetY * 0.7f, 0.0f));
        // The other layer of the same cells: its own kind, strength, fade and previous afterimage.
        FDrawSetup Second = First;
        const bool bFirstForeground = First.Parameters.GetScalar(FName(TEXT("bForeground"))) > 0.5f;
        Second.Scalar(TEXT("bForeground"), bFirstForeground ? 0.0f : 1.0f);
        Second.Scalar(TEXT("OpacityMod"), Second.Rand.Unit());
        Second.Scalar(TEXT("FadeOpacity"), Second.Rand.Unit() * 0.5f);
        Second.Texture(TEXT("Afterimage"), Second.TargetTexture());
        const TArray<FFloat16Color> ExpectedFirst = First.ShadeHalves(Kernels);
        const TArray<FFloat16Color> ExpectedSecond = Second.ShadeHalves(Kernels);

        const FMaterialShadeContext FirstContext = First.Prepared(Kernels);
        const FMaterialShadeContext SecondContext = PreparedSecond(Second, FirstContext, Kernels);
        if (!SecondContext.DrawData.IsValid())
        {
            // A previous afterimage of another size: each layer is drawn on its own.
            continue;
        }
        TArray<FFloat16Color> PairFirst;
        TArray<FFloat16Color> PairSecond;
        PairFirst.SetNumZeroed(First.TargetX * First.TargetY);
        PairSecond.SetNumZeroed(First.TargetX * First.TargetY);
        for (int32 Y = 0; Y < First.TargetY; ++Y)
        {
            const int64 Row = int64(Y) * First.TargetX;
            Kernels.PairedHalfKernel(FirstContext, SecondContext, Y, 0, First.TargetX, PairFirst.GetData() + Row, PairSecond.GetData() + Row);
        }
        ASSERT_TRUE(SameBits(ExpectedFirst, PairFirst)) << "seed " << Seed << ", first layer";
        ASSERT_TRUE(SameBits(ExpectedSecond, PairSecond)) << "seed " << Seed << ", second layer";
        ++Paired[bFirstForeground ? 0 : 1];
    }
    // Pairs in both orders were shaded together.
    EXPECT_GE(Paired[0], 5);
    EXPECT_GE(Paired[1], 5);
}
