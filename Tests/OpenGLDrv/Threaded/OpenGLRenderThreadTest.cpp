#include "GPURenderBackend.h"
#include "HAL/PlatformTLS.h"
#include "RenderingThread.h"
#include "Support/GLTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

// With a rendering thread the context lives there: draws queued from the game thread run on it,
// and reading a target waits for them and brings the pixels back.

using namespace QVGLTest;

TEST(OpenGLRenderThread, DrawsQueuedFromTheGameThreadRunOnTheRenderingThread)
{
    StartRenderingThread();
    {
        FScopedGL GL;
        ASSERT_TRUE(GL.IsStarted()) << TCHAR_TO_UTF8(*GL.Error);
        std::atomic<uint32> DrawThread{0};
        UTextureRenderTarget2D* Target = MakeTarget(16, 8);
        UMaterialInstanceDynamic* Material = MakeTintMaterial(true);
        Material->SetTextureParameterValue(TEXT("Source"), MakeRampTexture(16, 8, true));
        for (int32 Frame = 0; Frame < 8; ++Frame)
        {
            Material->SetScalarParameterValue(TEXT("Offset"), static_cast<float>(Frame));
            ASSERT_TRUE(Draw(Target, Material));
        }
        ENQUEUE_RENDER_COMMAND(NoteThread)([&DrawThread](FRHICommandListImmediate&) { DrawThread = FPlatformTLS::GetCurrentThreadId(); });
        const TArray<FLinearColor> Pixels = Read(Target);
        EXPECT_NE(DrawThread.load(), FPlatformTLS::GetCurrentThreadId());
        ASSERT_EQ(Pixels.Num(), 128);
        // The last draw's values were captured when it was queued: offset 7.
        EXPECT_GE(Pixels[0].R, 7.0f);
        EXPECT_LT(Pixels[0].R, 8.0f);
    }
    EXPECT_EQ(GetGPURenderBackend(), nullptr);
    StopRenderingThread();
}
