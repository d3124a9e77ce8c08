/*
 * Most tests build a frame from the fixture terminal, run it through a render chain with a chosen
 * set of products, and read one target back into a row-major pixel array. They then check it
 * against fixed colours, against an unaffected render, or against statistics such as luma sums and
 * row averages. Master renders the same scene twice on one chain and keeps only the second image,
 * and most effect checks compare against such a baseline. Effects are switched through the shared
 * host's theme and effect list, which persist between renders until a test resets them.
 */
#include "Effects/QuorvinEffect.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Misc/Paths.h"
#include "Rendering/QVRenderChain.h"
#include "Support/QVTestRenderHost.h"
#include "Support/RenderChainTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

// A small terminal with known cells rendered through whole chains with the terminal's own
// materials, checked by properties of the pixels: where ink lies, which colours show, and how
// each screen effect changes the picture.

namespace
{
using QVRenderTest::FChainDriver;
using QVRenderTest::FDemoTerminal;

// Grid size of the fixture terminal; targets that show the grid at their origin are Columns *
// CellSize.X pixels wide, while the Rectangles target has one pixel per cell.
constexpr int32 Columns = 12;
constexpr int32 Rows = 4;

// Weighted sum with the Rec. 709 luma coefficients: pure white gives 1.0, pure green 0.7152, and
// the theme background (0, 0.05, 0) gives about 0.036.
float Luma(const FLinearColor& C) { return 0.2126f * C.R + 0.7152f * C.G + 0.0722f * C.B; }

// Per-channel absolute comparison, alpha included, so an opaque and a transparent pixel of the
// same colour never match; (0.5, 0, 0, 1) is near (0.51, 0, 0, 1) at the default 0.02 but not
// (0.53, 0, 0, 1).
bool Near(const FLinearColor& A, const FLinearColor& B, float Tolerance = 0.02f)
{
    return std::fabs(A.R - B.R) <= Tolerance && std::fabs(A.G - B.G) <= Tolerance && std::fabs(A.B - B.B) <= Tolerance &&
           std::fabs(A.A - B.A) <= Tolerance;
}

// A render target's pixels copied out once, so checks can index them freely after the chain
// renders again.
struct FImage
{
    int32 Width = 0;
    int32 Height = 0;
    TArray<FLinearColor> Pixels;

    // Row-major lookup: with Width 12, (3, 1) is element 15. Coordinates are not range-checked
    // here.
    const FLinearColor& At(int32 X, int32 Y) const { return Pixels[Y * Width + X]; }
};

// At relies on ReadPixels returning SizeX * SizeY pixels row by row, top row first.
FImage Read(UTextureRenderTarget2D* Target)
{
    FImage Image;
    Image.Width = Target->SizeX;
    Image.Height = Target->SizeY;
    Image.Pixels = QVRenderTest::ReadPixels(Target);
    return Image;
}

// Each test gets a fresh driver, host and 12 x 4 terminal, so host theme changes last only until
// the end of that test.
class RenderPixels : public ::testing::Test
{
protected:
    RenderPixels() : Terminal(Columns, Rows) {}

    void SetUp() override
    {
        // A dark green background rather than black: its G of 0.05 is outside Near's 0.02
        // tolerance, which lets the barrel distortion check tell the black bezel apart from the
        // plain background.
        Driver.Host->Theme.BGColor = FLinearColor(0.0f, 0.05f, 0.0f, 1.0f);
        CellSize = Terminal.CellSize;
        // Several checks probe one pixel inside a cell and the ink check needs room for a glyph
        // that fills less than the whole cell, so cells of two pixels or fewer would make them
        // meaningless.
        ASSERT_GT(CellSize.X, 2);
        ASSERT_GT(CellSize.Y, 2);
    }

    /** The scene: a white "X" at (1, 1), a blue cell at (3, 1), a red fast rectangle over (5..7, 2). */
    TSharedPtr<FQVRenderData> Scene(const TCHAR* Letter = TEXT("X"))
    {
        // Letter lets the afterimage test redraw the same scene with the X cell emptied while the
        // blue cell and the rectangle stay; the rectangle's end point (8, 3) is exclusive, so it
        // covers columns 5 to 7 of row 2 only.
        return Terminal.Frame({Terminal.Text(3, 1, 1, Letter, FLinearColor::White),
                               Terminal.Text(4, 3, 1, TEXT(" "), FLinearColor::White, FLinearColor(0.0f, 0.0f, 1.0f)),
                               Terminal.Rectangle(5, FIntPoint(5, 2), FIntPoint(8, 3), FLinearColor(1.0f, 0.0f, 0.0f))});
    }

