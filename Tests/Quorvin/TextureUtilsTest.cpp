/*
 * Exercises the TextureUtils helpers from end to end. It covers UI textures and render targets
 * whose sizes are clamped or rounded, the name counter they share, and the refusal to create
 * textures off the game thread. It also covers rebuilding data textures in place, releasing
 * texture data with and without a render thread, and drawing a material into a render target.
 * Several tests lower the largest allowed texture side with SetMaxTextureDimension, and the
 * fixture's TearDown sets it back to 16384 so no test inherits another test's limit. Failures are
 * checked with FLogCapture by counting exact error messages.
 */
#include "Engine/Texture2D.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Logging/LogCapture.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "RHI.h"
#include "Rendering/QVTextureUtils.h"
#include "RenderingThread.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Kernel for the draw test. It is handed one row Y and the half-open span [X0, X1), and OutRow
// starts at X0, which is why it writes to X - X0. Each pixel of the span gets the material's
// "Color" vector parameter, so a correct draw leaves the whole target one uniform colour.
void FillKernel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow)
{
    // Static, so the name is built once rather than on every row the kernel shades.
    static const FName NameColor(TEXT("Color"));
    const FLinearColor Color = Context.GetVector(NameColor);
    for (int32 X = X0; X < X1; ++X)
    {
        OutRow[X - X0] = Color;
    }
}

// The draw only checks that it is given a world; the tests have no world module, so any
// non-null pointer stands in for one.
UWorld* StandInWorld()
{
    return reinterpret_cast<UWorld*>(GetTransientPackage());
}

class RenderTextureUtilsTest : public ::testing::Test
{
protected:
    // Restores the limit after every test, whether or not that test changed it.
    void TearDown() override { TextureUtils::SetMaxTextureDimension(16384); }
};
} // namespace

TEST_F(RenderTextureUtilsTest, CreatedTexturesAndTargetsAreSizedAndSetUp)
{
    struct FCase
    {
        int32 Width, Height;
        bool bPowerOfTwo;
        int32 ExpectedX, ExpectedY;
    };
    // With a 1024 limit, 4096x2048 shrinks to 1024x512 and 2048x4096 to 512x1024, both keeping the
    // 2:1 shape, and 0x-5 becomes 1x1. With power-of-two rounding, 30x20 becomes 32x32 and 1000x10
    // becomes 1024x16, while 64x1 is already a power of two in both sides.
    TextureUtils::SetMaxTextureDimension(1024);
    const FCase Cases[] = {
        {30, 20, false, 30, 20}, {30, 20, true, 32, 32}, {64, 1, true, 64, 1},     {0, -5, false, 1, 1},
        {4096, 2048, false, 1024, 512}, {2048, 4096, false, 512, 1024}, {1000, 10, true, 1024, 16},
    };
    for (const FCase& Case : Cases)
    {
        UTexture2D* Texture = TextureUtils::CreateUITexture(Case.Width, Case.Height, false, PF_B8G8R8A8, Case.bPowerOfTwo);
        ASSERT_NE(Texture, nullptr);
        EXPECT_EQ(Texture->GetSizeX(), Case.ExpectedX) << Case.Width << "x" << Case.Height;
        EXPECT_EQ(Texture->GetSizeY(), Case.ExpectedY) << Case.Width << "x" << Case.Height;
        // The render resource is expected to exist as soon as CreateUITexture returns.
        EXPECT_NE(Texture->GetResource(), nullptr);
        EXPECT_EQ(Texture->AddressX, TA_Clamp);
        EXPECT_EQ(Texture->CompressionSettings, TC_EditorIcon);
        EXPECT_EQ(Texture->MipGenSettings, TMGS_NoMipmaps);
        EXPECT_EQ(Texture->LODGroup, TEXTUREGROUP_UI);
        EXPECT_TRUE(Texture->NeverStream);
        EXPECT_FALSE(Texture->SRGB);

        UTextureRenderTarget2D* Target = TextureUtils::CreateRenderTarget(Case.Width, Case.Height, GetTransientPackage(),
                                                                          FLinearColor(0.0f, 0.0f, 1.0f, 1.0f), false, TA_Clamp,
                                                                          TA_Wrap, PF_FloatRGBA, true);
        ASSERT_NE(Target, nullptr);
        // Render-target sizes are compared only for the cases whose expected size involves no
        // power-of-two rounding.
        if (!Case.bPowerOfTwo)
        {
            EXPECT_EQ(FIntPoint(Target->SizeX, Target->SizeY), FIntPoint(Case.ExpectedX, Case.ExpectedY));
        }
        EXPECT_EQ(Target->Filter, TF_Nearest);
        EXPECT_EQ(Target->AddressY, TA_Wrap);
        EXPECT_EQ(Target->GetFormat(), PF_FloatRGBA);
        EXPECT_TRUE(Target->bForceLinearGamma);
        // The game-thread resource must already match the size stored on the target.
        EXPECT_EQ(Target->GameThread_GetRenderTargetResource()->GetSizeXY(), FIntPoint(Target->SizeX, Target->SizeY));
    }
    // Without an outer object no render target is made and nullptr comes back.
    EXPECT_EQ(TextureUtils::CreateRenderTarget(4, 4, nullptr, FLinearColor(), false, TA_Clamp, TA_Clamp, PF_FloatRGBA, true), nullptr);
}

