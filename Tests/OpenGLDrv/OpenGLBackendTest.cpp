/*
 * The tests compare the backend's output against drawing without it, or against known values. Each
 * test starts the backend with an FScopedGL and fails with its Error when it cannot start. It then
 * builds targets, textures and materials with the QVGLTest helpers, draws, and reads pixels back
 * with Read. The tests expect HoldsGPUDrawing to be true after a GPU draw and false after a CPU
 * draw or a read-back. Counters such as GetNumGPUPasses and GetNumGPUDrawCalls are read only after
 * FlushRenderingCommands, so commands queued earlier are not counted. The renderer-choice tests
 * check that FOpenGLDrv::Choose installs or removes the global backend.
 */
#include "Engine/Texture2D.h"
#include "GPURenderBackend.h"
#include "Logging/LogCapture.h"
#include "OpenGLDrv.h"
#include "RenderCounters.h"
#include "RenderingThread.h"
#include "Support/GLTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

// The OpenGL backend drawn against the CPU: targets, textures, region updates, material draws and
// read-back run on the GPU and give what the CPU gives; what the GPU cannot draw falls back to
// the CPU with the pixels carried across.

using namespace QVGLTest;

namespace
{
// Stops at the first channel off by more than Tolerance, so one mismatch does not flood the log.
// An ASSERT in a void helper leaves only the helper, so the calling test runs on.
void ExpectSame(const TArray<FLinearColor>& Expected, const TArray<FLinearColor>& Actual, float Tolerance, const char* What)
{
    ASSERT_EQ(Expected.Num(), Actual.Num()) << What;
    for (int32 I = 0; I < Expected.Num(); ++I)
    {
        const FLinearColor& E = Expected[I];
        const FLinearColor& A = Actual[I];
        ASSERT_NEAR(E.R, A.R, Tolerance) << What << " pixel " << I;
        ASSERT_NEAR(E.G, A.G, Tolerance) << What << " pixel " << I;
        ASSERT_NEAR(E.B, A.B, Tolerance) << What << " pixel " << I;
        ASSERT_NEAR(E.A, A.A, Tolerance) << What << " pixel " << I;
    }
}

// The tint material over a ramp texture into a 9 x 6 target, with the backend or without.
TArray<FLinearColor> DrawTint(bool bSRGB, const FLinearColor& Tint, float Offset, bool* bOutOnGPU = nullptr)
{
    // The grey fill differs from anything the draw writes, so pixels the draw skipped would show
    // in the comparison.
    UTextureRenderTarget2D* Target = MakeFloatTarget(9, 6, FLinearColor(0.2f, 0.2f, 0.2f, 1.0f));
    UMaterialInstanceDynamic* Material = MakeTintMaterial(true);
    Material->SetTextureParameterValue(TEXT("Source"), MakeRampTexture(5, 3, bSRGB));
    Material->SetVectorParameterValue(TEXT("Tint"), Tint);
    Material->SetScalarParameterValue(TEXT("Offset"), Offset);
    EXPECT_TRUE(Draw(Target, Material));
    // Checked before Read, because a read-back ends the GPU-only state.
    if (bOutOnGPU != nullptr)
    {
        *bOutOnGPU = HoldsGPUDrawing(Target);
    }
    return Read(Target);
}
} // namespace

TEST(OpenGLBackend, ClearsAndReadsBackATargetDrawnOnTheGPU)
{
    FScopedGL GL;
    ASSERT_TRUE(GL.IsStarted()) << TCHAR_TO_UTF8(*GL.Error);
    EXPECT_FALSE(GL.Renderer.IsEmpty());
    UTextureRenderTarget2D* Target = MakeTarget(7, 5);
    FCanvas Canvas(Target->GameThread_GetRenderTargetResource(), nullptr);
    // Negative and above-one channels test that the float target stores the clear unclamped.
    Canvas.Clear(FLinearColor(0.25f, -0.5f, 3.0f, 0.75f));
    Canvas.Flush_GameThread();
    // The clear lives on the GPU alone until something reads it.
    ASSERT_TRUE(HoldsGPUDrawing(Target));
    // The CPU pixels still hold zeros: the clear has not been copied to the CPU yet.
    EXPECT_EQ(Target->GameThread_GetRenderTargetResource()->GetImage()->GetLinearPixels()[0], FLinearColor(0.0f, 0.0f, 0.0f, 0.0f));
    const TArray<FLinearColor> Pixels = Read(Target);
    // 7 x 5 = 35 pixels.
    ASSERT_EQ(Pixels.Num(), 35);
    for (const FLinearColor& Pixel : Pixels)
    {
        // Float targets keep values outside 0..1.
        EXPECT_EQ(Pixel, FLinearColor(0.25f, -0.5f, 3.0f, 0.75f));
    }
    // The read-back has brought the pixels to the CPU, so the target no longer holds GPU-only
    // drawing.
    EXPECT_FALSE(HoldsGPUDrawing(Target));
    TArray<FColor> Bytes;
    ASSERT_TRUE(Target->GameThread_GetRenderTargetResource()->ReadPixels(Bytes));
    // Byte read-back clamps before the sRGB conversion: -0.5 becomes 0 and 3.0 becomes 1. Index 34
    // is the last of the 35 pixels.
    EXPECT_EQ(Bytes[34], FLinearColor(0.25f, 0.0f, 1.0f, 0.75f).ToFColor(true));
}

