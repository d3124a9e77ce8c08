// The renderer's chain pool over a real root screen, its stepped worker and a world to draw in:
// which chain takes which frame, when an image is published, and what the published image shows.

#include "Debug/QVLogUtils.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Engine/World.h"
#include "Logging/LogCapture.h"
#include "Misc/Paths.h"
#include "Rendering/QVDataTexturePack.h"
#include "Rendering/QVMasterScreenImage.h"
#include "Rendering/QVRenderChain.h"
#include "Rendering/QVRenderChainLink.h"
#include "RenderingThread.h"
#include "RendererScreenTestFixture.h"
#include "Support/RenderChainTestSupport.h"
#include "TextureImage.h"
#include "TextureResource.h"

#include <cmath>
#include <filesystem>

using namespace QVRootScreenTest;

namespace
{
struct FPublished
{
    UTextureRenderTarget2D* Target = nullptr;
    bool bThemeChanged = false;
};

class RendererTest : public FQVRendererScreenTest
{
protected:
    // Every publish is recorded.
    void OnPublished(UTextureRenderTarget2D* Target, bool bTheme) override { Published.Add({Target, bTheme}); }

    /** Frames until a new image is published (at most MaxFrames); the frames it took, or -1. */
    int32 FramesUntilPublished(FIntPoint Size = FIntPoint(Width, Height), int32 MaxFrames = 12)
    {
        const int32 Before = Published.Num();
        for (int32 Count = 1; Count <= MaxFrames; ++Count)
        {
            Frame(Size);
            if (Published.Num() > Before)
            {
                return Count;
            }
        }
        return -1;
    }

    /** The chains the screen's frames have built, judged from the pool. */
    int32 PoolSize() const { return Renderer->GetRenderChainPool().Num(); }

    TArray<FPublished> Published;
};

bool AllMinusOne(const FQVTermMetrics& Metrics) { return Metrics == FQVTermMetrics(); }
} // namespace

TEST_F(RendererTest, OneFrameThenRestStillPublishesAndAnIdleTerminalBuildsNothing)
{
    AddChild(TEXT("C"), 1);
    EXPECT_TRUE(AllMinusOne(Renderer->GetLastDataTextureMetrics()));
    EXPECT_EQ(Renderer->GetMasterScreenTexture(), nullptr);

    // The child paints once; the worker then rests. The first chain's first run only prepares its
    // targets: it is published when it finishes again, on its own data.
    ASSERT_GT(FramesUntilPublished(), 0);
    ASSERT_EQ(Published.Num(), 1);
    EXPECT_EQ(PoolSize(), 1);
    UQVRenderChain* Chain = Renderer->GetLastRenderedChain();
    ASSERT_NE(Chain, nullptr);
    EXPECT_EQ(Chain->GetNumTimesRendered(), 2u);
    EXPECT_NE(Published[0].Target, nullptr);
    EXPECT_EQ(Published[0].Target, Renderer->GetMasterScreenTexture());
    EXPECT_EQ(Widget->GetMasterScreenTexture(), Published[0].Target);
    EXPECT_EQ(Renderer->GetLastDataTextures(), Chain->DataTextures);
    EXPECT_EQ(Renderer->GetExtraCellDataTexture(), Chain->DataTextures->ExtraCellDataTexture);
    const FQVTermMetrics Metrics = Renderer->GetLastDataTextureMetrics();
    EXPECT_EQ(Metrics.CellSize, FIntPoint(10, 20));
    EXPECT_EQ(Metrics.TermSize, FIntPoint(20, 5));
    EXPECT_EQ(Screen->GetLastRenderMetrics(), Metrics);

    // At rest: no new data and no ticked effect build nothing and publish nothing.
    Frames(6);
    EXPECT_EQ(Published.Num(), 1);
    EXPECT_TRUE(Renderer->GetProcessingChains().IsEmpty());
    EXPECT_EQ(PoolSize(), 1);
}

