/*
 * Swaps every pass material of the theme for one whose row kernel records, when it shades row 0,
 * the pass, the target size and a copy of the parameters it was given, then builds a chain from a
 * small result, runs it to the end and checks the journal. The journal is one process-wide vector
 * shared by all six kernels and guarded by one mutex. SetUp installs the materials and empties it,
 * and Run empties it again after building, so only the draws of that run remain. Each test then
 * checks the order of the passes and, per draw, the target it filled and which parameters it was
 * given, under which names and with which values.
 */
#include "Effects/QuorvinEffect.h"
#include "Engine/Texture2D.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Logging/LogCapture.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Rendering/QVCellMaterialParams.h"
#include "Rendering/QVDataTexturePack.h"
#include "Rendering/QVRenderChain.h"
#include "Rendering/QVRenderTexture.h"
#include "Rendering/QVTextureUtils.h"
#include "Support/QVTestRenderHost.h"
#include "Support/RenderChainTestSupport.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

// The parameter contract between the passes and their materials, read from a journal of the draws
// as the materials receive them: which target each draw filled, in order, and every parameter it
// was given.

namespace
{
using QVRenderTest::MakeResult;

// One value per theme material: each recording kernel is instantiated with its own value, so a
// journal entry tells which material drew.
enum class EPass : uint8
{
    Rectangles,
    Cells,
    Mask,
    Glow,
    Afterimage,
    Master
};

// One journal entry: one draw as its material received it.
struct FDraw
{
    EPass Pass;
    FIntPoint Size;
    // Held by value, so the entry keeps the parameters as they were at the draw even if the
    // material's parameters change afterwards.
    FMaterialParameterSnapshot Parameters;

    // Tells whether the name was set at all, as a scalar, vector or texture, whatever its value;
    // the tests use it to tell a parameter left unset from one set to zero or to no texture.
    bool Has(const TCHAR* Name) const
    {
        const FName Key(Name);
        for (const auto& Entry : Parameters.Scalars)
        {
            if (Entry.Key == Key)
            {
                return true;
            }
        }
        for (const auto& Entry : Parameters.Vectors)
        {
            if (Entry.Key == Key)
            {
                return true;
            }
        }
        for (const auto& Entry : Parameters.Textures)
        {
            if (Entry.Key == Key)
            {
                return true;
            }
        }
        return false;
    }
    float Scalar(const TCHAR* Name) const { return Parameters.GetScalar(Name); }
    FLinearColor Vector(const TCHAR* Name) const { return Parameters.GetVector(Name); }
    /** The texture parameter samples Texture's current image (null: the parameter samples nothing). */
    bool Samples(const TCHAR* Name, const UTexture* Texture) const
    {
        // The image is compared by pointer, so the check follows the image the resource holds at
        // the time of the check, not the texture object.
        const FTextureImage* Image = Parameters.GetTexture(Name).GetImage();
        // With a texture, true only if it has a resource whose current image is the very one
        // bound; with null, true only if the parameter has no image.
        return Texture ? Texture->GetResource() && Image == Texture->GetResource()->GetImage().Get() : Image == nullptr;
    }
    // Keeps the snapshot's order, so comparing with a list checks the order in which the
    // parameters were set as well as their names.
    TArray<FName> ScalarNames() const
    {
        TArray<FName> Names;
        for (const auto& Entry : Parameters.Scalars)
        {
            Names.Add(Entry.Key);
        }
        return Names;
    }
};

// The lock lets kernels that may run on other threads append to the journal without racing.
std::mutex JournalLock;
std::vector<FDraw> Journal;

// Records only for row 0, so a draw that shades row 0 with one call gives one entry however many
// rows it has.
template <EPass Pass>
void JournalKernel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow)
{
    if (Y == 0)
    {
        std::lock_guard Lock(JournalLock);
        Journal.push_back({Pass, FIntPoint(Context.TargetSizeX, Context.TargetSizeY), *Context.Parameters});
    }
    // OutRow starts at X0, so pixel X goes to X - X0; filling the span keeps the output defined
    // though nothing is shaded.
    for (int32 X = X0; X < X1; ++X)
    {
        OutRow[X - X0] = FLinearColor::Transparent;
    }
}

// A material with just the recording kernel, created in the transient package.
UMaterial* JournalMaterial(FMaterialRowKernel Kernel)
{
    UMaterial* Material = NewObject<UMaterial>(GetTransientPackage());
    Material->Kernel = Kernel;
    return Material;
}

