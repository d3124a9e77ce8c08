/*
 * Exercises a CPU rendering layer: render targets, materials whose row kernels shade pixels,
 * canvas tile draws, texture sampling, region uploads, half-float storage, asset registration and
 * PNG export. Helpers in the anonymous namespaces build a dynamic instance around a bare kernel,
 * draw one tile over a whole target and read the target back as linear colours. Most tests make
 * their own targets, textures and materials, so they do not depend on each other's pixels. Some
 * global state is shared: GNumPrepared, GRowPastCaches, the forced-portable CPU switch and
 * GHalfFloatRenderTargets, each set or restored by the test that uses it.
 */
#include "CanvasTypes.h"
#include "Engine/AssetLoading.h"
#include "Engine/Texture2D.h"
#include "Engine/TextureRenderTarget2D.h"
#include "HAL/PlatformCPUFeatures.h"
#include "ImageUtils.h"
#include "Logging/LogCapture.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "RenderingThread.h"
#include "Common/QvScopedTempDir.h"
#include "Common/QvTestTextures.h"
#include "Support/RenderTestKernels.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <vector>

namespace
{
using QvTestTextures::MakeRampTexture;
using QvTestTextures::MakeTarget;

// Builds a fresh UMaterial that has only a kernel, with no defaults, and wraps it in a dynamic
// instance. Callers then set every parameter the kernel reads on the instance.
UMaterialInstanceDynamic* MakeInstance(FMaterialRowKernel Kernel)
{
    UMaterial* Material = NewObject<UMaterial>();
    Material->Kernel = Kernel;
    return UMaterialInstanceDynamic::Create(Material, nullptr);
}

// Draws one tile from the origin that is exactly the target's size, so every pixel is shaded.
// Returns whether the canvas accepted the tile; refused draws return false. The explicit flush
// lets callers read the target as soon as Draw returns.
bool Draw(UTextureRenderTarget2D* Target, UMaterialInterface* Material, bool bClear = false)
{
    FCanvas Canvas(Target->GameThread_GetRenderTargetResource(), nullptr);
    if (bClear)
    {
        Canvas.Clear(Target->ClearColor);
    }
    const bool bQueued = Canvas.DrawItem(FCanvasTileItem(FVector2D(0.0, 0.0), Material, FVector2D(Target->SizeX, Target->SizeY)));
    Canvas.Flush_GameThread();
    return bQueued;
}

// Pixels come back in row-major order, width times height of them, which is why tests index them
// as Y * Width + X. The read's own success flag is dropped here.
TArray<FLinearColor> ReadLinear(UTextureRenderTarget2D* Target)
{
    TArray<FLinearColor> Pixels;
    Target->GameThread_GetRenderTargetResource()->ReadLinearColorPixels(Pixels);
    return Pixels;
}

// A material whose draws are prepared: the prepare step reads "Color" once per draw and every
// row writes what it made.
struct FPreparedColor : FMaterialDrawData
{
    // Half of the instance's "Color", taken once when the draw is prepared.
    FLinearColor Color;
};

// Counts calls to PrepareColor. It is atomic so it can be bumped from whichever thread runs the
// prepare step, and the test resets it before counting.
std::atomic<int32> GNumPrepared{0};

// Runs once per draw. It reads "Color" from the context, halves it and returns shared data that
// each row later finds as Context.DrawData. For example, (1, 0.5, 0, 1) becomes (0.5, 0.25, 0,
// 0.5).
TSharedPtr<const FMaterialDrawData> PrepareColor(const FMaterialShadeContext& Context)
{
    ++GNumPrepared;
    TSharedRef<FPreparedColor> Data = MakeShared<FPreparedColor>();
    Data->Color = Context.GetVector(TEXT("Color")) * 0.5f;
    return Data;
}

void PreparedColorKernel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow)
{
    // The cast holds because this kernel is only paired with PrepareColor. When there is no draw
    // data the row turns magenta, so a skipped prepare fails the comparison against Colors[Draw] *
    // 0.5.
    const FPreparedColor* Data = static_cast<const FPreparedColor*>(Context.DrawData.Get());
    for (int32 X = X0; X < X1; ++X)
    {
        // OutRow holds only the span [X0, X1), so it is indexed from X0.
        OutRow[X - X0] = Data != nullptr ? Data->Color : FLinearColor(1.0f, 0.0f, 1.0f, 1.0f);
    }
}
} // namespace

TEST(RenderLayer, NewTargetHoldsItsClearColourAndReadsBackAsSRGB)
{
    // A 3 x 2 target is six pixels, and each one should hold the clear colour.
    UTextureRenderTarget2D* Target = MakeTarget(3, 2, FLinearColor(1.0f, 0.5f, 0.0f, 1.0f));
    TArray<FColor> Pixels;
    // The default read encodes linear to sRGB, matching ToFColor(true).
    ASSERT_TRUE(Target->GameThread_GetRenderTargetResource()->ReadPixels(Pixels));
    ASSERT_EQ(Pixels.Num(), 6);
    for (const FColor& Pixel : Pixels)
    {
        EXPECT_EQ(Pixel, FLinearColor(1.0f, 0.5f, 0.0f, 1.0f).ToFColor(true));
    }
    FReadSurfaceDataFlags Linear;
    Linear.SetLinearToGamma(false);
    // 0.5 times 255 is 127.5, so truncation gives 127 where rounding would give 128.
    ASSERT_TRUE(Target->GameThread_GetRenderTargetResource()->ReadPixels(Pixels, Linear));
    // Without the curve the channels are scaled and truncated.
    EXPECT_EQ(Pixels[0], FColor(255, 127, 0, 255));
}

