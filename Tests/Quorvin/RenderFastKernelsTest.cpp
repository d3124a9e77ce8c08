#include "CanvasTypes.h"
#include "Effects/QVEffectRandom.h"
#include "Effects/QuorvinEffect.h"
#include "Engine/AssetLoading.h"
#include "Engine/TextureRenderTarget2D.h"
#include "HAL/PlatformCPUFeatures.h"
#include "HAL/PlatformTime.h"
#include "Materials/Material.h"
#include "Materials/MaterialShading.h"
#include "Rendering/QVMaterialKernels.h"
#include "Rendering/QVRenderChain.h"
#include "Rendering/QVTerminalMaterials.h"
#include "Support/QVTestRenderHost.h"
#include "Support/RenderChainTestSupport.h"
#include "Support/RenderRandomDraws.h"
#include "TextureImage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

// The fast material kernels (both builds of them: the baseline's and, on CPUs that have it, the
// AVX2 one) against the scalar reference kernels: the same parameters and textures (random, from
// fixed seeds; render-target textures as 32-bit floats or halves) shaded by both paths must give
// the same pixels, within a maximum absolute difference of 1e-4 per channel in linear float.
// Whole frames through a chain compare the fast path on half targets with the reference path on
// 32-bit float targets, within what half storage loses (below).

namespace
{
using namespace QVRandomDraws;

constexpr float Tolerance = 1e-4f;

/**
 * Half storage keeps 11 significant bits: each stored value is within 2^-11 (about 4.9e-4) of
 * its float, relative. Passes that read stored targets (the mask, the blur, the afterimage fade,
 * the master screen's composition) carry a few such roundings into a pixel: within 2e-3 of the
 * float picture, relative to the value (absolute below 1).
 */
constexpr float HalfTolerance = 2e-3f;

/** The master screen of Draw by the fast kernel of a build (1: the baseline) against the reference's picture. */
float FastMasterDifference(const FDrawSetup& Draw, int32 Build, TArray<FLinearColor>& OutExpected, int32& OutWorst)
{
    const QVMaterialKernels::FKernels Fast = FastOfBuild(EKind::ScreenMaster, Build);
    OutExpected = Draw.Shade(QVMaterialKernels::Reference(EKind::ScreenMaster));
    return MaxDifference(OutExpected, Draw.Shade(Fast), OutWorst);
}

} // namespace

