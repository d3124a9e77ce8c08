// The terminal's six materials as CPU row kernels: rectangles, cells, the cells' opacity mask,
// a separable Gaussian glow, the fading afterimage and the master screen that composes the cells
// with every screen effect. Colours in the render targets are premultiplied and linear.

#include "Rendering/QVTerminalMaterials.h"

#include "Engine/AssetLoading.h"
#include "Materials/Material.h"
#include "Rendering/Materials/QVCellShading.h"
#include "Rendering/Materials/QVTerminalShaders.h"
#include "TextureImage.h"

#include <array>
#include <cmath>

using namespace QVCellShading;

const TCHAR* const QVTerminalMaterials::RectanglesPath =
    TEXT("Material'/Quorvin/Materials/TermScreen/M_Quorvin_DRAW_RECTANGLE.M_Quorvin_DRAW_RECTANGLE'");
const TCHAR* const QVTerminalMaterials::CellsPath = TEXT("Material'/Quorvin/Materials/TermScreen/M_Quorvin_CELLS.M_Quorvin_CELLS'");
const TCHAR* const QVTerminalMaterials::OpacityMaskPath =
    TEXT("Material'/Quorvin/Materials/TermScreen/M_Quorvin_SCREEN-OPACITY-MASK.M_Quorvin_SCREEN-OPACITY-MASK'");
const TCHAR* const QVTerminalMaterials::GlowPath = TEXT("Material'/Quorvin/Materials/Effects/Quorvin_GLOW_M.Quorvin_GLOW_M'");
const TCHAR* const QVTerminalMaterials::AfterimagePath =
    TEXT("Material'/Quorvin/Materials/Effects/Quorvin_AFTERIMAGE_M.Quorvin_AFTERIMAGE_M'");
const TCHAR* const QVTerminalMaterials::ScreenMasterPath =
    TEXT("Material'/Quorvin/Materials/TermScreen/M_Quorvin_SCREEN-MASTER.M_Quorvin_SCREEN-MASTER'");

namespace
{
const FName NameNumRectangles(TEXT("NumRectangles"));
const FName NameRectangleCoords(TEXT("RectangleCoords"));
const FName NameRectangleColors(TEXT("RectangleColors"));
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

bool Flag(const FMaterialShadeContext& Context, const FName& Name) { return Context.GetScalar(Name) > 0.5f; }

// std::floor without the library call: floats of magnitude 2^23 and more (and NaN) are whole
// already; below that the truncation fits an int32.
float Floor(float Value)
{
    if (!(std::fabs(Value) < 8388608.0f))
    {
        return Value;
    }
    const float Truncated = static_cast<float>(static_cast<int32>(Value));
    return Truncated > Value ? Truncated - 1.0f : Truncated;
}

float Frac(float Value) { return Value - Floor(Value); }

// A strength or time that is no finite number moves nothing.
float FiniteOrZero(float Value) { return FMath::IsFinite(Value) ? Value : 0.0f; }

// A sampler that covers exactly the target; an empty one or one of another size reads nothing.
bool SameSize(const FTextureSampler& Sampler, const FMaterialShadeContext& Context)
{
    return Sampler.IsValid() && Sampler.GetSizeX() == Context.TargetSizeX && Sampler.GetSizeY() == Context.TargetSizeY;
}

// Walks target points through the cell grid, finding the jitter shift once per target row.
class FPointCells
{
public:
    explicit FPointCells(const FCellGrid& InGrid) : Grid(InGrid) {}

    // Background and ink at target point (PX, PY), jitter applied.
    void Shade(float PX, float PY, FLinearColor& OutBackground, FLinearColor& OutInk)
    {
        int32 CellX = 0;
        int32 CellY = 0;
        float FracX = 0.0f;
        float FracY = 0.0f;
        // Jitter moves whole target rows: one shift per row.
        const int32 Row = static_cast<int32>(PY);
        if (Row != ShiftRow)
        {
            ShiftRow = Row;
            Shift = Grid.JitterShift(static_cast<float>(Row) + 0.5f);
        }
        if (!Grid.Locate(PX - Shift, PY, CellX, CellY, FracX, FracY))
        {
            OutBackground = FLinearColor::Transparent;
            OutInk = FLinearColor::Transparent;
            return;
        }
        const FCellData& Cell = Grid.Cell(CellX, CellY);
        OutBackground = Cell.Background;
        OutInk = FCellGrid::Ink(Cell, FracX, FracY);
    }

private:
    const FCellGrid& Grid;
    int32 ShiftRow = -1;
    float Shift = 0.0f;
};

// Rectangles: one texel per cell, the rectangles over it composited front to back.
void RectanglesKernel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow)
{
    const FTextureSampler& Coords = Context.GetTexture(NameRectangleCoords);
    const FTextureSampler& Colors = Context.GetTexture(NameRectangleColors);
    const int32 Num = static_cast<int32>(Context.GetScalar(NameNumRectangles));
    for (int32 X = X0; X < X1; ++X)
    {
        OutRow[X - X0] = CompositeRectangles(Coords, Colors, Num, X, Y);
    }
}