    /** Renders Result through Chain until the chain has finished twice in all, and reads Name. */
    FImage Render(UQVRenderChain* Chain, const FQVRenderData& Result, std::initializer_list<EQVRenderProduct> Products,
                  EQVTexName Name = EQVTexName::MasterScreen)
    {
        // Build takes the products to prepare; a target whose product is not listed is not
        // expected to hold this scene.
        Driver.Build(Chain, Result, Products);
        // A failed expectation here does not stop the test, so the target is still read and later
        // checks report what was drawn.
        EXPECT_GT(Driver.RunToEnd(Chain), 0);
        return Read(Chain->GetTarget(Name));
    }

    /** The master screen of the scene with the theme as it is. */
    FImage Master()
    {
        // One chain is used for both renders so whatever it keeps between runs is already in place
        // when the returned image is drawn.
        UQVRenderChain* Chain = Driver.NewChain();
        // Rectangles, glow and afterimage are requested even when their effects are off, so every
        // effect case renders with the same product set as the baseline.
        const std::initializer_list<EQVRenderProduct> All = {EQVRenderProduct::MasterScreen, EQVRenderProduct::Rectangles,
                                                             EQVRenderProduct::Glow, EQVRenderProduct::Afterimage};
        // This first image is discarded; only the second render of the same scene is compared.
        Render(Chain, *Scene(), All);
        return Render(Chain, *Scene(), All);
    }

    /** Pixel rectangle of a cell in a target that shows the grid at its origin. */
    bool InCell(int32 X, int32 Y, int32 CellX, int32 CellY) const
    {
        // Half-open pixel ranges: with cells of 8 x 16, cell (1, 1) covers X 8 to 15 and Y 16 to
        // 31. Not valid for a master screen with a margin.
        return X >= CellX * CellSize.X && X < (CellX + 1) * CellSize.X && Y >= CellY * CellSize.Y && Y < (CellY + 1) * CellSize.Y;
    }

    FChainDriver Driver;
    FDemoTerminal Terminal;
    FIntPoint CellSize;
};
} // namespace

TEST_F(RenderPixels, GlyphInkStaysInItsCellAndCellColoursShow)
{
    // The Cells target is read rather than the master screen, so there is no background, no margin
    // and no effect between the cell drawing and the pixels checked.
    const FImage Cells = Render(Driver.NewChain(), *Scene(), {EQVRenderProduct::Rectangles, EQVRenderProduct::Cells}, EQVTexName::Cells);
    // No margin: the cell grid starts at pixel 0 and fills the width exactly, which InCell depends
    // on.
    ASSERT_EQ(Cells.Width, Columns * CellSize.X);
    int32 InkPixels = 0;
    for (int32 Y = 0; Y < Cells.Height; ++Y)
    {
        for (int32 X = 0; X < Cells.Width; ++X)
        {
            const FLinearColor& Pixel = Cells.At(X, Y);
            if (InCell(X, Y, 1, 1))
            {
                // Anti-aliased edges below half coverage are not counted as ink.
                InkPixels += Pixel.A > 0.5f ? 1 : 0;
                // White ink on nothing: premultiplied grey levels only.
                EXPECT_NEAR(Pixel.R, Pixel.A, 0.01f);
                // With no background behind the glyph, every channel equals the alpha, so any tint
                // would break these equalities.
                EXPECT_NEAR(Pixel.B, Pixel.A, 0.01f);
            }
            else if (InCell(X, Y, 3, 1))
            {
                // The blue background must fill its whole cell opaquely, edges included.
                ASSERT_TRUE(Near(Pixel, FLinearColor(0.0f, 0.0f, 1.0f, 1.0f))) << X << "," << Y;
            }
            else if (Y >= 2 * CellSize.Y && Y < 3 * CellSize.Y && X >= 5 * CellSize.X && X < 8 * CellSize.X)
            {
                ASSERT_TRUE(Near(Pixel, FLinearColor(1.0f, 0.0f, 0.0f, 1.0f))) << X << "," << Y;
            }
            else
            {
                // Exact zero alpha outside the three drawn areas catches glyph ink or colour
                // bleeding into neighbouring cells.
                ASSERT_EQ(Pixel.A, 0.0f) << "ink or colour outside its cell at " << X << "," << Y;
            }
        }
    }
    // With a cell 8 wide and 16 high, the X must light more than 8 pixels but fewer than 96, three
    // quarters of the cell.
    EXPECT_GT(InkPixels, CellSize.X) << "the X is drawn";
    EXPECT_LT(InkPixels, CellSize.X * CellSize.Y * 3 / 4) << "and it is a glyph, not a block";
}