TEST(RenderFastKernels, EveryMaterialShadesRandomDrawsAsItsReferenceKernelDoes)
{
    // The animated effects (jitter, static) read the clock once per draw: both paths see one time.
    FScopedTestClock Clock([] { return 4321.25; });
    // The rectangles (one texel per cell) have no kernel of their own on the fast path.
    EXPECT_EQ(QVMaterialKernels::Fast(EKind::Rectangles).Kernel, QVMaterialKernels::Reference(EKind::Rectangles).Kernel);
    const bool bWide = FPlatformCPUFeatures::HasAVX2();
    for (int32 Build = 0; Build < (bWide ? 2 : 1); ++Build)
    for (int32 KindIndex = static_cast<int32>(EKind::Cells); KindIndex < static_cast<int32>(EKind::Num); ++KindIndex)
    {
        const EKind Kind = static_cast<EKind>(KindIndex);
        // The second round runs the baseline build on a CPU whose fast path is the AVX2 one.
        FPlatformCPUFeatures::ForcePortable(Build == 1);
        const QVMaterialKernels::FKernels Reference = QVMaterialKernels::Reference(Kind);
        const QVMaterialKernels::FKernels Fast = QVMaterialKernels::Fast(Kind);
        FPlatformCPUFeatures::ForcePortable(false);
        SCOPED_TRACE(Build == 1 ? "baseline build" : bWide ? "AVX2 build" : "baseline build");
        ASSERT_NE(Reference.Kernel, nullptr) << TCHAR_TO_UTF8(KindName(Kind));
        ASSERT_NE(Fast.Kernel, nullptr) << TCHAR_TO_UTF8(KindName(Kind));
        ASSERT_NE(Fast.Kernel, Reference.Kernel) << TCHAR_TO_UTF8(KindName(Kind));
        if (Build == 1)
        {
            EXPECT_NE(Fast.Kernel, QVMaterialKernels::Fast(Kind).Kernel) << "the two builds are different kernels";
        }
        // The AVX2 build writes half targets' rows itself; the baseline's rows are rounded by the canvas.
        EXPECT_EQ(Fast.HalfKernel != nullptr, bWide && Build == 0) << TCHAR_TO_UTF8(KindName(Kind));
        int32 Varied = 0;
        for (uint32 Seed = 1; Seed <= 40; ++Seed)
        {
            const FDrawSetup Draw = RandomDraw(Kind, Seed * 7919u + KindIndex);
            const TArray<FLinearColor> Expected = Draw.Shade(Reference);
            const TArray<FLinearColor> Actual = Draw.Shade(Fast);
            int32 Worst = -1;
            const float Difference = MaxDifference(Expected, Actual, Worst);
            ASSERT_LE(Difference, Tolerance) << TCHAR_TO_UTF8(KindName(Kind)) << " seed " << Seed << " at pixel (" << Worst % Draw.TargetX
                                             << ", " << Worst / Draw.TargetX << ")";
            if (Fast.HalfKernel != nullptr)
            {
                // Straight into halves: exactly the float row rounded as the canvas rounds it.
                TArray<FFloat16Color> Rounded;
                Rounded.SetNumUninitialized(Actual.Num());
                ConvertToFloat16Colors(Actual.GetData(), Rounded.GetData(), Actual.Num());
                const TArray<FFloat16Color> Halves = Draw.ShadeHalves(Fast);
                ASSERT_EQ(Halves.Num(), Rounded.Num());
                for (int32 Index = 0; Index < Halves.Num(); ++Index)
                {
                    ASSERT_EQ(std::memcmp(&Halves[Index], &Rounded[Index], sizeof(FFloat16Color)), 0)
                        << TCHAR_TO_UTF8(KindName(Kind)) << " seed " << Seed << " half pixel " << Index;
                }
            }
            // A mask is opaque or clear; the other pictures have many colours.
            Varied += CountColours(Expected) >= (Kind == EKind::OpacityMask ? 2 : 9) ? 1 : 0;
        }
        // Most draws show a varied picture, so the comparison is of something.
        EXPECT_GT(Varied, 20) << TCHAR_TO_UTF8(KindName(Kind));
    }
}

TEST(RenderFastKernels, HalfRowsStoredThroughTheCachesHoldTheBitsOfStreamedRows)
{
    // A half row kernel stores plainly into a target small enough to stay in the caches and past
    // the caches into a large one; both must hold the same picture, whole rows or pieces of rows
    // starting at any column (an odd one leaves the row's stores unaligned).
    if (!FPlatformCPUFeatures::HasAVX2())
    {
        GTEST_SKIP() << "only the AVX2 build writes half rows itself";
    }
    FScopedTestClock Clock([] { return 2718.5; });
    for (int32 KindIndex = static_cast<int32>(EKind::Cells); KindIndex < static_cast<int32>(EKind::Num); ++KindIndex)
    {
        const EKind Kind = static_cast<EKind>(KindIndex);
        const QVMaterialKernels::FKernels Fast = QVMaterialKernels::Fast(Kind);
        ASSERT_NE(Fast.HalfKernel, nullptr) << TCHAR_TO_UTF8(KindName(Kind));
        for (uint32 Seed = 1; Seed <= 24; ++Seed)
        {
            const FDrawSetup Draw = RandomDraw(Kind, Seed * 104729u + KindIndex);
            const int32 Start = static_cast<int32>(Seed % 3);
            const auto ShadeHalves = [&Draw, &Fast, Start](bool bRowIsTarget) {
                FMaterialShadeContext Context = Draw.Prepared(Fast);
                Context.bOutRowIsTarget = bRowIsTarget;
                TArray<FFloat16Color> Pixels;
                Pixels.SetNumZeroed(Draw.TargetX * Draw.TargetY);
                for (int32 Y = 0; Y < Draw.TargetY; ++Y)
                {
                    Fast.HalfKernel(Context, Y, Start, Draw.TargetX, Pixels.GetData() + int64(Y) * Draw.TargetX + Start);
                }
                return Pixels;
            };
            ASSERT_TRUE(SameBits(ShadeHalves(false), ShadeHalves(true))) << TCHAR_TO_UTF8(KindName(Kind)) << " seed " << Seed;
        }
    }
}