// Cells: each cell's background with its glyph's ink over it.
void CellsKernel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow)
{
    TSharedPtr<const FMaterialDrawData> Own;
    ForEachCellPixel(DrawDataOf<FCellGrid>(Context, Own), Y, X0, X1,
                     [&](int32 X, const FLinearColor& Background, const FLinearColor& Ink) { OutRow[X - X0] = Over(Ink, Background); });
}

// Opacity mask: opaque where a cell shows a background or ink, transparent elsewhere. It reads
// the cells target when there is one, else the cells themselves.
struct FOpacityMaskDraw : FMaterialDrawData
{
    explicit FOpacityMaskDraw(const FMaterialShadeContext& Context)
        : bUsePreRendered(Flag(Context, NameUsePreRendered)), PreRendered(Context.GetTexture(NamePreRendered))
    {
        if (!bUsePreRendered)
        {
            Grid = MakeShared<FCellGrid>(Context);
        }
    }

    bool bUsePreRendered;
    const FTextureSampler& PreRendered;
    TSharedPtr<const FCellGrid> Grid;
};

FLinearColor Mask(const FLinearColor& Color)
{
    const float Value = Color.A > 0.0f ? 1.0f : 0.0f;
    return FLinearColor(Value, Value, Value, Value);
}

void OpacityMaskKernel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow)
{
    TSharedPtr<const FMaterialDrawData> Own;
    const FOpacityMaskDraw& Draw = DrawDataOf<FOpacityMaskDraw>(Context, Own);
    if (Draw.bUsePreRendered)
    {
        const FTextureSampler& PreRendered = Draw.PreRendered;
        const FLinearColor* Pixels = PreRendered.GetFloatPixels();
        if (Pixels != nullptr && Y < PreRendered.GetSizeY() && X1 <= PreRendered.GetSizeX())
        {
            // The usual case, a float target at least as large: its row read directly.
            const FLinearColor* Row = Pixels + int64(Y) * PreRendered.GetSizeX();
            for (int32 X = X0; X < X1; ++X)
            {
                OutRow[X - X0] = Mask(Row[X]);
            }
            return;
        }
        for (int32 X = X0; X < X1; ++X)
        {
            OutRow[X - X0] = Mask(PreRendered.Texel(X, Y));
        }
        return;
    }
    ForEachCellPixel(*Draw.Grid, Y, X0, X1,
                     [&](int32 X, const FLinearColor& Background, const FLinearColor& Ink) { OutRow[X - X0] = Mask(Over(Ink, Background)); });
}

// Glow: one axis of a Gaussian blur (sigma 2 texels, 5 taps each side). Each pass keeps the
// light it blurs and writes the glow's opacity (Opacity + OpacityBoost) into alpha, so the
// opacity scales the glow once, however many passes there are; the master screen adds the
// blurred light times that opacity.
constexpr int32 GlowRadius = 5;
constexpr float GlowSigma = 2.0f;
// How strongly the master screen adds the blurred glow at opacity 1.
constexpr float GlowGain = 1.5f;
// The glow may outshine its source, within reason.
constexpr float MaxGlowOpacity = 16.0f;

const float* GlowWeights()
{
    static const auto Weights = [] {
        std::array<float, GlowRadius + 1> Result{};
        float Sum = 0.0f;
        for (int32 Tap = 0; Tap <= GlowRadius; ++Tap)
        {
            Result[Tap] = std::exp(-(Tap * Tap) / (2.0f * GlowSigma * GlowSigma));
            Sum += Tap == 0 ? Result[Tap] : 2.0f * Result[Tap];
        }
        for (float& Weight : Result)
        {
            Weight /= Sum;
        }
        return Result;
    }();
    return Weights.data();
}