TEST(OpenGLBackend, MaterialDrawsMatchTheCPUKernelForLinearAndSRGBTextures)
{
    struct FCase
    {
        const char* Name;
        bool bSRGB;
        FLinearColor Tint;
        float Offset;
    };
    const FCase Cases[] = {
        {"linear bytes", false, FLinearColor(1.0f, 1.0f, 1.0f, 1.0f), 0.0f},
        {"sRGB bytes", true, FLinearColor(1.0f, 1.0f, 1.0f, 1.0f), 0.0f},
        {"tinted, offset", true, FLinearColor(0.5f, 2.0f, 0.0f, 0.25f), -0.125f},
    };
    for (const FCase& Case : Cases)
    {
        // Drawn before the GL scope of this case opens, so no backend is installed and the CPU
        // kernel draws the reference.
        const TArray<FLinearColor> CPU = DrawTint(Case.bSRGB, Case.Tint, Case.Offset);
        // Scoped in the loop: each case starts a fresh backend, and the next case's CPU reference
        // is drawn after this scope has removed it.
        FScopedGL GL;
        ASSERT_TRUE(GL.IsStarted()) << TCHAR_TO_UTF8(*GL.Error);
        bool bOnGPU = false;
        const TArray<FLinearColor> GPU = DrawTint(Case.bSRGB, Case.Tint, Case.Offset, &bOnGPU);
        EXPECT_TRUE(bOnGPU) << Case.Name;
        // sRGB bytes are decoded through the engine's own table on both sides.
        ExpectSame(CPU, GPU, 1.0e-6f, Case.Name);
    }
}

TEST(OpenGLBackend, ASwitchFlagPicksItsOwnProgramEachTimeItChanges)
{
    FScopedGL GL;
    ASSERT_TRUE(GL.IsStarted()) << TCHAR_TO_UTF8(*GL.Error);
    UTexture2D* Texture = MakeRampTexture(5, 3, false);
    // Off, on, off again on one backend: a program kept from an earlier value must not serve.
    for (const float Negate : {0.0f, 1.0f, 0.0f})
    {
        TArray<FLinearColor> Images[2];
        for (int32 Side = 0; Side < 2; ++Side)
        {
            UTextureRenderTarget2D* Target = MakeFloatTarget(9, 6);
            // Side 0 gets the material without a shader and draws on the CPU; side 1 draws on the
            // GPU, as checked below.
            UMaterialInstanceDynamic* Material = MakeTintMaterial(Side == 1);
            Material->SetTextureParameterValue(TEXT("Source"), Texture);
            Material->SetScalarParameterValue(TEXT("Offset"), 0.25f);
            Material->SetScalarParameterValue(TEXT("bNegate"), Negate);
            ASSERT_TRUE(Draw(Target, Material));
            EXPECT_EQ(HoldsGPUDrawing(Target), Side == 1);
            Images[Side] = Read(Target);
        }
        // Negation shows on the first pixel's red, so the flag's effect is checked as well as the
        // two sides agreeing.
        EXPECT_EQ(Images[1][0].R < 0.0f, Negate > 0.5f) << "bNegate " << Negate;
        ExpectSame(Images[0], Images[1], 1.0e-6f, Negate > 0.5f ? "negated" : "plain");
    }
}

