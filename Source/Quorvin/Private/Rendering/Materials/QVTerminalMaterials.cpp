// The terminal's six materials as CPU row kernels: rectangles, cells, the cells' opacity mask,
// a separable Gaussian glow, the fading afterimage and the master screen that composes the cells
// with every screen effect. Colours in the render targets are premultiplied and linear.

#include "Rendering/QVTerminalMaterials.h"

#include "Engine/AssetLoading.h"
#include "Materials/Material.h"
#include "Rendering/Materials/QVCellShading.h"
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

float Frac(float Value) { return Value - std::floor(Value); }

// A strength or time that is no finite number moves nothing.
float FiniteOrZero(float Value) { return FMath::IsFinite(Value) ? Value : 0.0f; }

// A sampler that covers exactly the target; an empty one or one of another size reads nothing.
bool SameSize(const FTextureSampler& Sampler, const FMaterialShadeContext& Context)
{
    return Sampler.IsValid() && Sampler.GetSizeX() == Context.TargetSizeX && Sampler.GetSizeY() == Context.TargetSizeY;
}

// Walks target points through the cell grid, fetching each cell once while the points stay in it.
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
        if (CellX != CachedX || CellY != CachedY)
        {
            Grid.FetchCell(CellX, CellY, Cached);
            CachedX = CellX;
            CachedY = CellY;
        }
        OutBackground = Cached.Background;
        OutInk = Grid.Ink(Cached, FracX, FracY);
    }

private:
    const FCellGrid& Grid;
    FCellData Cached;
    int32 CachedX = -1;
    int32 CachedY = -1;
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
    ForEachCellPixel(FCellGrid(Context), Y, X0, X1,
                     [&](int32 X, const FLinearColor& Background, const FLinearColor& Ink) { OutRow[X - X0] = Over(Ink, Background); });
}

// Opacity mask: opaque where a cell shows a background or ink, transparent elsewhere.
void OpacityMaskKernel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow)
{
    if (Flag(Context, NameUsePreRendered))
    {
        const FTextureSampler& PreRendered = Context.GetTexture(NamePreRendered);
        for (int32 X = X0; X < X1; ++X)
        {
            const float Mask = PreRendered.Texel(X, Y).A > 0.0f ? 1.0f : 0.0f;
            OutRow[X - X0] = FLinearColor(Mask, Mask, Mask, Mask);
        }
        return;
    }
    ForEachCellPixel(FCellGrid(Context), Y, X0, X1, [&](int32 X, const FLinearColor& Background, const FLinearColor& Ink) {
        const float Mask = Over(Ink, Background).A > 0.0f ? 1.0f : 0.0f;
        OutRow[X - X0] = FLinearColor(Mask, Mask, Mask, Mask);
    });
}

// Glow: one axis of a Gaussian blur (sigma 2 texels, 5 taps each side).
constexpr int32 GlowRadius = 5;
constexpr float GlowSigma = 2.0f;
// How strongly the master screen adds the blurred glow.
constexpr float GlowGain = 1.5f;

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
    // Opacity and boost scale every blur pass; below 1 each further pass fades the glow more.
    const float Gain = FMath::Clamp(Context.GetScalar(NameOpacity) + Context.GetScalar(NameOpacityBoost), 0.0f, 1.0f);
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
        // The usual case, a source of the target's size: plain runs of texels, edges clamped once.
        const FLinearColor* Taps[2 * GlowRadius + 1];
        TArray<FLinearColor> Padded;
        if (bHorizontal)
        {
            Padded.SetNumUninitialized(SW + 2 * GlowRadius);
            const FLinearColor* Row = Pixels + int64(SY) * SW;
            for (int32 Index = 0; Index < Padded.Num(); ++Index)
            {
                Padded[Index] = Row[FMath::Clamp(Index - GlowRadius, 0, SW - 1)];
            }
            for (int32 Tap = -GlowRadius; Tap <= GlowRadius; ++Tap)
            {
                Taps[Tap + GlowRadius] = Padded.GetData() + GlowRadius + Tap;
            }
        }
        else
        {
            for (int32 Tap = -GlowRadius; Tap <= GlowRadius; ++Tap)
            {
                Taps[Tap + GlowRadius] = Pixels + int64(FMath::Clamp(SY + Tap, 0, SH - 1)) * SW;
            }
        }
        for (int32 X = X0; X < X1; ++X)
        {
            FLinearColor Sum = Taps[GlowRadius][X] * Weights[0];
            for (int32 Tap = 1; Tap <= GlowRadius; ++Tap)
            {
                Sum += (Taps[GlowRadius - Tap][X] + Taps[GlowRadius + Tap][X]) * Weights[Tap];
            }
            OutRow[X - X0] = Sum * Gain;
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
        OutRow[X - X0] = Sum * Gain;
    }
}