TEST_F(RenderPixels, RectanglesAndMaskCoverWhatTheCellsShow)
{
    UQVRenderChain* Chain = Driver.NewChain();
    const FImage Mask = Render(Chain, *Scene(), {EQVRenderProduct::Rectangles, EQVRenderProduct::CellsOpacityMask},
                               EQVTexName::CellsOpacityMask);
    // The Rectangles target is rendered on the same chain as the mask, so it is read after that
    // render without another build.
    const FImage Rectangles = Read(Chain->GetTarget(EQVTexName::Rectangles));
    ASSERT_EQ(Rectangles.Width, Columns);
    // Column 6 of row 2 lies inside the rectangle; (4, 2) is just left of it and (6, 1) just
    // above.
    EXPECT_TRUE(Near(Rectangles.At(6, 2), FLinearColor(1.0f, 0.0f, 0.0f, 1.0f)));
    EXPECT_EQ(Rectangles.At(4, 2).A, 0.0f);
    EXPECT_EQ(Rectangles.At(6, 1).A, 0.0f);
    // The mask is opaque over the blue cell and the rectangle, clear over empty cells.
    EXPECT_EQ(Mask.At(3 * CellSize.X + 1, CellSize.Y + 1).A, 1.0f);
    EXPECT_EQ(Mask.At(6 * CellSize.X + 1, 2 * CellSize.Y + 1).A, 1.0f);
    // Cell (10, 3) holds nothing in the scene, so the mask must be clear there.
    EXPECT_EQ(Mask.At(10 * CellSize.X + 1, 3 * CellSize.Y + 1).A, 0.0f);
}

TEST_F(RenderPixels, MasterScreenCentresTheCellsOnTheThemeBackground)
{
    // A render size larger than the cell grid: the grid is centred, the margin shows the theme colour.
    FDemoTerminal Wide(Columns, Rows, FIntPoint(Columns * CellSize.X + 20, Rows * CellSize.Y + 10));
    const TSharedPtr<FQVRenderData> Result =
        Wide.Frame({Wide.Text(4, 0, 0, TEXT(" "), FLinearColor::White, FLinearColor(0.0f, 0.0f, 1.0f))});
    const FImage Image = Render(Driver.NewChain(), *Result, {EQVRenderProduct::MasterScreen});
    const FLinearColor Background = Driver.Host->Theme.BGColor;
    EXPECT_TRUE(Near(Image.At(0, 0), Background));
    EXPECT_TRUE(Near(Image.At(9, 4), Background)) << "left of and above the grid";
    EXPECT_TRUE(Near(Image.At(10, 5), FLinearColor(0.0f, 0.0f, 1.0f, 1.0f))) << "cell (0, 0) starts at the margin";
    // One cell width to the right of the grid's origin is cell (1, 0), which holds nothing.
    EXPECT_TRUE(Near(Image.At(10 + CellSize.X, 5), Background)) << "an empty cell shows the background";
}