TEST_F(RenderTextureUtilsTest, NamesCountAcrossTexturesAndTargets)
{
    // Textures and render targets draw from one counter. The texture made next takes the peeked
    // value and the render target made right after it takes the following one, so the two names
    // end in First and First + 1.
    const int32 First = TextureUtils::PeekTextureNameCounter();
    UTexture2D* Texture = TextureUtils::CreateUITexture(2, 2, false, PF_B8G8R8A8, false);
    UTextureRenderTarget2D* Target =
        TextureUtils::CreateRenderTarget(2, 2, GetTransientPackage(), FLinearColor(), false, TA_Clamp, TA_Clamp, PF_FloatRGBA, true);
    EXPECT_EQ(Texture->GetName(), FString::Printf(TEXT("QuorvinTexture_%d"), First));
    EXPECT_EQ(Target->GetName(), FString::Printf(TEXT("QuorvinRenderTarget_%d"), First + 1));
}

TEST_F(RenderTextureUtilsTest, TextureCreationRefusesOtherThreads)
{
    FLogCapture Capture;
    // Starts non-null, so a nullptr afterwards proves the call on the other thread returned it
    // rather than never running.
    UTexture2D* Result = reinterpret_cast<UTexture2D*>(1);
    std::thread Other([&Result] { Result = TextureUtils::CreateUITexture(4, 4, false, PF_B8G8R8A8, false); });
    Other.join();
    EXPECT_EQ(Result, nullptr);
    // The refusal must be logged exactly once.
    EXPECT_EQ(Capture.Count(TEXT("TextureUtils CreateUITexture(): Not in game thread. Texture creation aborted.")), 1);
}

TEST_F(RenderTextureUtilsTest, RecreateDataTextureRebuildsOnlyWhatChanged)
{
    UTexture2D* Texture = nullptr;
    // Given a null pointer, the call builds a new texture and reports true.
    ASSERT_TRUE(TextureUtils::RecreateDataTexture(Texture, 8, 4, false, PF_B8G8R8A8));
    ASSERT_NE(Texture, nullptr);
    UTexture2D* const Original = Texture;
    // Kept to prove that the matching call below leaves the platform data untouched.
    const FTexturePlatformData* OriginalData = Texture->GetPlatformData();

    // Matching parameters: untouched.
    EXPECT_FALSE(TextureUtils::RecreateDataTexture(Texture, 8, 4, false, PF_B8G8R8A8));
    EXPECT_EQ(Texture->GetPlatformData(), OriginalData);

    struct FCase
    {
        int32 Width, Height;
        bool bSRGB;
        EPixelFormat Format;
        int64 MipBytes;
    };
    // MipBytes is the size of the top mip. B8G8R8A8 takes 4 bytes a pixel, so 16x4 gives 256, and
    // the float format takes 16 bytes a pixel, giving 1024. DXT1 stores 8 bytes per 4x4 block and
    // rounds 30 up to 8 blocks a side, giving 8 * 8 * 8 = 512.
    const FCase Cases[] = {
        {16, 4, false, PF_B8G8R8A8, 16 * 4 * 4},
        {16, 4, true, PF_B8G8R8A8, 16 * 4 * 4},
        {16, 4, true, PF_A32B32G32R32F, 16 * 4 * 16},
        // Block formats keep room for a last, partial row and column of blocks.
        {30, 30, false, PF_DXT1, 8 * 8 * 8},
    };
    for (const FCase& Case : Cases)
    {
        // Each change, even one to sRGB alone, rebuilds the texture, yet the same UTexture2D
        // object is kept so any holder of the pointer still sees it.
        EXPECT_TRUE(TextureUtils::RecreateDataTexture(Texture, Case.Width, Case.Height, Case.bSRGB, Case.Format));
        EXPECT_EQ(Texture, Original);
        EXPECT_EQ(Texture->GetSizeX(), Case.Width);
        EXPECT_EQ(Texture->GetSizeY(), Case.Height);
        EXPECT_EQ(Texture->GetPixelFormat(), Case.Format);
        EXPECT_EQ(Texture->SRGB, Case.bSRGB);
        EXPECT_EQ(Texture->GetPlatformData()->Mips[0].BulkData.GetBulkDataSize(), Case.MipBytes);
        ASSERT_NE(Texture->GetResource(), nullptr);
        // The render resource is rebuilt at the new width, not left at the old one.
        EXPECT_EQ(Texture->GetResource()->GetSizeX(), static_cast<uint32>(Case.Width));
        // Asked again with the same parameters, nothing changes.
        EXPECT_FALSE(TextureUtils::RecreateDataTexture(Texture, Case.Width, Case.Height, Case.bSRGB, Case.Format));
    }
}

