/*
 * Builds random material draws and the measures that the shading comparisons use. RandomDraw picks
 * a target size and MaterialParameters fills in the material's parameters, both from one seeded
 * generator in FDrawSetup, so a seed fixes the draw only as long as the order of random calls
 * stays the same. MasterScreenWithEveryEffect starts from the same random master-screen parameters
 * and then turns every effect on. MaxDifference, CountDifferent and CountColours judge the
 * pictures. FastOfBuild picks one build's fast kernels, and ShadeInTwoPieces shades each row in
 * two spans so kernels are also tested on partial rows.
 */
#include "Support/RenderRandomDraws.h"

#include "HAL/PlatformCPUFeatures.h"

#include <cmath>

namespace QVRandomDraws
{
/**
 * The largest channel difference between a picture and the expected one (infinity when their
 * sizes differ); with bRelative, relative to the expected value where that is above 1.
 */
float MaxDifference(const TArray<FLinearColor>& Expected, const TArray<FLinearColor>& Actual, int32& OutWorst, bool bRelative)
{
    // Stays -1 when the sizes differ or when every channel matches exactly, because only a
    // difference above the running worst records an index.
    OutWorst = -1;
    if (Expected.Num() != Actual.Num())
    {
        return INFINITY;
    }
    float Worst = 0.0f;
    for (int32 Index = 0; Index < Expected.Num(); ++Index)
    {
        for (int32 Channel = 0; Channel < 4; ++Channel)
        {
            const float X = Expected[Index].Component(Channel);
            const float Y = Actual[Index].Component(Channel);
            // Example with bRelative: expected 4 and actual 5 give 1/4 = 0.25, while expected 0.5
            // and actual 1.5 still give 1, since the scale is never below 1.
            const float Scale = bRelative ? FMath::Max(std::fabs(X), 1.0f) : 1.0f;
            // Two NaNs count as equal, but a NaN on one side only makes the difference NaN.
            const float Difference = std::isnan(X) && std::isnan(Y) ? 0.0f : std::fabs(X - Y) / Scale;
            // Written as a negation so that a NaN difference, which fails every comparison, also
            // passes and is recorded as infinity.
            if (!(Difference <= Worst))
            {
                Worst = std::isnan(Difference) ? INFINITY : Difference;
                OutWorst = Index;
            }
        }
    }
    return Worst;
}

/** How many different colours a picture holds, up to 9: a flat picture would prove little. */
int32 CountColours(const TArray<FLinearColor>& Pixels)
{
    TArray<FLinearColor> Seen;
    for (const FLinearColor& Pixel : Pixels)
    {
        // Colours match only when all four channels are exactly equal, so a NaN pixel never
        // matches and each one counts as new.
        const bool bNew = !Seen.ContainsByPredicate([&Pixel](const FLinearColor& Other) {
            return Other.R == Pixel.R && Other.G == Pixel.G && Other.B == Pixel.B && Other.A == Pixel.A;
        });
        // Add returns the new colour's index, so the loop stops once the ninth colour (index 8) is
        // in; this is why the count is capped at 9.
        if (bNew && Seen.Add(Pixel) >= 8)
        {
            break;
        }
    }
    return Seen.Num();
}

/** Random parameters of one material's draw, every switch of it flipped at random. */
void MaterialParameters(EKind Kind, FDrawSetup& Draw)
{
    // Every value below comes from this one generator in call order, so adding, removing or
    // reordering a call changes every later value for the same seed.
    FRandomDraw& Rand = Draw.Rand;
    switch (Kind)
    {
    case EKind::Rectangles:
    // The grid is 0 to 20 columns and 0 to 12 rows of pixels smaller than the target (Range
    // includes both ends).
    case EKind::Cells: Draw.CellParameters(Draw.TargetX - Rand.Range(0, 20), Draw.TargetY - Rand.Range(0, 12)); break;
    case EKind::OpacityMask:
        Draw.CellParameters(Draw.TargetX, Draw.TargetY);
        Draw.Switch(TEXT("bUsePreRenderedCellsTexture"), 0.5f);
        Draw.Texture(TEXT("PreRenderedCellsTexture"), Draw.TargetTexture(0.3f));
        break;
    case EKind::Glow:
        Draw.Texture(TEXT("GaussianBlurScreenTexture"), Draw.TargetTexture(0.3f));
        Draw.Switch(TEXT("bHorizontal"), 0.5f);
        // Opacity runs from 0 to 2, so the glow can be drawn stronger than full.
        Draw.Scalar(TEXT("Opacity"), Rand.Unit() * 2.0f);
        Draw.Scalar(TEXT("OpacityBoost"), Rand.Unit());
        break;
    case EKind::Afterimage:
        Draw.CellParameters(Draw.TargetX, Draw.TargetY);
        Draw.Texture(TEXT("Afterimage"), Draw.TargetTexture(0.2f));
        // Initialising is rare (20%) and blanking is common (80%), so most draws take the
        // blank-but-not-init path.
        Draw.Switch(TEXT("bINIT"), 0.2f);
        Draw.Switch(TEXT("bForeground"), 0.5f);
        Draw.Switch(TEXT("bBLANK"), 0.8f);
        Draw.Scalar(TEXT("OpacityMod"), Rand.Unit());
        Draw.Scalar(TEXT("FadeOpacity"), Rand.Unit() * 0.5f);
        break;
    case EKind::ScreenMaster:
    {
        // The master screen shows a cell grid of another size than its own (its afterimages
        // have the grid's size).
        const int32 GridX = Draw.TargetX + Rand.Range(-30, 30);
        // With the smallest target of RandomDraw (20 x 12), the grid can be as small as -10 x -8.
        const int32 GridY = Draw.TargetY + Rand.Range(-20, 20);
        Draw.CellParameters(GridX, GridY);
        Draw.Vector(TEXT("BGColor"), Rand.Color());
        for (const TCHAR* Switch : {TEXT("bReverseVideo"), TEXT("bFlipHorizontal"), TEXT("bFlipVertical"), TEXT("bEnableStatic"),
                                    TEXT("bEnableGlow"), TEXT("bEnableScanLines"), TEXT("bEnableFlicker"), TEXT("bEnableAfterimage")})
        {
            Draw.Switch(Switch, 0.6f);
        }
        // A quarter of the draws neither bend nor roll the picture (a path of its own).
        Draw.Switch(TEXT("bEnableBarrelDistortion"), 0.5f);
        Draw.Switch(TEXT("bEnableRoll"), 0.5f);
        Draw.Scalar(TEXT("StaticStrength"), Rand.Unit());
        Draw.Scalar(TEXT("StaticPixelScale"), 1.0f + Rand.Unit() * 3.0f);
        Draw.Vector(TEXT("StaticColor"), Rand.Color());
        // The glow image is half the target plus one, for example 21 x 13 for a 41 x 25 target;
        // FloatImage turns sizes below 1 into one texel.
        Draw.Texture(TEXT("Glow"), Rand.FloatImage(Draw.TargetX / 2 + 1, Draw.TargetY / 2 + 1, [&Rand] { return Rand.Color(); }, Rand.Chance(0.5f)));
        Draw.Scalar(TEXT("ScanLinesGap"), static_cast<float>(Rand.Range(0, 4)));
        Draw.Scalar(TEXT("ScanLinesThickness"), static_cast<float>(Rand.Range(0, 3)));
        Draw.Scalar(TEXT("ScanLinesOpacity"), Rand.Unit());
        // Strength lies between -0.1 and 0.5, so some draws bend the picture the other way.
        Draw.Scalar(TEXT("BarrelDistortionStrength"), Rand.Unit() * 0.6f - 0.1f);
        Draw.Scalar(TEXT("RollTimeX"), Rand.Unit() * 6.0f - 3.0f);
        Draw.Scalar(TEXT("RollTimeY"), Rand.Unit() * 6.0f - 3.0f);
        Draw.Scalar(TEXT("FlickerOpacity"), Rand.Unit());
        // Both afterimages share one size and one format: 80% of them have the grid's size, and
        // the rest are 7 columns narrower and 2 rows taller.
        const bool bGridSize = Rand.Chance(0.8f);
        const bool bHalf = Rand.Chance(0.5f);
        for (const TCHAR* Name : {TEXT("Afterimage_FG"), TEXT("Afterimage_BG")})
        {
            Draw.Texture(Name, Rand.FloatImage(bGridSize ? GridX : GridX - 7, bGridSize ? GridY : GridY + 2,
                                               [&Rand] { return FDrawSetup::Premultiplied(Rand.Color()); }, bHalf));
        }
        break;
    }
    // Any kind not listed above gets no parameters.
    default: break;
    }
}

FDrawSetup RandomDraw(EKind Kind, uint32 Seed)
{
    FDrawSetup Draw(Seed, 0, 0);
    // The target size is drawn before any parameter, so it depends on the seed alone.
    Draw.TargetX = Draw.Rand.Range(20, 90);
    Draw.TargetY = Draw.Rand.Range(12, 60);
    MaterialParameters(Kind, Draw);
    return Draw;
}

int32 CountDifferent(const TArray<FLinearColor>& A, const TArray<FLinearColor>& B, float Tolerance, float& OutWorst, int32& OutWorstIndex)
{
    // Both pictures must have one size; otherwise the check stops the program.
    check(A.Num() == B.Num());
    int32 Count = 0;
    OutWorst = 0.0f;
    OutWorstIndex = -1;
    for (int32 Index = 0; Index < A.Num(); ++Index)
    {
        int32 Unused = 0;
        // Each pixel is compared as its own one-pixel picture, so it counts once however many
        // channels differ, and a NaN in one picture counts as infinitely different.
        const float Difference = MaxDifference({A[Index]}, {B[Index]}, Unused);
        Count += Difference > Tolerance ? 1 : 0;
        // Must come before the next line, since it compares against the previous worst. Ties keep
        // the first pixel, and pictures that are equal everywhere leave -1.
        OutWorstIndex = Difference > OutWorst ? Index : OutWorstIndex;
        OutWorst = FMath::Max(OutWorst, Difference);
    }
    return Count;
}

const TCHAR* KindName(EKind Kind)
{
    const TCHAR* Names[] = {TEXT("Rectangles"), TEXT("Cells"), TEXT("OpacityMask"), TEXT("Glow"), TEXT("Afterimage"), TEXT("ScreenMaster")};
    // Indexes by the enum's value, so only kinds 0 to 5 have names, in this order.
    return Names[static_cast<int32>(Kind)];
}
FDrawSetup MasterScreenWithEveryEffect(uint32 Seed, int32 Width, int32 Height, float Barrel, float Gap, float Thickness)
{
    FDrawSetup Draw(Seed, Width, Height);
    // Draws the same random numbers as a random master-screen draw with this seed, but on the
    // given size instead of a random one.
    MaterialParameters(EKind::ScreenMaster, Draw);
    for (const TCHAR* Switch : {TEXT("bEnableStatic"), TEXT("bEnableGlow"), TEXT("bEnableScanLines"), TEXT("bEnableFlicker"), TEXT("bEnableAfterimage"),
                                TEXT("bEnableBarrelDistortion"), TEXT("bEnableRoll"), TEXT("bEnableJitter")})
    {
        // Set with Scalar rather than Switch, so no random numbers are drawn here.
        Draw.Scalar(Switch, 1.0f);
    }
    Draw.Scalar(TEXT("BarrelDistortionStrength"), Barrel);
    Draw.Scalar(TEXT("ScanLinesGap"), Gap);
    Draw.Scalar(TEXT("ScanLinesThickness"), Thickness);
    return Draw;
}

QVMaterialKernels::FKernels FastOfBuild(EKind Kind, int32 Build)
{
    // Any build other than 1 keeps the CPU's own features. The fast kernels are picked during the
    // call below, and the override is turned off afterwards whatever it was before.
    FPlatformCPUFeatures::ForcePortable(Build == 1);
    const QVMaterialKernels::FKernels Fast = QVMaterialKernels::Fast(Kind);
    FPlatformCPUFeatures::ForcePortable(false);
    return Fast;
}

TArray<FLinearColor> ShadeInTwoPieces(const FDrawSetup& Draw, const QVMaterialKernels::FKernels& Kernels)
{
    // Prepared once and shared by both pieces of every row.
    const FMaterialShadeContext Context = Draw.Prepared(Kernels);
    TArray<FLinearColor> Pixels;
    Pixels.SetNumZeroed(Draw.TargetX * Draw.TargetY);
    // A 300-pixel row is cut into [0, 256) and [256, 300), and a 40-pixel row into [0, 39) and
    // [39, 40). A 1-pixel row gives an empty first piece and a whole-row second one.
    const int32 Cut = FMath::Min(256, Draw.TargetX - 1);
    for (int32 Y = 0; Y < Draw.TargetY; ++Y)
    {
        FLinearColor* Row = Pixels.GetData() + int64(Y) * Draw.TargetX;
        Kernels.Kernel(Context, Y, 0, Cut, Row);
        Kernels.Kernel(Context, Y, Cut, Draw.TargetX, Row + Cut);
    }
    return Pixels;
}
} // namespace QVRandomDraws