void GlowKernel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow)
{
    const FTextureSampler& Source = Context.GetTexture(NameBlurSource);
    const FTextureImage* Image = Source.GetImage();
    if (Image == nullptr || !Image->IsFloat() || Image->SizeX < 1 || Image->SizeY < 1)
    {
        for (int32 X = X0; X < X1; ++X)
        {
            OutRow[X - X0] = FLinearColor::Transparent;
        }
        return;
    }
    const bool bHorizontal = Flag(Context, NameHorizontal);
    const float Opacity =
        FMath::Clamp(FiniteOrZero(Context.GetScalar(NameOpacity) + Context.GetScalar(NameOpacityBoost)), 0.0f, MaxGlowOpacity);
    const float* Weights = GlowWeights();
    // The source may be smaller or larger than the target: sample it at the target's place,
    // clamped at its edges.
    const int32 SW = Image->SizeX;
    const int32 SH = Image->SizeY;
    const float ScaleX = static_cast<float>(SW) / Context.TargetSizeX;
    const float ScaleY = static_cast<float>(SH) / Context.TargetSizeY;
    const int32 SY = FMath::Clamp(static_cast<int32>((Y + 0.5f) * ScaleY), 0, SH - 1);
    const FLinearColor* Pixels = Image->Pixels.GetData();
    if (SW == Context.TargetSizeX && SH == Context.TargetSizeY)
    {
        // The usual case, a source of the target's size: plain runs of texels, clamped only
        // within the radius of the edges.
        const int32 Last = SW - 1;
        auto Blur = [&](auto&& Tap, int32 X) {
            FLinearColor Sum = Tap(X, 0) * Weights[0];
            for (int32 Offset = 1; Offset <= GlowRadius; ++Offset)
            {
                Sum += (Tap(X, -Offset) + Tap(X, Offset)) * Weights[Offset];
            }
            OutRow[X - X0] = FLinearColor(Sum.R, Sum.G, Sum.B, Opacity);
        };
        if (bHorizontal)
        {
            // The interior columns, whose taps all lie on the source.
            const int32 Inner0 = FMath::Clamp(GlowRadius, X0, X1);
            const int32 Inner1 = FMath::Clamp(SW - GlowRadius, Inner0, X1);
            const FLinearColor* Row = Pixels + int64(SY) * SW;
            auto Clamped = [Row, Last](int32 X, int32 Offset) { return Row[FMath::Clamp(X + Offset, 0, Last)]; };
            auto Direct = [Row](int32 X, int32 Offset) { return Row[X + Offset]; };
            for (int32 X = X0; X < Inner0; ++X)
            {
                Blur(Clamped, X);
            }
            for (int32 X = Inner0; X < Inner1; ++X)
            {
                Blur(Direct, X);
            }
            for (int32 X = Inner1; X < X1; ++X)
            {
                Blur(Clamped, X);
            }
            return;
        }
        const FLinearColor* Rows[2 * GlowRadius + 1];
        for (int32 Offset = -GlowRadius; Offset <= GlowRadius; ++Offset)
        {
            Rows[Offset + GlowRadius] = Pixels + int64(FMath::Clamp(SY + Offset, 0, SH - 1)) * SW;
        }
        auto Vertical = [&Rows](int32 X, int32 Offset) { return Rows[Offset + GlowRadius][X]; };
        for (int32 X = X0; X < X1; ++X)
        {
            Blur(Vertical, X);
        }
        return;
    }
    auto At = [&](int32 SX, int32 Row) { return Pixels[int64(FMath::Clamp(Row, 0, SH - 1)) * SW + FMath::Clamp(SX, 0, SW - 1)]; };
    for (int32 X = X0; X < X1; ++X)
    {
        const int32 SX = static_cast<int32>((X + 0.5f) * ScaleX);
        FLinearColor Sum = At(SX, SY) * Weights[0];
        for (int32 Tap = 1; Tap <= GlowRadius; ++Tap)
        {
            const FLinearColor A = bHorizontal ? At(SX - Tap, SY) : At(SX, SY - Tap);
            const FLinearColor B = bHorizontal ? At(SX + Tap, SY) : At(SX, SY + Tap);
            Sum += (A + B) * Weights[Tap];
        }
        OutRow[X - X0] = FLinearColor(Sum.R, Sum.G, Sum.B, Opacity);
    }
}