// Turns literal names into FNames so they compare directly with ScalarNames.
TArray<FName> Names(std::initializer_list<const TCHAR*> List)
{
    TArray<FName> Result;
    for (const TCHAR* Name : List)
    {
        Result.Add(FName(Name));
    }
    return Result;
}

class RenderPassParams : public ::testing::Test
{
protected:
    // Each of the six theme materials records under its own pass; BGColor gets a value of its own
    // so the tests can see it reach the parameters.
    void SetUp() override
    {
        FQuorvinTheme& Theme = Driver.Host->Theme;
        Theme.DrawRectangleMaterial = JournalMaterial(&JournalKernel<EPass::Rectangles>);
        Theme.CellMaterial = JournalMaterial(&JournalKernel<EPass::Cells>);
        Theme.OpacityMaskMaterial = JournalMaterial(&JournalKernel<EPass::Mask>);
        Theme.GlowMaterial = JournalMaterial(&JournalKernel<EPass::Glow>);
        Theme.AfterimageMaterial = JournalMaterial(&JournalKernel<EPass::Afterimage>);
        Theme.ScreenMasterMaterial = JournalMaterial(&JournalKernel<EPass::Master>);
        Theme.BGColor = FLinearColor(0.1f, 0.2f, 0.3f, 1.0f);
        // Drops entries left by an earlier test.
        Journal.clear();
    }

    /** Builds Chain from a fresh Columns x 3 result, runs it to the end and returns the draws it made. */
    std::vector<FDraw> Run(UQVRenderChain* Chain, std::initializer_list<EQVRenderProduct> Products, int32 Columns = 4)
    {
        // Each call builds from a fresh result with Columns columns and 3 rows.
        Driver.Build(Chain, *MakeResult(Columns, 3, 1), Products);
        // Anything logged while building is dropped, so the journal holds the run's draws only.
        Journal.clear();
        // The run must report a count above zero; a run that reports none fails the test here.
        EXPECT_GT(Driver.RunToEnd(Chain), 0);
        return Journal;
    }

    static std::vector<EPass> Passes(const std::vector<FDraw>& Draws)
    {
        std::vector<EPass> Result;
        for (const FDraw& Draw : Draws)
        {
            Result.push_back(Draw.Pass);
        }
        return Result;
    }

    QVRenderTest::FChainDriver Driver;
};
} // namespace