TEST_F(RenderPixels, EachEffectChangesThePictureInItsOwnWay)
{
    // The unaffected baseline every case compares against; it is rendered once, before any case
    // changes the host.
    const FImage Base = Master();
    const int32 W = Base.Width;
    const int32 H = Base.Height;
    using FCheck = std::function<void(const FImage&)>;
    struct FCase
    {
        const char* Name;
        std::function<void(UQVTestRenderHost&)> Enable;
        FCheck Check;
    };
    // Tolerance is 0.03 here; the ASSERT returns from this lambda at the first mismatch, so a
    // failing case reports one pixel rather than thousands.
    auto EveryPixel = [&](const FImage& Image, const std::function<FLinearColor(int32, int32)>& Expected, const char* What) {
        for (int32 Y = 0; Y < H; ++Y)
        {
            for (int32 X = 0; X < W; ++X)
            {
                ASSERT_TRUE(Near(Image.At(X, Y), Expected(X, Y), 0.03f)) << What << " at " << X << "," << Y;
            }
        }
    };
    // Each case sets up the host in Enable and then judges a fresh Master render against Base in
    // Check.
    const FCase Cases[] = {
        {"reverse video", [](UQVTestRenderHost& Host) { Host.bReverseVideo = true; },
         [&](const FImage& Image) {
             EveryPixel(Image, [&](int32 X, int32 Y) {
                 const FLinearColor& B = Base.At(X, Y);
                 // Every channel is inverted and alpha stays opaque: the background (0, 0.05, 0)
                 // becomes (1, 0.95, 1).
                 return FLinearColor(1.0f - B.R, 1.0f - B.G, 1.0f - B.B, 1.0f);
             }, "inverted");
         }},
        {"horizontal flip", [](UQVTestRenderHost& Host) { Host.Theme.bFlipScreenHorizontal = true; },
         [&](const FImage& Image) { EveryPixel(Image, [&](int32 X, int32 Y) { return Base.At(W - 1 - X, Y); }, "mirrored"); }},
        {"vertical flip", [](UQVTestRenderHost& Host) { Host.Theme.bFlipScreenVertical = true; },
         [&](const FImage& Image) { EveryPixel(Image, [&](int32 X, int32 Y) { return Base.At(X, H - 1 - Y); }, "upside down"); }},
        {"scan lines",
         [](UQVTestRenderHost& Host) {
             FQuorvinEffectsOptions& Options = Host.Theme.EffectsOptions;
             Options.bEnableScanLinesEffect = true;
             Options.ScanLinesGap = 2;
             Options.ScanLinesThickness = 1;
             Options.ScanLinesOpacity = 1.0f;
         },
         [&](const FImage& Image) {
             // A gap of 2 and a thickness of 1 repeat every 3 rows; rows 2, 5, 8 and so on must be
             // fully black at opacity 1, while the others keep the picture.
             EveryPixel(Image, [&](int32 X, int32 Y) { return Y % 3 == 2 ? FLinearColor(0, 0, 0, 1) : Base.At(X, Y); }, "every third row dark");
         }},
        {"flicker",
         [](UQVTestRenderHost& Host) {
             FQuorvinEffectsOptions& Options = Host.Theme.EffectsOptions;
             Options.bEnableFlickerEffect = true;
             Options.ChanceToFlicker = 2.0f; // beyond any random draw
             // Equal minimum and maximum opacity and frame counts leave nothing to chance, so the
             // dimmed level is exactly 0.5.
             Options.MinFlickerOpacity = Options.MaxFlickerOpacity = 0.5f;
             Options.MinFlickerInFrames = Options.MaxFlickerInFrames = 1;
             UQuorvinEffect* Flicker = Host.ActivateEffect(EQuorvinScreenEffect::Flicker);
             Flicker->TickEffect(0.0f);
             Flicker->TickEffect(0.0f); // the in phase of one frame ends: dimmed
         },
         [&](const FImage& Image) {
             EveryPixel(Image, [&](int32 X, int32 Y) {
                 const FLinearColor& B = Base.At(X, Y);
                 // Every colour channel is halved; alpha stays opaque.
                 return FLinearColor(B.R * 0.5f, B.G * 0.5f, B.B * 0.5f, 1.0f);
             }, "half as bright");
         }},
        {"roll",
         [](UQVTestRenderHost& Host) {
             FQuorvinEffectsOptions& Options = Host.Theme.EffectsOptions;
             Options.bEnableRollEffect = true;
             Options.RollSpeedConstantX = 0.0f;
             // No horizontal speed, and with a tick of 1 second at 0.25 the test expects a shift
             // of a quarter of the height: with H 64, row 0 shows base row 16.
             Options.RollSpeedConstantY = 0.25f;
             Host.ActivateEffect(EQuorvinScreenEffect::Roll)->TickEffect(1.0f);
         },
         [&](const FImage& Image) {
             // The modulo wraps rows shifted past the bottom back to the top.
             EveryPixel(Image, [&](int32 X, int32 Y) { return Base.At(X, (Y + H / 4) % H); }, "rolled up a quarter");
         }},
        {"barrel distortion",
         [](UQVTestRenderHost& Host) {
             Host.Theme.EffectsOptions.bEnableBarrelDistortionEffect = true;
             Host.Theme.EffectsOptions.BarrelDistortionStrength = 0.3f;
         },
         [&](const FImage& Image) {
             EXPECT_TRUE(Near(Image.At(0, 0), FLinearColor(0, 0, 0, 1))) << "the corner lies off the glass";
             // The base corner must not already be black, or the previous check would pass without
             // any distortion.
             EXPECT_FALSE(Near(Base.At(0, 0), FLinearColor(0, 0, 0, 1)));
             EXPECT_TRUE(Near(Image.At(W / 2, H / 2), Base.At(W / 2, H / 2))) << "the centre stays";
             int32 Changed = 0;
             for (int32 Index = 0; Index < Image.Pixels.Num(); ++Index)
             {
                 Changed += Near(Image.Pixels[Index], Base.Pixels[Index]) ? 0 : 1;
             }
             // More than a width's worth of pixels must differ, so a distortion that touched only
             // a line or two would fail.
             EXPECT_GT(Changed, W) << "the picture bulges";
         }},
        {"static",
         [](UQVTestRenderHost& Host) {
             Host.Theme.EffectsOptions.bEnableStaticEffect = true;
             Host.Theme.EffectsOptions.StaticStrength = 1.0f;
             Host.Theme.EffectsOptions.StaticColor = FLinearColor::White;
         },
         [&](const FImage& Image) {
             // Full-strength white snow: grey levels of every brightness, the picture gone.
             float Min = 1.0f;
             float Max = 0.0f;
             for (const FLinearColor& Pixel : Image.Pixels)
             {
                 // Equal red and green are taken as grey snow; the ASSERT returns from the check
                 // at the first coloured pixel.
                 ASSERT_NEAR(Pixel.R, Pixel.G, 0.001f);
                 Min = FMath::Min(Min, Pixel.R);
                 Max = FMath::Max(Max, Pixel.R);
             }
             EXPECT_LT(Min, 0.1f);
             EXPECT_GT(Max, 0.9f);
         }},
        {"glow",
         [](UQVTestRenderHost& Host) { Host.Theme.EffectsOptions.bEnableGlowEffect = true; },
         [&](const FImage& Image) {
             // Light spreads around the glyph and the coloured cells, and nothing gets darker.
             int32 Brighter = 0;
             for (int32 Index = 0; Index < Image.Pixels.Num(); ++Index)
             {
                 // The 1e-4 slack allows for rounding in the render; anything darker by more than
                 // that fails at once.
                 ASSERT_GE(Luma(Image.Pixels[Index]) + 1e-4f, Luma(Base.Pixels[Index]));
                 // Only rises above 0.01 count as lit, so rounding noise does not add to the
                 // count.
                 Brighter += Luma(Image.Pixels[Index]) > Luma(Base.Pixels[Index]) + 0.01f ? 1 : 0;
             }
             // The added light must cover more than one cell's area in pixels.
             EXPECT_GT(Brighter, CellSize.X * CellSize.Y);
             // Column 2, one pixel in and halfway down row 1: the empty cell between the X in
             // column 1 and the blue cell in column 3.
             const FLinearColor& Beside = Image.At(2 * CellSize.X + 1, CellSize.Y + CellSize.Y / 2);
             EXPECT_GT(Luma(Beside), Luma(Base.At(2 * CellSize.X + 1, CellSize.Y + CellSize.Y / 2)) + 0.01f)
                 << "the empty cell between the X and the blue cell catches light";
         }},
        {"jitter",
         [](UQVTestRenderHost& Host) {
             FQuorvinEffectsOptions& Options = Host.Theme.EffectsOptions;
             Options.bEnableJitterEffect = true;
             Options.JitterAmplitude = 1000.0f; // a whole cell
             Options.JitterPeriod = 9.0f;
             Host.ActivateEffect(EQuorvinScreenEffect::Jitter);
         },
         [&](const FImage& Image) {
             // Every row is its own row of the picture shifted sideways by at most a cell.
             const int32 Reach = CellSize.X + 1;
             int32 ShiftedRows = 0;
             for (int32 Y = 0; Y < H; ++Y)
             {
                 int32 Found = INT32_MAX;
                 // Shifts are tried from -Reach upward and the first match is kept; INT32_MAX
                 // marks a row with no match.
                 for (int32 Shift = -Reach; Shift <= Reach && Found == INT32_MAX; ++Shift)
                 {
                     bool bMatches = true;
                     // Comparing only X from Reach to W - Reach keeps X - Shift inside 0 to W - 1
                     // for every shift tried.
                     for (int32 X = Reach; X < W - Reach && bMatches; ++X)
                     {
                         bMatches = Near(Image.At(X, Y), Base.At(X - Shift, Y), 0.03f);
                     }
                     Found = bMatches ? Shift : Found;
                 }
                 ASSERT_NE(Found, INT32_MAX) << "row " << Y << " is no shifted row of the picture";
                 ShiftedRows += Found != 0 ? 1 : 0;
             }
             // At least one row must be found moved, or the effect did nothing.
             EXPECT_GT(ShiftedRows, 0);
         }},
    };
    for (const FCase& Case : Cases)
    {
        // Names the case in every failure reported inside it.
        SCOPED_TRACE(Case.Name);
        UQVTestRenderHost& Host = *Driver.Host;
        // The whole theme is copied before Enable so it can be put back whatever the case changed.
        const FQuorvinTheme Saved = Host.Theme;
        Case.Enable(Host);
        const FImage Image = Master();
        // An ASSERT inside Check leaves only the lambda, so the restore below still runs and later
        // cases start from the plain host.
        Case.Check(Image);
        Host.Theme = Saved;
        // Reverse video and active effects live on the host outside the theme, so restoring the
        // theme alone would carry them into the next case.
        Host.bReverseVideo = false;
        Host.Effects.Empty();
    }
}