TEST_F(RendererTest, NewDataOfTheSameMetricsReusesTheShownChainAndOfOtherMetricsTakesAnother)
{
    UQVRootTestChild* Child = AddChild(TEXT("C"), 1);
    ASSERT_GT(FramesUntilPublished(), 0);
    UQVRenderChain* Shown = Renderer->GetLastRenderedChain();
    UTextureRenderTarget2D* ShownTarget = Renderer->GetMasterScreenTexture();

    // Frames N+1 and N+2: each new frame goes to the idle shown chain and is published from it,
    // in the tick that builds the chain (the frame after the one the worker answered in).
    for (int32 Glyph : {'B', 'C'})
    {
        Child->Glyph = Glyph;
        Child->MarkRenderDirty();
        ASSERT_EQ(FramesUntilPublished(), 2) << char(Glyph);
        EXPECT_EQ(Renderer->GetPublishedDataFrame(), Shown->DataTextures->FrameNumber);
        EXPECT_EQ(Renderer->GetLastRenderedChain(), Shown);
        EXPECT_EQ(Renderer->GetMasterScreenTexture(), ShownTarget);
        EXPECT_EQ(PoolSize(), 1);
    }

    // A wider host: more columns. The shown chain keeps the old image until another chain has
    // the new size ready.
    const FIntPoint Wider(300, 100);
    for (int32 Count = 0; Count < 12 && Renderer->GetLastRenderedChain() == Shown; ++Count)
    {
        Frame(Wider);
        EXPECT_EQ(Shown->DataTextures->TermMetrics.TermSize, FIntPoint(20, 5)) << "the shown chain never takes other metrics";
        if (Renderer->GetLastRenderedChain() == Shown)
        {
            EXPECT_EQ(Renderer->GetMasterScreenTexture(), ShownTarget);
        }
    }
    ASSERT_NE(Renderer->GetLastRenderedChain(), Shown);
    EXPECT_EQ(Renderer->GetLastDataTextureMetrics().TermSize, FIntPoint(30, 5));
    EXPECT_EQ(PoolSize(), 2);
}

TEST_F(RendererTest, PoolIsTrimmedToTheShownChainAfterTenSecondsOfFrames)
{
    UQVRootTestChild* Child = AddChild(TEXT("C"), 1);
    ASSERT_GT(FramesUntilPublished(), 0);
    const FIntPoint Wider(300, 100);
    ASSERT_GT(FramesUntilPublished(Wider), 0);
    ASSERT_EQ(PoolSize(), 2);
    UQVRenderChain* Shown = Renderer->GetLastRenderedChain();
    UQVRenderChain* Other = Renderer->GetRenderChainPool()[0] == Shown ? Renderer->GetRenderChainPool()[1] : Renderer->GetRenderChainPool()[0];
    ASSERT_NE(Other->DataTextures, nullptr);

    // 10 s of frames later the next build on the shown chain drops the other one.
    for (int32 Count = 0; Count < 600; ++Count)
    {
        Frame(Wider);
    }
    EXPECT_EQ(PoolSize(), 2) << "nothing built: no trim";
    QVLogUtils::bFoo = true;
    Child->MarkRenderDirty();
    ASSERT_GT(FramesUntilPublished(Wider), 0);
    ASSERT_EQ(PoolSize(), 1);
    EXPECT_EQ(Renderer->GetRenderChainPool()[0], Shown);
    EXPECT_EQ(Other->DataTextures, nullptr) << "released";
    EXPECT_LT(Renderer->GetPoolReleaseTimer(), 1.0f);
    EXPECT_FALSE(QVLogUtils::bFoo.load());
}

