#pragma once

// What the terminal's materials capture from their parameters once per draw: the plain structs
// that both the scalar reference kernels and the fast kernels read, so that the two paths shade
// from the very same values.

#include "CoreMinimal.h"
#include "Materials/MaterialShading.h"
#include "Rendering/Materials/QVCellShading.h"

#include <cmath>

namespace QVMaterialDraws
{
using QVCellShading::FCellGrid;

/** A switch parameter: set when above one half. */
bool Flag(const FMaterialShadeContext& Context, const FName& Name);

/**
 * std::floor without the library call: floats of magnitude 2^23 and more (and NaN) are whole
 * already; below that the truncation fits an int32.
 */
inline float Floor(float Value)
{
    if (!(std::fabs(Value) < 8388608.0f))
    {
        return Value;
    }
    const float Truncated = static_cast<float>(static_cast<int32>(Value));
    return Truncated > Value ? Truncated - 1.0f : Truncated;
}

inline float Frac(float Value) { return Value - Floor(Value); }

/** std::floor of a double without the library call, exact: beyond 2^52 doubles are whole. */
inline double FloorDouble(double Value)
{
    if (!(std::fabs(Value) < 4503599627370496.0))
    {
        return std::floor(Value);
    }
    const double Truncated = static_cast<double>(static_cast<int64>(Value));
    return Truncated > Value ? Truncated - 1.0 : Truncated;
}

/** A strength or time that is no finite number moves nothing. */
inline float FiniteOrZero(float Value) { return FMath::IsFinite(Value) ? Value : 0.0f; }

/** A sampler that covers exactly the target; an empty one or one of another size reads nothing. */
inline bool SameSize(const FTextureSampler& Sampler, const FMaterialShadeContext& Context)
{
    return Sampler.IsValid() && Sampler.GetSizeX() == Context.TargetSizeX && Sampler.GetSizeY() == Context.TargetSizeY;
}

/**
 * Pixels X0 .. X0 + Num - 1 of row Y of a float image (the span must lie on it): the image's own
 * memory for 32-bit floats, else the span converted into Scratch (the caller's). Null for byte
 * images.
 */
inline const FLinearColor* FloatRowSpan(const FTextureImage& Image, int32 Y, int32 X0, int32 Num, TArray<FLinearColor>& Scratch)
{
    if (Image.IsHalf())
    {
        if (Scratch.Num() < Num)
        {
            Scratch.SetNumUninitialized(Num);
        }
        Image.ReadFloatRow(Y, X0, Num, Scratch.GetData());
        return Scratch.GetData();
    }
    return Image.IsFloat() ? Image.Pixels.GetData() + int64(Y) * Image.SizeX + X0 : nullptr;
}

/** Opaque white where a colour shows anything, transparent elsewhere. */
inline FLinearColor Mask(const FLinearColor& Color)
{
    const float Value = Color.A > 0.0f ? 1.0f : 0.0f;
    return FLinearColor(Value, Value, Value, Value);
}

/**
 * Opacity mask: opaque where a cell shows a background or ink, transparent elsewhere. It reads
 * the cells target when there is one, else the cells themselves.
 */
struct FOpacityMaskDraw : FMaterialDrawData
{
    explicit FOpacityMaskDraw(const FMaterialShadeContext& Context, QVCellShading::ECellTable InkTable = QVCellShading::ECellTable::Without);

    bool bUsePreRendered;
    const FTextureSampler& PreRendered;
    TSharedPtr<const FCellGrid> Grid;
};

/**
 * Glow: one axis of a Gaussian blur (sigma 2 texels, 5 taps each side). Each pass keeps the
 * light it blurs and writes the glow's opacity (Opacity + OpacityBoost) into alpha, so the
 * opacity scales the glow once, however many passes there are; the master screen adds the
 * blurred light times that opacity.
 */
constexpr int32 GlowRadius = 5;
constexpr float GlowSigma = 2.0f;
/** How strongly the master screen adds the blurred glow at opacity 1. */
constexpr float GlowGain = 1.5f;
/** The glow may outshine its source, within reason. */
constexpr float MaxGlowOpacity = 16.0f;

/** The blur's GlowRadius + 1 weights, centre first, normalised over both sides. */
const float* GlowWeights();

struct FGlowDraw : FMaterialDrawData
{
    explicit FGlowDraw(const FMaterialShadeContext& Context);