TEST(OpenGLBackend, RegionUpdatesReachTheGPUCopyOfATexture)
{
    // sRGB bytes take another upload path (decoded to floats): the region must land as decoded.
    for (const bool bSRGB : {false, true})
    {
        FScopedGL GL;
        ASSERT_TRUE(GL.IsStarted()) << TCHAR_TO_UTF8(*GL.Error);
        UTexture2D* Texture = MakeRampTexture(4, 4, bSRGB);
        UTextureRenderTarget2D* Target = MakeFloatTarget(4, 4);
        UMaterialInstanceDynamic* Material = MakeTintMaterial(true);
        Material->SetTextureParameterValue(TEXT("Source"), Texture);
        ASSERT_TRUE(Draw(Target, Material));
        const TArray<FLinearColor> Before = Read(Target);
        // Pixels (1, 2) and (2, 2) change (B, G, R, A bytes); the GPU copy takes only that region.
        static uint8 Colors[8] = {40, 120, 200, 255, 200, 120, 40, 128};
        static FUpdateTextureRegion2D Region(1, 2, 0, 0, 2, 1);
        bool bCleaned = false;
        // A source row pitch of 8 bytes (two pixels) and 4 bytes per pixel.
        Texture->UpdateTextureRegions(0, 1, &Region, 8, 4, Colors, [&bCleaned](uint8*, const FUpdateTextureRegion2D*) { bCleaned = true; });
        ASSERT_TRUE(Draw(Target, Material));
        const TArray<FLinearColor> After = Read(Target);
        // The cleanup callback ran before the second draw returned, so the update was applied in
        // time for that draw.
        EXPECT_TRUE(bCleaned);
        const FTextureImage& Image = *Texture->GetResource()->GetImage();
        for (int32 I = 0; I < 16; ++I)
        {
            // Row 2, columns 1 and 2, in the 4-wide image: indices 9 and 10.
            const bool bInRegion = I == 2 * 4 + 1 || I == 2 * 4 + 2;
            // Inside the region the draw shows the texture's new texel as the CPU image decodes
            // it; outside it nothing changed.
            EXPECT_EQ(After[I], bInRegion ? DecodeTexel(Image, I % 4, 2) : Before[I]) << (bSRGB ? "sRGB" : "linear") << " pixel " << I;
        }
        // The two new pixels differ, so a region placed one pixel off would show.
        EXPECT_NE(After[2 * 4 + 1], After[2 * 4 + 2]);
    }
}

TEST(OpenGLBackend, CPUAndGPUDrawsHandTheirPixelsToEachOther)
{
    FScopedGL GL;
    ASSERT_TRUE(GL.IsStarted()) << TCHAR_TO_UTF8(*GL.Error);
    // A: cleared on the GPU. B: a material without a shader copies A on the CPU. C: a shader
    // material copies B on the GPU, with red raised.
    UTextureRenderTarget2D* A = MakeFloatTarget(3, 2);
    {
        FCanvas Canvas(A->GameThread_GetRenderTargetResource(), nullptr);
        Canvas.Clear(FLinearColor(0.1f, 0.2f, 0.3f, 0.4f));
    }
    UTextureRenderTarget2D* B = MakeFloatTarget(3, 2);
    UMaterialInstanceDynamic* CPUOnly = MakeTintMaterial(false);
    CPUOnly->SetTextureParameterValue(TEXT("Source"), A);
    // B samples A, whose clear exists only on the GPU, so the CPU draw first needs A's pixels
    // brought back.
    ASSERT_TRUE(Draw(B, CPUOnly));
    EXPECT_FALSE(HoldsGPUDrawing(B));
    UTextureRenderTarget2D* C = MakeFloatTarget(3, 2);
    UMaterialInstanceDynamic* Shaded = MakeTintMaterial(true);
    Shaded->SetTextureParameterValue(TEXT("Source"), B);
    Shaded->SetScalarParameterValue(TEXT("Offset"), 0.5f);
    ASSERT_TRUE(Draw(C, Shaded));
    EXPECT_TRUE(HoldsGPUDrawing(C));
    for (const FLinearColor& Pixel : Read(C))
    {
        // Red is A's 0.1 plus the 0.5 offset; green and alpha are A's values carried through both
        // hand-overs.
        EXPECT_NEAR(Pixel.R, 0.6f, 1.0e-6f);
        EXPECT_NEAR(Pixel.G, 0.2f, 1.0e-6f);
        EXPECT_NEAR(Pixel.A, 0.4f, 1.0e-6f);
    }
}