TEST_F(RenderPixels, DistortionsThatAreNoNumbersOrPastTheRangeLeaveThePictureAsItIs)
{
    const FImage Plain = Master();
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    const float Inf = std::numeric_limits<float>::infinity();
    // Copied before any change so each case starts from the same options.
    const FQuorvinEffectsOptions Defaults = Driver.Host->Theme.EffectsOptions;
    // Activated once for every case; it is ticked in each case, including those that leave roll
    // disabled.
    UQuorvinEffect* Roll = Driver.Host->ActivateEffect(EQuorvinScreenEffect::Roll);
    const struct
    {
        const char* Name;
        std::function<void(FQuorvinEffectsOptions&)> Set;
    } Cases[] = {
        {"barrel NaN", [&](FQuorvinEffectsOptions& O) { O.bEnableBarrelDistortionEffect = true; O.BarrelDistortionStrength = NaN; }},
        {"barrel +inf", [&](FQuorvinEffectsOptions& O) { O.bEnableBarrelDistortionEffect = true; O.BarrelDistortionStrength = Inf; }},
        {"barrel -inf", [&](FQuorvinEffectsOptions& O) { O.bEnableBarrelDistortionEffect = true; O.BarrelDistortionStrength = -Inf; }},
        {"roll NaN", [&](FQuorvinEffectsOptions& O) { O.bEnableRollEffect = true; O.RollSpeedConstantX = O.RollSpeedConstantY = NaN; }},
        {"roll inf", [&](FQuorvinEffectsOptions& O) { O.bEnableRollEffect = true; O.RollSpeedConstantX = O.RollSpeedConstantY = Inf; }},
        {"scan lines of a period past int32", [&](FQuorvinEffectsOptions& O) {
             O.bEnableScanLinesEffect = true;
             // Each of gap and thickness is 2e9, so their sum of 4e9 exceeds the int32 maximum of
             // about 2.147e9.
             O.ScanLinesGap = O.ScanLinesThickness = 2000000000;
         }},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FQuorvinEffectsOptions& Options = Driver.Host->Theme.EffectsOptions;
        // Reset first so a case's settings never combine with the previous case's.
        Options = Defaults;
        Case.Set(Options);
        Roll->TickEffect(0.5f);
        const FImage Image = Master();
        ASSERT_EQ(Image.Pixels.Num(), Plain.Pixels.Num());
        int32 Different = 0;
        for (int32 Index = 0; Index < Image.Pixels.Num(); ++Index)
        {
            // Every differing pixel is counted rather than stopping at the first, so the failure
            // shows how much of the picture changed.
            Different += Near(Image.Pixels[Index], Plain.Pixels[Index]) ? 0 : 1;
        }
        EXPECT_EQ(Different, 0);
    }
    // A finite bulge too strong for the float range leaves the glass: dark bezel, no numbers lost.
    Driver.Host->Theme.EffectsOptions = Defaults;
    Driver.Host->Theme.EffectsOptions.bEnableBarrelDistortionEffect = true;
    // Finite but close to the float maximum of about 3.4e38, so squaring or scaling it cannot stay
    // in range.
    Driver.Host->Theme.EffectsOptions.BarrelDistortionStrength = 3e38f;
    // Only finiteness is checked here, not the picture itself.
    for (const FLinearColor& Pixel : Master().Pixels)
    {
        ASSERT_TRUE(FMath::IsFinite(Pixel.R) && FMath::IsFinite(Pixel.G) && FMath::IsFinite(Pixel.B));
    }
}

