#include "Effects/QuorvinEffect.h"
#include "Engine/TextureRenderTarget2D.h"
#include "GPURenderBackend.h"
#include "HAL/PlatformTime.h"
#include "OpenGLDrv.h"
#include "Rendering/QVRenderChain.h"
#include "RenderingThread.h"
#include "Support/QVTestRenderHost.h"
#include "Support/RenderChainTestSupport.h"
#include "Utils/QVRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>

// The terminal's materials on the GPU against their CPU kernels, the reference: the same frames
// rendered through whole chains with each backend, compared target by target (each target is
// drawn by one material) and for the master screen with every effect on.
//
// Tolerance: a channel may differ by at most 1e-4 (a fortieth of a step of an 8-bit output; the
// two sides round sums, powers and sines differently), except at pixels where their float
// arithmetic lands on different sides of a cell or texel edge (a cell coordinate that is whole on
// one side and a hair below on the other); those may be at most 1 in 1000 of a target's pixels.
// The materials are compared on targets of 32-bit floats; on the half targets drawn normally, the
// two sides also round into halves their own ways (the CPU to nearest, llvmpipe toward zero, a
// bias that adds up over the glow's blur passes, which read what the last one rounded): a channel
// may differ by a further 5e-3 of its value there (a few steps of a half, 2^-11 each).

namespace
{
using QVRenderTest::FChainDriver;
using QVRenderTest::FDemoTerminal;

constexpr float ChannelTolerance = 1.0e-4f;
constexpr double MaxEdgeShare = 1.0 / 1000.0;
constexpr float HalfTolerance = 5.0e-3f;

const EQVTexName DrawnTargets[] = {EQVTexName::Rectangles,     EQVTexName::Cells,          EQVTexName::CellsOpacityMask,
                                   EQVTexName::GlowCells,      EQVTexName::GlowA,          EQVTexName::GlowB,
                                   EQVTexName::AfterimageFG_A, EQVTexName::AfterimageFG_B, EQVTexName::AfterimageBG_A,
                                   EQVTexName::AfterimageBG_B, EQVTexName::MasterScreen};

struct FTargetImage
{
    EQVTexName Name;
    int32 Width = 0;
    int32 Height = 0;
    TArray<FLinearColor> Pixels;
};

using FSetup = std::function<void(UQVTestRenderHost&)>;

// Renders the demo terminal twice through one chain (the second run sees the first's afterimage)
// and reads every target a material drew.
TArray<FTargetImage> RenderDemo(const FSetup& Setup, bool bGL, bool bHalf, int32 Runs = 2)
{
    GHalfFloatRenderTargets = bHalf;
    QVRandom::Seed(20261215u);
    FScopedTestClock Clock([] { return 4321.25; });
    FString Renderer;
    FString Error;
    if (bGL && !FOpenGLDrv::Start(Renderer, Error))
    {
        ADD_FAILURE() << "no OpenGL context: " << TCHAR_TO_UTF8(*Error);
        return {};
    }
    TArray<FTargetImage> Images;
    {
        FChainDriver Driver;
        FDemoTerminal Demo(40, 12);
        Demo.SizeInPixels = FIntPoint(Demo.CellSize.X * 40 + 32, Demo.CellSize.Y * 12 + 24);
        Driver.Host->Theme.BGColor = FLinearColor(0.004f, 0.012f, 0.006f, 1.0f);
        Setup(*Driver.Host);
        UQVRenderChain* Chain = Driver.NewChain();
        for (int32 Run = 0; Run < Runs; ++Run)
        {
            Driver.Build(Chain, *Demo.DemoScene(), QVRenderTest::AllProducts);
            EXPECT_GT(Driver.RunToEnd(Chain), 0);
        }
        for (EQVTexName Name : DrawnTargets)
        {
            if (UTextureRenderTarget2D* Target = Chain->GetTarget(Name))
            {
                FTargetImage& Image = Images.AddDefaulted_GetRef();
                Image.Name = Name;
                Image.Width = Target->SizeX;
                Image.Height = Target->SizeY;
                Image.Pixels = QVRenderTest::ReadPixels(Target);
            }
        }
    }
    if (bGL)
    {
        // The GL side must really have drawn on the GPU, or the comparison would prove nothing.
        EXPECT_GT(FOpenGLDrv::GetNumGPUPasses(), 20u);
        FOpenGLDrv::Stop();
    }
    GHalfFloatRenderTargets = true;
    return Images;
}

// The largest channel difference beyond what the relative tolerance allows for the CPU's value.
float ChannelDifference(const FLinearColor& CPU, const FLinearColor& GPU, float Relative)
{
    float Worst = 0.0f;
    for (int32 Channel = 0; Channel < 4; ++Channel)
    {
        const float C = CPU.Component(Channel);
        Worst = FMath::Max(Worst, std::fabs(C - GPU.Component(Channel)) - Relative * std::fabs(C));
    }
    return Worst;
}

void ExpectSameImages(const char* Case, const TArray<FTargetImage>& CPU, const TArray<FTargetImage>& GPU, float Relative = 0.0f)
{
    ASSERT_EQ(CPU.Num(), GPU.Num()) << Case;
    ASSERT_GT(CPU.Num(), 0) << Case;
    for (int32 Index = 0; Index < CPU.Num(); ++Index)
    {
        const FTargetImage& C = CPU[Index];
        const FTargetImage& G = GPU[Index];
        const int32 Name = static_cast<int32>(C.Name);
        ASSERT_EQ(C.Name, G.Name);
        ASSERT_EQ(C.Pixels.Num(), G.Pixels.Num()) << Case << " target " << Name;
        int32 Off = 0;
        float Worst = 0.0f;
        bool bAnyLight = false;
        for (int32 P = 0; P < C.Pixels.Num(); ++P)
        {
            const float Difference = ChannelDifference(C.Pixels[P], G.Pixels[P], Relative);
            Worst = FMath::Max(Worst, Difference);
            Off += Difference > ChannelTolerance ? 1 : 0;
            bAnyLight |= C.Pixels[P].R + C.Pixels[P].G + C.Pixels[P].B > 0.0f;
        }
        // The afterimage's second targets may hold nothing yet; the pictures compared must not.
        const bool bMustShow = C.Name == EQVTexName::Cells || C.Name == EQVTexName::MasterScreen || C.Name == EQVTexName::GlowB;
        EXPECT_TRUE(bAnyLight || !bMustShow) << Case << " target " << Name << " drew nothing to compare";
        EXPECT_LE(Off, static_cast<int32>(C.Pixels.Num() * MaxEdgeShare))
            << Case << " target " << Name << ": " << Off << " of " << C.Pixels.Num() << " pixels differ, worst by " << Worst;
        std::printf("[ compare  ] %s target %d (%dx%d): %d pixels past %.0e, worst %.3g\n", Case, Name, C.Width, C.Height, Off,
                    ChannelTolerance, Worst);
    }
}

} // namespace

