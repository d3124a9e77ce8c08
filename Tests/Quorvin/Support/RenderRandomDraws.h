#pragma once

// Random draws of the terminal's materials for the suites that compare shading paths: random
// cell parameters and textures (from fixed seeds) for each material, every switch flipped at
// random, shaded through a path's prepare step and row kernel, and the measures the comparisons use.

#include "Materials/MaterialShading.h"
#include "Rendering/QVMaterialKernels.h"
#include "TextureImage.h"

#include <cstring>
#include <random>

namespace QVRandomDraws
{
using QVMaterialKernels::EKind;

class FRandomDraw
{
public:
    explicit FRandomDraw(uint32 Seed) : Random(Seed) {}

    float Unit() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(Random); }
    int32 Range(int32 Min, int32 Max) { return std::uniform_int_distribution<int32>(Min, Max)(Random); }
    bool Chance(float P) { return Unit() < P; }
    FLinearColor Color() { return FLinearColor(Unit(), Unit(), Unit(), Chance(0.3f) ? 0.0f : Unit()); }

    /** A float image of random texels, 32-bit or (as render targets keep them) halves. */
    FTextureSampler FloatImage(int32 Width, int32 Height, TFunctionRef<FLinearColor()> Texel, bool bHalf = false)
    {
        // Sizes worked out from tiny targets may come to nothing: such an image is one texel.
        Width = FMath::Max(Width, 1);
        Height = FMath::Max(Height, 1);
        TSharedPtr<FTextureImage> Image =
            MakeShared<FTextureImage>(Width, Height, FLinearColor::Transparent, bHalf ? PF_FloatRGBA : PF_A32B32G32R32F);
        TArray<FLinearColor> Pixels;
        for (int32 Index = 0; Index < Width * Height; ++Index)
        {
            Pixels.Add(Texel());
        }
        Image->SetLinearPixels(Pixels);
        return FTextureSampler(Image, TF_Nearest, TA_Clamp, TA_Clamp);
    }

    /** An atlas page of random coverage, in bytes or floats. */
    FTextureSampler Page(int32 Width, int32 Height, bool bFloat)
    {
        if (bFloat)
        {
            return FloatImage(Width, Height, [this] { return Color(); });
        }
        TSharedPtr<FTextureImage> Image = MakeShared<FTextureImage>(Width, Height, PF_B8G8R8A8, Chance(0.5f));
        for (uint8& Byte : Image->Bytes)
        {
            Byte = static_cast<uint8>(Range(0, 255));
        }
        return FTextureSampler(Image, TF_Nearest, TA_Clamp, TA_Clamp);
    }

    std::mt19937 Random;
};

/** A draw of one material on a target of TargetX x TargetY pixels with random cell parameters. */
struct FDrawSetup
{
    FDrawSetup(uint32 Seed, int32 InTargetX, int32 InTargetY) : Rand(Seed), TargetX(InTargetX), TargetY(InTargetY) {}

    void Scalar(const TCHAR* Name, float Value) { Parameters.SetScalar(FName(Name), Value); }
    void Vector(const TCHAR* Name, const FLinearColor& Value) { Parameters.SetVector(FName(Name), Value); }
    void Texture(const TCHAR* Name, FTextureSampler Sampler) { Parameters.SetTexture(FName(Name), MoveTemp(Sampler)); }
    void Switch(const TCHAR* Name, float Chance) { Scalar(Name, Rand.Chance(Chance) ? 1.0f : 0.0f); }

