// The render thread: commands in order, flushes, and what a draw sees when its command runs.

#include "CanvasTypes.h"
#include "Common/QvThreadState.h"
#include "CoreGlobals.h"
#include "Engine/Texture2D.h"
#include "Engine/TextureRenderTarget2D.h"
#include "HAL/Event.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTLS.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "RenderingThread.h"
#include "Support/RenderTestKernels.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
// Starts a render thread before each test and stops it after, so enqueued commands run on that
// thread rather than inline.
class RenderThreadTest : public ::testing::Test
{
protected:
    void SetUp() override { StartRenderingThread(); }
    void TearDown() override { StopRenderingThread(); }

    // Holds the render thread in a command until Release.
    void Block()
    {
        FEvent* Gate = GateEvent.Get();
        // The command captures the raw event pointer. GateEvent is a fixture member and outlives
        // the render thread, which TearDown stops.
        ENQUEUE_RENDER_COMMAND(TestGate)([Gate](FRHICommandListImmediate&) { Gate->Wait(); });
    }
    // A manual-reset event stays signalled after Trigger, so any gate queued later in the same
    // test passes straight through.
    void Release() { GateEvent->Trigger(); }
    // Holds the render thread in a command until this thread has started its next read-back
    // (StartRead) and sleeps: a read-back that waits for the render thread sleeps in that wait,
    // which lets the command and the draws queued after it run; one that did not wait has read
    // before they ran.
    void BlockUntilTheReadWaits()
    {
        // The id is taken here on the reading thread; inside the command, the current thread is
        // the render thread.
        const uint32 Reader = FPlatformTLS::GetCurrentThreadId();
        // Read is the count StartRead will reach next. For example, with 0 reads started, Read is
        // 1 and the command waits for the first StartRead.
        const int32 Read = ReadsStarted.load() + 1;
        std::atomic<int32>* Started = &ReadsStarted;
        ENQUEUE_RENDER_COMMAND(TestGateUntilTheReadWaits)([Reader, Read, Started](FRHICommandListImmediate&) {
            // The bounds only end a hang.
            const double End = QvTest::RealSeconds() + 60.0;
            while (Started->load() < Read && QvTest::RealSeconds() < End)
            {
                FPlatformProcess::Sleep(0.0005f);
            }
            // Having seen StartRead, the command then waits until the reader sleeps, which it does
            // inside the read-back's own wait.
            QvTest::WaitUntilThreadSleeps(Reader);
        });
    }
    void StartRead() { ++ReadsStarted; }

    FEventRef GateEvent{EEventMode::ManualReset};
    // The counter is atomic because the test thread increments it while the render thread polls
    // it.
    std::atomic<int32> ReadsStarted{0};
};

UTextureRenderTarget2D* MakeTarget(int32 SizeX, int32 SizeY)
{
    UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>();
    // Transparent black is what the tests expect from any pixel no draw has reached.
    Target->ClearColor = FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);
    Target->InitAutoFormat(SizeX, SizeY);
    return Target;
}

void Draw(UTextureRenderTarget2D* Target, UMaterialInterface* Material)
{
    FCanvas Canvas(Target->GameThread_GetRenderTargetResource(), nullptr);
    // The tile starts at (0, 0) and spans SizeX by SizeY, so the material covers every pixel of
    // the target.
    ASSERT_TRUE(Canvas.DrawItem(FCanvasTileItem(FVector2D(0.0, 0.0), Material, FVector2D(Target->SizeX, Target->SizeY))));
}

FLinearColor FirstPixel(UTextureRenderTarget2D* Target)
{
    TArray<FLinearColor> Pixels;
    Target->GameThread_GetRenderTargetResource()->ReadLinearColorPixels(Pixels);
    // Assumes the target has at least one pixel.
    return Pixels[0];
}
} // namespace

TEST_F(RenderThreadTest, CommandsRunInOrderOnTheRenderThreadAndFlushWaitsForThem)
{
    EXPECT_TRUE(GIsThreadedRendering.load());
    EXPECT_FALSE(IsInRenderingThread());
    std::vector<int32> Order;
    std::atomic<int32> OnRenderThread{0};
    for (int32 I = 0; I < 100; ++I)
    {
        ENQUEUE_RENDER_COMMAND(TestOrder)([I, &Order, &OnRenderThread](FRHICommandListImmediate&) {
            Order.push_back(I);
            // Counts only the commands that ran on the render thread and not on the game thread.
            OnRenderThread += (IsInRenderingThread() && !IsInGameThread()) ? 1 : 0;
        });
    }
    FlushRenderingCommands();
    ASSERT_EQ(Order.size(), 100u);
    for (int32 I = 0; I < 100; ++I)
    {
        EXPECT_EQ(Order[I], I);
    }
    EXPECT_EQ(OnRenderThread.load(), 100);
    // The most recent command name recorded is the last one enqueued, TestOrder.
    EXPECT_EQ(GetRecentRenderCommandNames().Last(), TEXT("TestOrder"));
}

