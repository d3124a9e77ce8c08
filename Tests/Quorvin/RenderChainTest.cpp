/*
 * Exercises the render chain through a test driver that makes chains, builds them from a terminal
 * result with a list of render products, and steps frames. A chain's Process runs its pending
 * links in dependency order and reports whether the build is finished. The tests pin when new and
 * resized targets become drawable, how a pause time splits a build across calls, how impossible
 * targets or a missing screen or data break a chain, and what release frees. Further tests check
 * that material lookups follow the asset registered at a path, and how target sizes follow from
 * terminal metrics and effect options.
 */
#include "Engine/AssetLoading.h"
#include "Engine/Texture2D.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Logging/LogCapture.h"
#include "Materials/Material.h"
#include "Rendering/QVDataTexturePack.h"
#include "Rendering/QVRenderChain.h"
#include "Rendering/QVRenderChainLink.h"
#include "Rendering/QVRenderSizes.h"
#include "Rendering/QVRenderTexture.h"
#include "Rendering/QVTerminalMaterials.h"
#include "Themes/QuorvinTheme.h"
#include "Support/QVTestRenderHost.h"
#include "Support/RenderChainTestSupport.h"
#include "Support/ScreenWorkerTestSupport.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
using QVRenderTest::MakeResult;

class RenderChain : public ::testing::Test
{
protected:
    // Makes a chain and builds it at once from a 4 by 3 terminal result; nothing is stepped, so no
    // link has run yet.
    UQVRenderChain* Built(std::initializer_list<EQVRenderProduct> Products)
    {
        UQVRenderChain* Chain = Driver.NewChain();
        Driver.Build(Chain, *MakeResult(4, 3, 1), Products);
        return Chain;
    }

    QVRenderTest::FChainDriver Driver;
};
} // namespace

TEST_F(RenderChain, NewTargetsWaitOneFrameResizedOnesTwoAndAFinishedBuildCountsOnce)
{
    // The cells link waits on the rectangles target, so one Step must run the links in that order
    // for all three to finish.
    UQVRenderChain* Chain = Built({EQVRenderProduct::Rectangles, EQVRenderProduct::Cells, EQVRenderProduct::MasterScreen});
    EXPECT_TRUE(Chain->bIsFirstRun);
    // Built in this frame: nothing is drawable yet.
    EXPECT_FALSE(Chain->Process());
    // All three links stay pending because their targets were made in this frame.
    EXPECT_EQ(Chain->GetNumPendingLinks(), 3);
    EXPECT_FALSE(Chain->GetTex(EQVTexName::Rectangles)->HasRendered());
    // Next frame every link runs in one call, the cells right after the rectangles they wait for.
    EXPECT_TRUE(Driver.Step(Chain));
    // A finished build counts exactly one render, and the first-run flag clears with it.
    EXPECT_EQ(Chain->GetNumTimesRendered(), 1u);
    EXPECT_FALSE(Chain->bIsFirstRun);
    EXPECT_TRUE(Chain->GetTex(EQVTexName::Cells)->HasRendered());
    EXPECT_TRUE(Chain->Process()) << "nothing pending: finished at once";
    // A Process call with nothing pending must not count another render.
    EXPECT_EQ(Chain->GetNumTimesRendered(), 1u);

    // A new build at another terminal size resizes the targets: drawable two frames later.
    UQVRenderTexture* Cells = Chain->GetTex(EQVTexName::Cells);
    // Going from 4 by 3 to 6 by 3 cells resizes the cells target in place rather than replacing
    // it, as the pointer check below confirms.
    Driver.Build(Chain, *MakeResult(6, 3, 2), {EQVRenderProduct::Cells});
    EXPECT_EQ(Chain->GetTex(EQVTexName::Cells), Cells);
    EXPECT_EQ(Cells->GetSize(), FIntPoint(48, 48));
    EXPECT_EQ(Chain->GetTex(EQVTexName::Rectangles), nullptr) << "pruned: no pending link draws it";
    // A resized target is not drawable on the first frame after the build, only on the second.
    EXPECT_FALSE(Driver.Step(Chain));
    EXPECT_TRUE(Driver.Step(Chain));
    // Two completed builds give two renders; the step that did not finish adds nothing.
    EXPECT_EQ(Chain->GetNumTimesRendered(), 2u);
}

