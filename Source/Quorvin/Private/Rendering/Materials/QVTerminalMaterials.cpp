// The terminal's six materials as CPU row kernels: rectangles, cells, the cells' opacity mask,
// a separable Gaussian glow, the fading afterimage and the master screen that composes the cells
// with every screen effect. Colours in the render targets are premultiplied and linear.

#include "Rendering/QVTerminalMaterials.h"

#include "Engine/AssetLoading.h"
#include "Materials/Material.h"
#include "Rendering/Materials/QVCellShading.h"
#include "Rendering/Materials/QVMaterialDraws.h"
#include "Rendering/Materials/QVTerminalShaders.h"
#include "Rendering/QVMaterialKernels.h"
#include "TextureImage.h"

#include <algorithm>
#include <cmath>
#include <iterator>

using namespace QVCellShading;
using namespace QVMaterialDraws;

// The asset paths the six materials are registered under. Get recognises its cached entries by
// these very pointers.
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
// The glow names repeat those in QVMaterialDraws.cpp, which sit in that file's own unnamed
// namespace. Both sets must spell the same parameters, or the reference glow would read other
// values than FGlowDraw.
const FName NameNumRectangles(TEXT("NumRectangles"));
const FName NameRectangleCoords(TEXT("RectangleCoords"));
const FName NameRectangleColors(TEXT("RectangleColors"));
const FName NameBlurSource(TEXT("GaussianBlurScreenTexture"));
const FName NameOpacity(TEXT("Opacity"));
const FName NameOpacityBoost(TEXT("OpacityBoost"));
const FName NameHorizontal(TEXT("bHorizontal"));

// Walks target points through the cell grid, finding the jitter shift once per target row.
class FPointCells
{
public:
    // Holds a reference to the grid, so it must not outlive the draw data it was made from.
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
        // ShiftRow starts at -1, which no point with PY ≥ 0 truncates to, so the first call always
        // computes a shift. Later calls reuse it while the point stays on the same target row.
        // Roll or barrel can move PY to another row, and then the shift is computed again.
        if (Row != ShiftRow)
        {
            ShiftRow = Row;
            // Taken at the row's centre, so every pixel of the row gets the same shift. The point
            // is moved left by it before the lookup.
            Shift = Grid.JitterShift(static_cast<float>(Row) + 0.5f);
        }
        // A point off the grid gets transparent background and ink, so compositing it leaves what
        // lies beneath unchanged.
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
    // No Prepare step for this material, so its parameters are read on every call. The count is
    // truncated from a float scalar.
    const int32 Num = static_cast<int32>(Context.GetScalar(NameNumRectangles));
    for (int32 X = X0; X < X1; ++X)
    {
        // OutRow starts at X0, so pixel X goes to index X − X0, as in every kernel here.
        OutRow[X - X0] = CompositeRectangles(Coords, Colors, Num, X, Y);
    }
}

// Cells: each cell's background with its glyph's ink over it.
void CellsKernel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow)
{
    // Own is handed to DrawDataOf. Declared here, whatever it holds lives until the kernel
    // returns.
    TSharedPtr<const FMaterialDrawData> Own;
    ForEachCellPixel(DrawDataOf<FCellGrid>(Context, Own), Y, X0, X1,
                     [&](int32 X, const FLinearColor& Background, const FLinearColor& Ink) { OutRow[X - X0] = Over(Ink, Background); });
}