TEST_F(RendererTest, ViewportResizeDropsEveryChainAndOnlyLaterDataIsShown)
{
    UQVRootTestChild* Child = AddChild(TEXT("C"), 1);
    ASSERT_GT(FramesUntilPublished(), 0);
    // A frame result made before the resize is taken but never drawn.
    Child->MarkRenderDirty();
    Frame();
    GFrameCounter.fetch_add(1); // the resize arrives in a later engine frame
    Screen->OnViewportResized();
    EXPECT_EQ(PoolSize(), 0);
    EXPECT_EQ(Renderer->GetLastRenderedChain(), nullptr);
    EXPECT_EQ(Renderer->GetMasterScreenTexture(), nullptr);
    EXPECT_TRUE(AllMinusOne(Renderer->GetLastDataTextureMetrics()));
    const int32 Taken = Renderer->GetNumFrameResultsTaken();
    Frame();
    EXPECT_EQ(Renderer->GetNumFrameResultsTaken(), Taken + 1);
    EXPECT_TRUE(Renderer->GetProcessingChains().IsEmpty()) << "stale data builds nothing";

    Child->MarkRenderDirty();
    ASSERT_GT(FramesUntilPublished(), 0);
    EXPECT_NE(Renderer->GetMasterScreenTexture(), nullptr);
}

TEST_F(RendererTest, ThemeChangeIsReportedOnceWithTheNextImage)
{
    UQVRootTestChild* Child = AddChild(TEXT("C"), 1);
    ASSERT_GT(FramesUntilPublished(), 0);
    EXPECT_TRUE(Published.Last().bThemeChanged) << "the first image reports the theme it was the first with";

    const int32 Before = Published.Num();
    const uint64 ResetBefore = Renderer->GetLastRenderResetFrame();
    FQuorvinTheme Theme = Screen->GetTermTheme();
    Theme.BGColor = FLinearColor(0.0f, 0.0f, 0.3f, 1.0f);
    Screen->SetTermTheme(Theme);
    Frames(3);
    EXPECT_GT(Renderer->GetLastRenderResetFrame(), ResetBefore) << "the worker confirmed the theme";
    for (int32 Round = 0; Round < 2; ++Round)
    {
        Child->MarkRenderDirty();
        ASSERT_GT(FramesUntilPublished(), 0);
    }
    int32 Flagged = 0;
    for (int32 Index = Before; Index < Published.Num(); ++Index)
    {
        Flagged += Published[Index].bThemeChanged ? 1 : 0;
    }
    EXPECT_EQ(Flagged, 1);
    EXPECT_FALSE(Published.Last().bThemeChanged);
    EXPECT_FALSE(Renderer->HasPendingThemeChange());
}

TEST_F(RendererTest, FullPoolDropsTheFrameButStillUploadsItsAtlasPages)
{
    FLogCapture Capture;
    Frames(2);
    ASSERT_EQ(Screen->GetTermSize(), FIntPoint(20, 5));
    TSet<EQuorvinScreenEffect> Effects;
    // All in one engine frame: no new target becomes drawable, so every chain stays in flight.
    auto NewFrame = [&](int32 Glyph) {
        QVPaintRow(Screen, 0, 1, Glyph, FLinearColor(0.2f, 0.0f, 0.0f, 1.0f));
        Worker->SubmitFrame(Screen->GetTermMetrics());
        ASSERT_TRUE(Worker->Step());
        Renderer->RenderTick(0.0f, Effects);
    };
    int32 Glyph = 'A';
    while (PoolSize() < UQuorvinRenderer::MaxRenderChains && Glyph < 'A' + 40)
    {
        NewFrame(Glyph++);
    }
    ASSERT_EQ(PoolSize(), UQuorvinRenderer::MaxRenderChains);
    EXPECT_EQ(Capture.Count(TEXT("Max render chain limit reached")), 0);

    auto AtlasInk = [&] {
        FlushRenderingCommands();
        int64 Sum = 0;
        for (UTexture2D* Page : Renderer->GetFontAtlasTextures())
        {
            FTextureResource* Resource = Page != nullptr ? Page->GetResource() : nullptr;
            if (Resource != nullptr && Resource->GetImage().IsValid())
            {
                for (uint8 Byte : Resource->GetImage()->Bytes)
                {
                    Sum += Byte;
                }
            }
        }
        return Sum;
    };
    const int64 InkBefore = AtlasInk();
    const int32 Taken = Renderer->GetNumFrameResultsTaken();
    NewFrame('@');
    EXPECT_EQ(Renderer->GetNumFrameResultsTaken(), Taken + 1);
    EXPECT_EQ(PoolSize(), UQuorvinRenderer::MaxRenderChains);
    EXPECT_EQ(Capture.Count(TEXT("UQuorvinRenderer::CreateRenderChain() :: Max render chain limit reached. Something is probably wrong.")), 1);
    EXPECT_EQ(Capture.Count(TEXT("ERROR! QuorvinRenderer::BuildRenderChain() :: Could not get or create render chain.")), 1);
    EXPECT_GT(AtlasInk(), InkBefore) << "the new glyph reached the shared atlas pages";
}

