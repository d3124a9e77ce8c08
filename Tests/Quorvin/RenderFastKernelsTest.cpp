#include "Effects/QVEffectRandom.h"
#include "Effects/QuorvinEffect.h"
#include "Engine/TextureRenderTarget2D.h"
#include "HAL/PlatformCPUFeatures.h"
#include "HAL/PlatformTime.h"
#include "Materials/MaterialShading.h"
#include "Rendering/QVMaterialKernels.h"
#include "Rendering/QVRenderChain.h"
#include "Rendering/QVTerminalMaterials.h"
#include "Support/QVTestRenderHost.h"
#include "Support/RenderChainTestSupport.h"
#include "TextureImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

// The fast material kernels (both builds of them: the baseline's and, on CPUs that have it, the
// AVX2 one) against the scalar reference kernels: the same parameters and textures (random, from
// fixed seeds; render-target textures as 32-bit floats or halves) shaded by both paths must give
// the same pixels, within a maximum absolute difference of 1e-4 per channel in linear float.
// Whole frames through a chain compare the fast path on half targets with the reference path on
// 32-bit float targets, within what half storage loses (below).

namespace
{
using QVMaterialKernels::EKind;

constexpr float Tolerance = 1e-4f;

/**
 * Half storage keeps 11 significant bits: each stored value is within 2^-11 (about 4.9e-4) of
 * its float, relative. Passes that read stored targets (the mask, the blur, the afterimage fade,
 * the master screen's composition) carry a few such roundings into a pixel: within 2e-3 of the
 * float picture, relative to the value (absolute below 1).
 */
constexpr float HalfTolerance = 2e-3f;

class FRandomDraw
{
public:
    explicit FRandomDraw(uint32 Seed) : Random(Seed) {}

    float Unit() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(Random); }
    int32 Range(int32 Min, int32 Max) { return std::uniform_int_distribution<int32>(Min, Max)(Random); }
    bool Chance(float P) { return Unit() < P; }
    FLinearColor Color() { return FLinearColor(Unit(), Unit(), Unit(), Chance(0.3f) ? 0.0f : Unit()); }

    /** A float image of random texels, 32-bit or (as render targets keep them) halves. */
    FTextureSampler FloatImage(int32 Width, int32 Height, TFunctionRef<FLinearColor()> Texel, bool bHalf = false)
    {
        TSharedPtr<FTextureImage> Image =
            MakeShared<FTextureImage>(Width, Height, FLinearColor::Transparent, bHalf ? PF_FloatRGBA : PF_A32B32G32R32F);
        TArray<FLinearColor> Pixels;
        for (int32 Index = 0; Index < Width * Height; ++Index)
        {
            Pixels.Add(Texel());
        }
        Image->SetLinearPixels(Pixels);
        return FTextureSampler(Image, TF_Nearest, TA_Clamp, TA_Clamp);
    }

    /** An atlas page of random coverage, in bytes or floats. */
    FTextureSampler Page(int32 Width, int32 Height, bool bFloat)
    {
        if (bFloat)
        {
            return FloatImage(Width, Height, [this] { return Color(); });
        }
        TSharedPtr<FTextureImage> Image = MakeShared<FTextureImage>(Width, Height, PF_B8G8R8A8, Chance(0.5f));
        for (uint8& Byte : Image->Bytes)
        {
            Byte = static_cast<uint8>(Range(0, 255));
        }
        return FTextureSampler(Image, TF_Nearest, TA_Clamp, TA_Clamp);
    }

    std::mt19937 Random;
};

/** A draw of one material on a target of TargetX x TargetY pixels with random cell parameters. */
struct FDrawSetup
{
    FDrawSetup(uint32 Seed, int32 InTargetX, int32 InTargetY) : Rand(Seed), TargetX(InTargetX), TargetY(InTargetY) {}

    void Scalar(const TCHAR* Name, float Value) { Parameters.SetScalar(FName(Name), Value); }
    void Vector(const TCHAR* Name, const FLinearColor& Value) { Parameters.SetVector(FName(Name), Value); }
    void Texture(const TCHAR* Name, FTextureSampler Sampler) { Parameters.SetTexture(FName(Name), MoveTemp(Sampler)); }
    void Switch(const TCHAR* Name, float Chance) { Scalar(Name, Rand.Chance(Chance) ? 1.0f : 0.0f); }

