// The master screen's fast kernel: the picture of the reference ScreenMasterKernel from the same
// per-draw values. What depends on the column alone (the flipped place on the glass, its barrel
// terms, the static noise's column hash) and on the row alone (jitter shifts, the unbent scan-line
// cover) is worked out once per draw or row; texels are read directly from float targets; the
// colour arithmetic runs on four channels at once.

#include "Rendering/Materials/QVColorVector.h"
#include "Rendering/Materials/QVFastCellInk.h"
#include "Rendering/Materials/QVFastCellKernels.h"
#include "Rendering/Materials/QVMaterialDraws.h"

using namespace QVMaterialDraws;
using QVColorVector::FColor4;

namespace
{
const FColor4 Clear = QVColorVector::Splat(0.0f);

/** A float texture read directly, clamped at its edges; Pixels null when it is not such a one. */
struct FDirectTexture
{
    explicit FDirectTexture(const FTextureSampler& InSampler) : Sampler(InSampler)
    {
        if (Sampler.GetAddressX() == TA_Clamp && Sampler.GetAddressY() == TA_Clamp)
        {
            Pixels = Sampler.GetFloatPixels();
        }
        SizeX = Sampler.GetSizeX();
        SizeY = Sampler.GetSizeY();
    }

    FColor4 At(int32 X, int32 Y) const
    {
        return QVColorVector::Load(Pixels[int64(FMath::Clamp(Y, 0, SizeY - 1)) * SizeX + FMath::Clamp(X, 0, SizeX - 1)]);
    }

    static int32 FloorToInt(float Value)
    {
        const int32 Truncated = static_cast<int32>(Value);
        return static_cast<float>(Truncated) > Value ? Truncated - 1 : Truncated;
    }

    /** FTextureSampler::SampleLinear. */
    FColor4 SampleLinear(float U, float V) const
    {
        if (Pixels == nullptr)
        {
            return QVColorVector::Load(Sampler.SampleLinear(U, V));
        }
        const float PX = U * static_cast<float>(SizeX) - 0.5f;
        const float PY = V * static_cast<float>(SizeY) - 0.5f;
        const int32 X0 = FloorToInt(PX);
        const int32 Y0 = FloorToInt(PY);
        const FColor4 FX = QVColorVector::Splat(PX - static_cast<float>(X0));
        const FColor4 FY = QVColorVector::Splat(PY - static_cast<float>(Y0));
        const FColor4 A = At(X0, Y0);
        const FColor4 B = At(X0 + 1, Y0);
        const FColor4 C = At(X0, Y0 + 1);
        const FColor4 D = At(X0 + 1, Y0 + 1);
        const FColor4 Top = A + (B - A) * FX;
        const FColor4 Bottom = C + (D - C) * FX;
        return Top + (Bottom - Top) * FY;
    }

    const FTextureSampler& Sampler;
    const FLinearColor* Pixels = nullptr;
    int32 SizeX = 0;
    int32 SizeY = 0;
};

struct FFastScreenMasterDraw : FScreenMasterDraw
{
    explicit FFastScreenMasterDraw(const FMaterialShadeContext& Context)
        : FScreenMasterDraw(Context), GlowTexture(Glow), AfterimageFGTexture(AfterimageFG), AfterimageBGTexture(AfterimageBG)
    {
        const int32 Columns = Context.TargetSizeX;
        bBentScanLines = bBarrel && bScanLines && Thickness > 0;
        ColumnU.SetNumUninitialized(Columns);
        ColumnDX.SetNumUninitialized(bBarrel ? Columns : 0);
        ColumnDX2.SetNumUninitialized(bBarrel ? Columns : 0);
        ColumnDX2Left.SetNumUninitialized(bBentScanLines ? Columns : 0);
        ColumnDX2Right.SetNumUninitialized(bBentScanLines ? Columns : 0);
        ColumnHash.SetNumUninitialized(bStatic ? Columns : 0);
        for (int32 X = 0; X < Columns; ++X)
        {
            const float CX = static_cast<float>(X) + 0.5f;
            const float U = FlippedU(CX / Width);
            ColumnU[X] = U;
            if (bBarrel)
            {
                ColumnDX[X] = U * 2.0f - 1.0f;
                ColumnDX2[X] = ColumnDX[X] * ColumnDX[X];
            }
            if (bBentScanLines)
            {
                ColumnDX2Left[X] = SquaredDX((CX - 0.5f) / Width);
                ColumnDX2Right[X] = SquaredDX((CX + 0.5f) / Width);
            }
            if (bStatic)
            {
                ColumnHash[X] = static_cast<uint32>(X / StaticScale) * 73856093u;
            }
        }
        // Jitter moves whole rows of the picture: one shift per row it can land on.
        RowShift.SetNumUninitialized(Context.TargetSizeY + 1);
        for (int32 Row = 0; Row < RowShift.Num(); ++Row)
        {
            RowShift[Row] = JitterShift(static_cast<float>(Row) + 0.5f);
        }
        bDirectAfterimage = AfterimageFGTexture.Pixels != nullptr && AfterimageBGTexture.Pixels != nullptr &&
                            AfterimageFGTexture.SizeX == AfterimageBGTexture.SizeX && AfterimageFGTexture.SizeY == AfterimageBGTexture.SizeY;
    }