TEST_F(RenderPixels, GlowOpacityAndBoostScaleTheLightTheGlowAdds)
{
    // Taken before glow is enabled, so every sum below measures only the light glow adds.
    const FImage Base = Master();
    // A reference into the host's theme: each change below applies to the next Master render.
    FQuorvinEffectsOptions& Options = Driver.Host->Theme.EffectsOptions;
    Options.bEnableGlowEffect = true;
    auto AddedLight = [&](float Opacity, float Boost) {
        Options.GlowOpacity = Opacity;
        Options.GlowOpacityBoost = Boost;
        const FImage Image = Master();
        double Sum = 0.0;
        for (int32 Index = 0; Index < Image.Pixels.Num(); ++Index)
        {
            // Signed differences are summed, so light added in one place and removed elsewhere
            // would cancel.
            Sum += Luma(Image.Pixels[Index]) - Luma(Base.Pixels[Index]);
        }
        return Sum;
    };
    // At the default boost of 0.5, an opacity of 1.0 adds half as much light again as 0.5 does;
    // the boost adds to the opacity; nothing at all adds no light.
    const double Default = AddedLight(0.5f, 0.5f);
    // A baseline above 1 keeps the ratios below from dividing by a near-zero sum.
    ASSERT_GT(Default, 1.0);
    // The added light follows opacity plus boost: 0.5 + 0.5 = 1 is the baseline, so 1.0 + 0.5
    // gives 1.5, 0 + 0.5 gives 0.5 and 0.5 + 1.5 gives 2.0.
    EXPECT_NEAR(AddedLight(1.0f, 0.5f) / Default, 1.5, 0.02);
    EXPECT_NEAR(AddedLight(0.0f, 0.5f) / Default, 0.5, 0.02);
    EXPECT_NEAR(AddedLight(0.5f, 1.5f) / Default, 2.0, 0.02);
    EXPECT_NEAR(AddedLight(0.0f, 0.0f), 0.0, 1e-3);
    // The same opacity however many blur passes spread the light.
    Options.GlowIterations = 6;
    // The wider tolerance of 0.1 allows for light that more passes spread beyond the picture's
    // edges.
    EXPECT_NEAR(AddedLight(0.5f, 0.5f) / Default, 1.0, 0.1);
}