TEST_F(RenderChain, OptionalInputsAreAwaitedOnlyWhenTheChainHasThem)
{
    // The mask reads the cells when the chain draws them, so it waits for them.
    UQVRenderChain* Chain = Built({EQVRenderProduct::CellsOpacityMask, EQVRenderProduct::Cells});
    QVScreenWorkerTest::NextFrame();
    ASSERT_TRUE(Chain->GetChainLinks()[0]->IsValid());
    // After one frame the mask link is valid yet not ready, because the cells target it reads has
    // not rendered.
    EXPECT_FALSE(Chain->GetChainLinks()[0]->IsReadyToRender());
    EXPECT_TRUE(Chain->Process()) << "the cells run, then the mask in the same call";

    // Without a cells product the mask has no cells target to wait on, so it is ready at once.
    UQVRenderChain* Alone = Built({EQVRenderProduct::CellsOpacityMask});
    QVScreenWorkerTest::NextFrame();
    EXPECT_TRUE(Alone->GetChainLinks()[0]->IsReadyToRender());
}

TEST_F(RenderChain, APassedPauseTimeRunsOneReadyLinkPerCallUntilTheBuildIsWhole)
{
    UQVRenderChain* Chain = Built({EQVRenderProduct::Rectangles, EQVRenderProduct::Cells, EQVRenderProduct::MasterScreen});
    QVScreenWorkerTest::NextFrame();
    // Any time since the clock began has passed: each call starts one link, then pauses.
    Chain->PauseAfterSeconds = 1e-9;
    // Three links: the first call runs one and leaves 2 pending, the second leaves 1, and the call
    // after the loop finishes the build.
    for (int32 Pending = 2; Pending >= 1; --Pending)
    {
        EXPECT_FALSE(Chain->Process());
        EXPECT_TRUE(Chain->WasPaused());
        EXPECT_EQ(Chain->GetNumPendingLinks(), Pending);
        EXPECT_EQ(Chain->GetNumTimesRendered(), 0u) << "a paused build is not counted";
    }
    EXPECT_TRUE(Chain->Process()) << "the last link finishes the build";
    EXPECT_FALSE(Chain->WasPaused());
    EXPECT_EQ(Chain->GetNumTimesRendered(), 1u);
    EXPECT_TRUE(Chain->GetTex(EQVTexName::MasterScreen)->HasRendered());

    // Without a pause time the next build runs whole in one call.
    Driver.Build(Chain, *MakeResult(4, 3, 2), {EQVRenderProduct::Rectangles, EQVRenderProduct::Cells, EQVRenderProduct::MasterScreen});
    // Same 4 by 3 terminal as before, so no target is resized and, unlike the resize in the first
    // test, the rebuild is expected to finish in this call; zero turns pausing off.
    Chain->PauseAfterSeconds = 0.0;
    EXPECT_TRUE(Chain->Process());
    EXPECT_FALSE(Chain->WasPaused());
    EXPECT_EQ(Chain->GetNumTimesRendered(), 2u);
}

TEST_F(RenderChain, TargetsThatCanNeverExistBreakTheBuildWithOneError)
{
    FLogCapture Capture;
    // A terminal of no cells gives the cells target no size: it is never made, like a target
    // whose material is missing.
    UQVRenderChain* Chain = Driver.NewChain();
    // Zero columns and rows give the cells target an invalid size, so AddTex refuses it and logs
    // the error once.
    TSharedPtr<FQVRenderData> Empty = MakeResult(0, 0, 1);
    Driver.Build(Chain, *Empty, {EQVRenderProduct::Cells});
    EXPECT_EQ(Chain->GetTex(EQVTexName::Cells), nullptr);
    EXPECT_EQ(Capture.Count(TEXT("ERROR! UQVRenderChain::AddTex() :: TexSize is invalid.")), 1);
    for (int32 Frame = 0; Frame < 3; ++Frame)
    {
        // Each step reports finished, because a broken chain has nothing left to run.
        EXPECT_TRUE(Driver.Step(Chain));
    }
    EXPECT_TRUE(Chain->IsBroken());
    EXPECT_TRUE(Chain->ProcessingFinished());
    EXPECT_EQ(Chain->GetNumTimesRendered(), 0u);
    // The broken state is logged once, not on each of the three steps.
    EXPECT_EQ(Capture.Count(TEXT("ERROR! BROKEN RENDER CHAIN!")), 1);
}