TEST(RenderGLCompare, EveryMaterialOnTheGPUDrawsWhatItsCPUKernelDraws)
{
    struct FCase
    {
        const char* Name;
        FSetup Setup;
    };
    const FCase Cases[] = {
        {"no effects", [](UQVTestRenderHost&) {}},
        {"every effect", &QVRenderTest::EnableEveryEffect},
        {"flips, reverse video, glow and afterimage",
         [](UQVTestRenderHost& Host) {
             Host.bReverseVideo = true;
             Host.Theme.bFlipScreenHorizontal = Host.Theme.bFlipScreenVertical = true;
             FQuorvinEffectsOptions& Options = Host.Theme.EffectsOptions;
             Options.bEnableGlowEffect = Options.bEnableAfterimageEffect = Options.bEnableScanLinesEffect = true;
         }},
    };
    for (const FCase& Case : Cases)
    {
        const TArray<FTargetImage> CPU = RenderDemo(Case.Setup, false, false);
        const TArray<FTargetImage> GPU = RenderDemo(Case.Setup, true, false);
        ExpectSameImages(Case.Name, CPU, GPU);
    }
    const TArray<FTargetImage> CPU = RenderDemo(&QVRenderTest::EnableEveryEffect, false, true);
    const TArray<FTargetImage> GPU = RenderDemo(&QVRenderTest::EnableEveryEffect, true, true);
    ExpectSameImages("every effect on half targets", CPU, GPU, HalfTolerance);
}

namespace
{
// Runs Body on the GL backend with a chain of a 20 x 6 demo terminal.
void WithGLChain(const std::function<void(FChainDriver&, FDemoTerminal&, UQVRenderChain*)>& Body)
{
    FString Renderer;
    FString Error;
    ASSERT_TRUE(FOpenGLDrv::Start(Renderer, Error)) << TCHAR_TO_UTF8(*Error);
    {
        FChainDriver Driver;
        FDemoTerminal Demo(20, 6);
        Body(Driver, Demo, Driver.NewChain());
    }
    FOpenGLDrv::Stop();
}
} // namespace

TEST(RenderGLCompare, TheChainsDrawsRunOnTheGPUAndIdleFramesGiveItNoPass)
{
    // Every material of the terminal has a shader that builds: nothing falls back to the CPU.
    WithGLChain([](FChainDriver& Driver, FDemoTerminal& Demo, UQVRenderChain* Chain) {
        QVRenderTest::EnableEveryEffect(*Driver.Host);
        Driver.Build(Chain, *Demo.DemoScene(), QVRenderTest::AllProducts);
        ASSERT_GT(Driver.RunToEnd(Chain), 0);
        for (EQVTexName Name : DrawnTargets)
        {
            if (UTextureRenderTarget2D* Target = Chain->GetTarget(Name))
            {
                FlushRenderingCommands();
                EXPECT_TRUE(Target->GameThread_GetRenderTargetResource()->GetImage()->bGPUNewer)
                    << "target " << static_cast<int32>(Name) << " was drawn on the CPU";
            }
        }
        // Idle frames: nothing new and no effect ticking, so the GPU gets no pass.
        const uint64 Passes = FOpenGLDrv::GetNumGPUPasses();
        EXPECT_GT(Passes, 0u);
        for (int32 Frame = 0; Frame < 5; ++Frame)
        {
            Driver.Step(Chain);
        }
        EXPECT_EQ(FOpenGLDrv::GetNumGPUPasses(), Passes);
    });
}