    float FlippedU(float U) const { return bFlipH ? 1.0f - U : U; }
    float FlippedV(float V) const { return bFlipV ? 1.0f - V : V; }
    float SquaredDX(float U) const
    {
        const float DX = FlippedU(U) * 2.0f - 1.0f;
        return DX * DX;
    }
    /** The bent scan row (in target rows) of a point given by its barrel terms. */
    float ScanRow(float DX2, float DY, float DY2) const
    {
        const float Bulge = 1.0f + Barrel * (DX2 + DY2);
        return (DY * Bulge * 0.5f + 0.5f) * Height;
    }

    FDirectTexture GlowTexture;
    FDirectTexture AfterimageFGTexture;
    FDirectTexture AfterimageBGTexture;
    bool bDirectAfterimage = false;
    bool bBentScanLines = false;
    TArray<float> ColumnU;
    TArray<float> ColumnDX;
    TArray<float> ColumnDX2;
    TArray<float> ColumnDX2Left;
    TArray<float> ColumnDX2Right;
    TArray<uint32> ColumnHash;
    TArray<float> RowShift;
};

/** What the kernel needs of one target row. */
struct FMasterRow
{
    FMasterRow(const FFastScreenMasterDraw& Draw, int32 Y)
    {
        const float CY = static_cast<float>(Y) + 0.5f;
        V = Draw.FlippedV(CY / Draw.Height);
        DY = V * 2.0f - 1.0f;
        DY2 = DY * DY;
        if (Draw.bBentScanLines)
        {
            DYUp = Draw.FlippedV((CY - 0.5f) / Draw.Height) * 2.0f - 1.0f;
            DYDown = Draw.FlippedV((CY + 0.5f) / Draw.Height) * 2.0f - 1.0f;
        }
        if (Draw.bScanLines && Draw.Thickness > 0 && !Draw.bBarrel)
        {
            // Unbent, each pixel is one row: the cover is the row's.
            FlatCover = Draw.CoverOfRows(V * Draw.Height - 0.5, 1.0);
        }
        if (Draw.bStatic)
        {
            Hash = static_cast<uint32>(Y / Draw.StaticScale) * 19349663u ^ Draw.StaticFrame * 83492791u;
        }
    }