// Afterimage: the layer as it is now at OpacityMod, or the previous afterimage faded by
// FadeOpacity where that is stronger. With bINIT the target takes over the given afterimage.
struct FAfterimageDraw : FCellGrid
{
    explicit FAfterimageDraw(const FMaterialShadeContext& Context)
        : FCellGrid(Context), Previous(Context.GetTexture(NameAfterimage)), bPrevious(SameSize(Previous, Context)),
          bInit(Flag(Context, NameInit)), bForeground(Flag(Context, NameForeground)), bBlank(Flag(Context, NameBlank) && bPrevious),
          OpacityMod(Context.GetScalar(NameOpacityMod)), Fade(FMath::Max(Context.GetScalar(NameFadeOpacity), 0.0f))
    {
    }

    // The previous afterimage's row Y, when it is a float image of the target's size.
    const FLinearColor* PreviousRow(int32 Y) const
    {
        const FLinearColor* Pixels = bPrevious ? Previous.GetFloatPixels() : nullptr;
        return Pixels != nullptr ? Pixels + int64(Y) * Previous.GetSizeX() : nullptr;
    }

    const FTextureSampler& Previous;
    bool bPrevious;
    bool bInit;
    bool bForeground;
    bool bBlank;
    float OpacityMod;
    float Fade;
};

void AfterimageKernel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow)
{
    TSharedPtr<const FMaterialDrawData> Own;
    const FAfterimageDraw& Draw = DrawDataOf<FAfterimageDraw>(Context, Own);
    const FLinearColor* PreviousRow = Draw.PreviousRow(Y);
    auto Old = [&](int32 X) { return PreviousRow != nullptr ? PreviousRow[X] : Draw.Previous.Texel(X, Y); };
    if (Draw.bInit)
    {
        for (int32 X = X0; X < X1; ++X)
        {
            OutRow[X - X0] = Draw.bPrevious ? Old(X) : FLinearColor::Transparent;
        }
        return;
    }
    const bool bForeground = Draw.bForeground;
    const bool bBlank = Draw.bBlank;
    const float OpacityMod = Draw.OpacityMod;
    const float Fade = Draw.Fade;
    ForEachCellPixel(Draw, Y, X0, X1, [&](int32 X, const FLinearColor& Background, const FLinearColor& Ink) {
        const FLinearColor Now = (bForeground ? Ink : Background) * OpacityMod;
        FLinearColor Faded = FLinearColor::Transparent;
        if (bBlank)
        {
            const FLinearColor Previous = Old(X);
            if (Previous.A > Fade)
            {
                Faded = Previous * ((Previous.A - Fade) / Previous.A);
            }
        }
        OutRow[X - X0] = Now.A >= Faded.A ? Now : Faded;
    });
}

uint32 NoiseHash(uint32 X, uint32 Y, uint32 Frame)
{
    uint32 H = X * 73856093u ^ Y * 19349663u ^ Frame * 83492791u;
    H ^= H >> 13;
    H *= 0x5bd1e995u;
    H ^= H >> 15;
    return H;
}