TEST(RenderLayer, DrawUsesInstanceValuesOverMaterialDefaults)
{
    UMaterial* Material = NewObject<UMaterial>();
    Material->Kernel = &RenderTestKernels::FillColor;
    Material->SetDefaultVector(TEXT("Color"), FLinearColor(1.0f, 1.0f, 1.0f, 1.0f));
    Material->SetDefaultScalar(TEXT("Scale"), 0.5f);
    UMaterialInstanceDynamic* Instance = UMaterialInstanceDynamic::Create(Material, nullptr);
    Instance->SetVectorParameterValue(TEXT("Color"), FLinearColor(0.0f, 1.0f, 0.0f, 1.0f));

    UTextureRenderTarget2D* Target = MakeTarget(4, 3);
    ASSERT_TRUE(Draw(Target, Instance));
    for (const FLinearColor& Pixel : ReadLinear(Target))
    {
        // The expected colour is the instance's green scaled by the material's default Scale of
        // 0.5 in every channel, alpha included. The default white never shows.
        EXPECT_EQ(Pixel, FLinearColor(0.0f, 0.5f, 0.0f, 0.5f));
    }
    float Scale = 0.0f;
    // Instances with no Scale of their own fall back to the material default; a name known to
    // neither returns false.
    EXPECT_TRUE(Instance->GetScalarParameterValue(TEXT("Scale"), Scale));
    EXPECT_EQ(Scale, 0.5f);
    EXPECT_FALSE(Instance->GetScalarParameterValue(TEXT("Missing"), Scale));
}

TEST(RenderLayer, TileCoversOnlyItsRectangleAndClearComesFirst)
{
    UMaterialInstanceDynamic* Instance = MakeInstance(&RenderTestKernels::FillColor);
    Instance->SetVectorParameterValue(TEXT("Color"), FLinearColor(1.0f, 0.0f, 0.0f, 1.0f));
    Instance->SetScalarParameterValue(TEXT("Scale"), 1.0f);
    UTextureRenderTarget2D* Target = MakeTarget(4, 4, FLinearColor(0.0f, 0.0f, 1.0f, 1.0f));
    {
        // The canvas is never flushed explicitly; the read below comes after this block closes.
        FCanvas Canvas(Target->GameThread_GetRenderTargetResource(), nullptr);
        Canvas.Clear(FLinearColor(0.0f, 0.0f, 1.0f, 1.0f));
        // Hangs over the right and bottom edges: only the covered pixels change.
        ASSERT_TRUE(Canvas.DrawItem(FCanvasTileItem(FVector2D(2.0, 2.0), Instance, FVector2D(5.0, 5.0))));
    }
    const TArray<FLinearColor> Pixels = ReadLinear(Target);
    for (int32 Y = 0; Y < 4; ++Y)
    {
        for (int32 X = 0; X < 4; ++X)
        {
            const bool bInside = X >= 2 && Y >= 2;
            // The tile at (2, 2) of size 5 x 5 reaches only X and Y of 2 and 3 on a 4 x 4 target,
            // so four pixels turn red and twelve keep the blue clear.
            EXPECT_EQ(Pixels[Y * 4 + X], bInside ? FLinearColor(1.0f, 0.0f, 0.0f, 1.0f) : FLinearColor(0.0f, 0.0f, 1.0f, 1.0f))
                << X << "," << Y;
        }
    }
}

// A clear the next tile overwrites entirely is left out; a tile that misses any pixel, by
// position or size, leaves the clear to show there.
TEST(RenderLayer, ClearShowsWhereverTheNextTileLeavesPixels)
{
    const FLinearColor Blue(0.0f, 0.0f, 1.0f, 1.0f);
    const FLinearColor Red(1.0f, 0.0f, 0.0f, 1.0f);
    UMaterialInstanceDynamic* Instance = MakeInstance(&RenderTestKernels::FillColor);
    Instance->SetVectorParameterValue(TEXT("Color"), Red);
    Instance->SetScalarParameterValue(TEXT("Scale"), 1.0f);
    struct FCase
    {
        FVector2D Position;
        FVector2D Size;
        int32 NumRed;
    };
    // On a 4 x 3 target of 12 pixels: a tile at (1, 0) sized 4 x 3 covers columns 1 to 3 of all
    // three rows, which is 9 pixels. A tile sized 4 x 2 covers two full rows, 8 pixels. A tile at
    // (-1, -1) sized 6 x 5 overhangs every edge and covers all 12.
    const FCase Cases[] = {
        {FVector2D(0.0, 0.0), FVector2D(4.0, 3.0), 12},
        {FVector2D(-1.0, -1.0), FVector2D(6.0, 5.0), 12},
        {FVector2D(1.0, 0.0), FVector2D(4.0, 3.0), 9},
        {FVector2D(0.0, 0.0), FVector2D(4.0, 2.0), 8},
        {FVector2D(0.0, 0.0), FVector2D(3.0, 3.0), 9},
    };
    for (const FCase& Case : Cases)
    {
        UTextureRenderTarget2D* Target = MakeTarget(4, 3);
        // A stale picture the clear must hide wherever the tile does not reach.
        Instance->SetVectorParameterValue(TEXT("Color"), FLinearColor(0.0f, 1.0f, 0.0f, 1.0f));
        ASSERT_TRUE(Draw(Target, Instance));
        // Red is restored only after the green draw has finished, so the stale picture is green
        // and the tile below is red.
        Instance->SetVectorParameterValue(TEXT("Color"), Red);
        {
            FCanvas Canvas(Target->GameThread_GetRenderTargetResource(), nullptr);
            // Of two clears in a row only the later blue may show, so white must never reach the
            // pixels.
            Canvas.Clear(FLinearColor(1.0f, 1.0f, 1.0f, 1.0f));
            Canvas.Clear(Blue);
            ASSERT_TRUE(Canvas.DrawItem(FCanvasTileItem(Case.Position, Instance, Case.Size)));
        }
        int32 NumRed = 0;
        int32 NumBlue = 0;
        for (const FLinearColor& Pixel : ReadLinear(Target))
        {
            // Each comparison adds 1 when true and 0 when false.
            NumRed += Pixel == Red;
            NumBlue += Pixel == Blue;
        }
        EXPECT_EQ(NumRed, Case.NumRed) << Case.Position.X << "," << Case.Size.X << "x" << Case.Size.Y;
        // Every pixel the tile misses must be blue: not the stale green and not the earlier white
        // clear.
        EXPECT_EQ(NumBlue, 12 - Case.NumRed) << Case.Position.X << "," << Case.Size.X << "x" << Case.Size.Y;
    }
}