TEST_F(RendererTest, ChainWhoseTargetsWereReleasedInFlightIsNeverPublished)
{
    UQVRootTestChild* Child = AddChild(TEXT("C"), 1);
    ASSERT_GT(FramesUntilPublished(), 0);
    Child->MarkRenderDirty();
    Renderer->bRunBuiltChainAtOnce = false;
    // Build on the shown chain, then release everything while it is in flight.
    for (int32 Count = 0; Count < 4 && Renderer->GetProcessingChains().IsEmpty(); ++Count)
    {
        Frame();
    }
    ASSERT_FALSE(Renderer->GetProcessingChains().IsEmpty());
    const int32 Before = Published.Num();
    Renderer->ObliterateAllRenderData();
    EXPECT_EQ(Renderer->GetMasterScreenTexture(), nullptr);
    EXPECT_EQ(Renderer->GetLastDataTextures(), nullptr);
    Frames(3);
    EXPECT_EQ(Published.Num(), Before);
    for (const FPublished& Entry : Published)
    {
        EXPECT_NE(Entry.Target, nullptr);
    }
}

TEST_F(RendererTest, EffectTicksWithoutNewDataRedrawOnlyWhatTheyChangeOnTheNewestData)
{
    UQVRootTestChild* Child = AddChild(TEXT("C"), 1);
    ASSERT_GT(FramesUntilPublished(), 0);
    Screen->AddRequestedRenderProduct(EQVRenderProduct::Cells);
    FQuorvinEffectsOptions Options = Screen->GetTermTheme().EffectsOptions;
    Options.bEnableGlowEffect = Options.bEnableAfterimageEffect = true;
    Screen->SetEffectsOptions(Options);
    Child->MarkRenderDirty();
    ASSERT_GT(FramesUntilPublished(), 0);
    Frames(4);
    // The screen's glow and afterimage tick every frame; from here on the test ticks the renderer
    // itself, with no new data.
    auto RunToEnd = [&] {
        for (int32 Count = 0; Count < 4 && !Renderer->GetProcessingChains().IsEmpty(); ++Count)
        {
            GFrameCounter.fetch_add(1);
            TSet<EQuorvinScreenEffect> None;
            Renderer->RenderTick(0.0f, None);
        }
        ASSERT_TRUE(Renderer->GetProcessingChains().IsEmpty());
    };
    RunToEnd();
    UQVRenderChain* Shown = Renderer->GetLastRenderedChain();
    ASSERT_NE(Shown, nullptr);
    // Each build below is inspected before it runs.
    Renderer->bRunBuiltChainAtOnce = false;

    // What the build's links draw, and the targets the chain keeps.
    auto Drawn = [&] {
        TSet<EQVTexName> Names;
        for (const UQVRenderChainLink* Link : Shown->GetChainLinks())
        {
            Names.Append(Link->GetRenderTexSet());
        }
        return Names;
    };
    auto Targets = [&] {
        TSet<EQVTexName> Names;
        for (int32 Index = static_cast<int32>(EQVTexName::Rectangles); Index <= static_cast<int32>(EQVTexName::MasterScreen); ++Index)
        {
            if (Shown->GetTex(static_cast<EQVTexName>(Index)) != nullptr)
            {
                Names.Add(static_cast<EQVTexName>(Index));
            }
        }
        return Names;
    };
    const TSet<EQVTexName> AllShown = Targets();
    using enum EQVTexName;
    const struct
    {
        EQuorvinScreenEffect Effect;
        TSet<EQVTexName> Redrawn;
    } Cases[] = {
        {EQuorvinScreenEffect::Static, {MasterScreen}},
        {EQuorvinScreenEffect::Glow, {GlowCells, GlowA, GlowB, MasterScreen}},
        {EQuorvinScreenEffect::Afterimage, {AfterimageFG_A, AfterimageFG_B, AfterimageBG_A, AfterimageBG_B, MasterScreen}},
        {EQuorvinScreenEffect::Jitter, {Cells, MasterScreen}},
        {EQuorvinScreenEffect::Roll, {MasterScreen}},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(static_cast<int32>(Case.Effect));
        const int32 Before = Published.Num();
        if (Case.Effect == EQuorvinScreenEffect::Glow)
        {
            // A new glow scale: the glow targets are resized by this build.
            Options.GlowScale = 0.9f;
            Screen->SetEffectsOptions(Options);
        }
        TSet<EQuorvinScreenEffect> Effects = {Case.Effect};
        GFrameCounter.fetch_add(1);
        ASSERT_TRUE(Renderer->RenderTick(0.0f, Effects));
        EXPECT_TRUE(Effects.IsEmpty());
        ASSERT_EQ(Renderer->GetProcessingChains().Num(), 1);
        EXPECT_EQ(Renderer->GetProcessingChains()[0], Shown) << "the chain with the newest data";
        // Only the products the effect changes are drawn again; the images of the others stay,
        // since the master pass still shows them.
        TArray<EQVTexName> Redrawn = Drawn().Array();
        TArray<EQVTexName> Wanted = Case.Redrawn.Array();
        Redrawn.Sort();
        Wanted.Sort();
        EXPECT_EQ(Redrawn, Wanted);
        EXPECT_EQ(Targets().Num(), AllShown.Num());
        if (Case.Effect == EQuorvinScreenEffect::Glow)
        {
            // Its glow targets were resized this frame: while it waits, a tick builds nothing
            // and keeps its effects for later.
            TSet<EQuorvinScreenEffect> Waiting = {EQuorvinScreenEffect::Static};
            EXPECT_FALSE(Renderer->RenderTick(0.0f, Waiting));
            EXPECT_TRUE(Waiting.Contains(EQuorvinScreenEffect::Static));
            EXPECT_EQ(Renderer->GetProcessingChains().Num(), 1);
        }
        RunToEnd();
        EXPECT_EQ(Published.Num(), Before + 1);
    }

    // With the afterimage switched off, the next build forgets the shared afterimage, so a later
    // switch-on starts blank instead of from an old picture.
    ASSERT_NE(Renderer->LastAfterimageTexture_FG, nullptr);
    Options.bEnableAfterimageEffect = false;
    Screen->SetEffectsOptions(Options);
    TSet<EQuorvinScreenEffect> Effects = {EQuorvinScreenEffect::Static};
    GFrameCounter.fetch_add(1);
    ASSERT_TRUE(Renderer->RenderTick(0.0f, Effects));
    EXPECT_EQ(Renderer->LastAfterimageTexture_FG, nullptr);
    EXPECT_EQ(Renderer->LastAfterimageTexture_BG, nullptr);
}