TEST(RenderScanLines, BentScanLinesShadeEvenlyInsteadOfBanding)
{
    // An empty light screen behind strongly bent glass: the lines come closer together than a
    // pixel towards the edges. Every pair of pixel rows, anywhere on the glass, is half line and
    // half not, as in the middle; no band of lines or of gaps stands out.
    FChainDriver Driver;
    // A larger grid than the fixture's, so there are enough two-row blocks far from the centre
    // where the bending is strongest.
    FDemoTerminal Empty(40, 16);
    UQVTestRenderHost& Host = *Driver.Host;
    Host.Theme.BGColor = FLinearColor(0.8f, 0.8f, 0.8f, 1.0f);
    FQuorvinEffectsOptions& Options = Host.Theme.EffectsOptions;
    Options.bEnableScanLinesEffect = Options.bEnableBarrelDistortionEffect = true;
    // Gap 1 and thickness 1 repeat every two rows, so any two adjacent rows hold one line row and
    // one gap row when undistorted.
    Options.ScanLinesGap = 1;
    Options.ScanLinesThickness = 1;
    Options.ScanLinesOpacity = 0.5f;
    for (const bool bReverse : {false, true})
    {
        SCOPED_TRACE(bReverse ? "reverse video" : "plain");
        Host.bReverseVideo = bReverse;
        for (const float Strength : {0.1f, 0.3f})
        {
            SCOPED_TRACE(Strength);
            Options.BarrelDistortionStrength = Strength;
            UQVRenderChain* Chain = Driver.NewChain();
            // Two builds on one chain before reading, as Master does.
            for (int32 Build = 0; Build < 2; ++Build)
            {
                const TSharedPtr<FQVRenderData> Result = Empty.Frame({Empty.Text(1, 0, 0, TEXT(" "), FLinearColor::Transparent)});
                ASSERT_TRUE(Result.IsValid());
                Driver.Build(Chain, *Result, {EQVRenderProduct::MasterScreen});
                ASSERT_GT(Driver.RunToEnd(Chain), 0);
            }
            const FImage Image = Read(Chain->GetTarget(EQVTexName::MasterScreen));
            // Under reverse video the light background 0.8 shows as 1 - 0.8 = 0.2.
            const float Light = bReverse ? 0.2f : 0.8f;
            // For 0.8: half the rows at 0.8 and half at 0.8 * 0.5 give 0.6; for 0.2 the expected
            // average is 0.15.
            const float Expected = Light * 0.75f; // half the rows at full light, half at half
            int32 Blocks = 0;
            float Lowest = 1.0f;
            float Highest = 0.0f;
            // Blocks of two rows by eight columns, averaged over their 16 pixels, even out a
            // single line row and gap row.
            for (int32 Y = 0; Y + 2 <= Image.Height; Y += 2)
            {
                for (int32 X = 0; X + 8 <= Image.Width; X += 8)
                {
                    float Sum = 0.0f;
                    bool bOnGlass = true;
                    for (int32 DY = 0; DY < 2; ++DY)
                    {
                        for (int32 DX = 0; DX < 8; ++DX)
                        {
                            const float Level = Image.At(X + DX, Y + DY).G;
                            // A block with any pixel at or below 0.05 touches the dark bezel and
                            // is skipped.
                            bOnGlass = bOnGlass && Level > 0.05f;
                            Sum += Level;
                        }
                    }
                    if (bOnGlass)
                    {
                        ++Blocks;
                        Lowest = FMath::Min(Lowest, Sum / 16.0f);
                        Highest = FMath::Max(Highest, Sum / 16.0f);
                    }
                }
            }
            // There are about W * H / 16 blocks in all, so more than half of them must lie on the
            // glass.
            ASSERT_GT(Blocks, Image.Width * Image.Height / 32);
            // The band is 12 percent of the light either side: 0.6 plus or minus 0.096 for the
            // plain screen.
            EXPECT_GT(Lowest, Expected - 0.12f * Light);
            EXPECT_LT(Highest, Expected + 0.12f * Light);
        }
    }
}