TEST(RenderLayer, PrepareRunsOncePerDrawAndEveryRowReadsItsData)
{
    UMaterial* Material = NewObject<UMaterial>();
    Material->Kernel = &PreparedColorKernel;
    Material->Prepare = &PrepareColor;
    UMaterialInstanceDynamic* Instance = UMaterialInstanceDynamic::Create(Material, nullptr);
    // 64 rows give the kernel many rows to run, and each of them must see the single prepared
    // value.
    UTextureRenderTarget2D* Target = MakeTarget(3, 64);
    const FLinearColor Colors[] = {FLinearColor(1.0f, 0.5f, 0.0f, 1.0f), FLinearColor(0.0f, 0.25f, 1.0f, 1.0f)};
    // The counter is global, so it is reset before this test counts.
    GNumPrepared = 0;
    for (int32 Draw = 0; Draw < 2; ++Draw)
    {
        Instance->SetVectorParameterValue(TEXT("Color"), Colors[Draw]);
        // The loop variable Draw hides the helper, so the helper is named through the global
        // scope.
        ASSERT_TRUE(::Draw(Target, Instance, true));
        for (const FLinearColor& Pixel : ReadLinear(Target))
        {
            ASSERT_EQ(Pixel, Colors[Draw] * 0.5f);
        }
        // After N draws the count is N, so each draw prepares exactly once, however many rows it
        // shades.
        EXPECT_EQ(GNumPrepared.load(), Draw + 1);
    }
}

TEST(RenderLayer, ByteTextureRoundTripsThroughATargetAndReadBack)
{
    // sRGB bytes decode to linear when sampled and encode again when read back.
    UTexture2D* Texture = MakeRampTexture(8, 4, true);
    UMaterialInstanceDynamic* Instance = MakeInstance(&RenderTestKernels::CopyTexel);
    Instance->SetTextureParameterValue(TEXT("Source"), Texture);
    UTextureRenderTarget2D* Target = MakeTarget(8, 4);
    ASSERT_TRUE(Draw(Target, Instance));
    TArray<FColor> Pixels;
    ASSERT_TRUE(Target->GameThread_GetRenderTargetResource()->ReadPixels(Pixels));
    ASSERT_EQ(Pixels.Num(), 32);
    for (int32 I = 0; I < 32; ++I)
    {
        EXPECT_EQ(Pixels[I], FColor(static_cast<uint8>(3 * I), static_cast<uint8>(2 * I), static_cast<uint8>(I), static_cast<uint8>(255 - I)))
            << I;
    }
    // The texture's own read-back gives its bytes unchanged.
    TArray<FColor> Direct;
    ASSERT_TRUE(Texture->GetResource()->ReadPixels(Direct));
    EXPECT_EQ(Direct, Pixels);
}

TEST(RenderLayer, SamplerFiltersAndAddressModes)
{
    // A 2 x 1 float texture: black then white.
    UTexture2D* Texture = UTexture2D::CreateTransient(2, 1, PF_A32B32G32R32F);
    FByteBulkData& Bulk = Texture->GetPlatformData()->Mips[0].BulkData;
    // The floats are written under the lock, and UpdateResource runs only after Unlock so it
    // builds from them.
    float* Floats = static_cast<float*>(Bulk.Lock(LOCK_READ_WRITE));
    // Texel 0 is (0, 0, 0, 1) and texel 1 is (1, 0.5, 0.25, 0.125), in R, G, B, A order.
    const float Values[8] = {0, 0, 0, 1, 1, 0.5f, 0.25f, 0.125f};
    std::copy(Values, Values + 8, Floats);
    Bulk.Unlock();
    Texture->UpdateResource();

    struct FCase
    {
        TextureFilter Filter;
        TextureAddress Address;
        float U;
        float Expected;
    };
    // With two texels their centres lie at U = 0.25 and 0.75. Nearest: 0.24 gives texel 0 and 0.76
    // gives texel 1; clamped, 1.7 gives texel 1; wrapped, 1.2 becomes 0.2 and gives texel 0;
    // mirrored, it becomes 0.8 and gives texel 1. Bilinear: 0.5 is midway, giving 0.5; 0.375 is a
    // quarter of the way, giving 0.25; 0.1 clamps to texel 0. Wrapped, 0 lies midway between texel
    // 1 at -0.25 and texel 0, giving 0.5.
    const FCase Cases[] = {
        {TF_Nearest, TA_Clamp, 0.24f, 0.0f},  {TF_Nearest, TA_Clamp, 0.76f, 1.0f}, {TF_Nearest, TA_Clamp, 1.7f, 1.0f},
        {TF_Nearest, TA_Wrap, 1.2f, 0.0f},    {TF_Nearest, TA_Mirror, 1.2f, 1.0f}, {TF_Bilinear, TA_Clamp, 0.5f, 0.5f},
        {TF_Bilinear, TA_Clamp, 0.375f, 0.25f}, {TF_Bilinear, TA_Clamp, 0.1f, 0.0f}, {TF_Bilinear, TA_Wrap, 0.0f, 0.5f},
    };
    for (const FCase& Case : Cases)
    {
        Texture->Filter = Case.Filter;
        Texture->AddressX = Case.Address;
        // A new sampler is made for each case after the settings change. Only R is compared, and V
        // = 0.5 is the middle of the single row.
        const FTextureSampler Sampler = Texture->MakeSampler();
        EXPECT_NEAR(Sampler.Sample(Case.U, 0.5f).R, Case.Expected, 1e-5f) << int(Case.Filter) << " " << int(Case.Address) << " " << Case.U;
    }
    // Float texels keep their channel order.
    EXPECT_EQ(Texture->MakeSampler().Texel(1, 0), FLinearColor(1.0f, 0.5f, 0.25f, 0.125f));
}

