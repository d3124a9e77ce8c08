// The terminal's materials shade rows on the thread pool, many rows at once, while the render
// thread runs the draws in order: a whole chain drawn that way gives the very picture that one
// thread draws alone.

#include "CanvasTypes.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Rendering/QVRenderChain.h"
#include "Support/QVTestRenderHost.h"
#include "Support/RenderChainTestSupport.h"

#include <gtest/gtest.h>

namespace
{
TArray<FLinearColor> RenderDemo(bool bSingleThreaded)
{
    GForceSingleThreadedMaterialDraws = bSingleThreaded;
    QVRenderTest::FChainDriver Driver;
    QVRenderTest::FDemoTerminal Demo(24, 8);
    FQuorvinEffectsOptions& Options = Driver.Host->Theme.EffectsOptions;
    // Every effect that does not follow the clock.
    Options.bEnableGlowEffect = Options.bEnableAfterimageEffect = Options.bEnableScanLinesEffect = true;
    Options.bEnableBarrelDistortionEffect = true;
    UQVRenderChain* Chain = Driver.NewChain();
    for (int32 Build = 0; Build < 2; ++Build)
    {
        Driver.Build(Chain, *Demo.DemoScene(), QVRenderTest::AllProducts);
        EXPECT_GT(Driver.RunToEnd(Chain), 0);
    }
    TArray<FLinearColor> Pixels = QVRenderTest::ReadPixels(Chain->GetTarget(EQVTexName::MasterScreen));
    GForceSingleThreadedMaterialDraws = false;
    return Pixels;
}
} // namespace

TEST(RenderChainThreads, RowsShadedInParallelMakeTheSinglyShadedPicture)
{
    const TArray<FLinearColor> Parallel = RenderDemo(false);
    const TArray<FLinearColor> Single = RenderDemo(true);
    ASSERT_GT(Parallel.Num(), 0);
    ASSERT_EQ(Parallel.Num(), Single.Num());
    for (int32 Index = 0; Index < Parallel.Num(); ++Index)
    {
        ASSERT_EQ(Parallel[Index], Single[Index]) << "pixel " << Index;
    }
}