TEST_F(RenderChain, LinksOfAChainWithoutScreenOrDataBreakIt)
{
    FLogCapture Capture;
    UQVRenderChain* Chain = Built({EQVRenderProduct::Cells});
    // Without a screen, each link fails its validity check on the next step, which breaks the
    // chain before any render is counted.
    Driver.Host->Screen = nullptr;
    EXPECT_TRUE(Driver.Step(Chain));
    EXPECT_TRUE(Chain->IsBroken());
    EXPECT_EQ(Chain->GetNumTimesRendered(), 0u);
    EXPECT_GE(Capture.Count(TEXT("UQVRenderChainLink::IsValid() :: Renderer->ParentScreen is nullptr.")), 1);

    // The next build clears the broken flag; a chain without data textures makes links that
    // add no targets.
    Driver.Host->Screen = Driver.Host;
    // This chain is never built, so it has no data textures and the link cannot add its target.
    UQVRenderChain* NoData = Driver.NewChain();
    NoData->AddLink(EQVRenderProduct::MasterScreen);
    EXPECT_EQ(NoData->GetTex(EQVTexName::MasterScreen), nullptr);
    EXPECT_GE(Capture.Count(TEXT("UQVRenderChainLink::IsValid() :: Chain->DataTextures is nullptr.")), 1);

    // END is past the last real product: Create returns null, AddLink still appends that null
    // link, and each of the two errors is logged once.
    NoData->AddLink(EQVRenderProduct::END);
    EXPECT_EQ(NoData->GetChainLinks().Last(), nullptr);
    EXPECT_EQ(Capture.Count(TEXT("UQVRenderChainLink::Create() :: Render product enume type unhandled!")), 1);
    EXPECT_EQ(Capture.Count(TEXT("UQVRenderChain::AddLink() :: Link is nullptr for Render Product 'END'")), 1);
}

TEST_F(RenderChain, AddTexKeepsAnExistingTargetsMaterialAndRefusesBadRequests)
{
    FLogCapture Capture;
    UQVRenderChain* Chain = Driver.NewChain();
    QVTerminalMaterials::EnsureRegistered();
    UMaterial* Cells = LoadObject<UMaterial>(nullptr, QVTerminalMaterials::CellsPath);
    UMaterial* Glow = LoadObject<UMaterial>(nullptr, QVTerminalMaterials::GlowPath);
    // A new name: the target is made with the cells material at 4 by 4.
    UQVRenderTexture* Tex = Chain->AddTex(EQVTexName::Cells, Cells, FIntPoint(4, 4), true);
    ASSERT_NE(Tex, nullptr);
    // A second request for the same name returns the same target, keeps its first material, and
    // takes only the new 5 by 4 size.
    EXPECT_EQ(Chain->AddTex(EQVTexName::Cells, Glow, FIntPoint(5, 4), true), Tex);
    EXPECT_EQ(Tex->GetMaterial(), Cells);
    EXPECT_EQ(Tex->GetSize(), FIntPoint(5, 4));
    // A null material and a zero width are each refused with null and one error apiece.
    EXPECT_EQ(Chain->AddTex(EQVTexName::GlowCells, nullptr, FIntPoint(4, 4), true), nullptr);
    EXPECT_EQ(Chain->AddTex(EQVTexName::GlowA, Glow, FIntPoint(0, 4), true), nullptr);
    EXPECT_EQ(Capture.Count(TEXT("ERROR! UQVRenderChain::AddTex() :: Material is nullptr.")), 1);
    EXPECT_EQ(Capture.Count(TEXT("ERROR! UQVRenderChain::AddTex() :: TexSize is invalid.")), 1);
    // An empty set counts as existing; a set with any name that has no target does not.
    EXPECT_TRUE(Chain->TexSetExists({}));
    EXPECT_FALSE(Chain->TexSetExists({EQVTexName::Cells, EQVTexName::GlowA}));
    EXPECT_TRUE(Chain->TexSetIsReadyToRender({EQVTexName::GlowA})) << "names without a target do not count";
}