TEST(RenderLayer, ReleasedTextureSamplesNothing)
{
    UTexture2D* Texture = MakeRampTexture(4, 4, false);
    UMaterialInstanceDynamic* Instance = MakeInstance(&RenderTestKernels::CopyTexel);
    Instance->SetTextureParameterValue(TEXT("Source"), Texture);
    UTextureRenderTarget2D* Target = MakeTarget(4, 4, FLinearColor(1.0f, 1.0f, 1.0f, 1.0f));
    Texture->ReleaseResource();
    EXPECT_EQ(Texture->GetResource(), nullptr);
    // The draw is still accepted with the resource gone. Each pixel becomes transparent black and
    // replaces the white clear, so a missing resource samples as zero rather than refusing the
    // draw.
    ASSERT_TRUE(Draw(Target, Instance));
    for (const FLinearColor& Pixel : ReadLinear(Target))
    {
        EXPECT_EQ(Pixel, FLinearColor(0.0f, 0.0f, 0.0f, 0.0f));
    }
}

TEST(RenderLayer, RefusedDrawsSayWhy)
{
    UTextureRenderTarget2D* Target = MakeTarget(2, 2);
    UMaterialInstanceDynamic* SelfSampling = MakeInstance(&RenderTestKernels::CopyTexel);
    SelfSampling->SetTextureParameterValue(TEXT("Source"), Target);
    UMaterial* NoKernel = NewObject<UMaterial>();

    // The capture starts here, so each count covers only the draws below. A count of 1 means each
    // refusal logs exactly once.
    FLogCapture Capture;
    EXPECT_FALSE(Draw(Target, SelfSampling));
    EXPECT_EQ(Capture.Count(TEXT("binds the render target it draws into as texture parameter 'Source'")), 1);
    EXPECT_FALSE(Draw(Target, NoKernel));
    EXPECT_EQ(Capture.Count(TEXT("has no shading kernel")), 1);
    // A null material is also refused; its log line is not checked.
    EXPECT_FALSE(Draw(Target, nullptr));

    UTexture2D* Compressed = UTexture2D::CreateTransient(4, 4, PF_DXT1);
    Compressed->UpdateResource();
    UMaterialInstanceDynamic* SamplesCompressed = MakeInstance(&RenderTestKernels::CopyTexel);
    SamplesCompressed->SetTextureParameterValue(TEXT("Source"), Compressed);
    // A block-compressed texture cannot be sampled by the CPU kernel, so the draw is refused and
    // the format is named in the log.
    EXPECT_FALSE(Draw(Target, SamplesCompressed));
    EXPECT_EQ(Capture.Count(TEXT("binds a PF_DXT1 texture as 'Source'")), 1);
}

// Callers keep what a path served while the serial stays: registering moves it, looking up does not.
TEST(RenderLayer, TheAssetsSerialMovesWhenAPathServesSomethingNew)
{
    const TCHAR* const Path = TEXT("/Quorvin/Materials/M_SerialTest.M_SerialTest");
    const uint64 Before = FContentMount::GetAssetsSerial();
    UMaterial* First = UMaterial::RegisterMaterial(Path, &RenderTestKernels::FillColor);
    ASSERT_NE(First, nullptr);
    const uint64 Registered = FContentMount::GetAssetsSerial();
    EXPECT_NE(Registered, Before);
    // Looking the path up, by load or by registry, returns the registered object and leaves the
    // serial where it was.
    EXPECT_EQ(LoadObject<UMaterial>(nullptr, Path), First);
    EXPECT_EQ(FContentMount::FindRegisteredAsset(Path), First);
    EXPECT_EQ(FContentMount::GetAssetsSerial(), Registered);
    // Registering the same path a second time is accepted and moves the serial again, even though
    // the kernel is the same.
    ASSERT_NE(UMaterial::RegisterMaterial(Path, &RenderTestKernels::FillColor), nullptr);
    EXPECT_NE(FContentMount::GetAssetsSerial(), Registered);
}