TEST(RenderFastKernels, GlyphsOnAPageThatWrapsAreReadAsItsSamplerReadsThem)
{
    // The fast kernels read plain glyphs straight from a byte page and clamp a glyph rectangle
    // that reaches off it, as a clamping sampler does; a page that wraps is read as it wraps.
    // Random glyph rectangles reach off their 48 x 40 page, so the clamped picture differs.
    FScopedTestClock Clock([] { return 77.5; });
    const bool bWide = FPlatformCPUFeatures::HasAVX2();
    for (int32 Build = 0; Build < (bWide ? 2 : 1); ++Build)
    {
    // Draws whose picture the wrapping changes (a mask or a background layer seldom shows it).
    int32 Wrapped = 0;
    for (EKind Kind : {EKind::Cells, EKind::OpacityMask, EKind::Afterimage})
    {
        FPlatformCPUFeatures::ForcePortable(Build == 1);
        const QVMaterialKernels::FKernels Fast = QVMaterialKernels::Fast(Kind);
        FPlatformCPUFeatures::ForcePortable(false);
        const QVMaterialKernels::FKernels Reference = QVMaterialKernels::Reference(Kind);
        for (uint32 Seed = 1; Seed <= 30; ++Seed)
        {
            FDrawSetup Draw = RandomDraw(Kind, Seed * 104729u + static_cast<uint32>(Kind));
            TSharedPtr<FTextureImage> Page = MakeShared<FTextureImage>(48, 40, PF_B8G8R8A8, false);
            for (uint8& Byte : Page->Bytes)
            {
                Byte = static_cast<uint8>(Draw.Rand.Range(0, 255));
            }
            Draw.Texture(TEXT("FontAtlasTexture_0"), FTextureSampler(Page, TF_Nearest, TA_Clamp, TA_Clamp));
            const TArray<FLinearColor> Clamped = Draw.Shade(Reference);
            Draw.Texture(TEXT("FontAtlasTexture_0"), FTextureSampler(Page, TF_Nearest, TA_Wrap, TA_Wrap));
            const TArray<FLinearColor> Expected = Draw.Shade(Reference);
            int32 Worst = -1;
            ASSERT_LE(MaxDifference(Expected, Draw.Shade(Fast), Worst), Tolerance)
                << TCHAR_TO_UTF8(KindName(Kind)) << (Build == 1 ? " baseline" : "") << " seed " << Seed << " pixel " << Worst;
            Wrapped += MaxDifference(Expected, Clamped, Worst) > Tolerance ? 1 : 0;
        }
    }
    EXPECT_GT(Wrapped, 10);
    }
}

