/*
 * Reads each terminal material's parameters once per draw into the structs that the scalar and
 * fast kernels share. Switches go through Flag, strengths are zeroed when not finite and clamped
 * into range, and textures are kept as references to the context's samplers. GlowWeights builds
 * its Gaussian table on the first call and hands every caller the same array.
 * FScreenMasterDraw::ScanLineCover combines the header's Distort with CoverOfRows to measure how
 * much of one pixel the scan lines shade.
 */
#include "Rendering/Materials/QVMaterialDraws.h"

#include "TextureImage.h"

#include <array>

namespace
{
// The parameter names the materials are read under; every draw looks its values up by these names.
const FName NameUsePreRendered(TEXT("bUsePreRenderedCellsTexture"));
const FName NamePreRendered(TEXT("PreRenderedCellsTexture"));
const FName NameBlurSource(TEXT("GaussianBlurScreenTexture"));
const FName NameOpacity(TEXT("Opacity"));
const FName NameOpacityBoost(TEXT("OpacityBoost"));
const FName NameHorizontal(TEXT("bHorizontal"));
const FName NameInit(TEXT("bINIT"));
const FName NameAfterimage(TEXT("Afterimage"));
const FName NameForeground(TEXT("bForeground"));
const FName NameOpacityMod(TEXT("OpacityMod"));
const FName NameFadeOpacity(TEXT("FadeOpacity"));
const FName NameBlank(TEXT("bBLANK"));
const FName NameBGColor(TEXT("BGColor"));
const FName NameReverseVideo(TEXT("bReverseVideo"));
const FName NameFlipHorizontal(TEXT("bFlipHorizontal"));
const FName NameFlipVertical(TEXT("bFlipVertical"));
const FName NameEnableStatic(TEXT("bEnableStatic"));
const FName NameStaticStrength(TEXT("StaticStrength"));
const FName NameStaticPixelScale(TEXT("StaticPixelScale"));
const FName NameStaticColor(TEXT("StaticColor"));
const FName NameEnableGlow(TEXT("bEnableGlow"));
const FName NameGlow(TEXT("Glow"));
const FName NameEnableScanLines(TEXT("bEnableScanLines"));
const FName NameScanLinesGap(TEXT("ScanLinesGap"));
const FName NameScanLinesThickness(TEXT("ScanLinesThickness"));
const FName NameScanLinesOpacity(TEXT("ScanLinesOpacity"));
const FName NameEnableBarrel(TEXT("bEnableBarrelDistortion"));
const FName NameBarrelStrength(TEXT("BarrelDistortionStrength"));
const FName NameEnableRoll(TEXT("bEnableRoll"));
const FName NameRollTimeX(TEXT("RollTimeX"));
const FName NameRollTimeY(TEXT("RollTimeY"));
const FName NameEnableFlicker(TEXT("bEnableFlicker"));
const FName NameFlickerOpacity(TEXT("FlickerOpacity"));
const FName NameEnableAfterimage(TEXT("bEnableAfterimage"));
const FName NameAfterimageFG(TEXT("Afterimage_FG"));
const FName NameAfterimageBG(TEXT("Afterimage_BG"));
} // namespace