TEST(RenderLayer, MaterialsLoadByRegisteredPathOnly)
{
    UMaterial* Registered = UMaterial::RegisterMaterial(TEXT("/Quorvin/Materials/M_RenderLayerTest.M_RenderLayerTest"),
                                                        &RenderTestKernels::FillColor);
    ASSERT_NE(Registered, nullptr);
    // The quoted class-prefixed form of a path resolves to the same registered object.
    EXPECT_EQ(LoadObject<UMaterial>(nullptr, TEXT("Material'/Quorvin/Materials/M_RenderLayerTest.M_RenderLayerTest'")), Registered);
    EXPECT_EQ(FContentMount::FindRegisteredAsset(TEXT("/Quorvin/Materials/M_RenderLayerTest.M_RenderLayerTest")), Registered);
    EXPECT_EQ(FContentMount::FindRegisteredAsset(TEXT("/Quorvin/Materials/M_NotRegistered.M_NotRegistered")), nullptr);

    FLogCapture Capture;
    // A failed load returns null and logs the missing name at least once.
    EXPECT_EQ(LoadObject<UMaterial>(nullptr, TEXT("/Quorvin/Materials/M_NotRegistered.M_NotRegistered")), nullptr);
    EXPECT_GE(Capture.Count(TEXT("M_NotRegistered")), 1);
    // A path under /Elsewhere is refused, and so is a registration without a kernel.
    EXPECT_EQ(UMaterial::RegisterMaterial(TEXT("/Elsewhere/M_X.M_X"), &RenderTestKernels::FillColor), nullptr);
    EXPECT_EQ(UMaterial::RegisterMaterial(TEXT("/Quorvin/Materials/M_Y.M_Y"), nullptr), nullptr);
    // Forgetting loaded assets also drops registrations, so the lookup afterwards is null.
    FContentMount::ForgetLoadedAssets();
    EXPECT_EQ(FContentMount::FindRegisteredAsset(TEXT("/Quorvin/Materials/M_RenderLayerTest.M_RenderLayerTest")), nullptr);
}

TEST(RenderLayer, ResizedTargetGetsANewClearedImageOfTheNewSize)
{
    UTextureRenderTarget2D* Target = MakeTarget(3, 2, FLinearColor(0.0f, 0.0f, 1.0f, 1.0f));
    // A resize keeps the format and makes a fresh image cleared to the target's clear colour.
    // Pixels[19] is the last of the 5 x 4 = 20 pixels.
    Target->ResizeTarget(5, 4);
    EXPECT_EQ(FIntPoint(Target->SizeX, Target->SizeY), FIntPoint(5, 4));
    EXPECT_EQ(Target->GetFormat(), PF_FloatRGBA);
    TArray<FLinearColor> Pixels;
    ASSERT_TRUE(Target->GameThread_GetRenderTargetResource()->ReadLinearColorPixels(Pixels));
    ASSERT_EQ(Pixels.Num(), 20);
    EXPECT_EQ(Pixels[19], FLinearColor(0.0f, 0.0f, 1.0f, 1.0f));
}

TEST(RenderLayer, RegionUpdateCopiesClipsAndCleansUpOnce)
{
    UTexture2D* Texture = UTexture2D::CreateTransient(4, 4, PF_B8G8R8A8);
    Texture->UpdateResource();
    TArray<uint8> Source;
    // A source of 3 x 3 pixels at 4 bytes each is 36 bytes.
    Source.Init(0xAB, 3 * 3 * 4);
    // Placed at (2, 2): one row and column fall outside the image and are clipped.
    FUpdateTextureRegion2D* Region = new FUpdateTextureRegion2D(2, 2, 0, 0, 3, 3);
    int32 Cleanups = 0;
    // Mip 0 with one region, a source pitch of 12 bytes per row and 4 bytes per pixel. The cleanup
    // gets the source pointer and the regions, and here it deletes the region it was given.
    Texture->UpdateTextureRegions(0, 1, Region, 3 * 4, 4, Source.GetData(), [&Cleanups](uint8*, const FUpdateTextureRegion2D* R) {
        ++Cleanups;
        delete R;
    });
    // The region at (2, 2) sized 3 x 3 is clipped to 2 x 2 on the 4 x 4 texture, so only the
    // bottom-right four pixels take 0xAB and the rest stay zero.
    EXPECT_EQ(Cleanups, 1);
    TArray<FColor> Pixels;
    ASSERT_TRUE(Texture->GetResource()->ReadPixels(Pixels));
    for (int32 Y = 0; Y < 4; ++Y)
    {
        for (int32 X = 0; X < 4; ++X)
        {
            EXPECT_EQ(Pixels[Y * 4 + X], (X >= 2 && Y >= 2) ? FColor(0xAB, 0xAB, 0xAB, 0xAB) : FColor(0, 0, 0, 0)) << X << "," << Y;
        }
    }

    // Regions wholly outside the image, however far, or reading before the source, copy nothing.
    const FUpdateTextureRegion2D Outside[] = {
        FUpdateTextureRegion2D(4, 0, 0, 0, 2, 2),
        FUpdateTextureRegion2D(0, 4, 0, 0, 2, 2),
        FUpdateTextureRegion2D(0xFFFFFFF0u, 0xFFFFFFF0u, 0, 0, 0x7FFFFFFFu, 0x7FFFFFFFu),
        FUpdateTextureRegion2D(0, 0, -1, 0, 2, 2),
    };
    TArray<uint8> Other;
    Other.Init(0x11, 3 * 3 * 4);
    // The first two regions start exactly at the right or bottom edge. The third has coordinates
    // plus size beyond 32 bits, so wrap-around must not bring it inside. The fourth reads from
    // source X of -1.
    Texture->UpdateTextureRegions(0, 4, Outside, 3 * 4, 4, Other.GetData(),
                                  [&Cleanups](uint8*, const FUpdateTextureRegion2D*) { ++Cleanups; });
    // Four regions still make one cleanup call, so the cleanup runs once per call rather than once
    // per region.
    EXPECT_EQ(Cleanups, 2);
    TArray<FColor> Unchanged;
    ASSERT_TRUE(Texture->GetResource()->ReadPixels(Unchanged));
    EXPECT_EQ(Unchanged, Pixels);

    // Without a resource, or with a source of another pixel size, nothing is copied and the
    // clean-up still runs once.
    FLogCapture Capture;
    // A source pixel size of 16 does not match the texture's 4 bytes, so nothing is copied.
    Texture->UpdateTextureRegions(0, 1, Region, 12, 16, Source.GetData(), [&Cleanups](uint8*, const FUpdateTextureRegion2D*) { ++Cleanups; });
    EXPECT_EQ(Cleanups, 3);
    Texture->ReleaseResource();
    Texture->UpdateTextureRegions(0, 1, Region, 12, 4, Source.GetData(), [&Cleanups](uint8*, const FUpdateTextureRegion2D*) { ++Cleanups; });
    EXPECT_EQ(Cleanups, 4);
    // Both refusals, the size mismatch and the missing resource, log under the method's name.
    EXPECT_EQ(Capture.Count(TEXT("UpdateTextureRegions")), 2);
}