TEST_F(RenderTextureUtilsTest, RecreateDataTextureClampsHostileSizes)
{
    // A 256 limit makes the clamping visible with small sizes.
    TextureUtils::SetMaxTextureDimension(256);
    UTexture2D* Texture = nullptr;
    ASSERT_TRUE(TextureUtils::RecreateDataTexture(Texture, 8, 8, false, PF_B8G8R8A8));
    UTexture2D* const Original = Texture;
    struct FCase
    {
        int32 Width, Height;
        int32 ExpectedWidth, ExpectedHeight;
    };
    // Each side below 1 becomes 1 on its own, so -5x3 gives 1x3. An oversize request is scaled
    // until its longer side is 256, so 1024x512 gives 256x128, and MAX_int32 on both sides still
    // yields 256x256.
    const FCase Cases[] = {
        {0, 0, 1, 1},
        {-5, 3, 1, 3},
        // Too large: clamped to the device's largest side, keeping the aspect ratio.
        {1024, 512, 256, 128},
        {MAX_int32, MAX_int32, 256, 256},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_TRUE(TextureUtils::RecreateDataTexture(Texture, Case.Width, Case.Height, false, PF_B8G8R8A8)) << Case.Width;
        EXPECT_EQ(Texture, Original);
        EXPECT_EQ(FIntPoint(Texture->GetSizeX(), Texture->GetSizeY()), FIntPoint(Case.ExpectedWidth, Case.ExpectedHeight)) << Case.Width;
        // The product is taken in int64 so the expected byte count itself cannot overflow.
        EXPECT_EQ(Texture->GetPlatformData()->Mips[0].BulkData.GetBulkDataSize(), int64(Case.ExpectedWidth) * Case.ExpectedHeight * 4);
        ASSERT_NE(Texture->GetResource(), nullptr);
        // The same hostile request again finds the texture already fitting it.
        EXPECT_FALSE(TextureUtils::RecreateDataTexture(Texture, Case.Width, Case.Height, false, PF_B8G8R8A8)) << Case.Width;
    }
}

TEST_F(RenderTextureUtilsTest, DeleteTextureDataDetachesAndReleases)
{
    UTexture2D* Texture = TextureUtils::CreateUITexture(4, 4, false, PF_B8G8R8A8, false);
    // Both the platform data and the render resource are detached from the texture.
    TextureUtils::DeleteTextureData(Texture);
    EXPECT_EQ(Texture->GetPlatformData(), nullptr);
    EXPECT_EQ(Texture->GetResource(), nullptr);
    // The test expects a null texture to be accepted.
    TextureUtils::DeleteTextureData(nullptr);

    // With a render thread the data is freed by a named render command.
    StartRenderingThread();
    UTexture2D* Second = TextureUtils::CreateUITexture(4, 4, false, PF_B8G8R8A8, false);
    TextureUtils::DeleteTextureData(Second);
    // The platform data is detached at once on the game thread, while the freeing is queued for
    // the render thread.
    EXPECT_EQ(Second->GetPlatformData(), nullptr);
    // Flushing runs the queued commands, so the command's name is among the recent ones before it
    // is looked up.
    FlushRenderingCommands();
    EXPECT_TRUE(GetRecentRenderCommandNames().Contains(TEXT("Quovin_DeleteMip")));
    StopRenderingThread();
}