// The master screen: the terminal's background, the background afterimage, the cells, the
// foreground afterimage and the glyphs, with glow added, through flips, barrel distortion and
// roll, then reverse video, scan lines, static and flicker.
struct FScreenMasterDraw : FCellGrid
{
    explicit FScreenMasterDraw(const FMaterialShadeContext& Context)
        : FCellGrid(Context), Glow(Context.GetTexture(NameGlow)), AfterimageFG(Context.GetTexture(NameAfterimageFG)),
          AfterimageBG(Context.GetTexture(NameAfterimageBG))
    {
        Width = static_cast<float>(Context.TargetSizeX);
        Height = static_cast<float>(Context.TargetSizeY);
        Base = Premultiplied(Context.GetVector(NameBGColor));
        bReverse = Flag(Context, NameReverseVideo);
        bFlipH = Flag(Context, NameFlipHorizontal);
        bFlipV = Flag(Context, NameFlipVertical);
        bBarrel = Flag(Context, NameEnableBarrel);
        Barrel = FiniteOrZero(Context.GetScalar(NameBarrelStrength));
        bRoll = Flag(Context, NameEnableRoll);
        RollX = bRoll ? Frac(FiniteOrZero(Context.GetScalar(NameRollTimeX))) : 0.0f;
        RollY = bRoll ? Frac(FiniteOrZero(Context.GetScalar(NameRollTimeY))) : 0.0f;
        bGlow = Flag(Context, NameEnableGlow);
        bAfterimage = Flag(Context, NameEnableAfterimage);
        bScanLines = Flag(Context, NameEnableScanLines);
        Gap = FMath::Max(static_cast<int32>(Context.GetScalar(NameScanLinesGap)), 0);
        Thickness = FMath::Max(static_cast<int32>(Context.GetScalar(NameScanLinesThickness)), 0);
        ScanLineKeep = 1.0f - FMath::Clamp(Context.GetScalar(NameScanLinesOpacity), 0.0f, 1.0f);
        bStatic = Flag(Context, NameEnableStatic);
        StaticStrength = FMath::Clamp(Context.GetScalar(NameStaticStrength), 0.0f, 1.0f);
        StaticScale = FMath::Max(Context.GetScalar(NameStaticPixelScale), 1.0f);
        StaticColor = Context.GetVector(NameStaticColor);
        // One noise frame for the whole draw.
        StaticFrame = static_cast<uint32>(static_cast<int64>(EffectTime() * 60.0));
        const bool bFlicker = Flag(Context, NameEnableFlicker);
        Flicker = bFlicker ? FMath::Clamp(Context.GetScalar(NameFlickerOpacity), 0.0f, 1.0f) : 1.0f;
    }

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
    float ScanLineCover(int32 X, int32 Y, float CentreV) const
    {
        const float Centre = CentreV * Height;
        double Reach = 1.0;
        if (bBarrel)
        {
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
            const double Across = std::fabs(ScanRowAt(CX + 0.5f, CY) - ScanRowAt(CX - 0.5f, CY));
            Reach = FMath::Max(Down + Across, 1.0);
            if (!FMath::IsFinite(Reach))
            {
                return 0.0f;
            }
        }
        const double Top = Centre - Reach * 0.5;
        return static_cast<float>((LineRowsUpTo(Top + Reach) - LineRowsUpTo(Top)) / Reach);
    }

    /** How much of the rows from 0 to Row lies on scan lines (a running measure). */
    double LineRowsUpTo(double Row) const
    {
        const double Period = static_cast<double>(Gap) + Thickness;
        const double Periods = std::floor(Row / Period);
        const double Into = Row - Periods * Period;
        return Periods * Thickness + FMath::Clamp(Into - Gap, 0.0, static_cast<double>(Thickness));
    }
};