// Turns every effect on with live jitter, roll and flicker objects, then draws every product, so
// the master and cells passes get their whole parameter lists.
TEST_F(RenderPassParams, EveryEffectOnSetsTheFullContractOfCellsAndMasterScreen)
{
    FQuorvinTheme& Theme = Driver.Host->Theme;
    FQuorvinEffectsOptions& Options = Theme.EffectsOptions;
    Options.bEnableStaticEffect = Options.bEnableGlowEffect = Options.bEnableAfterimageEffect = Options.bEnableJitterEffect = true;
    Options.bEnableScanLinesEffect = Options.bEnableBarrelDistortionEffect = Options.bEnableRollEffect = true;
    Options.bEnableFlickerEffect = true;
    Options.ScanLinesGap = 3;
    Options.JitterPeriod = 7.0f;
    Theme.bFlipScreenVertical = true;
    Driver.Host->bReverseVideo = true;
    for (EQuorvinScreenEffect Effect : {EQuorvinScreenEffect::Jitter, EQuorvinScreenEffect::Roll, EQuorvinScreenEffect::Flicker})
    {
        Driver.Host->ActivateEffect(Effect);
    }
    // Ticks the roll by 2 seconds so the master's RollTimeY can be checked against
    // RollSpeedConstantY x 2.
    Cast<UQVRollEffect>(Driver.Host->GetActiveScreenEffect(EQuorvinScreenEffect::Roll))->TickEffect(2.0f);
    // A tick of zero time; the master is then expected to get a FlickerOpacity of 1.
    Cast<UQVFlickerEffect>(Driver.Host->GetActiveScreenEffect(EQuorvinScreenEffect::Flicker))->TickEffect(0.0f);

    UQVRenderChain* Chain = Driver.NewChain();
    // One 8 x 8 atlas page, set after the chain is made and before it is built and run.
    Driver.Host->FontAtlasTextures = {TextureUtils::CreateUITexture(8, 8, false, PF_B8G8R8A8, false)};
    const std::vector<FDraw> Draws =
        Run(Chain, {EQVRenderProduct::MasterScreen, EQVRenderProduct::Rectangles, EQVRenderProduct::Cells, EQVRenderProduct::Glow,
                    EQVRenderProduct::Afterimage});
    UQVDataTexturePack* Pack = Chain->DataTextures;
    // Each pass waits for the rectangles it reads, the master for glow and afterimage.
    const std::vector<EPass> Expected = {EPass::Rectangles, EPass::Cells, EPass::Cells, EPass::Glow, EPass::Glow, EPass::Glow,
                                         EPass::Glow,       EPass::Glow,  EPass::Glow,  EPass::Glow, EPass::Afterimage,
                                         EPass::Afterimage, EPass::Afterimage, EPass::Afterimage, EPass::Master};
    // The order holds the dependencies: the rectangles first, the cells and the glow cells (the
    // second Cells entry) before the glow blurs, and the master last.
    ASSERT_EQ(Passes(Draws), Expected);

    const FDraw& Rectangles = Draws[0];
    // The rectangles target has one texel per cell: 4 x 3 for the 4 x 3 terminal.
    EXPECT_EQ(Rectangles.Size, FIntPoint(4, 3));
    EXPECT_EQ(Rectangles.Vector(TEXT("TermSize")), FLinearColor(4, 3, 0, 1));
    EXPECT_EQ(Rectangles.Scalar(TEXT("NumRectangles")), 1.0f);
    EXPECT_TRUE(Rectangles.Samples(TEXT("RectangleCoords"), Pack->RectangleCoordsTexture));
    EXPECT_TRUE(Rectangles.Samples(TEXT("RectangleColors"), Pack->RectangleColorsTexture));

    // The cell parameters, in the order they are set, read from the cells pass.
    const FDraw& Cells = Draws[1];
    // 32 x 48 for 4 x 3 cells, i.e. 8 x 16 pixels a cell.
    EXPECT_EQ(Cells.Size, FIntPoint(32, 48));
    EXPECT_EQ(Cells.ScalarNames(), Names({TEXT("bAnyCells"), TEXT("bAnyRectangles"), TEXT("bTextureRectangles"), TEXT("bEnableJitter"),
                                          TEXT("JitterSpeed"), TEXT("JitterAmplitude"), TEXT("JitterPeriod")}));
    EXPECT_EQ(Cells.Scalar(TEXT("bAnyCells")), 1.0f);
    EXPECT_TRUE(Cells.Samples(TEXT("TermFGColorsTexture"), Pack->FGColorTexture));
    EXPECT_TRUE(Cells.Samples(TEXT("TermBGColorsTexture"), Pack->BGColorTexture));
    EXPECT_TRUE(Cells.Samples(TEXT("GlyphHeaderTexture"), Pack->GlyphHeadersTexture));
    EXPECT_TRUE(Cells.Samples(TEXT("GlyphCoordsTexture"), Pack->GlyphCoordsTexture));
    EXPECT_EQ(Cells.Vector(TEXT("TermSize")), FLinearColor(4, 3, 0, 1));
    EXPECT_EQ(Cells.Vector(TEXT("ScreenSize")), FLinearColor(32, 48, 0, 1));
    EXPECT_EQ(Cells.Vector(TEXT("RenderSize")), FLinearColor(32, 48, 0, 1));
    EXPECT_EQ(Cells.Vector(TEXT("TermBGColor")), Theme.BGColor);
    EXPECT_EQ(Cells.Scalar(TEXT("bTextureRectangles")), 1.0f);
    EXPECT_TRUE(Cells.Samples(TEXT("RectanglesTexture"), Chain->GetTarget(EQVTexName::Rectangles)));
    // The rectangles target exists here, so the cells get RectanglesTexture and bTextureRectangles
    // is 1 instead.
    EXPECT_FALSE(Cells.Has(TEXT("NumRectangles"))) << "the rectangle data goes only to materials without the rectangles target";
    EXPECT_TRUE(Cells.Samples(TEXT("FontAtlasTexture_0"), Driver.Host->FontAtlasTextures[0]));
    // Atlas slots 0 to 11 are all bound; slots past the host's one page sample nothing, and there
    // is no slot 12.
    EXPECT_TRUE(Cells.Has(TEXT("FontAtlasTexture_11")));
    EXPECT_TRUE(Cells.Samples(TEXT("FontAtlasTexture_11"), nullptr));
    EXPECT_FALSE(Cells.Has(TEXT("FontAtlasTexture_12")));
    EXPECT_EQ(Cells.Scalar(TEXT("JitterPeriod")), 7.0f);

    // The glow cells: the cell parameters at the glow target's size, the grid scaled with it.
    const FDraw& GlowCells = Draws[2];
    // Both sides scale by 1 - 0.5 x 0.875 = 0.5625: 32 x 0.5625 = 18 and 48 x 0.5625 = 27.
    EXPECT_EQ(GlowCells.Size, FIntPoint(18, 27)) << "32 x 48 at 1 - 0.5 x 0.875";
    EXPECT_EQ(GlowCells.Vector(TEXT("RenderSize")), FLinearColor(18, 27, 0, 1));
    EXPECT_EQ(GlowCells.Vector(TEXT("ScreenSize")), FLinearColor(18, 27, 0, 1));

    const FDraw& Master = Draws.back();
    EXPECT_EQ(Master.Size, FIntPoint(32, 48));
    const TArray<FName> MasterScalars =
        Names({TEXT("bAnyCells"), TEXT("bAnyRectangles"), TEXT("bTextureRectangles"), TEXT("bEnableJitter"), TEXT("JitterSpeed"),
               TEXT("JitterAmplitude"), TEXT("JitterPeriod"), TEXT("bReverseVideo"), TEXT("bFlipHorizontal"), TEXT("bFlipVertical"),
               TEXT("bEnableStatic"), TEXT("StaticStrength"), TEXT("StaticPixelScale"), TEXT("bEnableGlow"), TEXT("bEnableScanLines"),
               TEXT("ScanLinesGap"), TEXT("ScanLinesThickness"), TEXT("ScanLinesOpacity"), TEXT("bEnableBarrelDistortion"),
               TEXT("BarrelDistortionStrength"), TEXT("bEnableRoll"), TEXT("RollTimeX"), TEXT("RollTimeY"), TEXT("RollSpeedX"),
               TEXT("RollSpeedY"), TEXT("bEnableFlicker"), TEXT("FlickerOpacity"), TEXT("bEnableAfterimage")});
    // The master gets the cells' parameters first, in their order, then its own switches and
    // effect values.
    EXPECT_EQ(Master.ScalarNames(), MasterScalars);
    for (const TCHAR* Switch : {TEXT("bEnableStatic"), TEXT("bEnableGlow"), TEXT("bEnableScanLines"), TEXT("bEnableBarrelDistortion"),
                                TEXT("bEnableRoll"), TEXT("bEnableFlicker"), TEXT("bEnableAfterimage"), TEXT("bReverseVideo"),
                                TEXT("bFlipVertical")})
    {
        EXPECT_EQ(Master.Scalar(Switch), 1.0f) << TCHAR_TO_UTF8(Switch);
    }
    // Only the vertical flip was set in the theme, so the horizontal one stays 0.
    EXPECT_EQ(Master.Scalar(TEXT("bFlipHorizontal")), 0.0f);
    EXPECT_EQ(Master.Scalar(TEXT("ScanLinesGap")), 3.0f);
    EXPECT_FLOAT_EQ(Master.Scalar(TEXT("RollTimeY")), Options.RollSpeedConstantY * 2.0f);
    EXPECT_EQ(Master.Scalar(TEXT("FlickerOpacity")), 1.0f);
    EXPECT_EQ(Master.Vector(TEXT("BGColor")), Theme.BGColor);
    EXPECT_EQ(Master.Vector(TEXT("StaticColor")), Options.StaticColor);
    EXPECT_TRUE(Master.Samples(TEXT("Glow"), Chain->GetTarget(EQVTexName::GlowA)));
    EXPECT_TRUE(Master.Samples(TEXT("Afterimage_FG"), Chain->GetTarget(EQVTexName::AfterimageFG_A)));
    EXPECT_TRUE(Master.Samples(TEXT("Afterimage_BG"), Chain->GetTarget(EQVTexName::AfterimageBG_A)));
}