TEST_F(RenderTextureUtilsTest, DrawMaterialToRenderTargetValidatesThenDraws)
{
    // The material's kernel is FillKernel, so the drawn colour is whatever the instance's "Color"
    // parameter holds.
    UMaterial* Material = NewObject<UMaterial>();
    Material->Kernel = &FillKernel;
    UMaterialInstanceDynamic* Instance = UMaterialInstanceDynamic::Create(Material, nullptr);
    Instance->SetVectorParameterValue(TEXT("Color"), FLinearColor(0.25f, 0.5f, 0.75f, 1.0f));
    UTextureRenderTarget2D* Target =
        TextureUtils::CreateRenderTarget(6, 3, GetTransientPackage(), FLinearColor(), false, TA_Clamp, TA_Clamp, PF_FloatRGBA, true);
    // A zero width makes this a target the draw must reject as invalid.
    UTextureRenderTarget2D* Empty = NewObject<UTextureRenderTarget2D>();
    Empty->SizeX = 0;

    struct FCase
    {
        UWorld* World;
        UTextureRenderTarget2D* Target;
        UMaterialInterface* Material;
        const TCHAR* Message;
    };
    // Each case breaks one argument while the others stay valid, so the logged message shows which
    // check refused the draw.
    const FCase Failures[] = {
        {nullptr, Target, Instance, TEXT("ERROR! TextureUtils::DrawMaterialToRenderTarget() :: World is nullptr.")},
        {StandInWorld(), nullptr, Instance, TEXT("ERROR! TextureUtils::DrawMaterialToRenderTarget() :: RendTarg is nullptr.")},
        {StandInWorld(), Target, nullptr, TEXT("ERROR! TextureUtils::DrawMaterialToRenderTarget() :: Material is nullptr.")},
        {StandInWorld(), Empty, Instance, TEXT("ERROR! TextureUtils::DrawMaterialToRenderTarget() :: RendTarg is invalid.")},
    };
    for (const FCase& Case : Failures)
    {
        // A fresh capture per case, so each message must come exactly once from its own call.
        FLogCapture Capture;
        EXPECT_FALSE(TextureUtils::DrawMaterialToRenderTarget(Case.World, Case.Target, Case.Material, true));
        EXPECT_EQ(Capture.Count(Case.Message), 1) << FString(Case.Message).ToUTF8();
    }

    ASSERT_TRUE(TextureUtils::DrawMaterialToRenderTarget(StandInWorld(), Target, Instance, true));
    TArray<FLinearColor> Pixels;
    Target->GameThread_GetRenderTargetResource()->ReadLinearColorPixels(Pixels);
    // 6 x 3 = 18 pixels, every one of which must carry the Color parameter.
    ASSERT_EQ(Pixels.Num(), 18);
    for (const FLinearColor& Pixel : Pixels)
    {
        EXPECT_EQ(Pixel, FLinearColor(0.25f, 0.5f, 0.75f, 1.0f));
    }

    // A material that samples the target it draws into is refused, and the refused draw does not
    // clear the target either.
    Instance->SetTextureParameterValue(TEXT("Source"), Target);
    FLogCapture Capture;
    EXPECT_FALSE(TextureUtils::DrawMaterialToRenderTarget(StandInWorld(), Target, Instance, true));
    EXPECT_TRUE(Capture.Contains(TEXT("binds the render target it draws into")));
    Target->GameThread_GetRenderTargetResource()->ReadLinearColorPixels(Pixels);
    // Pixel 0 still holds the earlier colour, so nothing was cleared before the refusal.
    EXPECT_EQ(Pixels[0], FLinearColor(0.25f, 0.5f, 0.75f, 1.0f));

    // The clear runs before the tile: a tile covering the target leaves none of the clear colour.
    Instance->SetTextureParameterValue(TEXT("Source"), nullptr);
    Instance->SetVectorParameterValue(TEXT("Color"), FLinearColor(0.0f, 1.0f, 0.0f, 1.0f));
    ASSERT_TRUE(TextureUtils::DrawMaterialToRenderTarget(StandInWorld(), Target, Instance, true));
    Target->GameThread_GetRenderTargetResource()->ReadLinearColorPixels(Pixels);
    // Pixel 17 is the last of the 18, so green there shows the tile reached the far corner after
    // the clear.
    EXPECT_EQ(Pixels[17], FLinearColor(0.0f, 1.0f, 0.0f, 1.0f));
}