TEST_F(RenderThreadTest, UploadIsVisibleOnlyToDrawsQueuedAfterIt)
{
    UTexture2D* Texture = UTexture2D::CreateTransient(2, 2, PF_B8G8R8A8);
    Texture->SRGB = false;
    Texture->UpdateResource();
    UMaterial* Material = NewObject<UMaterial>();
    Material->Kernel = &RenderTestKernels::CopyTexel;
    UMaterialInstanceDynamic* Instance = UMaterialInstanceDynamic::Create(Material, nullptr);
    Instance->SetTextureParameterValue(TEXT("Source"), Texture);
    UTextureRenderTarget2D* Before = MakeTarget(2, 2);
    UTextureRenderTarget2D* After = MakeTarget(2, 2);

    // The gate holds the render thread, so the first draw, the upload and the second draw are all
    // queued before any runs. Their queue order alone decides what each draw sees.
    Block();
    Draw(Before, Instance);
    // 2 x 2 pixels at 4 bytes each is 16 bytes. The array is static, so it still exists when the
    // queued upload runs.
    static uint8 White[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    static const FUpdateTextureRegion2D Region(0, 0, 0, 0, 2, 2);
    std::atomic<int32> Cleanups{0};
    // The pitch is 8 = 2 pixels x 4 bytes and the source has 4 bytes per pixel. The cleanup
    // callback counts when the upload is done with the data.
    Texture->UpdateTextureRegions(0, 1, &Region, 8, 4, White, [&Cleanups](uint8*, const FUpdateTextureRegion2D*) { ++Cleanups; });
    Draw(After, Instance);
    // The upload is still queued behind the gate, so its cleanup has not run.
    EXPECT_EQ(Cleanups.load(), 0);
    Release();
    FlushRenderingCommands();

    EXPECT_EQ(Cleanups.load(), 1);
    // Before was drawn ahead of the upload, so it does not show the white texels that After shows.
    EXPECT_EQ(FirstPixel(Before), FLinearColor(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(FirstPixel(After), FLinearColor(1.0f, 1.0f, 1.0f, 1.0f));
}

TEST_F(RenderThreadTest, EachDrawKeepsTheParameterValuesItWasQueuedWith)
{
    UMaterial* Material = NewObject<UMaterial>();
    Material->Kernel = &RenderTestKernels::FillColor;
    UMaterialInstanceDynamic* Instance = UMaterialInstanceDynamic::Create(Material, nullptr);
    Instance->SetVectorParameterValue(TEXT("Color"), FLinearColor(1.0f, 1.0f, 1.0f, 1.0f));
    TArray<UTextureRenderTarget2D*> Targets;
    // With the render thread held, all four draws are queued before any runs, so each must carry
    // the Scale set just before it.
    Block();
    for (int32 I = 0; I < 4; ++I)
    {
        Targets.Add(MakeTarget(64, 48));
        Instance->SetScalarParameterValue(TEXT("Scale"), 0.25f * static_cast<float>(I));
        Draw(Targets.Last(), Instance);
    }
    // This value is set after the last draw was queued; a draw that read the live value would show
    // 9.
    Instance->SetScalarParameterValue(TEXT("Scale"), 9.0f);
    Release();
    // No flush is made: each read-back waits for the draws queued before it, as the last threaded
    // test checks.
    for (int32 I = 0; I < 4; ++I)
    {
        TArray<FLinearColor> Pixels;
        Targets[I]->GameThread_GetRenderTargetResource()->ReadLinearColorPixels(Pixels);
        const float Expected = 0.25f * static_cast<float>(I);
        for (const FLinearColor& Pixel : Pixels)
        {
            // For example, I = 2 gives Scale 0.5, and white times 0.5 is 0.5 in every channel,
            // alpha included.
            ASSERT_EQ(Pixel, FLinearColor(Expected, Expected, Expected, Expected)) << I;
        }
    }
}

TEST_F(RenderThreadTest, ResizedTargetLeavesEarlierDrawsToTheOldImage)
{
    UMaterial* Material = NewObject<UMaterial>();
    Material->Kernel = &RenderTestKernels::FillColor;
    Material->SetDefaultVector(TEXT("Color"), FLinearColor(1.0f, 0.0f, 0.0f, 1.0f));
    Material->SetDefaultScalar(TEXT("Scale"), 1.0f);
    UTextureRenderTarget2D* Target = MakeTarget(32, 32);
    Block();
    Draw(Target, Material);
    // The resize is queued after the draw. The draw lands in the old 32 x 32 image, and the new 16
    // x 8 image holds only the clear colour.
    Target->InitAutoFormat(16, 8);
    Release();
    FlushRenderingCommands();
    EXPECT_EQ(Target->GameThread_GetRenderTargetResource()->GetSizeXY(), FIntPoint(16, 8));
    EXPECT_EQ(FirstPixel(Target), FLinearColor(0.0f, 0.0f, 0.0f, 0.0f));
}

TEST_F(RenderThreadTest, ReadBackWaitsForTheDrawsQueuedBeforeIt)
{
    UMaterial* Material = NewObject<UMaterial>();
    Material->Kernel = &RenderTestKernels::FillColor;
    Material->SetDefaultVector(TEXT("Color"), FLinearColor(1.0f, 0.0f, 0.0f, 1.0f));
    Material->SetDefaultScalar(TEXT("Scale"), 1.0f);
    UTextureRenderTarget2D* Target = MakeTarget(4, 4);
    FTextureRenderTargetResource* Resource = Target->GameThread_GetRenderTargetResource();

    // The draw is held on the render thread until the read-back waits; one that did not wait for
    // the queued draw would see the clear colour.
    BlockUntilTheReadWaits();
    Draw(Target, Material);
    TArray<FColor> Pixels;
    // StartRead comes right before the read, so the gate opens only once this thread sleeps inside
    // the read.
    StartRead();
    const bool bRead = Resource->ReadPixels(Pixels);
    ASSERT_TRUE(bRead);
    ASSERT_EQ(Pixels.Num(), 16);
    // Red (1, 0, 0, 1) at 8 bits per channel is (255, 0, 0, 255). Pixels 0 and 15 check the first
    // and last of the 16.
    EXPECT_EQ(Pixels[0], FColor(255, 0, 0, 255));
    EXPECT_EQ(Pixels[15], FColor(255, 0, 0, 255));

    // The same for the linear read-back.
    Material->SetDefaultVector(TEXT("Color"), FLinearColor(0.0f, 0.5f, 0.0f, 1.0f));
    // ReadsStarted is now 1, so this gate waits for the second StartRead.
    BlockUntilTheReadWaits();
    Draw(Target, Material);
    TArray<FLinearColor> Linear;
    StartRead();
    const bool bReadLinear = Resource->ReadLinearColorPixels(Linear);
    ASSERT_TRUE(bReadLinear);
    ASSERT_EQ(Linear.Num(), 16);
    EXPECT_EQ(Linear[0], FLinearColor(0.0f, 0.5f, 0.0f, 1.0f));
}

TEST(RenderThreadOff, CommandsRunInlineWithoutARenderThread)
{
    // This test has no fixture, so no render thread is running, and the calling thread counts as
    // the rendering thread.
    ASSERT_FALSE(GIsThreadedRendering.load());
    EXPECT_TRUE(IsInRenderingThread());
    bool bRan = false;
    ENQUEUE_RENDER_COMMAND(TestInline)([&bRan](FRHICommandListImmediate&) { bRan = true; });
    // The command ran inline inside the enqueue, before this line.
    EXPECT_TRUE(bRan);
    FlushRenderingCommands();
}

TEST(TextureImageFill, ReadersOnManyThreadsAtOnceSeeTheFillWrittenOnce)
{
    const FLinearColor Fill(0.5f, 0.25f, 1.0f, 1.0f);
    for (const EPixelFormat Format : {PF_FloatRGBA, PF_A32B32G32R32F})
    {
        // WhenRead leaves the fill pending until the image is first read, so the four threads race
        // to trigger it.
        FTextureImage Image(64, 48, Fill, Format, ECPUPixelFill::WhenRead);
        std::atomic<int32> Wrong{0};
        std::vector<std::thread> Readers;
        for (int32 Thread = 0; Thread < 4; ++Thread)
        {
            Readers.emplace_back([&Image, &Wrong, &Fill, Thread] {
                FLinearColor Row[64];
                // Thread t reads rows t, t + 4 and so on; for example, thread 1 reads rows 1, 5,
                // ..., 45 of the 48.
                for (int32 Y = Thread; Y < Image.SizeY; Y += 4)
                {
                    Image.ReadFloatRow(Y, 0, 64, Row);
                    for (const FLinearColor& Pixel : Row)
                    {
                        Wrong += Pixel == Fill ? 0 : 1;
                    }
                }
            });
        }
        for (std::thread& Reader : Readers)
        {
            Reader.join();
        }
        EXPECT_EQ(Wrong.load(), 0);
        // Once the reads are done, no fill is left pending.
        EXPECT_FALSE(Image.HasPendingFill());
    }
}