// Sets every option to a distinct value and checks each reaches the parameter named for it in
// every draw of its pass.
TEST_F(RenderPassParams, EachOptionReachesTheParameterOfItsOwnName)
{
    // Every option gets a value no other one has, so a value sent under another name shows.
    FQuorvinEffectsOptions& Options = Driver.Host->Theme.EffectsOptions;
    Options.bEnableStaticEffect = Options.bEnableGlowEffect = Options.bEnableJitterEffect = Options.bEnableScanLinesEffect = true;
    Options.bEnableBarrelDistortionEffect = Options.bEnableRollEffect = Options.bEnableFlickerEffect = true;
    Options.StaticStrength = 0.11f;
    Options.StaticPixelScale = 2.5f;
    Options.GlowOpacity = 0.21f;
    Options.GlowOpacityBoost = 0.37f;
    Options.GlowIterations = 1;
    Options.JitterSpeed = 3.0f;
    Options.JitterAmplitude = 5.0f;
    Options.JitterPeriod = 7.0f;
    Options.ScanLinesGap = 4;
    Options.ScanLinesThickness = 6;
    Options.ScanLinesOpacity = 0.65f;
    Options.BarrelDistortionStrength = 0.17f;
    Options.RollSpeedConstantX = 0.4f;
    Options.RollSpeedConstantY = 0.9f;
    Driver.Host->ActivateEffect(EQuorvinScreenEffect::Jitter);
    const UQVRollEffect* Roll = Cast<UQVRollEffect>(Driver.Host->ActivateEffect(EQuorvinScreenEffect::Roll));
    const UQVFlickerEffect* Flicker = Cast<UQVFlickerEffect>(Driver.Host->ActivateEffect(EQuorvinScreenEffect::Flicker));
    ASSERT_TRUE(Roll && Flicker);
    // Roll is held const, so the cast is needed to tick it; its times and speeds are read back
    // after the tick for the expected values.
    const_cast<UQVRollEffect*>(Roll)->TickEffect(1.5f);

    const std::vector<FDraw> Draws = Run(Driver.NewChain(), {EQVRenderProduct::MasterScreen, EQVRenderProduct::Glow});
    const struct
    {
        EPass Pass;
        const TCHAR* Name;
        float Value;
    } Expected[] = {
        {EPass::Master, TEXT("StaticStrength"), Options.StaticStrength},
        {EPass::Master, TEXT("StaticPixelScale"), Options.StaticPixelScale},
        {EPass::Master, TEXT("ScanLinesGap"), 4.0f},
        {EPass::Master, TEXT("ScanLinesThickness"), 6.0f},
        {EPass::Master, TEXT("ScanLinesOpacity"), Options.ScanLinesOpacity},
        {EPass::Master, TEXT("BarrelDistortionStrength"), Options.BarrelDistortionStrength},
        {EPass::Master, TEXT("RollTimeX"), Roll->GetRollTimeX()},
        {EPass::Master, TEXT("RollTimeY"), Roll->GetRollTimeY()},
        {EPass::Master, TEXT("RollSpeedX"), Roll->GetRollSpeedX()},
        {EPass::Master, TEXT("RollSpeedY"), Roll->GetRollSpeedY()},
        {EPass::Master, TEXT("FlickerOpacity"), Flicker->GetFlickerOpacity()},
        {EPass::Master, TEXT("JitterSpeed"), Options.JitterSpeed},
        {EPass::Master, TEXT("JitterAmplitude"), Options.JitterAmplitude},
        {EPass::Master, TEXT("JitterPeriod"), Options.JitterPeriod},
        {EPass::Cells, TEXT("JitterSpeed"), Options.JitterSpeed},
        {EPass::Cells, TEXT("JitterAmplitude"), Options.JitterAmplitude},
        {EPass::Glow, TEXT("Opacity"), Options.GlowOpacity},
        {EPass::Glow, TEXT("OpacityBoost"), Options.GlowOpacityBoost},
    };
    TSet<float> Distinct;
    for (const auto& Entry : Expected)
    {
        Distinct.Add(Entry.Value);
    }
    // 18 entries give 16 distinct values: the cells' JitterSpeed and JitterAmplitude repeat the
    // master's.
    ASSERT_EQ(Distinct.Num(), 16) << "the two jitter values of the cells pass repeat the master's; all else differs";
    // Each entry is checked on every draw of its pass, e.g. all glow blurs for Opacity.
    for (const auto& Entry : Expected)
    {
        int32 Seen = 0;
        for (const FDraw& Draw : Draws)
        {
            if (Draw.Pass == Entry.Pass)
            {
                ++Seen;
                EXPECT_FLOAT_EQ(Draw.Scalar(Entry.Name), Entry.Value) << TCHAR_TO_UTF8(Entry.Name);
            }
        }
        // A pass that never drew would leave the loop above without a check; Seen makes that a
        // failure.
        EXPECT_GT(Seen, 0) << TCHAR_TO_UTF8(Entry.Name);
    }
}