TEST(OpenGLBackend, HalfTargetsTravelAsHalvesAndGPUWritesLandWithinAHalfStep)
{
    FScopedGL GL;
    ASSERT_TRUE(GL.IsStarted()) << TCHAR_TO_UTF8(*GL.Error);
    // A: a half target drawn on the CPU (a material without a shader). B: a GPU copy of A; the
    // halves go up as halves and the copy holds the very same values, which halves represent.
    UTextureRenderTarget2D* A = MakeTarget(5, 3);
    ASSERT_TRUE(A->GameThread_GetRenderTargetResource()->GetImage()->IsHalf());
    UMaterialInstanceDynamic* CPUOnly = MakeTintMaterial(false);
    CPUOnly->SetTextureParameterValue(TEXT("Source"), MakeRampTexture(5, 3, false));
    CPUOnly->SetScalarParameterValue(TEXT("Offset"), 0.1f);
    ASSERT_TRUE(Draw(A, CPUOnly));
    EXPECT_FALSE(HoldsGPUDrawing(A));
    UTextureRenderTarget2D* B = MakeTarget(5, 3);
    UMaterialInstanceDynamic* Copy = MakeTintMaterial(true);
    Copy->SetTextureParameterValue(TEXT("Source"), A);
    ASSERT_TRUE(Draw(B, Copy));
    EXPECT_TRUE(HoldsGPUDrawing(B));
    const TArray<FLinearColor> OnCPU = Read(A);
    // Exact equality: half values are exact as floats, so the GPU copy keeps them unchanged.
    EXPECT_EQ(Read(B), OnCPU);
    // C: the first draw on the GPU. Its values are no halves; the GPU rounds them into its half
    // target its own way (some drivers truncate), within one step of a half (2^-10 relative).
    UTextureRenderTarget2D* C = MakeTarget(5, 3);
    UMaterialInstanceDynamic* Shaded = MakeTintMaterial(true);
    Shaded->SetTextureParameterValue(TEXT("Source"), MakeRampTexture(5, 3, false));
    Shaded->SetScalarParameterValue(TEXT("Offset"), 0.1f);
    ASSERT_TRUE(Draw(C, Shaded));
    const TArray<FLinearColor> OnGPU = Read(C);
    ASSERT_EQ(OnGPU.Num(), OnCPU.Num());
    for (int32 I = 0; I < OnCPU.Num(); ++I)
    {
        for (int32 Channel = 0; Channel < 4; ++Channel)
        {
            const float Expected = OnCPU[I].Component(Channel);
            // Allowed error is one half step plus a little: for an expected 0.6 that is 0.6 / 1024
            // + 1e-7, about 0.00059.
            EXPECT_NEAR(OnGPU[I].Component(Channel), Expected, std::fabs(Expected) / 1024.0f + 1.0e-7f) << "pixel " << I << " channel " << Channel;
        }
    }
}

TEST(OpenGLBackend, AGPUDrawMovesTheImageRevisionAndCountsAsAPass)
{
    FScopedGL GL;
    ASSERT_TRUE(GL.IsStarted()) << TCHAR_TO_UTF8(*GL.Error);
    UTextureRenderTarget2D* Target = MakeTarget(3, 2);
    const TSharedPtr<FTextureImage> Image = Target->GameThread_GetRenderTargetResource()->GetImage();
    UMaterialInstanceDynamic* Shaded = MakeTintMaterial(true);
    Shaded->SetTextureParameterValue(TEXT("Source"), MakeRampTexture(3, 2, false));
    for (const float Offset : {0.25f, 0.5f})
    {
        // Flushing first makes the revision and counter readings come after any earlier queued
        // commands.
        FlushRenderingCommands();
        const uint64 Before = Image->GetRevision();
        const FRenderCounters Start = FRenderCounters::Get();
        Shaded->SetScalarParameterValue(TEXT("Offset"), Offset);
        ASSERT_TRUE(Draw(Target, Shaded));
        ASSERT_TRUE(HoldsGPUDrawing(Target)) << "offset " << Offset;
        EXPECT_NE(Image->GetRevision(), Before) << "whoever shows the image sees the GPU draw, offset " << Offset;
        // A single material draw takes exactly one GPU pass.
        EXPECT_EQ((FRenderCounters::Get() - Start).Passes, 1u) << "offset " << Offset;
        const uint64 Drawn = Image->GetRevision();
        const TArray<FLinearColor> Pixels = Read(Target);
        EXPECT_EQ(Image->GetRevision(), Drawn) << "reading back changes no pixel a viewer sees";
        // The second offset differs from the first, so a stale earlier drawing would fail here.
        EXPECT_NEAR(Pixels[0].R, Offset, 1.0e-6f) << "the GPU drawing, not a stale CPU upload";
    }
}

TEST(OpenGLBackend, AShaderThatDoesNotBuildIsReportedAndDrawnOnTheCPU)
{
    FScopedGL GL;
    ASSERT_TRUE(GL.IsStarted()) << TCHAR_TO_UTF8(*GL.Error);
    FLogCapture Capture;
    UTextureRenderTarget2D* Target = MakeTarget(4, 3);
    UMaterialInstanceDynamic* Material = MakeBrokenShaderMaterial();
    Material->SetTextureParameterValue(TEXT("Source"), MakeRampTexture(4, 3, false));
    ASSERT_TRUE(Draw(Target, Material));
    // The failed build sends the draw back to the CPU instead of failing it.
    EXPECT_FALSE(HoldsGPUDrawing(Target));
    EXPECT_TRUE(Capture.Contains(TEXT("does not build"))) << "the failure is logged";
    const TArray<FLinearColor> Pixels = Read(Target);
    EXPECT_NEAR(Pixels[5].B, 5.0f / 255.0f, 1.0e-6f) << "drawn by the CPU kernel";
    // CheckShaderCompiles returns an error message for a shader that does not build and an empty
    // string for one that does.
    EXPECT_FALSE(FOpenGLDrv::CheckShaderCompiles("void main() { qv_Out = NoSuchValue; }\n").IsEmpty());
    EXPECT_TRUE(FOpenGLDrv::CheckShaderCompiles("void main() { qv_Out = vec4(1.0); }\n").IsEmpty());
}