TEST_F(RenderChain, ReleaseLeavesSharedAtlasPagesAndTheOnesAfterThem)
{
    UQVRenderChain* Chain = Built({EQVRenderProduct::Cells});
    UTexture2D* Pages[4];
    for (UTexture2D*& Page : Pages)
    {
        Page = UTexture2D::CreateTransient(4, 4);
    }
    // X, A and Y become the chain's atlas pages in that order; B is never one of them.
    UTexture2D* const X = Pages[0];
    UTexture2D* const A = Pages[1];
    UTexture2D* const Y = Pages[2];
    UTexture2D* const B = Pages[3];
    Chain->DataTextures->FontAtlasTextures = {X, A, Y};
    UTexture2D* const Foregrounds = Chain->DataTextures->FGColorTexture;
    UQVRenderTexture* Cells = Chain->GetTex(EQVTexName::Cells);
    // A and B are passed as shared: the test expects X, before the first shared page, to be freed,
    // A and Y to stay, and the chain's own data and targets to go.
    Chain->ReleaseTextureResources({A, B});
    EXPECT_EQ(X->GetPlatformData(), nullptr);
    EXPECT_NE(A->GetPlatformData(), nullptr);
    EXPECT_NE(Y->GetPlatformData(), nullptr);
    EXPECT_EQ(Foregrounds->GetPlatformData(), nullptr);
    EXPECT_EQ(Cells->Tex->GetResource(), nullptr);
    EXPECT_EQ(Chain->DataTextures, nullptr);
    EXPECT_EQ(Chain->GetTex(EQVTexName::Cells), nullptr);
    // After release nothing is pending, so Process reports finished at once.
    EXPECT_TRUE(Chain->ProcessingFinished());
    EXPECT_TRUE(Chain->Process());
}

// Links find their materials without looking the paths up each time; what they find must still
// follow a path that comes to serve another material, and the fresh ones made after every asset
// was forgotten.
TEST(RenderChainLinkMaterials, FollowWhatTheirPathsServe)
{
    const FQuorvinTheme Theme;
    // The cells target's material is the asset registered at the terminal cells path, and the
    // glow-cells target is served the same material.
    UMaterial* Original = Cast<UMaterial>(UQVRenderChainLink::GetMaterialFor(EQVTexName::Cells, Theme));
    ASSERT_NE(Original, nullptr);
    EXPECT_EQ(Original, FContentMount::FindRegisteredAsset(QVTerminalMaterials::CellsPath));
    EXPECT_EQ(UQVRenderChainLink::GetMaterialFor(EQVTexName::GlowCells, Theme), Original);

    // A new material registered at that path must be seen by the next lookup, even though links
    // keep what they found.
    UMaterial* Replacement = UMaterial::RegisterMaterial(QVTerminalMaterials::CellsPath, Original->Kernel, Original->Prepare);
    ASSERT_NE(Replacement, nullptr);
    ASSERT_NE(Replacement, Original);
    EXPECT_EQ(UQVRenderChainLink::GetMaterialFor(EQVTexName::Cells, Theme), Replacement);
    // Putting the original back at the path makes lookups return it again.
    ASSERT_TRUE(FContentMount::RegisterAsset(QVTerminalMaterials::CellsPath, Original));
    EXPECT_EQ(UQVRenderChainLink::GetMaterialFor(EQVTexName::GlowCells, Theme), Original);

    // Held to show that the glow material is also made anew once assets are forgotten.
    UMaterialInterface* Glow = UQVRenderChainLink::GetMaterialFor(EQVTexName::GlowA, Theme);
    // After forgetting, the next lookup loads a fresh material, distinct from the one held before.
    FContentMount::ForgetLoadedAssets();
    UMaterialInterface* Fresh = UQVRenderChainLink::GetMaterialFor(EQVTexName::Cells, Theme);
    ASSERT_NE(Fresh, nullptr);
    EXPECT_NE(Fresh, Original);
    EXPECT_EQ(Fresh, FContentMount::FindRegisteredAsset(QVTerminalMaterials::CellsPath));
    EXPECT_NE(UQVRenderChainLink::GetMaterialFor(EQVTexName::GlowB, Theme), Glow);
}