// Options alone do not switch effects on: the roll, flicker and jitter objects are never
// activated, and only the master screen is drawn, so there are no glow or afterimage targets.
TEST_F(RenderPassParams, EffectSwitchesNeedTheirObjectsAndTargets)
{
    FQuorvinEffectsOptions& Options = Driver.Host->Theme.EffectsOptions;
    Options.bEnableGlowEffect = Options.bEnableRollEffect = Options.bEnableFlickerEffect = Options.bEnableJitterEffect = true;
    Options.bEnableAfterimageEffect = true;
    // No roll, flicker or jitter object on the screen, and neither glow nor afterimage drawn.
    const std::vector<FDraw> Draws = Run(Driver.NewChain(), {EQVRenderProduct::MasterScreen});
    ASSERT_EQ(Draws.size(), 1u);
    const FDraw& Master = Draws[0];
    for (const TCHAR* Switch : {TEXT("bEnableGlow"), TEXT("bEnableRoll"), TEXT("bEnableFlicker"), TEXT("bEnableJitter"),
                                TEXT("bEnableAfterimage"), TEXT("bTextureRectangles")})
    {
        EXPECT_EQ(Master.Scalar(Switch), 0.0f) << TCHAR_TO_UTF8(Switch);
    }
    for (const TCHAR* Absent : {TEXT("RollTimeX"), TEXT("FlickerOpacity"), TEXT("JitterSpeed"), TEXT("Glow"), TEXT("RectanglesTexture")})
    {
        EXPECT_FALSE(Master.Has(Absent)) << TCHAR_TO_UTF8(Absent);
    }
    // With no rectangles target the master gets the rectangle count instead of RectanglesTexture.
    EXPECT_EQ(Master.Scalar(TEXT("NumRectangles")), 1.0f) << "without a rectangles target the raw rectangle data is bound";
}