TEST_F(RendererTest, HandlerThatResetsTheRendererOnAPublishEndsTheRunSafely)
{
    AddChild(TEXT("C"), 1);
    ASSERT_GT(FramesUntilPublished(), 0);
    // Two chains in flight, built in one engine frame: the shown one, which gets a new mask target
    // and so waits for the next frame, then a new one for the next frame result.
    Screen->AddRequestedRenderProduct(EQVRenderProduct::CellsOpacityMask);
    TSet<EQuorvinScreenEffect> Effects;
    for (int32 Glyph : {'X', 'Y'})
    {
        QVPaintRow(Screen, 0, 1, Glyph, FLinearColor(0.2f, 0.0f, 0.0f, 1.0f));
        Worker->SubmitFrame(Screen->GetTermMetrics());
        ASSERT_TRUE(Worker->Step());
        ASSERT_TRUE(Renderer->RenderTick(0.0f, Effects));
    }
    ASSERT_EQ(Renderer->GetProcessingChains().Num(), 2);
    // The handler of the image the older chain publishes drops every chain.
    int32 Resets = 0;
    Renderer->OnMasterScreenRenderedDelegate.BindLambda([&](UQuorvinRenderer* From, UTextureRenderTarget2D* Target, bool) {
        Published.Add({Target, false});
        ++Resets;
        From->OnViewportResized();
    });
    GFrameCounter.fetch_add(1);
    Renderer->RenderTick(0.0f, Effects);
    EXPECT_EQ(Resets, 1);
    EXPECT_TRUE(Renderer->GetProcessingChains().IsEmpty());
    EXPECT_EQ(Renderer->GetRenderChainPool().Num(), 0);
    EXPECT_EQ(Renderer->GetMasterScreenTexture(), nullptr);
}