void OpacityMaskKernel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow)
{
    TSharedPtr<const FMaterialDrawData> Own;
    const FOpacityMaskDraw& Draw = DrawDataOf<FOpacityMaskDraw>(Context, Own);
    if (Draw.bUsePreRendered)
    {
        const FTextureSampler& PreRendered = Draw.PreRendered;
        const FLinearColor* Pixels = PreRendered.GetFloatPixels();
        // A direct read needs float pixels, row Y on the image, and the whole span within its
        // width. Otherwise each pixel goes through Texel.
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
    // Grid is not null here: the constructor builds it whenever bUsePreRendered is false.
    ForEachCellPixel(*Draw.Grid, Y, X0, X1,
                     [&](int32 X, const FLinearColor& Background, const FLinearColor& Ink) { OutRow[X - X0] = Mask(Over(Ink, Background)); });
}

void GlowKernel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow)
{
    const FTextureSampler& Source = Context.GetTexture(NameBlurSource);
    const FTextureImage* Image = Source.GetImage();
    // Same acceptance rule as FGlowDraw: without a float image of at least one texel the row is
    // transparent.
    if (Image == nullptr || !Image->IsFloat() || Image->SizeX < 1 || Image->SizeY < 1)
    {
        for (int32 X = X0; X < X1; ++X)
        {
            OutRow[X - X0] = FLinearColor::Transparent;
        }
        return;
    }
    const bool bHorizontal = Flag(Context, NameHorizontal);
    // The same sum and clamp as FGlowDraw's Opacity, so both paths write the same alpha.
    const float Opacity =
        FMath::Clamp(FiniteOrZero(Context.GetScalar(NameOpacity) + Context.GetScalar(NameOpacityBoost)), 0.0f, MaxGlowOpacity);
    const float* Weights = GlowWeights();
    // The source may be smaller or larger than the target: sample it at the target's place,
    // clamped at its edges.
    const int32 SW = Image->SizeX;
    const int32 SH = Image->SizeY;
    // E.g. a 480-wide source under a 960-wide target gives 0.5. Target column 10 then samples
    // source column floor(10.5 × 0.5) = 5.
    const float ScaleX = static_cast<float>(SW) / Context.TargetSizeX;
    const float ScaleY = static_cast<float>(SH) / Context.TargetSizeY;
    const int32 SY = FMath::Clamp(static_cast<int32>((Y + 0.5f) * ScaleY), 0, SH - 1);
    // The source rows within the blur's reach of row SY, whole (half rows converted).
    TArray<FLinearColor> Copies[2 * GlowRadius + 1];
    const FLinearColor* SourceRows[2 * GlowRadius + 1];
    for (int32 Offset = -GlowRadius; Offset <= GlowRadius; ++Offset)
    {
        // Edge rows repeat: with SY = 1, offsets -5..-2 all read row 0.
        SourceRows[Offset + GlowRadius] = FloatRowSpan(*Image, FMath::Clamp(SY + Offset, 0, SH - 1), 0, SW, Copies[Offset + GlowRadius]);
    }
    if (SW == Context.TargetSizeX && SH == Context.TargetSizeY)
    {
        // The usual case, a source of the target's size: plain runs of texels, clamped only
        // within the radius of the edges.
        const int32 Last = SW - 1;
        // Centre tap plus symmetric pairs times the shared weights. Alpha is not blurred but set
        // to Opacity, so each pass writes the glow's opacity once.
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
            const FLinearColor* Row = SourceRows[GlowRadius];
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
        const FLinearColor* const* Rows = SourceRows;
        // No clamp is needed here: SourceRows already repeats the edge rows.
        auto Vertical = [Rows](int32 X, int32 Offset) { return Rows[Offset + GlowRadius][X]; };
        for (int32 X = X0; X < X1; ++X)
        {
            Blur(Vertical, X);
        }
        return;
    }
    // Rows are SY + Offset for offsets within the blur's reach, clamped to the source.
    auto At = [&](int32 SX, int32 Row) {
        // Clamping the row first and then subtracting SY finds the slot that holds that same
        // clamped row. E.g. SY 2, row −3 clamps to 0 and maps to slot 3, which holds row clamp(0)
        // = 0.
        return SourceRows[FMath::Clamp(Row, 0, SH - 1) - SY + GlowRadius][FMath::Clamp(SX, 0, SW - 1)];
    };
    for (int32 X = X0; X < X1; ++X)
    {
        // Not clamped here; At clamps both coordinates.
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

void AfterimageKernel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow)
{
    TSharedPtr<const FMaterialDrawData> Own;
    const FAfterimageDraw& Draw = DrawDataOf<FAfterimageDraw>(Context, Own);
    // Reused by every call on the same thread, so converting half rows does not allocate per row.
    // PreviousRow may point into it.
    thread_local TArray<FLinearColor> Scratch;
    const FLinearColor* PreviousRow = Draw.PreviousRow(Y, X0, X1, Scratch);
    // Without a direct row, each pixel is sampled through the sampler.
    auto Old = [&](int32 X) { return PreviousRow != nullptr ? PreviousRow[X - X0] : Draw.Previous.Texel(X, Y); };
    // The first draw takes over the given afterimage when it matches the target's size, else
    // starts transparent.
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
        // The layer as it is now: the ink or the background, scaled by OpacityMod.
        const FLinearColor Now = (bForeground ? Ink : Background) * OpacityMod;
        FLinearColor Faded = FLinearColor::Transparent;
        if (bBlank)
        {
            const FLinearColor Previous = Old(X);
            // Alpha drops by Fade and the colour shrinks in proportion, keeping it premultiplied:
            // alpha 0.8 with Fade 0.1 gives factor 0.7 / 0.8 = 0.875. The test keeps the division
            // away from zero, since Fade is never negative.
            if (Previous.A > Fade)
            {
                Faded = Previous * ((Previous.A - Fade) / Previous.A);
            }
        }
        // The stronger alpha wins; a tie keeps the present layer.
        OutRow[X - X0] = Now.A >= Faded.A ? Now : Faded;
    });
}