TEST(RenderLayer, HalfFloatConversion)
{
    // Each value is exactly representable as a half: 0.333251953125 is a half step, 65504 is the
    // largest finite half, 2^-14 is the smallest normal and 2^-24 the smallest subnormal. Each
    // must therefore round-trip unchanged.
    const float Values[] = {0.0f, 1.0f, -2.5f, 0.333251953125f, 65504.0f, 6.103515625e-05f, 5.960464477539063e-08f};
    for (float Value : Values)
    {
        EXPECT_EQ(HalfToFloat(FloatToHalf(Value)), Value) << Value;
    }
    // 0x3C00 is the bit pattern of half 1.0, and 1.0e6 is above the half range, so it converts to
    // infinity.
    EXPECT_EQ(FloatToHalf(1.0f), 0x3C00);
    EXPECT_TRUE(std::isinf(HalfToFloat(FloatToHalf(1.0e6f))));
}

namespace
{
// Values that no half holds exactly, of many magnitudes and both signs.
FLinearColor Uneven(int32 X, int32 Y)
{
    // For X = 36 and Y = 4 this gives about (0.444, 1.480, -244.8, 0.536).
    return FLinearColor(X * 0.01234f, Y * 0.3701f, -X * Y * 1.7f, 0.5f + X * 1.0e-3f);
}

void UnevenKernel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow)
{
    for (int32 X = X0; X < X1; ++X)
    {
        OutRow[X - X0] = Uneven(X, Y);
    }
}
} // namespace

TEST(RenderLayer, HalfTargetsHoldEveryDrawnPixelRoundedToHalves)
{
    // Odd widths, so that rows end in the one-pixel tail of the wide conversions; both the F16C
    // and the portable conversions, which must give the same halves.
    for (const bool bPortable : {false, true})
    {
        // The first pass uses the CPU's wide conversions where they exist; the second forces the
        // portable path.
        FPlatformCPUFeatures::ForcePortable(bPortable);
        // MakeTarget without a format gives half storage, as asserted just below.
        UTextureRenderTarget2D* Half = MakeTarget(37, 5);
        UTextureRenderTarget2D* Float = NewObject<UTextureRenderTarget2D>();
        Float->InitCustomFormat(37, 5, PF_A32B32G32R32F, true);
        const TSharedPtr<FTextureImage> HalfImage = Half->GameThread_GetRenderTargetResource()->GetImage();
        ASSERT_TRUE(HalfImage->IsHalf());
        EXPECT_EQ(HalfImage->HalfPixels.Num(), 37 * 5);
        EXPECT_EQ(HalfImage->Pixels.Num(), 0) << "8 bytes a pixel, not 16";
        EXPECT_FALSE(Float->GameThread_GetRenderTargetResource()->GetImage()->IsHalf());
        UMaterialInstanceDynamic* Material = MakeInstance(&UnevenKernel);
        ASSERT_TRUE(Draw(Half, Material));
        ASSERT_TRUE(Draw(Float, Material));
        const TArray<FLinearColor> HalfPixels = ReadLinear(Half);
        const TArray<FLinearColor> FloatPixels = ReadLinear(Float);
        ASSERT_EQ(HalfPixels.Num(), 37 * 5);
        int32 Rounded = 0;
        for (int32 Index = 0; Index < HalfPixels.Num(); ++Index)
        {
            const FLinearColor Exact = Uneven(Index % 37, Index / 37);
            ASSERT_EQ(FloatPixels[Index], Exact) << Index;
            // The half target must match exactly the float value rounded through FFloat16Color, on
            // either conversion path.
            ASSERT_EQ(HalfPixels[Index], FFloat16Color(Exact).GetFloats()) << Index << (bPortable ? " portable" : "");
            Rounded += HalfPixels[Index] != Exact ? 1 : 0;
        }
        // Most of the 185 pixels must differ from the exact floats; otherwise the target is not
        // really storing halves.
        EXPECT_GT(Rounded, 100) << "the half target does round";
    }
    // The forced-portable switch is global, so it is put back for later tests.
    FPlatformCPUFeatures::ForcePortable(false);
    // With halves switched off, a PF_FloatRGBA target keeps 32-bit floats.
    GHalfFloatRenderTargets = false;
    UTextureRenderTarget2D* Kept = MakeTarget(3, 2, FLinearColor(0.1f, 0.2f, 0.3f, 1.0f));
    // The flag is turned back on before the checks, so a target keeps the storage it was given
    // when it was made.
    GHalfFloatRenderTargets = true;
    EXPECT_FALSE(Kept->GameThread_GetRenderTargetResource()->GetImage()->IsHalf());
    // Index 5 is the last pixel of the 3 x 2 target, and it holds 0.1 exactly as a float, with no
    // half rounding.
    EXPECT_EQ(ReadLinear(Kept)[5], FLinearColor(0.1f, 0.2f, 0.3f, 1.0f));
    // A half target's clear colour is rounded too.
    UTextureRenderTarget2D* Cleared = MakeTarget(3, 2, FLinearColor(0.1f, 0.2f, 0.3f, 1.0f));
    EXPECT_EQ(ReadLinear(Cleared)[5], FFloat16Color(FLinearColor(0.1f, 0.2f, 0.3f, 1.0f)).GetFloats());
}