TEST(RenderFastKernels, AWholeFrameWithEveryEffectMatchesTheReferencePath)
{
    FScopedTestClock Clock([] { return 987.5; });
    // Three chains render the same frames: the fast path on half targets (as drawn normally),
    // the reference path on 32-bit float targets, and the fast path on 32-bit float targets.
    // Every target is compared after each frame, the afterimage history included.
    enum EPath
    {
        FastHalf,
        ReferenceFloat,
        FastFloat,
        NumPaths
    };
    TArray<TArray<FLinearColor>> Targets[NumPaths];
    for (int32 Path = 0; Path < NumPaths; ++Path)
    {
        QVTerminalMaterials::UseReferenceKernels(Path == ReferenceFloat);
        GHalfFloatRenderTargets = Path == FastHalf;
        QVEffectRandom::Seed(77);
        QVRenderTest::FChainDriver Driver;
        QVRenderTest::FDemoTerminal Demo(30, 9);
        Demo.SizeInPixels = FIntPoint(Demo.CellSize.X * 30 + 40, Demo.CellSize.Y * 9 + 16);
        FQuorvinEffectsOptions& Options = Driver.Host->Theme.EffectsOptions;
        Options.bEnableStaticEffect = Options.bEnableGlowEffect = Options.bEnableAfterimageEffect = true;
        Options.bEnableJitterEffect = Options.bEnableScanLinesEffect = Options.bEnableBarrelDistortionEffect = true;
        Options.bEnableRollEffect = Options.bEnableFlickerEffect = true;
        Options.StaticStrength = 0.1f;
        Options.ScanLinesOpacity = 0.5f;
        Options.RollSpeedConstantY = 0.05f;
        Options.RollSpeedConstantX = 0.02f;
        for (EQuorvinScreenEffect Effect : {EQuorvinScreenEffect::Jitter, EQuorvinScreenEffect::Roll, EQuorvinScreenEffect::Flicker})
        {
            Driver.Host->ActivateEffect(Effect)->TickEffect(1.0f / 60.0f);
        }
        UQVRenderChain* Chain = Driver.NewChain();
        for (int32 Frame = 0; Frame < 3; ++Frame)
        {
            const TSharedPtr<FQVRenderData> Scene =
                Frame == 1 ? Demo.Frame({Demo.Text(20, 2, 3, TEXT("moved text"), FLinearColor(1.0f, 0.8f, 0.2f))}) : Demo.DemoScene();
            ASSERT_TRUE(Scene.IsValid());
            Driver.Build(Chain, *Scene, QVRenderTest::AllProducts);
            ASSERT_GT(Driver.RunToEnd(Chain), 0);
            for (int32 Name = static_cast<int32>(EQVTexName::Rectangles); Name <= static_cast<int32>(EQVTexName::MasterScreen); ++Name)
            {
                UTextureRenderTarget2D* Target = Chain->GetTarget(static_cast<EQVTexName>(Name));
                Targets[Path].Add(Target != nullptr ? QVRenderTest::ReadPixels(Target) : TArray<FLinearColor>());
            }
        }
        const UTextureRenderTarget2D* Master = Chain->GetTarget(EQVTexName::MasterScreen);
        ASSERT_NE(Master, nullptr);
        EXPECT_EQ(Master->GameThread_GetRenderTargetResource()->GetImage()->IsHalf(), Path == FastHalf);
    }
    QVTerminalMaterials::UseReferenceKernels(false);
    GHalfFloatRenderTargets = true;
    ASSERT_EQ(Targets[FastHalf].Num(), Targets[ReferenceFloat].Num());
    ASSERT_EQ(Targets[FastFloat].Num(), Targets[ReferenceFloat].Num());
    int32 Compared = 0;
    float WorstHalf = 0.0f;
    for (int32 Index = 0; Index < Targets[0].Num(); ++Index)
    {
        int32 Worst = -1;
        const TArray<FLinearColor>& Expected = Targets[ReferenceFloat][Index];
        EXPECT_LE(MaxDifference(Expected, Targets[FastFloat][Index], Worst), Tolerance) << "target " << Index << " pixel " << Worst;
        const float Half = MaxDifference(Expected, Targets[FastHalf][Index], Worst, true);
        EXPECT_LE(Half, HalfTolerance) << "half target " << Index << " pixel " << Worst;
        WorstHalf = FMath::Max(WorstHalf, Half);
        Compared += Expected.Num() > 0 ? 1 : 0;
    }
    // Half storage does round: the half pictures are not the float ones exactly.
    EXPECT_GT(WorstHalf, 0.0f);
    std::printf("largest relative difference of the half pictures: %g\n", WorstHalf);
    // Every pass drew something in each frame: cells, mask, glow, afterimages and master screen.
    EXPECT_GE(Compared, 3 * 9);
    const TArray<FLinearColor>& Master = Targets[0].Last();
    EXPECT_GT(CountColours(Master), 8);
}