TEST(OpenGLBackend, APrePassIsKeptForDrawsWithItsInputsAndRedrawnWhenOneChanges)
{
    UTexture2D* Texture = MakeRampTexture(4, 3, false);
    UMaterialInstanceDynamic* CPUOnly = MakeRowSumMaterial(false);
    CPUOnly->SetTextureParameterValue(TEXT("Source"), Texture);
    // The reference is drawn through a material without a shader on the same texture, so after the
    // region update it sees the new pixel too, even while the backend is running.
    auto CPUImage = [&](float Scale) {
        CPUOnly->SetScalarParameterValue(TEXT("Scale"), Scale);
        UTextureRenderTarget2D* Target = MakeFloatTarget(5, 3);
        EXPECT_TRUE(Draw(Target, CPUOnly));
        return Read(Target);
    };
    FScopedGL GL;
    ASSERT_TRUE(GL.IsStarted()) << TCHAR_TO_UTF8(*GL.Error);
    UMaterialInstanceDynamic* Material = MakeRowSumMaterial(true);
    Material->SetTextureParameterValue(TEXT("Source"), Texture);
    Material->SetScalarParameterValue(TEXT("Rows"), 3.0f);
    // Each step: what changes before the draw and how many GPU passes the draw takes (the
    // pre-pass's and the material's, or the material's alone when the kept result serves).
    struct FStep
    {
        const char* Name;
        float Scale;
        bool bChangeTexture;
        uint64 Passes;
    };
    // A kept pre-pass result serves only while its scale and texture are unchanged; a different
    // target does not count as a change.
    const FStep Steps[] = {
        {"first draw", 0.5f, false, 2},
        {"same inputs, another target", 0.5f, false, 1},
        {"scale changed", 2.0f, false, 2},
        {"texture region changed", 2.0f, true, 2},
        {"same inputs again", 2.0f, false, 1},
    };
    for (const FStep& Step : Steps)
    {
        if (Step.bChangeTexture)
        {
            static uint8 Colors[4] = {40, 120, 200, 255};
            // One pixel at column 2, row 1 changes, which is enough to make the kept pre-pass
            // stale.
            static FUpdateTextureRegion2D Region(2, 1, 0, 0, 1, 1);
            Texture->UpdateTextureRegions(0, 1, &Region, 4, 4, Colors);
        }
        Material->SetScalarParameterValue(TEXT("Scale"), Step.Scale);
        // A new target each step, so only the pre-pass result can be shared between steps.
        UTextureRenderTarget2D* Target = MakeFloatTarget(5, 3);
        FlushRenderingCommands();
        const uint64 Before = FOpenGLDrv::GetNumGPUPasses();
        ASSERT_TRUE(Draw(Target, Material)) << Step.Name;
        ASSERT_TRUE(HoldsGPUDrawing(Target)) << Step.Name;
        EXPECT_EQ(FOpenGLDrv::GetNumGPUPasses() - Before, Step.Passes) << Step.Name;
        const TArray<FLinearColor> Expected = CPUImage(Step.Scale);
        ExpectSame(Expected, Read(Target), 1.0e-5f, Step.Name);
        // The target is 5 wide, so indices 0 and 5 are the first pixels of rows 0 and 1.
        EXPECT_NE(Expected[0], Expected[5]) << "rows differ, so a wrong row would show";
    }
}

TEST(OpenGLBackend, StoppingBringsGPUOnlyPixelsBackToTheCPU)
{
    UTextureRenderTarget2D* Target = MakeTarget(2, 2);
    {
        FScopedGL GL;
        ASSERT_TRUE(GL.IsStarted()) << TCHAR_TO_UTF8(*GL.Error);
        FCanvas Canvas(Target->GameThread_GetRenderTargetResource(), nullptr);
        Canvas.Clear(FLinearColor(0.5f, 0.25f, 0.125f, 1.0f));
        Canvas.Flush_GameThread();
        ASSERT_TRUE(HoldsGPUDrawing(Target));
    }
    // Leaving the GL scope removed the global backend.
    EXPECT_EQ(GetGPURenderBackend(), nullptr);
    EXPECT_FALSE(HoldsGPUDrawing(Target));
    // The GPU-only clear was copied back when the backend stopped: pixel 3 is the last of the 2 x
    // 2.
    EXPECT_EQ(Read(Target)[3], FLinearColor(0.5f, 0.25f, 0.125f, 1.0f));
}