namespace QVMaterialDraws
{
using QVCellShading::EffectTime;
using QVCellShading::Premultiplied;

// Only a value above 0.5 sets a switch. So 0, negative values and NaN all read as off, since every
// comparison with NaN is false.
bool Flag(const FMaterialShadeContext& Context, const FName& Name) { return Context.GetScalar(Name) > 0.5f; }

FOpacityMaskDraw::FOpacityMaskDraw(const FMaterialShadeContext& Context, QVCellShading::ECellTable InkTable)
    : bUsePreRendered(Flag(Context, NameUsePreRendered)), PreRendered(Context.GetTexture(NamePreRendered))
{
    // The cell grid is built only when the mask shades the cells itself. With the pre-rendered
    // cells texture the kernel reads that texture and Grid stays null.
    if (!bUsePreRendered)
    {
        Grid = MakeShared<FCellGrid>(Context, InkTable);
    }
}

const float* GlowWeights()
{
    // Built on the first call only; C++ initialises a function-local static once, even when
    // threads race for it.
    static const auto Weights = [] {
        std::array<float, GlowRadius + 1> Result{};
        float Sum = 0.0f;
        for (int32 Tap = 0; Tap <= GlowRadius; ++Tap)
        {
            // With sigma 2: tap 0 gives 1, tap 1 gives exp(-1/8) ≈ 0.88, tap 2 gives exp(-0.5) ≈
            // 0.61.
            Result[Tap] = std::exp(-(Tap * Tap) / (2.0f * GlowSigma * GlowSigma));
            // Each tap past the centre is used twice, left and right, so it counts double. After
            // dividing, the centre plus twice the rest sums to 1, and a flat source blurs to
            // itself.
            Sum += Tap == 0 ? Result[Tap] : 2.0f * Result[Tap];
        }
        for (float& Weight : Result)
        {
            Weight /= Sum;
        }
        return Result;
    }();
    // Points into the static array, which lives until the process ends.
    return Weights.data();
}

FGlowDraw::FGlowDraw(const FMaterialShadeContext& Context)
{
    const FTextureImage* Image = Context.GetTexture(NameBlurSource).GetImage();
    // Only a float image with at least one texel is kept; anything else leaves Source null.
    Source = Image != nullptr && Image->IsFloat() && Image->SizeX >= 1 && Image->SizeY >= 1 ? Image : nullptr;
    bHorizontal = Flag(Context, NameHorizontal);
    // Opacity plus boost, e.g. 0.8 + 0.4 = 1.2. The result is clamped to 0..16. A sum that is
    // infinite or NaN becomes 0 rather than 16.
    Opacity = FMath::Clamp(FiniteOrZero(Context.GetScalar(NameOpacity) + Context.GetScalar(NameOpacityBoost)), 0.0f, MaxGlowOpacity);
}

// These initialisers read earlier members: bPrevious reads Previous, and bBlank reads bPrevious.
// That works only because the header declares them in this order. The fade path (bBlank) therefore
// runs only with a previous image of the target's size.
FAfterimageValues::FAfterimageValues(const FMaterialShadeContext& Context)
    : Previous(Context.GetTexture(NameAfterimage)), bPrevious(SameSize(Previous, Context)), bInit(Flag(Context, NameInit)),
      bForeground(Flag(Context, NameForeground)), bBlank(Flag(Context, NameBlank) && bPrevious),
      OpacityMod(Context.GetScalar(NameOpacityMod)), Fade(FMath::Max(Context.GetScalar(NameFadeOpacity), 0.0f))
{
}

// The bases are built in declaration order: the cell grid first, then the afterimage values.
FAfterimageDraw::FAfterimageDraw(const FMaterialShadeContext& Context, QVCellShading::ECellTable InkTable)
    : FCellGrid(Context, InkTable), FAfterimageValues(Context)
{
}

FScreenMasterDraw::FScreenMasterDraw(const FMaterialShadeContext& Context)
    : FCellGrid(Context), Glow(Context.GetTexture(NameGlow)), AfterimageFG(Context.GetTexture(NameAfterimageFG)),
      AfterimageBG(Context.GetTexture(NameAfterimageBG))
{
    Width = static_cast<float>(Context.TargetSizeX);
    Height = static_cast<float>(Context.TargetSizeY);
    // The background colour is premultiplied once here, matching the premultiplied colours it is
    // composited with.
    Base = Premultiplied(Context.GetVector(NameBGColor));
    bReverse = Flag(Context, NameReverseVideo);
    bFlipH = Flag(Context, NameFlipHorizontal);
    bFlipV = Flag(Context, NameFlipVertical);
    bBarrel = Flag(Context, NameEnableBarrel);
    Barrel = FiniteOrZero(Context.GetScalar(NameBarrelStrength));
    bRoll = Flag(Context, NameEnableRoll);
    // Roll times are wrapped into 0..1, e.g. 2.3 becomes 0.3 and -0.25 becomes 0.75. A non-finite
    // time becomes 0 first.
    RollX = bRoll ? Frac(FiniteOrZero(Context.GetScalar(NameRollTimeX))) : 0.0f;
    RollY = bRoll ? Frac(FiniteOrZero(Context.GetScalar(NameRollTimeY))) : 0.0f;
    bGlow = Flag(Context, NameEnableGlow);
    bAfterimage = Flag(Context, NameEnableAfterimage);
    bScanLines = Flag(Context, NameEnableScanLines);
    // Truncated toward zero, then floored at 0: 2.9 gives 2 and -1 gives 0. A thickness of 0 turns
    // the scan lines off in the kernel.
    Gap = FMath::Max(static_cast<int32>(Context.GetScalar(NameScanLinesGap)), 0);
    Thickness = FMath::Max(static_cast<int32>(Context.GetScalar(NameScanLinesThickness)), 0);
    // The brightness a full line keeps: opacity 0.3 keeps 0.7.
    ScanLineKeep = 1.0f - FMath::Clamp(Context.GetScalar(NameScanLinesOpacity), 0.0f, 1.0f);
    bStatic = Flag(Context, NameEnableStatic);
    StaticStrength = FMath::Clamp(Context.GetScalar(NameStaticStrength), 0.0f, 1.0f);
    // At least 1, so X / StaticScale groups pixels into blocks and never divides by less than one.
    StaticScale = FMath::Max(Context.GetScalar(NameStaticPixelScale), 1.0f);
    StaticColor = Context.GetVector(NameStaticColor);
    // One noise frame for the whole draw.
    StaticFrame = static_cast<uint32>(static_cast<int64>(EffectTime() * 60.0));
    const bool bFlicker = Flag(Context, NameEnableFlicker);
    // A plain multiplier on the final colour, so 1 when flicker is off.
    Flicker = bFlicker ? FMath::Clamp(Context.GetScalar(NameFlickerOpacity), 0.0f, 1.0f) : 1.0f;
}

float FScreenMasterDraw::ScanLineCover(int32 X, int32 Y, float CentreV) const
{
    // The row of the unbent picture at the pixel's centre, in target pixels.
    const float Centre = CentreV * Height;
    // Without barrel the window is one row tall, centred on the pixel.
    double Reach = 1.0;
    if (bBarrel)
    {
        // Maps a target point through the flips and bulge to its row on the unbent picture.
        auto ScanRowAt = [this](float PX, float PY) {
            float U = PX / Width;
            float V = PY / Height;
            Distort(U, V);
            return V * Height;
        };
        const float CX = static_cast<float>(X) + 0.5f;
        const float CY = static_cast<float>(Y) + 0.5f;
        // The projection of the pixel's square on the row axis: its height plus its slant.
        const double Down = std::fabs(ScanRowAt(CX, CY + 0.5f) - ScanRowAt(CX, CY - 0.5f));
        // A horizontal step can also cross rows where the glass slants, so that spread is added
        // too.
        const double Across = std::fabs(ScanRowAt(CX + 0.5f, CY) - ScanRowAt(CX - 0.5f, CY));
        // At least one row, so a squeezed area still averages over a whole row and CoverOfRows
        // never divides by less than 1.
        Reach = FMath::Max(Down + Across, 1.0);
        if (!FMath::IsFinite(Reach))
        {
            // A bulge so strong that the reach is not finite draws no scan line there.
            return 0.0f;
        }
    }
    // Example: with Gap 2 and Thickness 1, rows 2, 5, 8 and so on are lines. Centre 2.5 covers
    // rows 2..3: (1 − 0) / 1 = 1. Centre 4.5 covers rows 4..5: (1 − 1) / 1 = 0.
    return CoverOfRows(Centre - Reach * 0.5, Reach);
}
} // namespace QVMaterialDraws