void ScreenMasterKernel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow)
{
    TSharedPtr<const FMaterialDrawData> Own;
    const FScreenMasterDraw& Draw = DrawDataOf<FScreenMasterDraw>(Context, Own);
    FPointCells Row(Draw);
    const float Width = Draw.Width;
    const float Height = Draw.Height;
    const FLinearColor Base = Draw.Base;
    const bool bReverse = Draw.bReverse;
    const bool bBarrel = Draw.bBarrel;
    const bool bRoll = Draw.bRoll;
    const float RollX = Draw.RollX;
    const float RollY = Draw.RollY;
    const bool bGlow = Draw.bGlow;
    const FTextureSampler& Glow = Draw.Glow;
    const bool bAfterimage = Draw.bAfterimage;
    const FTextureSampler& AfterimageFG = Draw.AfterimageFG;
    const FTextureSampler& AfterimageBG = Draw.AfterimageBG;
    const FVector2f Origin = Draw.GetOrigin();
    const bool bScanLines = Draw.bScanLines;
    const int32 Thickness = Draw.Thickness;
    const float ScanLineKeep = Draw.ScanLineKeep;
    const bool bStatic = Draw.bStatic;
    const float StaticStrength = Draw.StaticStrength;
    const float StaticScale = Draw.StaticScale;
    const FLinearColor StaticColor = Draw.StaticColor;
    const uint32 StaticFrame = Draw.StaticFrame;
    const float Flicker = Draw.Flicker;

    for (int32 X = X0; X < X1; ++X)
    {
        float U = (static_cast<float>(X) + 0.5f) / Width;
        float V = (static_cast<float>(Y) + 0.5f) / Height;
        Draw.Distort(U, V);
        // A bulge past the float range gives no number: that is off the glass too.
        if (bBarrel && !(U >= 0.0f && U < 1.0f && V >= 0.0f && V < 1.0f))
        {
            // Outside the curved glass: the dark bezel.
            OutRow[X - X0] = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
            continue;
        }
        const float ScanV = V;
        // Positive roll moves the picture right and up.
        U = bRoll ? Frac(U - RollX) : U;
        V = bRoll ? Frac(V + RollY) : V;
        const float PX = U * Width;
        const float PY = V * Height;

        FLinearColor Background;
        FLinearColor Ink;
        Row.Shade(PX, PY, Background, Ink);
        FLinearColor Color = Base;
        if (bAfterimage)
        {
            const int32 GX = static_cast<int32>(Floor(PX - Origin.X));
            const int32 GY = static_cast<int32>(Floor(PY - Origin.Y));
            const bool bOnGrid = GX >= 0 && GY >= 0 && GX < AfterimageBG.GetSizeX() && GY < AfterimageBG.GetSizeY();
            Color = Over(bOnGrid ? AfterimageBG.Texel(GX, GY) : FLinearColor::Transparent, Color);
            Color = Over(Background, Color);
            Color = Over(bOnGrid ? AfterimageFG.Texel(GX, GY) : FLinearColor::Transparent, Color);
            Color = Over(Ink, Color);
        }
        else
        {
            Color = Over(Ink, Over(Background, Color));
        }
        if (bGlow)
        {
            // Light, not paint: the bloom adds to what is there, at the glow's opacity.
            const FLinearColor Bloom = Glow.SampleLinear(U, V);
            const float Strength = Bloom.A * GlowGain;
            Color.R += Bloom.R * Strength;
            Color.G += Bloom.G * Strength;
            Color.B += Bloom.B * Strength;
        }
        if (bReverse)
        {
            Color.R = 1.0f - FMath::Clamp(Color.R, 0.0f, 1.0f);
            Color.G = 1.0f - FMath::Clamp(Color.G, 0.0f, 1.0f);
            Color.B = 1.0f - FMath::Clamp(Color.B, 0.0f, 1.0f);
        }
        if (bScanLines && Thickness > 0)
        {
            const float Keep = 1.0f - (1.0f - ScanLineKeep) * Draw.ScanLineCover(X, Y, ScanV);
            Color.R *= Keep;
            Color.G *= Keep;
            Color.B *= Keep;
        }
        if (bStatic)
        {
            const uint32 Hash = NoiseHash(static_cast<uint32>(X / StaticScale), static_cast<uint32>(Y / StaticScale), StaticFrame);
            const float Noise = static_cast<float>(Hash & 0xFFFF) / 65535.0f;
            const float Mix = StaticStrength * StaticColor.A;
            Color.R += (StaticColor.R * Noise - Color.R) * Mix;
            Color.G += (StaticColor.G * Noise - Color.G) * Mix;
            Color.B += (StaticColor.B * Noise - Color.B) * Mix;
        }
        OutRow[X - X0] = FLinearColor(Color.R * Flicker, Color.G * Flicker, Color.B * Flicker, 1.0f);
    }
}
} // namespace

void QVTerminalMaterials::EnsureRegistered()
{
    struct FEntry
    {
        const TCHAR* Path;
        FMaterialRowKernel Kernel;
        FMaterialDrawPrepare Prepare;
        const FMaterialShaderSource& Shader;
    };
    const FEntry Materials[] = {
        {RectanglesPath, &RectanglesKernel, nullptr, QVTerminalShaders::Rectangles()},
        {CellsPath, &CellsKernel, &PrepareDrawData<FCellGrid>, QVTerminalShaders::Cells()},
        {OpacityMaskPath, &OpacityMaskKernel, &PrepareDrawData<FOpacityMaskDraw>, QVTerminalShaders::OpacityMask()},
        {GlowPath, &GlowKernel, nullptr, QVTerminalShaders::Glow()},
        {AfterimagePath, &AfterimageKernel, &PrepareDrawData<FAfterimageDraw>, QVTerminalShaders::Afterimage()},
        {ScreenMasterPath, &ScreenMasterKernel, &PrepareDrawData<FScreenMasterDraw>, QVTerminalShaders::ScreenMaster()},
    };
    for (const FEntry& Entry : Materials)
    {
        if (FContentMount::FindRegisteredAsset(Entry.Path) == nullptr)
        {
            if (UMaterial* Material = UMaterial::RegisterMaterial(Entry.Path, Entry.Kernel, Entry.Prepare))
            {
                Material->Shader = &Entry.Shader;
            }
        }
    }
}