namespace
{
float Luma(const FLinearColor& C) { return 0.2126f * C.R + 0.7152f * C.G + 0.0722f * C.B; }

/** Pixels of A and B that differ by more than a small tolerance in any channel. */
int32 CountDifferent(const TArray<FLinearColor>& A, const TArray<FLinearColor>& B)
{
    int32 Count = 0;
    for (int32 Index = 0; Index < FMath::Min(A.Num(), B.Num()); ++Index)
    {
        const bool bSame = std::fabs(A[Index].R - B[Index].R) < 0.02f && std::fabs(A[Index].G - B[Index].G) < 0.02f &&
                           std::fabs(A[Index].B - B[Index].B) < 0.02f;
        Count += bSame ? 0 : 1;
    }
    return Count + FMath::Abs(A.Num() - B.Num());
}
} // namespace

TEST_F(RendererTest, PublishedImageShowsTheCellsAndEachEffectSwitchChangesItInItsOwnWay)
{
    // Row 1, columns 0 to 2: a white 'A' on dark red; everything else is empty on a black screen.
    AddChild(TEXT("C"), 1);
    ASSERT_GT(FramesUntilPublished(), 0);
    UTextureRenderTarget2D* Target = Renderer->GetMasterScreenTexture();
    ASSERT_NE(Target, nullptr);
    ASSERT_EQ(FIntPoint(Target->SizeX, Target->SizeY), FIntPoint(Width, Height));
    const TArray<FLinearColor> Base = QVRenderTest::ReadPixels(Target);
    ASSERT_EQ(Base.Num(), Width * Height);
    auto At = [&](const TArray<FLinearColor>& Image, int32 X, int32 Y) { return Image[Y * Width + X]; };

    // Each painted cell (10 x 20 pixels) holds ink and shows its red background; no ink elsewhere.
    for (int32 Column = 0; Column < 20; ++Column)
    {
        int32 Ink = 0;
        int32 Red = 0;
        for (int32 Y = 20; Y < 40; ++Y)
        {
            for (int32 X = Column * 10; X < Column * 10 + 10; ++X)
            {
                const FLinearColor Pixel = At(Base, X, Y);
                Ink += Luma(Pixel) > 0.5f ? 1 : 0;
                Red += Pixel.R > 0.1f && Pixel.G < 0.05f && Pixel.B < 0.05f ? 1 : 0;
            }
        }
        SCOPED_TRACE(Column);
        EXPECT_EQ(Ink > 4, Column < 3);
        EXPECT_EQ(Red > 50, Column < 3);
    }
    for (int32 Y : {0, 19, 40, 99})
    {
        for (int32 X = 0; X < Width; X += 7)
        {
            ASSERT_LT(Luma(At(Base, X, Y)), 0.02f) << X << "," << Y;
        }
    }

    // Every switch, turned on through the screen, leads to a published image unlike the plain one
    // and unlike every other switch's. (The afterimage of a still picture is that picture.)
    const FQuorvinEffectsOptions Plain = Screen->GetTermTheme().EffectsOptions;
    struct FCase
    {
        const char* Name;
        void (*Enable)(FQuorvinEffectsOptions&);
    };
    const FCase Cases[] = {
        {"static", [](FQuorvinEffectsOptions& O) { O.bEnableStaticEffect = true; O.StaticStrength = 1.0f; O.StaticColor = FLinearColor::White; }},
        {"glow", [](FQuorvinEffectsOptions& O) { O.bEnableGlowEffect = true; }},
        {"jitter", [](FQuorvinEffectsOptions& O) { O.bEnableJitterEffect = true; O.JitterAmplitude = 1000.0f; O.JitterPeriod = 9.0f; }},
        {"scan lines", [](FQuorvinEffectsOptions& O) { O.bEnableScanLinesEffect = true; O.ScanLinesGap = 2; O.ScanLinesThickness = 1; O.ScanLinesOpacity = 1.0f; }},
        {"barrel distortion", [](FQuorvinEffectsOptions& O) { O.bEnableBarrelDistortionEffect = true; O.BarrelDistortionStrength = 0.3f; }},
        {"roll", [](FQuorvinEffectsOptions& O) { O.bEnableRollEffect = true; O.RollSpeedConstantX = 0.0f; O.RollSpeedConstantY = 2.0f; }},
        {"flicker", [](FQuorvinEffectsOptions& O) {
             O.bEnableFlickerEffect = true;
             O.ChanceToFlicker = 2.0f;
             O.MinFlickerOpacity = O.MaxFlickerOpacity = 0.5f;
             O.MinFlickerInFrames = O.MaxFlickerInFrames = 1;
         }},
    };
    TArray<TArray<FLinearColor>> Changed;
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FQuorvinEffectsOptions Options = Plain;
        Case.Enable(Options);
        Screen->SetEffectsOptions(Options);
        // The first image that differs from the plain one within a few publishes.
        TArray<FLinearColor> Found;
        for (int32 Round = 0; Round < 4 && Found.IsEmpty(); ++Round)
        {
            if (FramesUntilPublished(FIntPoint(Width, Height), 6) < 0)
            {
                break;
            }
            TArray<FLinearColor> Image = QVRenderTest::ReadPixels(Renderer->GetMasterScreenTexture());
            if (CountDifferent(Image, Base) > Width)
            {
                Found = MoveTemp(Image);
            }
        }
        EXPECT_FALSE(Found.IsEmpty()) << "no changed image published";
        for (const TArray<FLinearColor>& Other : Changed)
        {
            EXPECT_GT(CountDifferent(Found, Other), Width) << "same image as another switch";
        }
        Changed.Add(MoveTemp(Found));
        Screen->SetEffectsOptions(Plain);
        for (int32 Count = 0; Count < 8; ++Count)
        {
            Frame();
        }
        EXPECT_LE(CountDifferent(QVRenderTest::ReadPixels(Renderer->GetMasterScreenTexture()), Base), Width / 2)
            << "switched off: back to the plain image";
    }
}