TEST_F(RenderPixels, AfterimageKeepsAFadingTraceOfWhatWasShown)
{
    for (const bool bAfterimage : {false, true})
    {
        SCOPED_TRACE(bAfterimage ? "afterimage on" : "afterimage off");
        FQuorvinEffectsOptions& Options = Driver.Host->Theme.EffectsOptions;
        // Options persist on the host across both iterations, so each field the test relies on is
        // set on every pass.
        Options.bEnableAfterimageEffect = bAfterimage;
        Options.AfterimageOpacity = 0.5f;
        Options.AfterimageFadeSpeed = 4.0f;
        // A new chain per iteration, so no trace from the afterimage-off pass carries into the
        // afterimage-on pass.
        UQVRenderChain* Chain = Driver.NewChain();
        const std::initializer_list<EQVRenderProduct> Products = {EQVRenderProduct::MasterScreen, EQVRenderProduct::Afterimage};
        Render(Chain, *Scene(), Products);
        // Two renders with the X shown before it disappears.
        Render(Chain, *Scene(), Products);
        // The X goes; the blue cell stays.
        const FImage After = Render(Chain, *Scene(TEXT(" ")), Products);
        float Trace = 0.0f;
        for (int32 Y = CellSize.Y; Y < 2 * CellSize.Y; ++Y)
        {
            for (int32 X = CellSize.X; X < 2 * CellSize.X; ++X)
            {
                // The brightest pixel of cell (1, 1) above the background's luma, measured after
                // the X has been replaced by a blank.
                Trace = FMath::Max(Trace, Luma(After.At(X, Y)) - Luma(Driver.Host->Theme.BGColor));
            }
        }
        if (bAfterimage)
        {
            // White ink has luma 1, so half opacity leaves a trace of at most about 0.5 before
            // fading.
            EXPECT_GT(Trace, 0.2f) << "half of the white ink, barely faded";
            EXPECT_LT(Trace, 0.55f);
        }
        else
        {
            EXPECT_LT(Trace, 0.01f);
        }
        // The blue cell, drawn in every frame, must show its own colour with no afterimage mixed
        // in.
        EXPECT_TRUE(Near(After.At(3 * CellSize.X + 1, CellSize.Y + 1), FLinearColor(0.0f, 0.0f, 1.0f, 1.0f))) << "what stays is unchanged";
    }
}

TEST(RenderDemoScreen, EveryEffectOnTheDemoTerminalMakesACurvedLitScreen)
{
    FChainDriver Driver;
    FDemoTerminal Demo(40, 12);
    // Adds 32 pixels of width and 24 of height, margins of 16 and 12 on each side, so the bent
    // glass has room to curve inside the image.
    Demo.SizeInPixels = FIntPoint(Demo.CellSize.X * 40 + 32, Demo.CellSize.Y * 12 + 24);
    UQVTestRenderHost& Host = *Driver.Host;
    Host.Theme.BGColor = FLinearColor(0.004f, 0.012f, 0.006f, 1.0f);
    QVRenderTest::EnableEveryEffect(Host);
    UQVRenderChain* Chain = Driver.NewChain();
    // Two builds on one chain before reading, as in the other tests.
    for (int32 Build = 0; Build < 2; ++Build)
    {
        Driver.Build(Chain, *Demo.DemoScene(), QVRenderTest::AllProducts);
        ASSERT_GT(Driver.RunToEnd(Chain), 0);
    }
    UTextureRenderTarget2D* Master = Chain->GetTarget(EQVTexName::MasterScreen);
    // The image is also written out for inspection; the test checks only that the file exists.
    const FString Path = QVRenderTest::WritePNG(Master, QVRenderTest::OutputFolder(), TEXT("DemoTerminalMasterScreen.png"));
    EXPECT_TRUE(FPaths::FileExists(Path)) << TCHAR_TO_UTF8(*Path);

    const FImage Image = Read(Master);
    ASSERT_EQ(Image.Width, Demo.SizeInPixels.X);
    // The glass curves away from the corners, which stay dark.
    EXPECT_LT(Luma(Image.At(0, 0)), 0.001f);
    EXPECT_LT(Luma(Image.At(Image.Width - 1, Image.Height - 1)), 0.001f);
    // Lit text, and scan lines: down the middle of the glass, where it curves least, many rows
    // are darker than both rows beside them.
    float Brightest = 0.0f;
    for (const FLinearColor& Pixel : Image.Pixels)
    {
        Brightest = FMath::Max(Brightest, Luma(Pixel));
    }
    EXPECT_GT(Brightest, 0.5f);
    TArray<double> RowLight;
    for (int32 Y = 0; Y < Image.Height; ++Y)
    {
        double Sum = 0.0;
        // Eight columns around the horizontal middle, where the distortion is least.
        for (int32 X = Image.Width / 2 - 4; X < Image.Width / 2 + 4; ++X)
        {
            Sum += Luma(Image.At(X, Y));
        }
        RowLight.Add(Sum);
    }
    int32 DarkRows = 0;
    // The middle half of the rows, from H / 4 to 3H / 4, so Y - 1 and Y + 1 always lie inside the
    // image.
    for (int32 Y = Image.Height / 4; Y < Image.Height * 3 / 4; ++Y)
    {
        // A row counts as dark when its light is below 95 percent of the dimmer of its two
        // neighbours.
        DarkRows += RowLight[Y] < 0.95 * FMath::Min(RowLight[Y - 1], RowLight[Y + 1]) ? 1 : 0;
    }
    // More than H / 8 dark rows means more than a quarter of the rows examined.
    EXPECT_GT(DarkRows, Image.Height / 8);
}