    /**
     * The cell parameters: a grid of cells centred in (or larger than) the target, glyphs on two
     * atlas pages (bytes and floats), some coloured, some reaching off their page, some cells
     * without glyphs, rectangles as data or as a texture, and jitter now and then.
     */
    void CellParameters(int32 GridX, int32 GridY)
    {
        const int32 Columns = Rand.Range(3, 14);
        const int32 Rows = Rand.Range(2, 8);
        Scalar(TEXT("bAnyCells"), Rand.Chance(0.9f) ? 1.0f : 0.0f);
        Texture(TEXT("TermFGColorsTexture"), Rand.FloatImage(Columns, Rows, [this] { return Premultiplied(Rand.Color()); }));
        Texture(TEXT("TermBGColorsTexture"), Rand.FloatImage(Columns, Rows, [this] { return Premultiplied(Rand.Color()); }));
        Texture(TEXT("GlyphHeaderTexture"), Rand.FloatImage(Columns, Rows, [this] {
            const float Page = static_cast<float>(Rand.Range(0, 2)) / 255.0f;
            return FLinearColor(Page, Rand.Chance(0.15f) ? 1.0f : 0.0f, 0.0f, Rand.Chance(0.8f) ? 1.0f : 0.0f);
        }));
        Texture(TEXT("GlyphCoordsTexture"), Rand.FloatImage(Columns, Rows, [this] {
            return FLinearColor(static_cast<float>(Rand.Range(-2, 40)), static_cast<float>(Rand.Range(-2, 30)),
                                static_cast<float>(Rand.Range(1, 12)), static_cast<float>(Rand.Range(1, 16)));
        }));
        Texture(TEXT("FontAtlasTexture_0"), Rand.Page(48, 40, false));
        Texture(TEXT("FontAtlasTexture_1"), Rand.Page(48, 40, true));
        Vector(TEXT("TermSize"), FLinearColor(static_cast<float>(Columns), static_cast<float>(Rows), 0.0f));
        Vector(TEXT("ScreenSize"), FLinearColor(static_cast<float>(GridX), static_cast<float>(GridY), 0.0f));
        Vector(TEXT("RenderSize"), FLinearColor(static_cast<float>(TargetX), static_cast<float>(TargetY), 0.0f));
        Switch(TEXT("bAnyRectangles"), 0.5f);
        Switch(TEXT("bTextureRectangles"), 0.5f);
        Texture(TEXT("RectanglesTexture"), Rand.FloatImage(Columns, Rows, [this] { return Premultiplied(Rand.Color()); }));
        Texture(TEXT("RectangleCoords"), Rand.FloatImage(2, 2, [this] {
            return FLinearColor(static_cast<float>(Rand.Range(0, 4)), static_cast<float>(Rand.Range(0, 3)),
                                static_cast<float>(Rand.Range(2, 14)), static_cast<float>(Rand.Range(1, 8)));
        }));
        Texture(TEXT("RectangleColors"), Rand.FloatImage(2, 2, [this] { return Rand.Color(); }));
        Scalar(TEXT("NumRectangles"), static_cast<float>(Rand.Range(0, 4)));
        Switch(TEXT("bEnableJitter"), 0.5f);
        Scalar(TEXT("JitterSpeed"), Rand.Unit() * 40.0f);
        Scalar(TEXT("JitterAmplitude"), Rand.Unit() * 300.0f);
        Scalar(TEXT("JitterPeriod"), 2.0f + Rand.Unit() * 30.0f);
    }

    /** A render target's texture of the target's size (or another size now and then), in floats or halves. */
    FTextureSampler TargetTexture(float ChanceOfOtherSize = 0.0f)
    {
        const bool bOther = Rand.Chance(ChanceOfOtherSize);
        const bool bHalf = Rand.Chance(0.5f);
        return Rand.FloatImage(
            bOther ? TargetX / 2 + 1 : TargetX, bOther ? TargetY + 3 : TargetY, [this] { return Premultiplied(Rand.Color()); }, bHalf);
    }

    /** A context of this draw, prepared by Kernels' prepare step. */
    FMaterialShadeContext Prepared(const QVMaterialKernels::FKernels& Kernels) const
    {
        FMaterialShadeContext Context;
        Context.Parameters = &Parameters;
        Context.TargetSizeX = TargetX;
        Context.TargetSizeY = TargetY;
        Context.TileSizeX = TargetX;
        Context.TileSizeY = TargetY;
        PrepareMaterialDraw(Context, Kernels.Prepare);
        return Context;
    }