TEST(OpenGLRendererChoice, SoftwareRasterizersAreKnownByName)
{
    EXPECT_TRUE(FOpenGLDrv::IsSoftwareRenderer(TEXT("llvmpipe (LLVM 15.0.6, 256 bits)")));
    EXPECT_TRUE(FOpenGLDrv::IsSoftwareRenderer(TEXT("softpipe")));
    EXPECT_TRUE(FOpenGLDrv::IsSoftwareRenderer(TEXT("Mesa swrast")));
    EXPECT_FALSE(FOpenGLDrv::IsSoftwareRenderer(TEXT("AMD Radeon RX 6600 (radeonsi, navi23)")));
    ERendererPreference Preference = ERendererPreference::Auto;
    EXPECT_TRUE(ParseRendererPreference(TEXT("GL"), Preference));
    EXPECT_EQ(Preference, ERendererPreference::GL);
    EXPECT_TRUE(ParseRendererPreference(TEXT("cpu"), Preference));
    EXPECT_EQ(Preference, ERendererPreference::CPU);
    // An unknown name is rejected.
    EXPECT_FALSE(ParseRendererPreference(TEXT("vulkan"), Preference));
}

TEST(OpenGLRendererChoice, EachPreferenceInstallsWhatItNames)
{
    // A forced GL preference must succeed on this machine and install the backend.
    const FRendererChoice Forced = FOpenGLDrv::Choose(ERendererPreference::GL);
    ASSERT_TRUE(Forced.bGL) << TCHAR_TO_UTF8(*Forced.Reason);
    EXPECT_FALSE(Forced.bFailed);
    EXPECT_NE(GetGPURenderBackend(), nullptr);

    // The CPU preference removes the backend that the previous call installed.
    const FRendererChoice CPU = FOpenGLDrv::Choose(ERendererPreference::CPU);
    EXPECT_FALSE(CPU.bGL);
    EXPECT_EQ(GetGPURenderBackend(), nullptr);

    FLogCapture Capture;
    const FRendererChoice Auto = FOpenGLDrv::Choose(ERendererPreference::Auto);
    EXPECT_FALSE(Auto.bFailed);
    // With a GPU device node, Auto takes GL only when the renderer is not a software rasterizer.
    if (FOpenGLDrv::HasGPUDeviceNode())
    {
        EXPECT_EQ(Auto.bGL, !FOpenGLDrv::IsSoftwareRenderer(Auto.GLRenderer)) << TCHAR_TO_UTF8(*Auto.GLRenderer);
    }
    else
    {
        // Without a GPU device no context is made just to find a software rasterizer.
        EXPECT_FALSE(Auto.bGL);
        EXPECT_TRUE(Auto.GLRenderer.IsEmpty()) << TCHAR_TO_UTF8(*Auto.GLRenderer);
    }
    EXPECT_EQ(GetGPURenderBackend() != nullptr, Auto.bGL);
    if (!Auto.bGL)
    {
        EXPECT_TRUE(Capture.Contains(TEXT("software rasterizer"))) << "the fallback names why";
    }
    // Removes whatever Auto installed, so later tests start without a backend.
    FOpenGLDrv::Stop();
}