// The glow run is one cells draw and then 1 + 2 x Iterations blurs, starting horizontal and
// alternating; with 0 iterations it is the cells and one horizontal blur.
TEST_F(RenderPassParams, GlowAlternatesBlurDirectionsOverItsIterations)
{
    for (const int32 Iterations : {0, 1, 3})
    {
        Driver.Host->Theme.EffectsOptions.GlowIterations = Iterations;
        Driver.Host->Theme.EffectsOptions.GlowOpacity = 0.25f;
        UQVRenderChain* Chain = Driver.NewChain();
        const std::vector<FDraw> Draws = Run(Chain, {EQVRenderProduct::Glow});
        // For 3 iterations: 2 + 2 x 3 = 8 draws, the cells and seven blurs.
        ASSERT_EQ(Draws.size(), static_cast<size_t>(2 + 2 * Iterations)) << Iterations;
        EXPECT_EQ(Draws[0].Pass, EPass::Cells);
        const UTextureRenderTarget2D* CellsTarget = Chain->GetTarget(EQVTexName::GlowCells);
        const UTextureRenderTarget2D* A = Chain->GetTarget(EQVTexName::GlowA);
        const UTextureRenderTarget2D* B = Chain->GetTarget(EQVTexName::GlowB);
        for (size_t Index = 1; Index < Draws.size(); ++Index)
        {
            // Odd indices are horizontal: index 1, 3, 5, 7 horizontal, 2, 4, 6 vertical.
            const bool bHorizontal = Index % 2 == 1;
            const FDraw& Draw = Draws[Index];
            EXPECT_EQ(Draw.Pass, EPass::Glow);
            EXPECT_EQ(Draw.Scalar(TEXT("bHorizontal")), bHorizontal ? 1.0f : 0.0f) << Index;
            EXPECT_EQ(Draw.Scalar(TEXT("Opacity")), 0.25f);
            EXPECT_TRUE(Draw.Has(TEXT("OpacityBoost")));
            // Each blur reads the one before it: the cells first, then the other glow target.
            const UTextureRenderTarget2D* Source = Index == 1 ? CellsTarget : (bHorizontal ? B : A);
            EXPECT_TRUE(Draw.Samples(TEXT("GaussianBlurScreenTexture"), Source)) << Iterations << " draw " << Index;
        }
    }
}