    /** Every row through Kernels' prepare step and row kernel, as the canvas draws it. */
    TArray<FLinearColor> Shade(const QVMaterialKernels::FKernels& Kernels) const { return ShadeRows<FLinearColor>(Kernels, Kernels.Kernel); }

    /** Every row through Kernels' half row kernel (which must exist), as the canvas draws a half target. */
    TArray<FFloat16Color> ShadeHalves(const QVMaterialKernels::FKernels& Kernels) const
    {
        return ShadeRows<FFloat16Color>(Kernels, Kernels.HalfKernel);
    }

    template <typename FPixel, typename FKernel>
    TArray<FPixel> ShadeRows(const QVMaterialKernels::FKernels& Kernels, FKernel Kernel) const
    {
        const FMaterialShadeContext Context = Prepared(Kernels);
        TArray<FPixel> Pixels;
        Pixels.SetNumZeroed(TargetX * TargetY);
        for (int32 Y = 0; Y < TargetY; ++Y)
        {
            Kernel(Context, Y, 0, TargetX, Pixels.GetData() + int64(Y) * TargetX);
        }
        return Pixels;
    }

    static FLinearColor Premultiplied(const FLinearColor& C) { return FLinearColor(C.R * C.A, C.G * C.A, C.B * C.A, C.A); }

    FRandomDraw Rand;
    int32 TargetX;
    int32 TargetY;
    FMaterialParameterSnapshot Parameters;
};

/**
 * The largest channel difference between a picture and the expected one (infinity when their
 * sizes differ); with bRelative, relative to the expected value where that is above 1.
 */
float MaxDifference(const TArray<FLinearColor>& Expected, const TArray<FLinearColor>& Actual, int32& OutWorst, bool bRelative = false);
/** How many different colours a picture holds, up to 9: a flat picture would prove little. */
int32 CountColours(const TArray<FLinearColor>& Pixels);
/** Whether two pictures hold the very same bits. */
template <typename FPixel>
bool SameBits(const TArray<FPixel>& A, const TArray<FPixel>& B)
{
    return A.Num() == B.Num() && std::memcmp(A.GetData(), B.GetData(), A.Num() * sizeof(FPixel)) == 0;
}
/** Random parameters of one material's draw, every switch of it flipped at random. */
void MaterialParameters(EKind Kind, FDrawSetup& Draw);
/** A random draw of Kind's material from Seed: a target of 20..90 x 12..60 pixels and its parameters. */
FDrawSetup RandomDraw(EKind Kind, uint32 Seed);
/**
 * How many pixels of two pictures of one size differ by more than Tolerance in some channel, with
 * the largest difference and the index of its pixel.
 */
int32 CountDifferent(const TArray<FLinearColor>& A, const TArray<FLinearColor>& B, float Tolerance, float& OutWorst, int32& OutWorstIndex);
const TCHAR* KindName(EKind Kind);
/** A master screen draw from Seed with every effect on, bent by Barrel, with the given scan lines. */
FDrawSetup MasterScreenWithEveryEffect(uint32 Seed, int32 Width, int32 Height, float Barrel, float Gap, float Thickness);
/** The fast kernels of Kind of a build (1: the baseline, on a CPU whose fast path is the AVX2 one). */
QVMaterialKernels::FKernels FastOfBuild(EKind Kind, int32 Build);
/**
 * Every row of Draw in two pieces cut at a whole span of the master screen's kernel (256 pixels,
 * or before the last pixel of a narrower target): grouped as a whole row is where the target is
 * wider than the span, but no piece is a whole row, so nothing kept for whole rows is read.
 */
TArray<FLinearColor> ShadeInTwoPieces(const FDrawSetup& Draw, const QVMaterialKernels::FKernels& Kernels);
} // namespace QVRandomDraws