    /**
     * The cell parameters: a grid of cells centred in (or larger than) the target, glyphs on two
     * atlas pages (bytes and floats), some coloured, some reaching off their page, some cells
     * without glyphs, rectangles as data or as a texture, and jitter now and then.
     */
    void CellParameters(int32 GridX, int32 GridY)
    {
        const int32 Columns = Rand.Range(3, 14);
        const int32 Rows = Rand.Range(2, 8);
        Scalar(TEXT("bAnyCells"), Rand.Chance(0.9f) ? 1.0f : 0.0f);
        Texture(TEXT("TermFGColorsTexture"), Rand.FloatImage(Columns, Rows, [this] { return Premultiplied(Rand.Color()); }));
        Texture(TEXT("TermBGColorsTexture"), Rand.FloatImage(Columns, Rows, [this] { return Premultiplied(Rand.Color()); }));
        Texture(TEXT("GlyphHeaderTexture"), Rand.FloatImage(Columns, Rows, [this] {
            const float Page = static_cast<float>(Rand.Range(0, 2)) / 255.0f;
            return FLinearColor(Page, Rand.Chance(0.15f) ? 1.0f : 0.0f, 0.0f, Rand.Chance(0.8f) ? 1.0f : 0.0f);
        }));
        Texture(TEXT("GlyphCoordsTexture"), Rand.FloatImage(Columns, Rows, [this] {
            return FLinearColor(static_cast<float>(Rand.Range(-2, 40)), static_cast<float>(Rand.Range(-2, 30)),
                                static_cast<float>(Rand.Range(1, 12)), static_cast<float>(Rand.Range(1, 16)));
        }));
        Texture(TEXT("FontAtlasTexture_0"), Rand.Page(48, 40, false));
        Texture(TEXT("FontAtlasTexture_1"), Rand.Page(48, 40, true));
        Vector(TEXT("TermSize"), FLinearColor(static_cast<float>(Columns), static_cast<float>(Rows), 0.0f));
        Vector(TEXT("ScreenSize"), FLinearColor(static_cast<float>(GridX), static_cast<float>(GridY), 0.0f));
        Vector(TEXT("RenderSize"), FLinearColor(static_cast<float>(TargetX), static_cast<float>(TargetY), 0.0f));
        Switch(TEXT("bAnyRectangles"), 0.5f);
        Switch(TEXT("bTextureRectangles"), 0.5f);
        Texture(TEXT("RectanglesTexture"), Rand.FloatImage(Columns, Rows, [this] { return Premultiplied(Rand.Color()); }));
        Texture(TEXT("RectangleCoords"), Rand.FloatImage(2, 2, [this] {
            return FLinearColor(static_cast<float>(Rand.Range(0, 4)), static_cast<float>(Rand.Range(0, 3)),
                                static_cast<float>(Rand.Range(2, 14)), static_cast<float>(Rand.Range(1, 8)));
        }));
        Texture(TEXT("RectangleColors"), Rand.FloatImage(2, 2, [this] { return Rand.Color(); }));
        Scalar(TEXT("NumRectangles"), static_cast<float>(Rand.Range(0, 4)));
        Switch(TEXT("bEnableJitter"), 0.5f);
        Scalar(TEXT("JitterSpeed"), Rand.Unit() * 40.0f);
        Scalar(TEXT("JitterAmplitude"), Rand.Unit() * 300.0f);
        Scalar(TEXT("JitterPeriod"), 2.0f + Rand.Unit() * 30.0f);
    }

    /** A render target's texture of the target's size (or another size now and then), in floats or halves. */
    FTextureSampler TargetTexture(float ChanceOfOtherSize = 0.0f)
    {
        const bool bOther = Rand.Chance(ChanceOfOtherSize);
        const bool bHalf = Rand.Chance(0.5f);
        return Rand.FloatImage(
            bOther ? TargetX / 2 + 1 : TargetX, bOther ? TargetY + 3 : TargetY, [this] { return Premultiplied(Rand.Color()); }, bHalf);
    }