TEST(OpenGLBackend, ATargetTheGPUDrawsFillsItsCPUPixelsOnlyWhenReadBack)
{
    FScopedGL GL;
    ASSERT_TRUE(GL.IsStarted()) << TCHAR_TO_UTF8(*GL.Error);
    const FLinearColor Clear(0.25f, 0.5f, 0.75f, 1.0f);
    // Source is never drawn: the GPU reads its clear colour without the CPU pixels being filled.
    UTextureRenderTarget2D* Source = MakeFloatTarget(4, 3, Clear);
    UTextureRenderTarget2D* Target = MakeFloatTarget(4, 3, FLinearColor(1.0f, 0.0f, 0.0f, 1.0f));
    FlushRenderingCommands();
    const TSharedPtr<FTextureImage> SourceImage = Source->GameThread_GetRenderTargetResource()->GetImage();
    const TSharedPtr<FTextureImage> TargetImage = Target->GameThread_GetRenderTargetResource()->GetImage();
    // Freshly made targets have their fill colour recorded but not yet written into the CPU
    // pixels.
    EXPECT_TRUE(SourceImage->HasPendingFill());
    EXPECT_TRUE(TargetImage->HasPendingFill());
    UMaterialInstanceDynamic* Copy = MakeTintMaterial(true);
    Copy->SetTextureParameterValue(TEXT("Source"), Source);
    Copy->SetVectorParameterValue(TEXT("Tint"), FLinearColor(1.0f, 1.0f, 1.0f, 1.0f));
    ASSERT_TRUE(Draw(Target, Copy));
    ASSERT_TRUE(HoldsGPUDrawing(Target));
    EXPECT_TRUE(SourceImage->HasPendingFill()) << "the source's GPU copy was cleared, its CPU pixels left alone";
    EXPECT_TRUE(TargetImage->HasPendingFill()) << "no CPU pixel of a target only the GPU drew was written";
    const TArray<FLinearColor> Pixels = Read(Target);
    EXPECT_FALSE(TargetImage->HasPendingFill()) << "the read-back wrote them all";
    ASSERT_EQ(Pixels.Num(), 12);
    for (const FLinearColor& Pixel : Pixels)
    {
        EXPECT_EQ(Pixel, Clear);
    }
    // Reading the source writes its fill into the CPU pixels.
    EXPECT_EQ(Read(Source)[11], Clear) << "a CPU reader gets the fill";
    EXPECT_FALSE(SourceImage->HasPendingFill());
    // A tile over part of a fresh target: the rest shows the target's own fill.
    const FLinearColor Own(0.0f, 0.125f, 0.0f, 0.5f);
    UTextureRenderTarget2D* Partial = MakeFloatTarget(4, 3, Own);
    FCanvas Canvas(Partial->GameThread_GetRenderTargetResource(), nullptr);
    // A 2 x 3 tile at the origin of the 4 x 3 target covers columns 0 and 1: index 6 is column 2
    // and keeps Own, while index 5 is column 1 and shows Clear.
    ASSERT_TRUE(Canvas.DrawItem(FCanvasTileItem(FVector2D(0.0, 0.0), Copy, FVector2D(2.0, 3.0))));
    Canvas.Flush_GameThread();
    ASSERT_TRUE(HoldsGPUDrawing(Partial));
    const TArray<FLinearColor> Mixed = Read(Partial);
    ASSERT_EQ(Mixed.Num(), 12);
    for (int32 Index = 0; Index < Mixed.Num(); ++Index)
    {
        EXPECT_EQ(Mixed[Index], Index % 4 < 2 ? Clear : Own) << "pixel " << Index;
    }
}