// The first run of a chain fills all four afterimage targets with bINIT set and no bForeground;
// later runs draw only the foreground and background layers and swap each pair's targets.
TEST_F(RenderPassParams, AfterimageInitialisesAllFourTargetsThenDrawsOnlyTheNewest)
{
    Driver.Host->Theme.EffectsOptions.AfterimageFadeSpeed = 0.5f;
    Driver.Host->Theme.EffectsOptions.AfterimageOpacity = 0.4f;
    // An older foreground afterimage of the same 32 x 48 size, as if another chain had drawn
    // before.
    UTextureRenderTarget2D* Older = NewObject<UTextureRenderTarget2D>(Driver.Host);
    Older->InitAutoFormat(32, 48);
    Driver.Host->LastAfterimageFG = Older;
    UQVRenderChain* Chain = Driver.NewChain();
    const std::vector<FDraw> First = Run(Chain, {EQVRenderProduct::Afterimage});
    ASSERT_EQ(First.size(), 4u);
    for (const FDraw& Draw : First)
    {
        EXPECT_EQ(Draw.Scalar(TEXT("bINIT")), 1.0f);
        EXPECT_FALSE(Draw.Has(TEXT("bForeground")));
    }
    // The first foreground target starts from the host's stored afterimage, the third (background)
    // from nothing.
    EXPECT_TRUE(First[0].Samples(TEXT("Afterimage"), Older));
    EXPECT_TRUE(First[2].Samples(TEXT("Afterimage"), nullptr)) << "no background afterimage yet";
    EXPECT_EQ(Driver.Host->LastAfterimageFG, Older) << "the first run leaves the renderer's afterimage alone";

    UTextureRenderTarget2D* const OldA = Chain->GetTarget(EQVTexName::AfterimageFG_A);
    UTextureRenderTarget2D* const OldB = Chain->GetTarget(EQVTexName::AfterimageFG_B);
    // Second run of the same chain: two draws, foreground then background.
    const std::vector<FDraw> Later = Run(Chain, {EQVRenderProduct::Afterimage});
    ASSERT_EQ(Later.size(), 2u);
    // The A and B targets trade places, and the host's stored afterimages then point at this
    // chain's newest ones.
    EXPECT_EQ(Chain->GetTarget(EQVTexName::AfterimageFG_A), OldB) << "the targets swapped";
    EXPECT_EQ(Chain->GetTarget(EQVTexName::AfterimageFG_B), OldA);
    EXPECT_EQ(Driver.Host->LastAfterimageFG, OldB);
    EXPECT_EQ(Driver.Host->LastAfterimageBG, Chain->GetTarget(EQVTexName::AfterimageBG_A));
    const FDraw& Foreground = Later[0];
    EXPECT_EQ(Foreground.Scalar(TEXT("bINIT")), 0.0f);
    EXPECT_EQ(Foreground.Scalar(TEXT("bForeground")), 1.0f);
    EXPECT_EQ(Foreground.Scalar(TEXT("bBLANK")), 1.0f);
    // 1/60 divided by the fade speed 0.5 gives 1/30.
    EXPECT_FLOAT_EQ(Foreground.Scalar(TEXT("FadeOpacity")), (1.0f / 60.0f) / 0.5f);
    EXPECT_FLOAT_EQ(Foreground.Scalar(TEXT("OpacityMod")), 0.4f);
    // Read before the swap updated the host, so the draw still samples the afterimage stored by
    // the earlier chain.
    EXPECT_TRUE(Foreground.Samples(TEXT("Afterimage"), Older)) << "the newest afterimage of the chain that drew last";
    EXPECT_EQ(Later[1].Scalar(TEXT("bForeground")), 0.0f);
    // The host had no background afterimage before this run, so the background layer does not fade
    // one.
    EXPECT_EQ(Later[1].Scalar(TEXT("bBLANK")), 0.0f) << "no background afterimage to fade";
    EXPECT_TRUE(Later[1].Has(TEXT("bAnyCells")));

    // A resized terminal goes to another chain, whose targets the stored afterimage no longer
    // fits: blank until one run has drawn at the new size.
    UQVRenderChain* Resized = Driver.NewChain();
    // Five columns instead of four make wider targets, which the stored 32 x 48 afterimage does
    // not fit.
    ASSERT_EQ(Run(Resized, {EQVRenderProduct::Afterimage}, 5).size(), 4u);
    const std::vector<FDraw> Mismatched = Run(Resized, {EQVRenderProduct::Afterimage}, 5);
    ASSERT_EQ(Mismatched.size(), 2u);
    // The stored afterimage is still the old chain's 32 x 48 one, so it is not faded in.
    EXPECT_EQ(Mismatched[0].Scalar(TEXT("bBLANK")), 0.0f);
    const std::vector<FDraw> Fitting = Run(Resized, {EQVRenderProduct::Afterimage}, 5);
    ASSERT_EQ(Fitting.size(), 2u);
    // The previous run stored this chain's afterimages, which fit, so fading resumes.
    EXPECT_EQ(Fitting[0].Scalar(TEXT("bBLANK")), 1.0f);
}