    /** Every row through Kernels' prepare step and row kernel, as the canvas draws it. */
    TArray<FLinearColor> Shade(const QVMaterialKernels::FKernels& Kernels) const
    {
        FMaterialShadeContext Context;
        Context.Parameters = &Parameters;
        Context.TargetSizeX = TargetX;
        Context.TargetSizeY = TargetY;
        Context.TileSizeX = TargetX;
        Context.TileSizeY = TargetY;
        PrepareMaterialDraw(Context, Kernels.Prepare);
        TArray<FLinearColor> Pixels;
        Pixels.SetNumZeroed(TargetX * TargetY);
        for (int32 Y = 0; Y < TargetY; ++Y)
        {
            Kernels.Kernel(Context, Y, 0, TargetX, Pixels.GetData() + int64(Y) * TargetX);
        }
        return Pixels;
    }

    static FLinearColor Premultiplied(const FLinearColor& C) { return FLinearColor(C.R * C.A, C.G * C.A, C.B * C.A, C.A); }

    FRandomDraw Rand;
    int32 TargetX;
    int32 TargetY;
    FMaterialParameterSnapshot Parameters;
};

/**
 * The largest channel difference between a picture and the expected one (infinity when their
 * sizes differ); with bRelative, relative to the expected value where that is above 1.
 */
float MaxDifference(const TArray<FLinearColor>& Expected, const TArray<FLinearColor>& Actual, int32& OutWorst, bool bRelative = false)
{
    OutWorst = -1;
    if (Expected.Num() != Actual.Num())
    {
        return INFINITY;
    }
    float Worst = 0.0f;
    for (int32 Index = 0; Index < Expected.Num(); ++Index)
    {
        for (int32 Channel = 0; Channel < 4; ++Channel)
        {
            const float X = Expected[Index].Component(Channel);
            const float Y = Actual[Index].Component(Channel);
            const float Scale = bRelative ? FMath::Max(std::fabs(X), 1.0f) : 1.0f;
            const float Difference = std::isnan(X) && std::isnan(Y) ? 0.0f : std::fabs(X - Y) / Scale;
            if (!(Difference <= Worst))
            {
                Worst = std::isnan(Difference) ? INFINITY : Difference;
                OutWorst = Index;
            }
        }
    }
    return Worst;
}

/** How many different colours a picture holds, up to 9: a flat picture would prove little. */
int32 CountColours(const TArray<FLinearColor>& Pixels)
{
    TArray<FLinearColor> Seen;
    for (const FLinearColor& Pixel : Pixels)
    {
        const bool bNew = !Seen.ContainsByPredicate([&Pixel](const FLinearColor& Other) {
            return Other.R == Pixel.R && Other.G == Pixel.G && Other.B == Pixel.B && Other.A == Pixel.A;
        });
        if (bNew && Seen.Add(Pixel) >= 8)
        {
            break;
        }
    }
    return Seen.Num();
}