void ScreenMasterKernel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow)
{
    TSharedPtr<const FMaterialDrawData> Own;
    const FScreenMasterDraw& Draw = DrawDataOf<FScreenMasterDraw>(Context, Own);
    // One walker per call, so the jitter shift is cached for this kernel call only.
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
        // The pixel's centre in 0..1 on both axes.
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
        // Taken before roll, so the scan lines stay fixed on the glass while the picture rolls
        // under them.
        const float ScanV = V;
        // Positive roll moves the picture right and up.
        U = bRoll ? Frac(U - RollX) : U;
        V = bRoll ? Frac(V + RollY) : V;
        const float PX = U * Width;
        const float PY = V * Height;

        FLinearColor Background;
        FLinearColor Ink;
        Row.Shade(PX, PY, Background, Ink);
        // Layers from back to front: base colour, background afterimage, cell background,
        // foreground afterimage, ink.
        FLinearColor Color = Base;
        if (bAfterimage)
        {
            // The afterimage textures are in grid space, offset by the grid's origin. Floor rather
            // than truncation sends a point at −0.5 to −1, off the grid, instead of onto column 0.
            const int32 GX = static_cast<int32>(Floor(PX - Origin.X));
            const int32 GY = static_cast<int32>(Floor(PY - Origin.Y));
            // Both afterimage textures are bounded by AfterimageBG's size.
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
            // The glow pass stored its opacity in alpha. At opacity 1 the bloom adds 1.5 times its
            // light.
            const float Strength = Bloom.A * GlowGain;
            Color.R += Bloom.R * Strength;
            Color.G += Bloom.G * Strength;
            Color.B += Bloom.B * Strength;
        }
        if (bReverse)
        {
            // Clamped before inverting, so an overbright glow turns to 0 rather than to a negative
            // value.
            Color.R = 1.0f - FMath::Clamp(Color.R, 0.0f, 1.0f);
            Color.G = 1.0f - FMath::Clamp(Color.G, 0.0f, 1.0f);
            Color.B = 1.0f - FMath::Clamp(Color.B, 0.0f, 1.0f);
        }
        if (bScanLines && Thickness > 0)
        {
            // With opacity 0.3, ScanLineKeep is 0.7: a fully covered pixel keeps 0.7 and a
            // half-covered one keeps 0.85.
            const float Keep = 1.0f - (1.0f - ScanLineKeep) * Draw.ScanLineCover(X, Y, ScanV);
            Color.R *= Keep;
            Color.G *= Keep;
            Color.B *= Keep;
        }
        if (bStatic)
        {
            // Pixels in the same StaticScale block share a hash. The low 16 bits become noise in
            // 0..1.
            const uint32 Hash = NoiseHash(static_cast<uint32>(X / StaticScale), static_cast<uint32>(Y / StaticScale), StaticFrame);
            const float Noise = static_cast<float>(Hash & 0xFFFF) / 65535.0f;
            // Blends toward StaticColor × Noise, at StaticStrength times the static colour's
            // alpha.
            const float Mix = StaticStrength * StaticColor.A;
            Color.R += (StaticColor.R * Noise - Color.R) * Mix;
            Color.G += (StaticColor.G * Noise - Color.G) * Mix;
            Color.B += (StaticColor.B * Noise - Color.B) * Mix;
        }
        // The screen is always written opaque; flicker scales only the colour.
        OutRow[X - X0] = FLinearColor(Color.R * Flicker, Color.G * Flicker, Color.B * Flicker, 1.0f);
    }
}
} // namespace

QVMaterialKernels::FKernels QVMaterialKernels::Reference(EKind Kind)
{
    switch (Kind)
    {
    // Rectangles and Glow have no Prepare step and read their parameters on each call. Other kinds
    // get an empty result.
    case EKind::Rectangles: return {&RectanglesKernel, nullptr};
    case EKind::Cells: return {&CellsKernel, &PrepareDrawData<FCellGrid>};
    case EKind::OpacityMask: return {&OpacityMaskKernel, &PrepareDrawData<FOpacityMaskDraw>};
    case EKind::Glow: return {&GlowKernel, nullptr};
    case EKind::Afterimage: return {&AfterimageKernel, &PrepareDrawData<FAfterimageDraw>};
    case EKind::ScreenMaster: return {&ScreenMasterKernel, &PrepareDrawData<FScreenMasterDraw>};
    default: return {};
    }
}