TEST(RenderFastKernels, LargeBentMasterScreensMatchTheReferenceKernel)
{
    // Picture-sized targets, where scan-line rows run into the hundreds and the eight-pixel path
    // measures each pixel's share of the lines in floats: mild and strong bulges, a pincushion,
    // and line periods from 1 to 5 rows, with every other effect on.
    FScopedTestClock Clock([] { return 4321.25; });
    struct FCase
    {
        int32 Width;
        int32 Height;
        float Barrel;
        float Gap;
        float Thickness;
    };
    const FCase Cases[] = {{640, 400, 0.1f, 1.0f, 1.0f}, {480, 300, 0.45f, 3.0f, 2.0f}, {320, 200, 1.5f, 1.0f, 2.0f}, {320, 160, -0.2f, 2.0f, 3.0f}};
    const bool bWide = FPlatformCPUFeatures::HasAVX2();
    for (const FCase& Case : Cases)
    for (int32 Build = 0; Build < (bWide ? 2 : 1); ++Build)
    {
        SCOPED_TRACE(testing::Message() << Case.Width << " x " << Case.Height << " barrel " << Case.Barrel << (Build == 1 ? " baseline" : ""));
        FDrawSetup Draw =
            MasterScreenWithEveryEffect(static_cast<uint32>(Case.Width * 31 + Build), Case.Width, Case.Height, Case.Barrel, Case.Gap, Case.Thickness);
        Draw.Scalar(TEXT("ScanLinesOpacity"), 0.8f);
        Draw.Scalar(TEXT("FlickerOpacity"), 0.9f);
        TArray<FLinearColor> Expected;
        int32 Worst = -1;
        EXPECT_LE(FastMasterDifference(Draw, Build, Expected, Worst), Tolerance) << "at pixel (" << Worst % Case.Width << ", " << Worst / Case.Width << ")";
        EXPECT_GT(CountColours(Expected), 8);
    }
}

TEST(RenderFastKernels, BentScanLineCoversKeptFromDrawToDrawFollowEveryChangeOfWhatTheyDependOn)
{
    // The master screen keeps the bent scan-line cover of each pixel for the next draws of the
    // same look: one draw after another on one target size, each changing one thing the covers
    // depend on (then changing it back), must each match the reference kernel, and a draw that
    // reads the kept covers must give the very picture of the draw that worked them out.
    FScopedTestClock Clock([] { return 77.0; });
    struct FCase
    {
        float Barrel;
        float Gap;
        float Thickness;
        bool bFlipH;
        bool bFlipV;
    };
    const FCase Base{0.3f, 2.0f, 1.0f, false, false};
    const FCase Cases[] = {Base, {0.3f, 2.0f, 3.0f, false, false}, {0.3f, 1.0f, 1.0f, false, false}, {0.6f, 2.0f, 1.0f, false, false},
                           {0.3f, 2.0f, 1.0f, true, false}, {0.3f, 2.0f, 1.0f, false, true}, Base};
    const bool bWide = FPlatformCPUFeatures::HasAVX2();
    for (int32 Build = 0; Build < (bWide ? 2 : 1); ++Build)
    {
        TArray<FLinearColor> First;
        TArray<FLinearColor> Later;
        for (const FCase& Case : Cases)
        {
            SCOPED_TRACE(testing::Message() << "barrel " << Case.Barrel << " gap " << Case.Gap << " thickness " << Case.Thickness << " flips "
                                            << Case.bFlipH << Case.bFlipV << (Build == 1 ? " baseline" : ""));
            FDrawSetup Draw = MasterScreenWithEveryEffect(5u + Build, 203, 121, Case.Barrel, Case.Gap, Case.Thickness);
            Draw.Scalar(TEXT("bFlipHorizontal"), Case.bFlipH ? 1.0f : 0.0f);
            Draw.Scalar(TEXT("bFlipVertical"), Case.bFlipV ? 1.0f : 0.0f);
            Draw.Scalar(TEXT("ScanLinesOpacity"), 1.0f);
            TArray<FLinearColor> Expected;
            int32 Worst = -1;
            EXPECT_LE(FastMasterDifference(Draw, Build, Expected, Worst), Tolerance) << "at pixel (" << Worst % 203 << ", " << Worst / 203 << ")";
            FPlatformCPUFeatures::ForcePortable(Build == 1);
            const QVMaterialKernels::FKernels Fast = QVMaterialKernels::Fast(EKind::ScreenMaster);
            FPlatformCPUFeatures::ForcePortable(false);
            (First.Num() == 0 ? First : Later) = Draw.Shade(Fast);
        }
        ASSERT_EQ(First.Num(), Later.Num());
        EXPECT_EQ(std::memcmp(First.GetData(), Later.GetData(), sizeof(FLinearColor) * First.Num()), 0);
    }
}