// Afterimage: the layer as it is now at OpacityMod, or the previous afterimage faded by
// FadeOpacity where that is stronger. With bINIT the target takes over the given afterimage.
void AfterimageKernel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow)
{
    const FTextureSampler& Previous = Context.GetTexture(NameAfterimage);
    const bool bPrevious = SameSize(Previous, Context);
    if (Flag(Context, NameInit))
    {
        for (int32 X = X0; X < X1; ++X)
        {
            OutRow[X - X0] = bPrevious ? Previous.Texel(X, Y) : FLinearColor::Transparent;
        }
        return;
    }
    const bool bForeground = Flag(Context, NameForeground);
    const bool bBlank = Flag(Context, NameBlank) && bPrevious;
    const float OpacityMod = Context.GetScalar(NameOpacityMod);
    const float Fade = FMath::Max(Context.GetScalar(NameFadeOpacity), 0.0f);
    ForEachCellPixel(FCellGrid(Context), Y, X0, X1, [&](int32 X, const FLinearColor& Background, const FLinearColor& Ink) {
        const FLinearColor Now = (bForeground ? Ink : Background) * OpacityMod;
        FLinearColor Faded = FLinearColor::Transparent;
        if (bBlank)
        {
            const FLinearColor Old = Previous.Texel(X, Y);
            if (Old.A > Fade)
            {
                Faded = Old * ((Old.A - Fade) / Old.A);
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
void ScreenMasterKernel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow)
{
    const FCellGrid Grid(Context);
    FPointCells Row(Grid);
    const float Width = static_cast<float>(Context.TargetSizeX);
    const float Height = static_cast<float>(Context.TargetSizeY);
    const FLinearColor Base = Premultiplied(Context.GetVector(NameBGColor));
    const bool bReverse = Flag(Context, NameReverseVideo);
    const bool bFlipH = Flag(Context, NameFlipHorizontal);
    const bool bFlipV = Flag(Context, NameFlipVertical);
    const bool bBarrel = Flag(Context, NameEnableBarrel);
    const float Barrel = FiniteOrZero(Context.GetScalar(NameBarrelStrength));
    const bool bRoll = Flag(Context, NameEnableRoll);
    const float RollX = bRoll ? Frac(FiniteOrZero(Context.GetScalar(NameRollTimeX))) : 0.0f;
    const float RollY = bRoll ? Frac(FiniteOrZero(Context.GetScalar(NameRollTimeY))) : 0.0f;
    const bool bGlow = Flag(Context, NameEnableGlow);
    const FTextureSampler& Glow = Context.GetTexture(NameGlow);
    const bool bAfterimage = Flag(Context, NameEnableAfterimage);
    const FTextureSampler& AfterimageFG = Context.GetTexture(NameAfterimageFG);
    const FTextureSampler& AfterimageBG = Context.GetTexture(NameAfterimageBG);
    const FVector2f Origin = Grid.GetOrigin();
    const bool bScanLines = Flag(Context, NameEnableScanLines);
    const int32 Gap = FMath::Max(static_cast<int32>(Context.GetScalar(NameScanLinesGap)), 0);
    const int32 Thickness = FMath::Max(static_cast<int32>(Context.GetScalar(NameScanLinesThickness)), 0);
    const float ScanLineKeep = 1.0f - FMath::Clamp(Context.GetScalar(NameScanLinesOpacity), 0.0f, 1.0f);
    const bool bStatic = Flag(Context, NameEnableStatic);
    const float StaticStrength = FMath::Clamp(Context.GetScalar(NameStaticStrength), 0.0f, 1.0f);
    const float StaticScale = FMath::Max(Context.GetScalar(NameStaticPixelScale), 1.0f);
    const FLinearColor StaticColor = Context.GetVector(NameStaticColor);
    const uint32 StaticFrame = static_cast<uint32>(static_cast<int64>(EffectTime() * 60.0));
    const bool bFlicker = Flag(Context, NameEnableFlicker);
    const float Flicker = bFlicker ? FMath::Clamp(Context.GetScalar(NameFlickerOpacity), 0.0f, 1.0f) : 1.0f;

    for (int32 X = X0; X < X1; ++X)
    {
        float U = (static_cast<float>(X) + 0.5f) / Width;
        float V = (static_cast<float>(Y) + 0.5f) / Height;
        U = bFlipH ? 1.0f - U : U;
        V = bFlipV ? 1.0f - V : V;
        if (bBarrel)
        {
            const float DX = U * 2.0f - 1.0f;
            const float DY = V * 2.0f - 1.0f;
            const float Bulge = 1.0f + Barrel * (DX * DX + DY * DY);
            U = DX * Bulge * 0.5f + 0.5f;
            V = DY * Bulge * 0.5f + 0.5f;
            // A bulge past the float range gives no number: that is off the glass too.
            if (!(U >= 0.0f && U < 1.0f && V >= 0.0f && V < 1.0f))
            {
                // Outside the curved glass: the dark bezel.
                OutRow[X - X0] = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
                continue;
            }
        }
        const float ScanY = V * Height;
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
            const int32 GX = static_cast<int32>(std::floor(PX - Origin.X));
            const int32 GY = static_cast<int32>(std::floor(PY - Origin.Y));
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
            // Light, not paint: the bloom adds to what is there, a little stronger than the source.
            const FLinearColor Bloom = Glow.SampleLinear(U, V);
            Color.R += Bloom.R * GlowGain;
            Color.G += Bloom.G * GlowGain;
            Color.B += Bloom.B * GlowGain;
        }
        if (bReverse)
        {
            Color.R = 1.0f - FMath::Clamp(Color.R, 0.0f, 1.0f);
            Color.G = 1.0f - FMath::Clamp(Color.G, 0.0f, 1.0f);
            Color.B = 1.0f - FMath::Clamp(Color.B, 0.0f, 1.0f);
        }
        if (bScanLines && Thickness > 0)
        {
            const int64 Line = static_cast<int64>(ScanY) % (static_cast<int64>(Gap) + Thickness);
            if (Line >= Gap)
            {
                Color.R *= ScanLineKeep;
                Color.G *= ScanLineKeep;
                Color.B *= ScanLineKeep;
            }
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
    const TPair<const TCHAR*, FMaterialRowKernel> Materials[] = {
        {RectanglesPath, &RectanglesKernel}, {CellsPath, &CellsKernel},           {OpacityMaskPath, &OpacityMaskKernel},
        {GlowPath, &GlowKernel},             {AfterimagePath, &AfterimageKernel}, {ScreenMasterPath, &ScreenMasterKernel},
    };
    for (const TPair<const TCHAR*, FMaterialRowKernel>& Entry : Materials)
    {
        if (FContentMount::FindRegisteredAsset(Entry.Key) == nullptr)
        {
            UMaterial::RegisterMaterial(Entry.Key, Entry.Value);
        }
    }
}