/** Random parameters of one material's draw, every switch of it flipped at random. */
void MaterialParameters(EKind Kind, FDrawSetup& Draw)
{
    FRandomDraw& Rand = Draw.Rand;
    switch (Kind)
    {
    case EKind::Rectangles:
    case EKind::Cells: Draw.CellParameters(Draw.TargetX - Rand.Range(0, 20), Draw.TargetY - Rand.Range(0, 12)); break;
    case EKind::OpacityMask:
        Draw.CellParameters(Draw.TargetX, Draw.TargetY);
        Draw.Switch(TEXT("bUsePreRenderedCellsTexture"), 0.5f);
        Draw.Texture(TEXT("PreRenderedCellsTexture"), Draw.TargetTexture(0.3f));
        break;
    case EKind::Glow:
        Draw.Texture(TEXT("GaussianBlurScreenTexture"), Draw.TargetTexture(0.3f));
        Draw.Switch(TEXT("bHorizontal"), 0.5f);
        Draw.Scalar(TEXT("Opacity"), Rand.Unit() * 2.0f);
        Draw.Scalar(TEXT("OpacityBoost"), Rand.Unit());
        break;
    case EKind::Afterimage:
        Draw.CellParameters(Draw.TargetX, Draw.TargetY);
        Draw.Texture(TEXT("Afterimage"), Draw.TargetTexture(0.2f));
        Draw.Switch(TEXT("bINIT"), 0.2f);
        Draw.Switch(TEXT("bForeground"), 0.5f);
        Draw.Switch(TEXT("bBLANK"), 0.8f);
        Draw.Scalar(TEXT("OpacityMod"), Rand.Unit());
        Draw.Scalar(TEXT("FadeOpacity"), Rand.Unit() * 0.5f);
        break;
    case EKind::ScreenMaster:
    {
        // The master screen shows a cell grid of another size than its own (its afterimages
        // have the grid's size).
        const int32 GridX = Draw.TargetX + Rand.Range(-30, 30);
        const int32 GridY = Draw.TargetY + Rand.Range(-20, 20);
        Draw.CellParameters(GridX, GridY);
        Draw.Vector(TEXT("BGColor"), Rand.Color());
        for (const TCHAR* Switch : {TEXT("bReverseVideo"), TEXT("bFlipHorizontal"), TEXT("bFlipVertical"), TEXT("bEnableStatic"),
                                    TEXT("bEnableGlow"), TEXT("bEnableScanLines"), TEXT("bEnableFlicker"), TEXT("bEnableAfterimage")})
        {
            Draw.Switch(Switch, 0.6f);
        }
        // A quarter of the draws neither bend nor roll the picture (a path of its own).
        Draw.Switch(TEXT("bEnableBarrelDistortion"), 0.5f);
        Draw.Switch(TEXT("bEnableRoll"), 0.5f);
        Draw.Scalar(TEXT("StaticStrength"), Rand.Unit());
        Draw.Scalar(TEXT("StaticPixelScale"), 1.0f + Rand.Unit() * 3.0f);
        Draw.Vector(TEXT("StaticColor"), Rand.Color());
        Draw.Texture(TEXT("Glow"), Rand.FloatImage(Draw.TargetX / 2 + 1, Draw.TargetY / 2 + 1, [&Rand] { return Rand.Color(); }, Rand.Chance(0.5f)));
        Draw.Scalar(TEXT("ScanLinesGap"), static_cast<float>(Rand.Range(0, 4)));
        Draw.Scalar(TEXT("ScanLinesThickness"), static_cast<float>(Rand.Range(0, 3)));
        Draw.Scalar(TEXT("ScanLinesOpacity"), Rand.Unit());
        Draw.Scalar(TEXT("BarrelDistortionStrength"), Rand.Unit() * 0.6f - 0.1f);
        Draw.Scalar(TEXT("RollTimeX"), Rand.Unit() * 6.0f - 3.0f);
        Draw.Scalar(TEXT("RollTimeY"), Rand.Unit() * 6.0f - 3.0f);
        Draw.Scalar(TEXT("FlickerOpacity"), Rand.Unit());
        const bool bGridSize = Rand.Chance(0.8f);
        const bool bHalf = Rand.Chance(0.5f);
        for (const TCHAR* Name : {TEXT("Afterimage_FG"), TEXT("Afterimage_BG")})
        {
            Draw.Texture(Name, Rand.FloatImage(bGridSize ? GridX : GridX - 7, bGridSize ? GridY : GridY + 2,
                                               [&Rand] { return FDrawSetup::Premultiplied(Rand.Color()); }, bHalf));
        }
        break;
    }
    default: break;
    }
}

const TCHAR* KindName(EKind Kind)
{
    const TCHAR* Names[] = {TEXT("Rectangles"), TEXT("Cells"), TEXT("OpacityMask"), TEXT("Glow"), TEXT("Afterimage"), TEXT("ScreenMaster")};
    return Names[static_cast<int32>(Kind)];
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
        int32 Varied = 0;
        for (uint32 Seed = 1; Seed <= 40; ++Seed)
        {
            FDrawSetup Draw(Seed * 7919u + KindIndex, 0, 0);
            Draw.TargetX = Draw.Rand.Range(20, 90);
            Draw.TargetY = Draw.Rand.Range(12, 60);
            MaterialParameters(Kind, Draw);
            const TArray<FLinearColor> Expected = Draw.Shade(Reference);
            const TArray<FLinearColor> Actual = Draw.Shade(Fast);
            int32 Worst = -1;
            const float Difference = MaxDifference(Expected, Actual, Worst);
            ASSERT_LE(Difference, Tolerance) << TCHAR_TO_UTF8(KindName(Kind)) << " seed " << Seed << " at pixel (" << Worst % Draw.TargetX
                                             << ", " << Worst / Draw.TargetX << ")";
            // A mask is opaque or clear; the other pictures have many colours.
            Varied += CountColours(Expected) >= (Kind == EKind::OpacityMask ? 2 : 9) ? 1 : 0;
        }
        // Most draws show a varied picture, so the comparison is of something.
        EXPECT_GT(Varied, 20) << TCHAR_TO_UTF8(KindName(Kind));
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