TEST(RenderFastKernels, TinyTargetsAndRowsShadedInPiecesMatchTheReferenceKernels)
{
    // The canvas shades a tile's part of each row (X0..X1), so a row may start and end anywhere
    // within a group of eight pixels; targets may be narrower than a group, a blur's reach or a
    // cell. Every row here is cut into up to three pieces at random columns, on targets from one
    // pixel up, with cell grids smaller and larger than the target, and inputs of earlier passes
    // missing now and then.
    FScopedTestClock Clock([] { return 1234.75; });
    const FIntPoint Sizes[] = {{1, 1}, {2, 1}, {1, 7}, {7, 3}, {8, 2}, {9, 4}, {15, 1}, {17, 6}, {31, 3}, {41, 9}};
    const bool bWide = FPlatformCPUFeatures::HasAVX2();
    for (int32 Build = 0; Build < (bWide ? 2 : 1); ++Build)
    for (int32 KindIndex = static_cast<int32>(EKind::Cells); KindIndex < static_cast<int32>(EKind::Num); ++KindIndex)
    {
        const EKind Kind = static_cast<EKind>(KindIndex);
        FPlatformCPUFeatures::ForcePortable(Build == 1);
        const QVMaterialKernels::FKernels Fast = QVMaterialKernels::Fast(Kind);
        FPlatformCPUFeatures::ForcePortable(false);
        const QVMaterialKernels::FKernels Reference = QVMaterialKernels::Reference(Kind);
        for (const FIntPoint& Size : Sizes)
        for (uint32 Seed = 1; Seed <= 12; ++Seed)
        {
            FDrawSetup Draw(Seed * 2654435761u + KindIndex * 97u + Size.X * 13u + Size.Y, Size.X, Size.Y);
            MaterialParameters(Kind, Draw);
            const float Shape = Draw.Rand.Unit();
            if (Kind != EKind::Glow && Shape < 0.4f)
            {
                // A grid larger than the target (or of a fractional size), reaching off it.
                const float GridX = static_cast<float>(Size.X + Draw.Rand.Range(0, 40)) + Draw.Rand.Unit();
                const float GridY = static_cast<float>(Size.Y + Draw.Rand.Range(0, 20)) + Draw.Rand.Unit();
                Draw.Vector(TEXT("ScreenSize"), FLinearColor(GridX, GridY, 0.0f));
            }
            else if (Kind != EKind::Glow && Shape < 0.8f)
            {
                // Cells from under half a pixel to two pixels wide: eight pixels may cover more
                // than eight of them.
                const FLinearColor Term = Draw.Parameters.GetVector(FName(TEXT("TermSize")));
                const float Width = 0.4f + 1.6f * Draw.Rand.Unit();
                Draw.Vector(TEXT("ScreenSize"), FLinearColor(Term.R * Width, static_cast<float>(Size.Y), 0.0f));
            }
            // Now and then a texture the draw reads from an earlier pass is missing.
            for (const TCHAR* Name : {TEXT("Afterimage"), TEXT("Afterimage_FG"), TEXT("Glow"), TEXT("GaussianBlurScreenTexture"), TEXT("PreRenderedCellsTexture")})
            {
                if (Draw.Rand.Chance(0.15f))
                {
                    Draw.Texture(Name, FTextureSampler());
                }
            }
            TArray<int32> Cuts;
            for (int32 Y = 0; Y < Size.Y; ++Y)
            {
                const int32 A = Draw.Rand.Range(0, Size.X);
                const int32 B = Draw.Rand.Range(0, Size.X);
                Cuts.Append({0, FMath::Min(A, B), FMath::Max(A, B), Size.X});
            }
            const auto ShadePieces = [&Draw, &Cuts](const QVMaterialKernels::FKernels& Kernels) {
                const FMaterialShadeContext Context = Draw.Prepared(Kernels);
                TArray<FLinearColor> Pixels;
                Pixels.Init(FLinearColor(-7.0f, -7.0f, -7.0f, -7.0f), Draw.TargetX * Draw.TargetY);
                for (int32 Y = 0; Y < Draw.TargetY; ++Y)
                for (int32 Piece = 0; Piece < 3; ++Piece)
                {
                    const int32 X0 = Cuts[Y * 4 + Piece];
                    const int32 X1 = Cuts[Y * 4 + Piece + 1];
                    if (X0 < X1)
                    {
                        Kernels.Kernel(Context, Y, X0, X1, Pixels.GetData() + int64(Y) * Draw.TargetX + X0);
                    }
                }
                return Pixels;
            };
            int32 Worst = -1;
            ASSERT_LE(MaxDifference(ShadePieces(Reference), ShadePieces(Fast), Worst), Tolerance)
                << TCHAR_TO_UTF8(KindName(Kind)) << (Build == 1 ? " baseline" : "") << " " << Size.X << " x " << Size.Y << " seed " << Seed
                << " pixel " << Worst;
        }
    }
}