TEST(RenderGLCompare, TheOpacityMaskComesWithTheCellsPassAsTheCellsMask)
{
    WithGLChain([](FChainDriver& Driver, FDemoTerminal& Demo, UQVRenderChain* Chain) {
        // Glyphs on no background: the mask is transparent between the glyphs' strokes.
        auto Scene = [&] {
            return Demo.Frame({Demo.Text(10, 1, 1, TEXT("Mask #1"), FLinearColor(0.3f, 1.0f, 0.4f), FLinearColor::Transparent),
                               Demo.Text(11, 2, 3, TEXT("@ beside the cells"), FLinearColor(1.0f, 0.6f, 0.1f), FLinearColor::Transparent)});
        };
        // The GPU passes of one build of the products given.
        auto Passes = [&](std::initializer_list<EQVRenderProduct> Products) {
            FlushRenderingCommands();
            const uint64 Before = FOpenGLDrv::GetNumGPUPasses();
            Driver.Build(Chain, *Scene(), Products);
            EXPECT_GT(Driver.RunToEnd(Chain), 0);
            FlushRenderingCommands();
            return FOpenGLDrv::GetNumGPUPasses() - Before;
        };
        // The mask is opaque white exactly where the cells target shows anything.
        auto ExpectCellsMask = [&](const char* Case) {
            const TArray<FLinearColor> Cells = QVRenderTest::ReadPixels(Chain->GetTarget(EQVTexName::Cells));
            const TArray<FLinearColor> Mask = QVRenderTest::ReadPixels(Chain->GetTarget(EQVTexName::CellsOpacityMask));
            ASSERT_EQ(Cells.Num(), Mask.Num()) << Case;
            int32 Shown = 0;
            for (int32 P = 0; P < Cells.Num(); ++P)
            {
                const float Value = Cells[P].A > 0.0f ? 1.0f : 0.0f;
                Shown += Value > 0.0f ? 1 : 0;
                ASSERT_EQ(Mask[P], FLinearColor(Value, Value, Value, Value)) << Case << " pixel " << P;
            }
            EXPECT_GT(Shown, 0) << Case;
            EXPECT_LT(Shown, Cells.Num()) << Case << ": the mask must have both values to show anything";
        };
        const std::initializer_list<EQVRenderProduct> WithMask = {EQVRenderProduct::Cells, EQVRenderProduct::CellsOpacityMask};
        Passes(WithMask);
        Passes(WithMask);
        const uint64 CellsAndMask = Passes(WithMask);
        ExpectCellsMask("mask with the cells");
        // After builds without the mask the cells pass leaves it out; the mask is then drawn alone,
        // one pass more, and comes with the cells again from the next build on.
        Passes({EQVRenderProduct::Cells});
        Passes({EQVRenderProduct::Cells});
        EXPECT_EQ(Passes(WithMask), CellsAndMask + 1);
        ExpectCellsMask("mask drawn alone");
        EXPECT_EQ(Passes(WithMask), CellsAndMask);
        ExpectCellsMask("mask with the cells again");
    });
}

TEST(RenderGLCompare, TheAfterimagesTargetsAreDrawnInPairs)
{
    WithGLChain([](FChainDriver& Driver, FDemoTerminal& Demo, UQVRenderChain* Chain) {
        QVRenderTest::EnableEveryEffect(*Driver.Host);
        // The GPU passes and draw calls of one build of the afterimage.
        auto Build = [&] {
            FlushRenderingCommands();
            const uint64 Passes = FOpenGLDrv::GetNumGPUPasses();
            const uint64 Draws = FOpenGLDrv::GetNumGPUDrawCalls();
            Driver.Build(Chain, *Demo.DemoScene(), {EQVRenderProduct::Afterimage});
            EXPECT_GT(Driver.RunToEnd(Chain), 0);
            FlushRenderingCommands();
            return std::make_pair(FOpenGLDrv::GetNumGPUPasses() - Passes, FOpenGLDrv::GetNumGPUDrawCalls() - Draws);
        };
        // The first run starts the two targets of each layer from the layer's last afterimage,
        // each pair in one draw; from then on the foreground and background layers share one.
        const auto [FirstPasses, FirstDraws] = Build();
        EXPECT_EQ(FirstPasses, FirstDraws + 2);
        for (int32 Frame = 0; Frame < 2; ++Frame)
        {
            const auto [Passes, Draws] = Build();
            EXPECT_EQ(Passes, Draws + 1) << "frame " << Frame;
        }
    });
}