// Get keeps what it found for the terminal materials' own paths only; any other path, and the
// same path text held elsewhere, is looked up each time and so follows what it serves too.
TEST(RenderChainLinkMaterials, OtherPathsAndCopiedPathTextsFollowWhatTheyServe)
{
    UMaterial* const Cells = QVTerminalMaterials::Get(QVTerminalMaterials::CellsPath);
    ASSERT_NE(Cells, nullptr);
    // The same characters in another buffer must reach the same material, so lookups go by the
    // path text.
    const FString CopiedText(QVTerminalMaterials::CellsPath);
    EXPECT_EQ(QVTerminalMaterials::Get(*CopiedText), Cells);

    const TCHAR* const OtherPath = TEXT("/Quorvin/Materials/M_NotATerminalMaterial.M_NotATerminalMaterial");
    // A path outside the terminal materials is looked up on every call, so each of two
    // registrations in a row is seen at once.
    UMaterial* const First = UMaterial::RegisterMaterial(OtherPath, Cells->Kernel, Cells->Prepare);
    ASSERT_NE(First, nullptr);
    EXPECT_EQ(QVTerminalMaterials::Get(OtherPath), First);
    UMaterial* const Second = UMaterial::RegisterMaterial(OtherPath, Cells->Kernel, Cells->Prepare);
    ASSERT_NE(Second, nullptr);
    EXPECT_EQ(QVTerminalMaterials::Get(OtherPath), Second);

    // Replacing the cells material is seen through both the copied text and the constant.
    UMaterial* const Replacement = UMaterial::RegisterMaterial(QVTerminalMaterials::CellsPath, Cells->Kernel, Cells->Prepare);
    ASSERT_NE(Replacement, nullptr);
    EXPECT_EQ(QVTerminalMaterials::Get(*CopiedText), Replacement);
    EXPECT_EQ(QVTerminalMaterials::Get(QVTerminalMaterials::CellsPath), Replacement);
    // With the first material back at the path, the lookup follows it again.
    ASSERT_TRUE(FContentMount::RegisterAsset(QVTerminalMaterials::CellsPath, Cells));
    EXPECT_EQ(QVTerminalMaterials::Get(QVTerminalMaterials::CellsPath), Cells);
}

TEST(RenderSizes, EachTargetTakesItsShareOfTheMetricsAndHugeOnesAreHeldToTheIntRange)
{
    // Cells of 8 by 16 pixels, a 4 by 3 terminal and a 40 by 50 screen: per-cell targets take 4 by
    // 3, cell targets 4x8 by 3x16 = 32 by 48, the master screen 40 by 50, and atlas pages and
    // extra data report -1 by -1.
    FQVTermMetrics Metrics;
    Metrics.CellSize = FIntPoint(8, 16);
    Metrics.TermSize = FIntPoint(4, 3);
    Metrics.SizeInPixels = FIntPoint(40, 50);
    FQuorvinEffectsOptions Options;
    // A share of 0.5625 gives 40 x 0.5625 = 22.5 and 50 x 0.5625 = 28.125, truncated to 22 by 28.
    Options.GlowScale = 0.5f; // the glow targets take 1 - 0.5 x 0.875 of the render size
    using enum EQVTexName;
    const struct
    {
        EQVTexName Name;
        FIntPoint Size;
    } Cases[] = {{ForegroundColors, {4, 3}}, {RectangleColors, {4, 3}},   {Rectangles, {4, 3}},    {Cells, {32, 48}},
                 {CellsOpacityMask, {32, 48}}, {AfterimageBG_B, {32, 48}}, {GlowCells, {22, 28}},  {GlowB, {22, 28}},
                 {MasterScreen, {40, 50}},    {FontAtlasPage, {-1, -1}},  {ExtraCellData, {-1, -1}}};
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(QVRenderSizes::GetRenderSize(Case.Name, Metrics, Options), Case.Size) << static_cast<int32>(Case.Name);
    }
    // The glow share stays within an eighth and the whole.
    Options.GlowScale = 2.0f;
    // 2.0 is held to 1, so the share is 1 - 0.875 = 0.125: 5 by 6.25, truncated to 5 by 6.
    EXPECT_EQ(QVRenderSizes::GetRenderSize(GlowA, Metrics, Options), FIntPoint(5, 6));
    Options.GlowScale = -1.0f;
    // -1 is held to 0, so the glow target takes the whole 40 by 50.
    EXPECT_EQ(QVRenderSizes::GetRenderSize(GlowA, Metrics, Options), FIntPoint(40, 50));

    // Products past the int32 range are held at its end instead of overflowing.
    Metrics.CellSize = FIntPoint(100000, 2);
    // 100000 x 100000 = 10^10 pixels across exceeds MAX_int32, so the width is held there; the
    // height is 2 x 3 = 6.
    Metrics.TermSize = FIntPoint(100000, 3);
    Metrics.SizeInPixels = FIntPoint(MAX_int32, 7);
    EXPECT_EQ(QVRenderSizes::GetCellGridSize(Metrics), FIntPoint(MAX_int32, 6));
    EXPECT_EQ(QVRenderSizes::GetRenderSize(Cells, Metrics, Options), FIntPoint(MAX_int32, 6));
    // GlowScale is still -1, so the glow target takes the full MAX_int32 by 7 without overflowing.
    EXPECT_EQ(QVRenderSizes::GetRenderSize(GlowA, Metrics, Options), FIntPoint(MAX_int32, 7));
}