namespace
{
// Whether any row of the last draws by the kernels below was allowed past the caches.
std::atomic<bool> GRowPastCaches{false};

void UnevenKernelNotingStreams(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow)
{
    // This ORs in the context's bOutRowIsTarget, so one flagged row leaves the flag set until the
    // test resets it.
    GRowPastCaches = GRowPastCaches || Context.bOutRowIsTarget;
    UnevenKernel(Context, Y, X0, X1, OutRow);
}

// Writes halves of its own: each pixel one above the float kernel's, so the test sees which ran.
void HalfKernelNotingStreams(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FFloat16Color* OutRow)
{
    GRowPastCaches = GRowPastCaches || Context.bOutRowIsTarget;
    for (int32 X = X0; X < X1; ++X)
    {
        OutRow[X - X0] = FFloat16Color(Uneven(X, Y) + FLinearColor(1.0f, 1.0f, 1.0f, 1.0f));
    }
}
} // namespace

TEST(RenderLayer, AHalfKernelWritesHalfTargetsAndOnlyLargeTargetsGoPastTheCaches)
{
    UMaterial* Base = NewObject<UMaterial>();
    Base->Kernel = &UnevenKernelNotingStreams;
    Base->HalfKernel = &HalfKernelNotingStreams;
    UMaterialInstanceDynamic* Material = UMaterialInstanceDynamic::Create(Base, nullptr);
    struct FCase
    {
        int32 SizeX;
        int32 SizeY;
        bool bHalf;
        bool bPastCaches;
    };
    // 4 MiB and more may be written past the caches: 1024 x 512 halves, 512 x 512 floats.
    const FCase Cases[] = {{37, 5, true, false}, {1024, 511, true, false}, {1024, 512, true, true}, {512, 512, false, true}, {37, 5, false, false}};
    for (const FCase& Case : Cases)
    {
        UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>();
        // PF_FloatRGBA gives half storage here because the previous test restored
        // GHalfFloatRenderTargets.
        Target->InitCustomFormat(Case.SizeX, Case.SizeY, Case.bHalf ? PF_FloatRGBA : PF_A32B32G32R32F, true);
        GRowPastCaches = false;
        ASSERT_TRUE(Draw(Target, Material));
        EXPECT_EQ(GRowPastCaches.load(), Case.bPastCaches) << Case.SizeX << " x " << Case.SizeY << (Case.bHalf ? " halves" : " floats");
        const TArray<FLinearColor> Pixels = ReadLinear(Target);
        // The last pixel is at X = Last % SizeX and Y = Last / SizeX; for 37 x 5 that is index
        // 184, at (36, 4).
        const int32 Last = Case.SizeX * Case.SizeY - 1;
        const FLinearColor Exact = Uneven(Last % Case.SizeX, Last / Case.SizeX);
        // Half targets come from the half kernel, float targets from the float one.
        const FLinearColor Expected = Case.bHalf ? FFloat16Color(Exact + FLinearColor(1.0f, 1.0f, 1.0f, 1.0f)).GetFloats() : Exact;
        EXPECT_EQ(Pixels[Last], Expected) << Case.SizeX << " x " << Case.SizeY;
    }
}