// With no cells target the mask sets the cell parameters and draws the cells itself; with one it
// reads the pre-rendered cells instead and sets no cell parameters.
TEST_F(RenderPassParams, OpacityMaskDrawsCellsItselfOnlyWithoutTheCellsTarget)
{
    const std::vector<FDraw> Alone = Run(Driver.NewChain(), {EQVRenderProduct::CellsOpacityMask});
    ASSERT_EQ(Alone.size(), 1u);
    EXPECT_EQ(Alone[0].Scalar(TEXT("bUsePreRenderedCellsTexture")), 0.0f);
    EXPECT_EQ(Alone[0].Scalar(TEXT("bAnyCells")), 1.0f);
    EXPECT_FALSE(Alone[0].Has(TEXT("PreRenderedCellsTexture")));

    UQVRenderChain* Chain = Driver.NewChain();
    const std::vector<FDraw> WithCells = Run(Chain, {EQVRenderProduct::CellsOpacityMask, EQVRenderProduct::Cells});
    // The cells must be drawn before the mask that reads them.
    ASSERT_EQ(Passes(WithCells), (std::vector<EPass>{EPass::Cells, EPass::Mask}));
    EXPECT_EQ(WithCells[1].Scalar(TEXT("bUsePreRenderedCellsTexture")), 1.0f);
    EXPECT_TRUE(WithCells[1].Samples(TEXT("PreRenderedCellsTexture"), Chain->GetTarget(EQVTexName::Cells)));
    EXPECT_FALSE(WithCells[1].Has(TEXT("bAnyCells")));
    EXPECT_EQ(WithCells[1].Vector(TEXT("RenderSize")), FLinearColor(32, 48, 0, 1));
}

// A result without glyph coordinates or rectangles: the cells pass is still drawn, with its
// switches off and the missing data's parameters unset.
TEST_F(RenderPassParams, MissingCellDataOrRectanglesSwitchTheirParametersOff)
{
    TSharedPtr<FQVRenderData> Result = MakeResult(4, 3, 1);
    Result->GlyphCoords.Reset();
    Result->Rectangles.Reset();
    UQVRenderChain* Chain = Driver.NewChain();
    // Built by hand rather than through Run, so the altered result is used.
    Driver.Build(Chain, *Result, {EQVRenderProduct::Cells});
    Journal.clear();
    ASSERT_GT(Driver.RunToEnd(Chain), 0);
    ASSERT_EQ(Journal.size(), 1u);
    const FDraw& Cells = Journal[0];
    EXPECT_EQ(Cells.Scalar(TEXT("bAnyCells")), 0.0f);
    EXPECT_EQ(Cells.Scalar(TEXT("bAnyRectangles")), 0.0f);
    for (const TCHAR* Absent : {TEXT("TermFGColorsTexture"), TEXT("GlyphCoordsTexture"), TEXT("bTextureRectangles"), TEXT("NumRectangles"),
                                TEXT("RectangleCoords")})
    {
        EXPECT_FALSE(Cells.Has(Absent)) << TCHAR_TO_UTF8(Absent);
    }
    // The terminal size is still set without the cell data.
    EXPECT_TRUE(Cells.Has(TEXT("TermSize")));
}

// UpdateCellDynMat checks its inputs in turn: no data textures before the chain is built, then a
// null instance, then a host with no screen; each refusal logs its error once per call.
TEST_F(RenderPassParams, CellParametersNeedTheScreenTheInstanceAndTheData)
{
    FLogCapture Capture;
    UQVRenderChain* Chain = Driver.NewChain();
    UMaterialInstanceDynamic* DynMat = UMaterialInstanceDynamic::Create(Driver.Host->Theme.CellMaterial, Driver.Host);
    QVCellMaterialParams::UpdateCellDynMat(Driver.Host, DynMat, FIntPoint(8, 8), *Chain);
    EXPECT_EQ(Capture.Count(TEXT("ERROR! QuorvinRenderer::UpdateCellDynMat() :: Chain.DataTextures is nullptr.")), 1);
    Driver.Build(Chain, *MakeResult(4, 3, 1), {});
    QVCellMaterialParams::UpdateCellDynMat(Driver.Host, nullptr, FIntPoint(8, 8), *Chain);
    EXPECT_EQ(Capture.Count(TEXT("ERROR! QuorvinRenderer::UpdateCellDynMat() :: DynMat is nullptr.")), 1);
    // Cleared only after the two checks above, so this call is refused for the screen alone.
    Driver.Host->Screen = nullptr;
    QVCellMaterialParams::UpdateCellDynMat(Driver.Host, DynMat, FIntPoint(8, 8), *Chain);
    EXPECT_EQ(Capture.Count(TEXT("ERROR! QuorvinRenderer::UpdateCellDynMat() :: ParentScreen is nullptr.")), 1);
    // The instance passed to the refused calls has no scalar parameter values set.
    EXPECT_EQ(DynMat->ScalarParameterValues.Num(), 0) << "nothing is set after a refusal";
}