TEST(RenderFastKernels, MasterScreensAtTheEdgesOfTheirSettingsMatchTheReferenceKernel)
{
    // Bends far past what a theme sets (the glass shrinks to a sliver or bulges off the target),
    // scan-line periods of no rows and of thousands, strong rolls, on sizes that are not whole
    // groups of eight, with every effect on.
    FScopedTestClock Clock([] { return 99.5; });
    struct FCase
    {
        int32 Width;
        int32 Height;
        float Barrel;
        float Gap;
        float Thickness;
        float Roll;
    };
    const FCase Cases[] = {{13, 7, 8.0f, 0.0f, 0.0f, 2.9f},    {33, 17, -0.95f, 1000.0f, 1.0f, -3.0f}, {127, 3, 30.0f, 1.0f, 500.0f, 0.5f},
                           {9, 41, 0.6f, 0.0f, 4.0f, 1.0e4f}, {61, 29, -3.0f, 7.0f, 0.0f, -1.0e-3f}, {3, 2, 1.0f, 2.0f, 2.0f, 0.0f}};
    const bool bWide = FPlatformCPUFeatures::HasAVX2();
    int32 Varied = 0;
    for (const FCase& Case : Cases)
    for (int32 Build = 0; Build < (bWide ? 2 : 1); ++Build)
    for (uint32 Seed = 1; Seed <= 4; ++Seed)
    {
        SCOPED_TRACE(testing::Message() << Case.Width << " x " << Case.Height << " barrel " << Case.Barrel << " seed " << Seed
                                        << (Build == 1 ? " baseline" : ""));
        FDrawSetup Draw = MasterScreenWithEveryEffect(static_cast<uint32>(Case.Width * 131 + Case.Height) * 7u + Seed, Case.Width, Case.Height,
                                                      Case.Barrel, Case.Gap, Case.Thickness);
        Draw.Scalar(TEXT("RollTimeX"), Case.Roll * 0.7f);
        Draw.Scalar(TEXT("RollTimeY"), Case.Roll);
        TArray<FLinearColor> Expected;
        int32 Worst = -1;
        EXPECT_LE(FastMasterDifference(Draw, Build, Expected, Worst), Tolerance) << "at pixel (" << Worst % Case.Width << ", " << Worst / Case.Width << ")";
        Varied += CountColours(Expected) > 8 ? 1 : 0;
    }
    // Most of these pictures still show something to compare (the 3 x 2 one has six pixels).
    EXPECT_GT(Varied, static_cast<int32>(std::size(Cases)) * (bWide ? 2 : 1) * 4 / 2);
}

namespace
{
std::atomic<int32> GPairedAfterimageRows{0};
FMaterialPairedHalfRowKernel GAfterimagePairedKernel = nullptr;

void CountingPairedKernel(const FMaterialShadeContext& First, const FMaterialShadeContext& Second, int32 Y, int32 X0, int32 X1,
                          FFloat16Color* OutFirst, FFloat16Color* OutSecond)
{
    ++GPairedAfterimageRows;
    GAfterimagePairedKernel(First, Second, Y, X0, X1, OutFirst, OutSecond);
}
} // namespace

