/*
 * Checks that a 2D scene capture only logs an error when it has no texture target. It then
 * captures into a 4 x 3 target, once uninitialised and once initialised first. In both cases all
 * 12 pixels read back as opaque black, so the empty scene replaces whatever the target held.
 */
#include "Components/SceneCaptureComponent2D.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Logging/LogCapture.h"
#include "TextureResource.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

TEST(SceneCaptureTest, CaptureDrawsTheEmptySceneIntoItsTarget)
{
    USceneCaptureComponent2D* Capture = NewObject<USceneCaptureComponent2D>();
    EXPECT_TRUE(Capture->bCaptureEveryFrame);
    {
        FLogCapture Log;
        // With TextureTarget unset, CaptureScene logs and returns; the FLogCapture scope limits
        // which messages the check below can match.
        Capture->CaptureScene();
        EXPECT_TRUE(Log.Contains(TEXT("has no texture target")));
    }

    // A target declared but never initialised gets its image from the capture; an initialised
    // one (cleared to green) is drawn over.
    for (const bool bInitialise : {false, true})
    {
        UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>();
        Target->SizeX = 4;
        Target->SizeY = 3;
        if (bInitialise)
        {
            Target->UpdateResourceImmediate(true);
        }
        Capture->TextureTarget = Target;
        Capture->CaptureScene();
        // The capture must have made a render resource even for the target that was never
        // initialised, or there would be nothing to read back.
        ASSERT_NE(Target->GameThread_GetRenderTargetResource(), nullptr);
        TArray<FColor> Pixels;
        ASSERT_TRUE(Target->GameThread_GetRenderTargetResource()->ReadPixels(Pixels));
        // 4 x 3 = 12, so the image follows the SizeX and SizeY set above.
        ASSERT_EQ(Pixels.Num(), 12);
        for (const FColor& Pixel : Pixels)
        {
            EXPECT_EQ(Pixel, FColor(0, 0, 0, 255));
        }
    }
}