TEST_F(RendererTest, FlipsAndReverseVideoShowInTheNextFrameOfAnIdleTerminal)
{
    AddChild(TEXT("C"), 1);
    ASSERT_GT(FramesUntilPublished(), 0);
    Frames(4);
    const TArray<FLinearColor> Plain = QVRenderTest::ReadPixels(Renderer->GetMasterScreenTexture());
    const struct
    {
        const char* Name;
        void (*Toggle)(UQuorvinScreen&);
    } Cases[] = {
        {"horizontal flip", [](UQuorvinScreen& S) { S.FlipScreenHorizontal(); }},
        {"vertical flip", [](UQuorvinScreen& S) { S.FlipScreenVertical(); }},
        {"reverse video", [](UQuorvinScreen& S) { S.ToggleReverseVideo(); }},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // Nothing on the terminal changes: no cell is drawn again, no effect ticks.
        Case.Toggle(*Screen);
        ASSERT_GT(FramesUntilPublished(FIntPoint(Width, Height), 2), 0) << "shown at once";
        EXPECT_GT(CountDifferent(QVRenderTest::ReadPixels(Renderer->GetMasterScreenTexture()), Plain), Width);
        Case.Toggle(*Screen);
        ASSERT_GT(FramesUntilPublished(FIntPoint(Width, Height), 2), 0) << "and back";
        EXPECT_EQ(CountDifferent(QVRenderTest::ReadPixels(Renderer->GetMasterScreenTexture()), Plain), 0);
        Frames(3);
        const int32 Before = Published.Num();
        Frames(3);
        EXPECT_EQ(Published.Num(), Before) << "then at rest again";
    }
}