namespace
{
using QVMaterialKernels::EKind;

struct FMaterialEntry
{
    const TCHAR* Path;
    EKind Kind;
    // The GPU version of the material, for a GPU backend (the CPU kernels stay the fallback); null
    // when its shader files cannot be read.
    const FMaterialShaderSource* (*Shader)();
};

// The order of entries also indexes Get's per-thread cache.
const FMaterialEntry MaterialEntries[] = {
    {QVTerminalMaterials::RectanglesPath, EKind::Rectangles, &QVTerminalShaders::Rectangles},
    {QVTerminalMaterials::CellsPath, EKind::Cells, &QVTerminalShaders::Cells},
    {QVTerminalMaterials::OpacityMaskPath, EKind::OpacityMask, &QVTerminalShaders::OpacityMask},
    {QVTerminalMaterials::GlowPath, EKind::Glow, &QVTerminalShaders::Glow},
    {QVTerminalMaterials::AfterimagePath, EKind::Afterimage, &QVTerminalShaders::Afterimage},
    {QVTerminalMaterials::ScreenMasterPath, EKind::ScreenMaster, &QVTerminalShaders::ScreenMaster},
};

// Read by Selected whenever kernels are handed to materials; changed only by UseReferenceKernels.
bool bUseReferenceKernels = false;

QVMaterialKernels::FKernels Selected(EKind Kind)
{
    return bUseReferenceKernels ? QVMaterialKernels::Reference(Kind) : QVMaterialKernels::Fast(Kind);
}
} // namespace

void QVTerminalMaterials::EnsureRegistered()
{
    for (const FMaterialEntry& Entry : MaterialEntries)
    {
        // Only paths not yet registered are registered. Materials that already exist keep their
        // kernels until UseReferenceKernels rewrites them.
        if (FContentMount::FindRegisteredAsset(Entry.Path) == nullptr)
        {
            const QVMaterialKernels::FKernels Kernels = Selected(Entry.Kind);
            // The half and pair kernels and the shader are set only when registration returns a
            // material.
            if (UMaterial* Material = UMaterial::RegisterMaterial(Entry.Path, Kernels.Kernel, Kernels.Prepare))
            {
                Material->HalfKernel = Kernels.HalfKernel;
                Material->PairedHalfKernel = Kernels.PairedHalfKernel;
                Material->PreparePair = Kernels.PreparePair;
                Material->Shader = Entry.Shader();
            }
        }
    }
}

UMaterial* QVTerminalMaterials::Get(const TCHAR* Path)
{
    // The last material found for each entry and the content mount's serial it was found under,
    // per thread: chains may be processed on more than one thread.
    thread_local uint64 FoundSerial = 0;
    thread_local UMaterial* Found[std::size(MaterialEntries)] = {};
    size_t Index = 0;
    // Paths are compared by pointer, not by text. A caller passing another string with the same
    // text finds no entry and loads the material on every call.
    while (Index < std::size(MaterialEntries) && MaterialEntries[Index].Path != Path)
    {
        ++Index;
    }
    // A hit needs the current serial and a material found before. A null result is looked up again
    // on the next call.
    if (Index < std::size(MaterialEntries) && FoundSerial == FContentMount::GetAssetsSerial() && Found[Index] != nullptr)
    {
        return Found[Index];
    }
    // Registers any of the six materials that are missing, so the load below can find them.
    EnsureRegistered();
    // The serial is read before the lookup: a path that comes to serve something else after it
    // moves the serial past this one, so what is found is looked up again next time instead of
    // being kept under the newer serial.
    const uint64 Serial = FContentMount::GetAssetsSerial();
    UMaterial* Material = LoadObject<UMaterial>(nullptr, Path);
    if (Index < std::size(MaterialEntries))
    {
        // A new serial drops every entry this thread cached, so nothing found under an older
        // serial is returned.
        if (Serial != FoundSerial)
        {
            std::fill(std::begin(Found), std::end(Found), nullptr);
            FoundSerial = Serial;
        }
        Found[Index] = Material;
    }
    // A path outside the table is loaded on every call and never cached.
    return Material;
}

void QVTerminalMaterials::UseReferenceKernels(bool bReference)
{
    // Later registrations pick kernels by this flag. Materials already registered are rewritten in
    // the loop below.
    bUseReferenceKernels = bReference;
    EnsureRegistered();
    for (const FMaterialEntry& Entry : MaterialEntries)
    {
        // Paths that are not registered materials are skipped. The GPU shader of each material is
        // left as it is.
        if (UMaterial* Material = Cast<UMaterial>(FContentMount::FindRegisteredAsset(Entry.Path)))
        {
            const QVMaterialKernels::FKernels Kernels = Selected(Entry.Kind);
            Material->Kernel = Kernels.Kernel;
            Material->Prepare = Kernels.Prepare;
            Material->HalfKernel = Kernels.HalfKernel;
            Material->PairedHalfKernel = Kernels.PairedHalfKernel;
            Material->PreparePair = Kernels.PreparePair;
        }
    }
}