TEST(OpenGLBackend, PartnerDrawsInADrawGroupTakeOneDrawCallAndOthersAreDrawnInOrder)
{
    // What the second draw samples ("Source" is a per-draw parameter of the pairing).
    enum class ESecondSource
    {
        FirstsTexture,
        ItsOwnTexture,
        FirstsTarget,
    };
    struct FCase
    {
        const char* Name;
        bool bGroup;
        ESecondSource Source;
        // The second draw's offset (a shared value: partners must agree on it).
        float SecondOffset;
        uint64 DrawCalls;
        // The second draw's tile mirrored (its texture coordinates run right to left).
        bool bSecondMirrored = false;
    };
    const FCase Cases[] = {
        {"partners", true, ESecondSource::FirstsTexture, 0.25f, 1},
        {"partners sampling textures of their own", true, ESecondSource::ItsOwnTexture, 0.25f, 1},
        {"not in a group", false, ESecondSource::FirstsTexture, 0.25f, 2},
        {"a shared value differs", true, ESecondSource::FirstsTexture, 0.5f, 2},
        {"the second samples the first's target", true, ESecondSource::FirstsTarget, 0.25f, 2},
        {"the second's tile is mirrored", true, ESecondSource::FirstsTexture, 0.25f, 2, true},
    };
    // The two targets after the two draws of a case, drawn with the backend or on the CPU.
    auto DrawCase = [](const FCase& Case, bool bGL, uint64* OutDrawCalls) {
        // Each call builds its own parent, textures and targets, so the CPU run and the GL run of
        // a case share nothing.
        UMaterial* Parent = MakePairedTintMaterial(bGL);
        UTexture2D* Ramp = MakeRampTexture(5, 3, false);
        UMaterialInstanceDynamic* First = UMaterialInstanceDynamic::Create(Parent, nullptr);
        UMaterialInstanceDynamic* Second = UMaterialInstanceDynamic::Create(Parent, nullptr);
        UTextureRenderTarget2D* TargetA = MakeFloatTarget(9, 6, FLinearColor(0.3f, 0.3f, 0.3f, 1.0f));
        UTextureRenderTarget2D* TargetB = MakeFloatTarget(9, 6, FLinearColor(0.3f, 0.3f, 0.3f, 1.0f));
        First->SetTextureParameterValue(TEXT("Source"), Ramp);
        First->SetVectorParameterValue(TEXT("Tint"), FLinearColor(0.5f, 1.0f, 0.25f, 1.0f));
        First->SetScalarParameterValue(TEXT("Offset"), 0.25f);
        UTexture* SecondSource = Ramp;
        if (Case.Source == ESecondSource::ItsOwnTexture)
        {
            SecondSource = MakeRampTexture(3, 2, false);
        }
        else if (Case.Source == ESecondSource::FirstsTarget)
        {
            SecondSource = TargetA;
        }
        Second->SetTextureParameterValue(TEXT("Source"), SecondSource);
        Second->SetVectorParameterValue(TEXT("Tint"), FLinearColor(1.0f, 0.5f, 2.0f, 0.75f));
        Second->SetScalarParameterValue(TEXT("Offset"), Case.SecondOffset);
        FlushRenderingCommands();
        const uint64 Before = FOpenGLDrv::GetNumGPUDrawCalls();
        {
            // Optional, so grouped and ungrouped cases run the same draw code.
            std::optional<FGPUDrawGroupScope> Group;
            if (Case.bGroup)
            {
                Group.emplace();
            }
            EXPECT_TRUE(Draw(TargetA, First)) << Case.Name;
            if (Case.bSecondMirrored)
            {
                FCanvas Canvas(TargetB->GameThread_GetRenderTargetResource(), nullptr);
                // Texture coordinates from (1, 0) to (0, 1) run u right to left with v unchanged,
                // which mirrors the tile horizontally.
                EXPECT_TRUE(Canvas.DrawItem(FCanvasTileItem(FVector2D(0.0, 0.0), Second, FVector2D(TargetB->SizeX, TargetB->SizeY),
                                                            FVector2D(1.0, 0.0), FVector2D(0.0, 1.0))));
                Canvas.Flush_GameThread();
            }
            else
            {
                EXPECT_TRUE(Draw(TargetB, Second)) << Case.Name;
            }
        }
        // The grouped draw may only be issued when the group ends, so it is counted after this
        // flush.
        FlushRenderingCommands();
        if (OutDrawCalls != nullptr)
        {
            *OutDrawCalls = FOpenGLDrv::GetNumGPUDrawCalls() - Before;
            EXPECT_TRUE(HoldsGPUDrawing(TargetA) && HoldsGPUDrawing(TargetB)) << Case.Name;
        }
        TArray<FLinearColor> Both = Read(TargetA);
        Both.Append(Read(TargetB));
        return Both;
    };
    TArray<TArray<FLinearColor>> Expected;
    for (const FCase& Case : Cases)
    {
        // Every CPU reference is drawn before the backend starts.
        Expected.Add(DrawCase(Case, false, nullptr));
    }
    FScopedGL GL;
    ASSERT_TRUE(GL.IsStarted()) << TCHAR_TO_UTF8(*GL.Error);
    for (int32 Index = 0; Index < static_cast<int32>(std::size(Cases)); ++Index)
    {
        uint64 DrawCalls = 0;
        const TArray<FLinearColor> Drawn = DrawCase(Cases[Index], true, &DrawCalls);
        EXPECT_EQ(DrawCalls, Cases[Index].DrawCalls) << Cases[Index].Name;
        ExpectSame(Expected[Index], Drawn, 1.0e-6f, Cases[Index].Name);
        // The two targets differ, so a result written to the wrong one would show.
        EXPECT_NE(Expected[Index][0], Expected[Index][9 * 6]) << Cases[Index].Name;
    }
}

TEST(OpenGLBackend, ATargetReleasedWhileItsDrawWaitsForAPartnerIsDrawnAndFreedAfterwards)
{
    FScopedGL GL;
    ASSERT_TRUE(GL.IsStarted()) << TCHAR_TO_UTF8(*GL.Error);
    UMaterialInstanceDynamic* Material = UMaterialInstanceDynamic::Create(MakePairedTintMaterial(true), nullptr);
    Material->SetTextureParameterValue(TEXT("Source"), MakeRampTexture(5, 3, false));
    UTextureRenderTarget2D* Target = MakeFloatTarget(9, 6);
    TWeakPtr<FTextureImage> Image = Target->GameThread_GetRenderTargetResource()->GetImage();
    FlushRenderingCommands();
    const uint64 Before = FOpenGLDrv::GetNumGPUDrawCalls();
    {
        // Without a partner the draw is held until the group ends.
        const FGPUDrawGroupScope Group;
        EXPECT_TRUE(Draw(Target, Material));
        // The draw waits for a partner; its target goes (under AddressSanitizer, a draw into a
        // freed image would stop the test).
        Target->ReleaseResource();
    }
    FlushRenderingCommands();
    // The lone draw is still made, as one call, when the group ends.
    EXPECT_EQ(FOpenGLDrv::GetNumGPUDrawCalls() - Before, 1u);
    EXPECT_FALSE(Image.IsValid()) << "the image is freed once its draw was made";
}