TEST(RenderLayer, WritesRenderTargetAsPng)
{
    UTextureRenderTarget2D* Target = MakeTarget(5, 3, FLinearColor(0.2f, 0.4f, 0.6f, 1.0f));
    const QvTest::FScopedTempDir Dir("qv-render-layer");
    const FString Path = FString::FromUTF8(Dir / "target.png");
    ASSERT_TRUE(FImageUtils::ExportRenderTargetToPNG(Target, Path));
    std::ifstream File(Dir / "target.png", std::ios::binary);
    std::vector<unsigned char> Bytes((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
    // Checking the header needs at least the 8-byte signature, the 8-byte IHDR length and type,
    // and the 8 bytes of width and height.
    ASSERT_GT(Bytes.size(), 24u);
    const unsigned char Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(std::equal(Signature, Signature + 8, Bytes.begin()));
    // The IHDR chunk's width and height, big-endian.
    EXPECT_EQ((Bytes[16] << 24) | (Bytes[17] << 16) | (Bytes[18] << 8) | Bytes[19], 5);
    EXPECT_EQ((Bytes[20] << 24) | (Bytes[21] << 16) | (Bytes[22] << 8) | Bytes[23], 3);

    FLogCapture Capture;
    // An empty pixel array for a 2 x 2 image fails, and so does a path in a directory that does
    // not exist. Both failures log under WritePNG.
    EXPECT_FALSE(FImageUtils::WritePNG(*FString::FromUTF8(Dir / "x.png"), 2, 2, TArray<FColor>()));
    EXPECT_FALSE(FImageUtils::WritePNG(TEXT("/nonexistent-dir/x.png"), 1, 1, TArray<FColor>{FColor(1, 2, 3, 4)}));
    EXPECT_EQ(Capture.Count(TEXT("WritePNG")), 2);
}

TEST(RenderLayer, TargetSizesAreHeldUpToTheLargestImage)
{
    const int64 Max = UTextureRenderTarget2D::MaxPixels;
    EXPECT_TRUE(UTextureRenderTarget2D::CanHoldSize(1, 1));
    EXPECT_TRUE(UTextureRenderTarget2D::CanHoldSize(Max, 1));
    EXPECT_TRUE(UTextureRenderTarget2D::CanHoldSize(1, Max));
    // The limit applies to the product of the sides: Max / 8192 rows of 8192 fit, and one more row
    // does not.
    EXPECT_TRUE(UTextureRenderTarget2D::CanHoldSize(Max / 8192, 8192));
    EXPECT_FALSE(UTextureRenderTarget2D::CanHoldSize(Max / 8192 + 1, 8192));
    // 12000 x 12000 is 144,000,000 pixels, which is over the limit.
    EXPECT_FALSE(UTextureRenderTarget2D::CanHoldSize(12000, 12000));
    // MAX_int32 squared overflows 32 bits, so a product computed that narrowly could wrap to a
    // small number and be wrongly accepted.
    EXPECT_FALSE(UTextureRenderTarget2D::CanHoldSize(MAX_int32, MAX_int32)) << "no overflow in the product";
    // A side of zero or a negative side is never holdable.
    EXPECT_FALSE(UTextureRenderTarget2D::CanHoldSize(0, 5));
    EXPECT_FALSE(UTextureRenderTarget2D::CanHoldSize(5, -1));
}

TEST(RenderLayer, AFillLeftForReadersIsWrittenByTheFirstReaderOrWriter)
{
    const FLinearColor Fill(0.25f, 0.5f, -1.0f, 0.75f);
    const FLinearColor Later(2.0f, 0.0f, 0.125f, 1.0f);
    // Every way a CPU reader or writer reaches the pixels, on half and on float images.
    struct FCase
    {
        const char* Name;
        // Returns the pixel (1, 1) as the reader sees it; writers write Written there first.
        FLinearColor (*Use)(const TSharedPtr<FTextureImage>& Image);
    };
    // The lambdas must capture nothing so they convert to the function-pointer field, and a static
    // local can be named without a capture.
    static const FLinearColor Written(0.0f, 3.0f, 0.0f, 1.0f);
    const FCase Cases[] = {
        {"row read", [](const TSharedPtr<FTextureImage>& Image) { FLinearColor Row[3]; Image->ReadFloatRow(1, 0, 3, Row); return Row[1]; }},
        {"texel decode", [](const TSharedPtr<FTextureImage>& Image) { return DecodeTexel(*Image, 1, 1); }},
        {"all pixels", [](const TSharedPtr<FTextureImage>& Image) { return Image->GetLinearPixels()[Image->SizeX + 1]; }},
        {"sampler without a GPU backend",
         [](const TSharedPtr<FTextureImage>& Image) {
             FTextureSampler Sampler(Image, TF_Nearest, TA_Clamp, TA_Clamp);
             return Sampler.Texel(1, 1);
         }},
        {"CPU sync", [](const TSharedPtr<FTextureImage>& Image) { SyncTextureImageToCPU_RenderThread(*Image); return DecodeTexel(*Image, 1, 1); }},
        {"row write keeps the rest",
         [](const TSharedPtr<FTextureImage>& Image) {
             Image->WriteFloatRow(0, 0, 1, &Written);
             EXPECT_EQ(DecodeTexel(*Image, 0, 0), Written);
             return DecodeTexel(*Image, 1, 1);
         }},
    };
    for (const EPixelFormat Format : {PF_FloatRGBA, PF_A32B32G32R32F})
    {
        for (const FCase& Case : Cases)
        {
            // A fresh image for each case and format makes each Use the first access to the
            // pixels.
            const TSharedPtr<FTextureImage> Image = MakeShared<FTextureImage>(3, 2, Fill, Format, ECPUPixelFill::WhenRead);
            EXPECT_TRUE(Image->HasPendingFill()) << Case.Name;
            EXPECT_TRUE(Image->NeedsCPUSync()) << Case.Name;
            // A fill before any reader only replaces the colour to come.
            Image->FillFloat(Later);
            EXPECT_TRUE(Image->HasPendingFill()) << Case.Name;
            EXPECT_EQ(Image->GetPendingFill(), Later) << Case.Name;
            EXPECT_EQ(Case.Use(Image), Later) << Case.Name << (Format == PF_FloatRGBA ? " (halves)" : " (floats)");
            EXPECT_FALSE(Image->HasPendingFill()) << Case.Name;
            // (2, 1) is the last pixel, which the use never touched, so the fill reached every
            // pixel and not only the one that was read.
            EXPECT_EQ(DecodeTexel(*Image, 2, 1), Later) << Case.Name << ": every pixel took the fill";
        }
    }
    // A writer of every pixel leaves no fill to come.
    FTextureImage Whole(2, 1, Fill, PF_FloatRGBA, ECPUPixelFill::WhenRead);
    // Writing every pixel drops the pending fill, since nothing would be left for it to cover.
    Whole.SetLinearPixels({Written, Later});
    EXPECT_FALSE(Whole.HasPendingFill());
    EXPECT_EQ(DecodeTexel(Whole, 0, 0), Written);
    // Images filled at once never wait.
    FTextureImage Now(2, 1, Fill, PF_FloatRGBA);
    EXPECT_FALSE(Now.HasPendingFill());
    EXPECT_EQ(DecodeTexel(Now, 1, 0), Fill);
}

TEST(RenderLayer, ATargetMadeWithoutAGPUBackendIsFilledAtOnce)
{
    UTextureRenderTarget2D* Target = MakeTarget(4, 3);
    // Flushing first lets any queued render-thread work finish before the image is inspected.
    FlushRenderingCommands();
    EXPECT_FALSE(Target->GameThread_GetRenderTargetResource()->GetImage()->HasPendingFill())
        << "only targets a GPU backend draws leave their fill for readers";
}
