// A chain released while draws of its cells still wait on the rendering thread: the cells those
// draws keep for the next draws hold the chain's images, and must let go of them too.

#include "Rendering/QVRenderChain.h"
#include "RenderingThread.h"
#include "Support/RenderChainTestSupport.h"
#include "TextureImage.h"

#include <gtest/gtest.h>

#include <future>

TEST(CellSetReleaseThreadTest, DrawsStillQueuedWhenAChainIsReleasedDoNotKeepItsImagesAlive)
{
    // The rendering thread runs for this test alone.
    struct FRenderingThread
    {
        FRenderingThread() { StartRenderingThread(); }
        ~FRenderingThread() { StopRenderingThread(); }
    } RenderingThread;
    QVRenderTest::FChainDriver Driver;
    QVRenderTest::FDemoTerminal Demo(20, 6);
    UQVRenderChain* Chain = Driver.NewChain();
    const TWeakPtr<FTextureImage> Colours = Driver.DrawDemoCells(Chain, Demo);
    ASSERT_TRUE(Colours.IsValid());
    const TSharedPtr<FQVRenderData> Scene = Demo.DemoScene();
    ASSERT_TRUE(Scene.IsValid());

    // The rendering thread waits while the chain's next frame queues its draws and the chain is
    // released: the draws run after the release.
    std::promise<void> Gate;
    ENQUEUE_RENDER_COMMAND(QVTestGate)([Open = Gate.get_future().share()](FRHICommandListImmediate&) { Open.wait(); });
    Driver.Build(Chain, *Scene, {EQVRenderProduct::Cells});
    Chain->Process();
    Chain->ReleaseTextureResources({});
    Gate.set_value();
    FlushRenderingCommands();
    EXPECT_FALSE(Colours.IsValid()) << "the cell colours of a released chain are still held";
}