TEST_F(RendererTest, AnImageRedrawnForOneEffectKeepsTheGlowItShows)
{
    AddChild(TEXT("C"), 1);
    ASSERT_GT(FramesUntilPublished(), 0);
    FQuorvinEffectsOptions Options = Screen->GetTermTheme().EffectsOptions;
    Options.bEnableGlowEffect = true;
    Options.GlowOpacity = 1.0f;
    Screen->SetEffectsOptions(Options);
    Frames(6);
    const TArray<FLinearColor> Glowing = QVRenderTest::ReadPixels(Renderer->GetMasterScreenTexture());
    Screen->SetEffectsOptions(FQuorvinEffectsOptions());
    Frames(6);
    ASSERT_GT(CountDifferent(QVRenderTest::ReadPixels(Renderer->GetMasterScreenTexture()), Glowing), Width) << "the glow shows";
    Screen->SetEffectsOptions(Options);
    Frames(6);

    // Static, scan lines or roll ticking (switched off here, so the picture stays the same) redraw
    // the master screen alone: every image keeps the glow, none blinks without it.
    for (EQuorvinScreenEffect Effect : {EQuorvinScreenEffect::Static, EQuorvinScreenEffect::Scanlines, EQuorvinScreenEffect::Roll})
    {
        SCOPED_TRACE(static_cast<int32>(Effect));
        const int32 Before = Published.Num();
        for (int32 Count = 0; Count < 4 && Published.Num() == Before; ++Count)
        {
            GFrameCounter.fetch_add(1);
            TSet<EQuorvinScreenEffect> Ticked = {Effect};
            Renderer->RenderTick(0.0f, Ticked);
        }
        ASSERT_GT(Published.Num(), Before);
        EXPECT_EQ(CountDifferent(QVRenderTest::ReadPixels(Renderer->GetMasterScreenTexture()), Glowing), 0);
    }
}

TEST_F(RendererTest, DemoSceneIsWrittenAsPNG)
{
    const FString Path = FPaths::Combine(QVRenderTest::OutputFolder(), TEXT("RootScreenDemo.png"));
    EXPECT_FALSE(QVMasterScreenImage::WritePNG(Renderer, Path)) << "nothing published yet";

    // A few rows of coloured cells, then a bright screen-wide effect set.
    const struct
    {
        int32 Row;
        int32 Width;
        int32 Glyph;
        FLinearColor BG;
    } Rows[] = {{0, 20, '=', FLinearColor(0.0f, 0.05f, 0.2f, 1.0f)},
                {1, 7, 'Q', FLinearColor(0.3f, 0.0f, 0.0f, 1.0f)},
                {2, 12, '#', FLinearColor(0.0f, 0.25f, 0.0f, 1.0f)},
                {4, 20, '~', FLinearColor(0.15f, 0.1f, 0.0f, 1.0f)}};
    for (const auto& Entry : Rows)
    {
        UQVRootTestChild* Child = AddChild(FString::Printf(TEXT("Row%d"), Entry.Row), Entry.Row);
        Child->Width = Entry.Width;
        Child->Glyph = Entry.Glyph;
        Child->BG = Entry.BG;
    }
    FQuorvinEffectsOptions Options = Screen->GetTermTheme().EffectsOptions;
    Options.bEnableGlowEffect = Options.bEnableScanLinesEffect = Options.bEnableBarrelDistortionEffect = true;
    Options.ScanLinesOpacity = 0.4f;
    Options.BarrelDistortionStrength = 0.1f;
    Screen->SetEffectsOptions(Options);
    ASSERT_GT(FramesUntilPublished(), 0);
    Frames(4);

    std::error_code Ignored;
    ASSERT_TRUE(QVMasterScreenImage::WritePNG(Renderer, Path));
    const std::uintmax_t Size = std::filesystem::file_size(std::string(TCHAR_TO_UTF8(*Path)), Ignored);
    EXPECT_GT(Size, 100u);
}