TEST(RenderFastKernels, BothAfterimageLayersInOnePassAreExactlyTheSeparateDraws)
{
    FScopedTestClock Clock([] { return 321.5; });
    QVTerminalMaterials::EnsureRegistered();
    UMaterial* Afterimage = Cast<UMaterial>(FContentMount::FindRegisteredAsset(QVTerminalMaterials::AfterimagePath));
    ASSERT_NE(Afterimage, nullptr);
    GAfterimagePairedKernel = Afterimage->PairedHalfKernel;
    // The AVX2 build shades both layers of a row at once; the baseline's pass runs each layer's kernel.
    EXPECT_EQ(GAfterimagePairedKernel != nullptr, FPlatformCPUFeatures::HasAVX2());
    if (GAfterimagePairedKernel != nullptr)
    {
        Afterimage->PairedHalfKernel = &CountingPairedKernel;
    }
    // The same frames (jittered cells that change, a fade between them) with the layers paired
    // and drawn one by one: every afterimage target is the same to the bit.
    TArray<TArray<FLinearColor>> Targets[2];
    int32 PairedRows[2] = {};
    for (int32 Paired = 0; Paired < 2; ++Paired)
    {
        GPairMaterialDrawsOnCPU = Paired == 1;
        GPairedAfterimageRows = 0;
        QVEffectRandom::Seed(5);
        QVRenderTest::FChainDriver Driver;
        QVRenderTest::FDemoTerminal Demo(30, 9);
        FQuorvinEffectsOptions& Options = Driver.Host->Theme.EffectsOptions;
        Options.bEnableAfterimageEffect = Options.bEnableJitterEffect = true;
        Driver.Host->ActivateEffect(EQuorvinScreenEffect::Jitter)->TickEffect(1.0f / 60.0f);
        UQVRenderChain* Chain = Driver.NewChain();
        for (int32 Frame = 0; Frame < 4; ++Frame)
        {
            const TSharedPtr<FQVRenderData> Scene =
                Frame % 2 == 1 ? Demo.Frame({Demo.Text(3 + Frame, 2, 3, TEXT("moved text"), FLinearColor(0.2f, 0.8f, 1.0f))}) : Demo.DemoScene();
            ASSERT_TRUE(Scene.IsValid());
            Driver.Build(Chain, *Scene, QVRenderTest::AllProducts);
            ASSERT_GT(Driver.RunToEnd(Chain), 0);
            for (EQVTexName Name : {EQVTexName::AfterimageFG_A, EQVTexName::AfterimageBG_A})
            {
                UTextureRenderTarget2D* Target = Chain->GetTarget(Name);
                ASSERT_NE(Target, nullptr);
                Targets[Paired].Add(QVRenderTest::ReadPixels(Target));
            }
        }
        PairedRows[Paired] = GPairedAfterimageRows.load();
    }
    GPairMaterialDrawsOnCPU = true;
    Afterimage->PairedHalfKernel = GAfterimagePairedKernel;
    EXPECT_EQ(PairedRows[0], 0);
    if (GAfterimagePairedKernel != nullptr)
    {
        EXPECT_GT(PairedRows[1], 0) << "the layers were paired";
    }
    ASSERT_EQ(Targets[0].Num(), Targets[1].Num());
    for (int32 Index = 0; Index < Targets[0].Num(); ++Index)
    {
        ASSERT_EQ(Targets[0][Index].Num(), Targets[1][Index].Num());
        // The first frame starts the afterimage from nothing; the later ones show the cells.
        if (Index >= 2)
        {
            ASSERT_GT(CountColours(Targets[0][Index]), 2) << "target " << Index << " shows something";
        }
        EXPECT_EQ(std::memcmp(Targets[0][Index].GetData(), Targets[1][Index].GetData(), Targets[0][Index].Num() * sizeof(FLinearColor)), 0)
            << "target " << Index;
    }
}