    float V = 0.0f;
    float DY = 0.0f;
    float DY2 = 0.0f;
    float DYUp = 0.0f;
    float DYDown = 0.0f;
    float FlatCover = 0.0f;
    uint32 Hash = 0;
};

/** The scan-line cover of pixel X of a bent row, as FScreenMasterDraw::ScanLineCover. */
float BentCover(const FFastScreenMasterDraw& Draw, const FMasterRow& Row, int32 X, float ScanV)
{
    const float Centre = ScanV * Draw.Height;
    const float DX2 = Draw.ColumnDX2[X];
    const double Down = std::fabs(Draw.ScanRow(DX2, Row.DYDown, Row.DYDown * Row.DYDown) - Draw.ScanRow(DX2, Row.DYUp, Row.DYUp * Row.DYUp));
    const double Across = std::fabs(Draw.ScanRow(Draw.ColumnDX2Right[X], Row.DY, Row.DY2) - Draw.ScanRow(Draw.ColumnDX2Left[X], Row.DY, Row.DY2));
    const double Reach = FMath::Max(Down + Across, 1.0);
    if (!FMath::IsFinite(Reach))
    {
        return 0.0f;
    }
    return Draw.CoverOfRows(Centre - Reach * 0.5, Reach);
}

void FastScreenMasterKernel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow)
{
    TSharedPtr<const FMaterialDrawData> Own;
    const FFastScreenMasterDraw& Draw = QVCellShading::DrawDataOf<FFastScreenMasterDraw>(Context, Own);
    const FMasterRow Row(Draw, Y);
    QVColorVector::FRowWriter Out(OutRow);
    const float Width = Draw.Width;
    const float Height = Draw.Height;
    const FColor4 Base = QVColorVector::Load(Draw.Base);
    const FColor4 Bezel = QVColorVector::Make(0.0f, 0.0f, 0.0f, 1.0f);
    const FVector2f Origin = Draw.GetOrigin();
    const bool bScanLines = Draw.bScanLines && Draw.Thickness > 0;
    const float ScanLineShade = 1.0f - Draw.ScanLineKeep;
    const FColor4 StaticColor = QVColorVector::Load(Draw.StaticColor);
    const FColor4 StaticMix = QVColorVector::Splat(Draw.StaticStrength * Draw.StaticColor.A);
    const FColor4 Flicker = QVColorVector::Splat(Draw.Flicker);
    const FDirectTexture& FG = Draw.AfterimageFGTexture;
    const FDirectTexture& BG = Draw.AfterimageBGTexture;

    QVFastCellInk::FInkRow Ink;
    int32 InkCellX = -1;
    int32 InkCellY = -1;
    float InkFracY = -1.0f;
    for (int32 X = X0; X < X1; ++X)
    {
        float U = Draw.ColumnU[X];
        float V = Row.V;
        if (Draw.bBarrel)
        {
            const float Bulge = 1.0f + Draw.Barrel * (Draw.ColumnDX2[X] + Row.DY2);
            U = Draw.ColumnDX[X] * Bulge * 0.5f + 0.5f;
            V = Row.DY * Bulge * 0.5f + 0.5f;
            // A bulge past the float range gives no number: that is off the glass too.
            if (!(U >= 0.0f && U < 1.0f && V >= 0.0f && V < 1.0f))
            {
                // Outside the curved glass: the dark bezel.
                Out.Put(X - X0, Bezel);
                continue;
            }
        }
        const float ScanV = V;
        // Positive roll moves the picture right and up.
        U = Draw.bRoll ? Frac(U - Draw.RollX) : U;
        V = Draw.bRoll ? Frac(V + Draw.RollY) : V;
        const float PX = U * Width;
        const float PY = V * Height;

        const int32 ShiftRow = static_cast<int32>(PY);
        const float Shift = ShiftRow >= 0 && ShiftRow < Draw.RowShift.Num() ? Draw.RowShift[ShiftRow]
                                                                           : Draw.JitterShift(static_cast<float>(ShiftRow) + 0.5f);
        FColor4 Background = Clear;
        FColor4 InkColor = Clear;
        int32 CellX = 0;
        int32 CellY = 0;
        float FracX = 0.0f;
        float FracY = 0.0f;
        if (Draw.Locate(PX - Shift, PY, CellX, CellY, FracX, FracY))
        {
            if (CellX != InkCellX || CellY != InkCellY || FracY != InkFracY)
            {
                Ink.Set(Draw.Cell(CellX, CellY), FracY);
                InkCellX = CellX;
                InkCellY = CellY;
                InkFracY = FracY;
            }
            Background = QVColorVector::Load(Ink.GetCell().Background);
            InkColor = Ink.HasInk() ? Ink.Ink(FracX) : Clear;
        }
        FColor4 Color = Base;
        if (Draw.bAfterimage)
        {
            const int32 GX = static_cast<int32>(Floor(PX - Origin.X));
            const int32 GY = static_cast<int32>(Floor(PY - Origin.Y));
            const bool bOnGrid = GX >= 0 && GY >= 0 && GX < BG.SizeX && GY < BG.SizeY;
            FColor4 Behind = Clear;
            FColor4 Before = Clear;
            if (bOnGrid)
            {
                const int64 Index = int64(GY) * BG.SizeX + GX;
                Behind = Draw.bDirectAfterimage ? QVColorVector::Load(BG.Pixels[Index]) : QVColorVector::Load(BG.Sampler.Texel(GX, GY));
                Before = Draw.bDirectAfterimage ? QVColorVector::Load(FG.Pixels[Index]) : QVColorVector::Load(FG.Sampler.Texel(GX, GY));
            }
            Color = QVColorVector::Over(Behind, Color);
            Color = QVColorVector::Over(Background, Color);
            Color = QVColorVector::Over(Before, Color);
            Color = QVColorVector::Over(InkColor, Color);
        }
        else
        {
            Color = QVColorVector::Over(InkColor, QVColorVector::Over(Background, Color));
        }
        // From here on only the colour channels count: the written alpha is 1.
        if (Draw.bGlow)
        {
            // Light, not paint: the bloom adds to what is there, at the glow's opacity.
            const FColor4 Bloom = Draw.GlowTexture.SampleLinear(U, V);
            Color = Color + Bloom * QVColorVector::Splat(QVColorVector::Alpha(Bloom) * GlowGain);
        }
        if (Draw.bReverse)
        {
            Color = QVColorVector::Splat(1.0f) - QVColorVector::Saturate(Color);
        }
        if (bScanLines)
        {
            const float Cover = Draw.bBarrel ? BentCover(Draw, Row, X, ScanV) : Row.FlatCover;
            Color = Color * QVColorVector::Splat(1.0f - ScanLineShade * Cover);
        }
        if (Draw.bStatic)
        {
            uint32 Hash = Draw.ColumnHash[X] ^ Row.Hash;
            Hash ^= Hash >> 13;
            Hash *= 0x5bd1e995u;
            Hash ^= Hash >> 15;
            const float Noise = static_cast<float>(Hash & 0xFFFF) / 65535.0f;
            Color = Color + (StaticColor * QVColorVector::Splat(Noise) - Color) * StaticMix;
        }
        Out.Put(X - X0, QVColorVector::WithAlpha(Color * Flicker, 1.0f));
    }
}
} // namespace

QVMaterialKernels::FKernels QVFastKernels::ScreenMaster()
{
    return {&FastScreenMasterKernel, &QVCellShading::PrepareDrawData<FFastScreenMasterDraw>};
}