    const FTextureImage* Source = nullptr;
    bool bHorizontal = false;
    float Opacity = 0.0f;
};

/**
 * Afterimage: the layer as it is now at OpacityMod, or the previous afterimage faded by
 * FadeOpacity where that is stronger. With bINIT the target takes over the given afterimage.
 */
/** An afterimage draw's own values, apart from the cells it shows. */
struct FAfterimageValues
{
    explicit FAfterimageValues(const FMaterialShadeContext& Context);

    /**
     * The previous afterimage's pixels X0 .. X1 - 1 of row Y (index 0 is X0), when it is a float
     * image of the target's size (half images are converted into Scratch).
     */
    const FLinearColor* PreviousRow(int32 Y, int32 X0, int32 X1, TArray<FLinearColor>& Scratch) const
    {
        const FTextureImage* Image = bPrevious ? Previous.GetImage() : nullptr;
        return Image != nullptr ? FloatRowSpan(*Image, Y, X0, X1 - X0, Scratch) : nullptr;
    }

    const FTextureSampler& Previous;
    bool bPrevious;
    bool bInit;
    bool bForeground;
    bool bBlank;
    float OpacityMod;
    float Fade;
};

struct FAfterimageDraw : FCellGrid, FAfterimageValues
{
    explicit FAfterimageDraw(const FMaterialShadeContext& Context, QVCellShading::ECellTable InkTable = QVCellShading::ECellTable::Without);
};

inline uint32 NoiseHash(uint32 X, uint32 Y, uint32 Frame)
{
    uint32 H = X * 73856093u ^ Y * 19349663u ^ Frame * 83492791u;
    H ^= H >> 13;
    H *= 0x5bd1e995u;
    H ^= H >> 15;
    return H;
}

/**
 * The master screen: the terminal's background, the background afterimage, the cells, the
 * foreground afterimage and the glyphs, with glow added, through flips, barrel distortion and
 * roll, then reverse video, scan lines, static and flicker.
 */
struct FScreenMasterDraw : FCellGrid
{
    explicit FScreenMasterDraw(const FMaterialShadeContext& Context);

    const FTextureSampler& Glow;
    const FTextureSampler& AfterimageFG;
    const FTextureSampler& AfterimageBG;
    float Width = 0.0f;
    float Height = 0.0f;
    FLinearColor Base;
    bool bReverse = false;
    bool bFlipH = false;
    bool bFlipV = false;
    bool bBarrel = false;
    float Barrel = 0.0f;
    bool bRoll = false;
    float RollX = 0.0f;
    float RollY = 0.0f;
    bool bGlow = false;
    bool bAfterimage = false;
    bool bScanLines = false;
    int32 Gap = 0;
    int32 Thickness = 0;
    float ScanLineKeep = 1.0f;
    bool bStatic = false;
    float StaticStrength = 0.0f;
    float StaticScale = 1.0f;
    FLinearColor StaticColor;
    uint32 StaticFrame = 0;
    float Flicker = 1.0f;

    /** Flips and barrel distortion of a point of the target, in 0..1 on both axes. */
    void Distort(float& U, float& V) const
    {
        U = bFlipH ? 1.0f - U : U;
        V = bFlipV ? 1.0f - V : V;
        if (bBarrel)
        {
            const float DX = U * 2.0f - 1.0f;
            const float DY = V * 2.0f - 1.0f;
            const float Bulge = 1.0f + Barrel * (DX * DX + DY * DY);
            U = DX * Bulge * 0.5f + 0.5f;
            V = DY * Bulge * 0.5f + 0.5f;
        }
    }

    /**
     * The share of pixel (X, Y) that the scan lines cover. The lines lie on the glass, in rows of
     * its unbent picture; a pixel covers the span of those rows that its square maps onto, so where
     * the glass bends lines closer than a pixel apart, they blend into an even shade instead of
     * aliasing into bands. Without barrel distortion each pixel is one row, wholly line or not.
     */
    float ScanLineCover(int32 X, int32 Y, float CentreV) const;

    /** The cover of the rows from Top to Top + Reach (Reach at least 1). */
    float CoverOfRows(double Top, double Reach) const
    {
        return static_cast<float>((LineRowsUpTo(Top + Reach) - LineRowsUpTo(Top)) / Reach);
    }

    /** How much of the rows from 0 to Row lies on scan lines (a running measure). */
    double LineRowsUpTo(double Row) const
    {
        const double Period = static_cast<double>(Gap) + Thickness;
        const double Periods = FloorDouble(Row / Period);
        const double Into = Row - Periods * Period;
        return Periods * Thickness + FMath::Clamp(Into - Gap, 0.0, static_cast<double>(Thickness));
    }
};
} // namespace QVMaterialDraws
