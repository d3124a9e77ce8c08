#include "Effects/QVEffectRandom.h"
#include "Effects/QuorvinEffect.h"
#include "Engine/TextureRenderTarget2D.h"
#include "HAL/PlatformTime.h"
#include "Materials/MaterialShading.h"
#include "Rendering/QVMaterialKernels.h"
#include "Rendering/QVRenderChain.h"
#include "Rendering/QVTerminalMaterials.h"
#include "Support/QVTestRenderHost.h"
#include "Support/RenderChainTestSupport.h"
#include "Support/RenderRandomDraws.h"
#include "TextureImage.h"

#include <gtest/gtest.h>

#include <cmath>

// The fast material kernels against the scalar reference kernels: the same parameters and
// textures (random, from fixed seeds) shaded by both paths must give the same pixels, within a
// maximum absolute difference of 1e-4 per channel in linear float.

namespace
{
using namespace QVRandomDraws;

constexpr float Tolerance = 1e-4f;
} // namespace

TEST(RenderFastKernels, EveryMaterialShadesRandomDrawsAsItsReferenceKernelDoes)
{
    // The animated effects (jitter, static) read the clock once per draw: both paths see one time.
    FScopedTestClock Clock([] { return 4321.25; });
    // The rectangles (one texel per cell) have no kernel of their own on the fast path.
    EXPECT_EQ(QVMaterialKernels::Fast(EKind::Rectangles).Kernel, QVMaterialKernels::Reference(EKind::Rectangles).Kernel);
    for (int32 KindIndex = static_cast<int32>(EKind::Cells); KindIndex < static_cast<int32>(EKind::Num); ++KindIndex)
    {
        const EKind Kind = static_cast<EKind>(KindIndex);
        const QVMaterialKernels::FKernels Reference = QVMaterialKernels::Reference(Kind);
        const QVMaterialKernels::FKernels Fast = QVMaterialKernels::Fast(Kind);
        ASSERT_NE(Reference.Kernel, nullptr) << TCHAR_TO_UTF8(KindName(Kind));
        ASSERT_NE(Fast.Kernel, nullptr) << TCHAR_TO_UTF8(KindName(Kind));
        ASSERT_NE(Fast.Kernel, Reference.Kernel) << TCHAR_TO_UTF8(KindName(Kind));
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
    // Two chains render the same frames, one with each path; every target is compared after
    // each frame, the afterimage history included.
    TArray<TArray<FLinearColor>> Targets[2];
    for (int32 Path = 0; Path < 2; ++Path)
    {
        QVTerminalMaterials::UseReferenceKernels(Path == 1);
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
    }
    QVTerminalMaterials::UseReferenceKernels(false);
    ASSERT_EQ(Targets[0].Num(), Targets[1].Num());
    int32 Compared = 0;
    for (int32 Index = 0; Index < Targets[0].Num(); ++Index)
    {
        int32 Worst = -1;
        EXPECT_LE(MaxDifference(Targets[1][Index], Targets[0][Index], Worst), Tolerance) << "target " << Index << " pixel " << Worst;
        Compared += Targets[0][Index].Num() > 0 ? 1 : 0;
    }
    // Every pass drew something in each frame: cells, mask, glow, afterimages and master screen.
    EXPECT_GE(Compared, 3 * 9);
    const TArray<FLinearColor>& Master = Targets[0].Last();
    EXPECT_GT(CountColours(Master), 8);
}
