#include "SlateRasterizer.h"

#include "Async/ParallelFor.h"
#include "HAL/PlatformCPUFeatures.h"
#include "HAL/PlatformMemory.h"
#include "Engine/Texture.h"
#include "Materials/Material.h"
#include "Materials/MaterialInterface.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#if PLATFORM_CPU_X86_TARGETS && defined(__SSE2__)
#include <immintrin.h>
#define QV_SLATE_SSE2 1
#else
#define QV_SLATE_SSE2 0
#endif

#if QV_SLATE_SSE2
namespace
{
/** A colour's alpha lane. */
float AlphaOf(__m128 Colour)
{
    return _mm_cvtss_f32(_mm_shuffle_ps(Colour, Colour, _MM_SHUFFLE(3, 3, 3, 3)));
}

/** Colour's red, green and blue with Alpha's alpha. */
__m128 WithAlphaOf(__m128 Colour, __m128 Alpha)
{
    const __m128 ColourLanes = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    return _mm_or_ps(_mm_and_ps(ColourLanes, Colour), _mm_andnot_ps(ColourLanes, Alpha));
}
} // namespace
#endif

namespace
{
/** First and one-past-last pixel whose centre lies in [Start, Start + Length). */
void PixelSpan(double Start, double Length, int32 Limit, int32& OutFirst, int32& OutEnd, int32& OutUnclippedFirst,
               int32& OutUnclippedEnd)
{
    // Far-away edges are brought near first, so the conversion to pixels stays in range.
    const double Far = 1.0e9;
    OutUnclippedFirst = static_cast<int32>(std::ceil(std::clamp(Start - 0.5, -Far, Far)));
    OutUnclippedEnd = static_cast<int32>(std::ceil(std::clamp(Start + Length - 0.5, -Far, Far)));
    OutFirst = std::max(OutUnclippedFirst, 0);
    OutEnd = std::min(OutUnclippedEnd, Limit);
}

bool IsDrawable(const FSlateDrawElement& Element)
{
    // Boxes with no area or with coordinates that are not numbers draw nothing.
    return !Element.Brush.IsResourceGone() && Element.Size.X > 0.0 && Element.Size.Y > 0.0 && !Element.Position.ContainsNaN() &&
           !Element.Size.ContainsNaN();
}

void Blend(FLinearColor& Dest, const FLinearColor& Source)
{
    if (Source.A >= 1.0f)
    {
        Dest = FLinearColor(Source.R, Source.G, Source.B, 1.0f);
        return;
    }
    const float A = std::clamp(Source.A, 0.0f, 1.0f);
    Dest.R = Source.R * A + Dest.R * (1.0f - A);
    Dest.G = Source.G * A + Dest.G * (1.0f - A);
    Dest.B = Source.B * A + Dest.B * (1.0f - A);
    Dest.A = A + Dest.A * (1.0f - A);
}

FLinearColor Modulate(const FLinearColor& A, const FLinearColor& B)
{
    return FLinearColor(A.R * B.R, A.G * B.G, A.B * B.B, A.A * B.A);
}

/** Whether pixel (X, Y) of a box lies in the frame a Border brush draws. */
bool InFrame(const FSlateDrawElement& Element, double PixelX, double PixelY)
{
    const FSlateBrush& Brush = Element.Brush;
    const double Left = Brush.Margin.Left * Brush.ImageSize.X * Element.Scale;
    const double Right = Brush.Margin.Right * Brush.ImageSize.X * Element.Scale;
    const double Top = Brush.Margin.Top * Brush.ImageSize.Y * Element.Scale;
    const double Bottom = Brush.Margin.Bottom * Brush.ImageSize.Y * Element.Scale;
    const double LocalX = PixelX - Element.Position.X;
    const double LocalY = PixelY - Element.Position.Y;
    return LocalX < Left || LocalY < Top || LocalX >= Element.Size.X - Right || LocalY >= Element.Size.Y - Bottom;
}

/** A material box's kernel, ready to shade rows of the image. */
struct FShader
{
    FMaterialParameterSnapshot Snapshot;
    FMaterialShadeContext Context;
    FMaterialRowKernel Kernel = nullptr;
};

/** False when the material cannot shade (no base material or no kernel). */
bool PrepareShader(UMaterialInterface& Material, const FSlateDrawElement& Element, int32 Width, int32 Height, FShader& Out)
{
    const UMaterial* Base = Material.GetMaterial();
    if (Base == nullptr || Base->Kernel == nullptr)
    {
        return false;
    }
    int32 X0, X1, UX0, UX1, Y0, Y1, UY0, UY1;
    PixelSpan(Element.Position.X, Element.Size.X, Width, X0, X1, UX0, UX1);
    PixelSpan(Element.Position.Y, Element.Size.Y, Height, Y0, Y1, UY0, UY1);
    Out.Kernel = Base->Kernel;
    Material.GatherParameters(Out.Snapshot);
    Out.Context.Parameters = &Out.Snapshot;
    Out.Context.TargetSizeX = Width;
    Out.Context.TargetSizeY = Height;
    Out.Context.TileX = UX0;
    Out.Context.TileY = UY0;
    Out.Context.TileSizeX = std::max(UX1 - UX0, 1);
    Out.Context.TileSizeY = std::max(UY1 - UY0, 1);
    PrepareMaterialDraw(Out.Context, Base->Prepare);
    return true;
}

/** Shades every pixel the box covers into Layer (rows in parallel). */
void FillLayer(const FShader& Shader, const FIntRect& Bounds, SlateRasterizer::FShadedLayer& Layer)
{
    Layer.Rect = Bounds;
    const int32 RowWidth = Bounds.Width();
    Layer.Pixels.SetNumUninitialized(RowWidth * Bounds.Height());
    FPlatformMemory::PrefaultForWrite(Layer.Pixels.GetData(), Layer.Pixels.Num() * sizeof(FLinearColor));
    ParallelFor(Bounds.Height(), [&](int32 RowIndex)
    {
        Shader.Kernel(Shader.Context, Bounds.Min.Y + RowIndex, Bounds.Min.X, Bounds.Max.X, Layer.Pixels.GetData() + int64(RowIndex) * RowWidth);
    });
    Layer.bValid = true;
}

/** A box made ready to draw its rows: what it reads, and the pixels of the region it covers. */
struct FPreparedBox
{
    const FSlateDrawElement* Element = nullptr;
    /** The pixels drawn: [X0, X1) x [Y0, Y1), the box's pixels inside the region. */
    int32 X0 = 0;
    int32 X1 = 0;
    int32 Y0 = 0;
    int32 Y1 = 0;
    const UTexture* Texture = nullptr;
    const UMaterialInterface* Material = nullptr;
    FTextureSampler Sampler;
    /** Shades rows when the material's colours are not kept (Shaded is null). */
    FShader Shader;
    const SlateRasterizer::FShadedLayer* Shaded = nullptr;
    /** A float image shown one texel per pixel: its texels, and the pixel of its first texel. */
    const FLinearColor* Texels = nullptr;
    const FFloat16Color* HalfTexels = nullptr;
    FIntPoint TexelOrigin = FIntPoint(0, 0);
    bool bFrameOnly = false;

    FPreparedBox() = default;
    // The shader's context points at its own parameters: a box stays where it was prepared.
    FPreparedBox(const FPreparedBox&) = delete;
    FPreparedBox& operator=(const FPreparedBox&) = delete;
};

/** The pixels of an Width x Height image whose centres lie in the box; empty when none. */
FIntRect BoundsOf(const FSlateDrawElement& Element, int32 Width, int32 Height)
{
    if (!IsDrawable(Element))
    {
        return FIntRect();
    }
    int32 X0, X1, UX0, UX1, Y0, Y1, UY0, UY1;
    PixelSpan(Element.Position.X, Element.Size.X, Width, X0, X1, UX0, UX1);
    PixelSpan(Element.Position.Y, Element.Size.Y, Height, Y0, Y1, UY0, UY1);
    if (X0 >= X1 || Y0 >= Y1)
    {
        return FIntRect();
    }
    return FIntRect(X0, Y0, X1, Y1);
}


/** False when the box draws nothing in Region; fills Layer first when it is kept but not valid. */
bool PrepareBox(const FSlateDrawElement& Element, int32 Width, int32 Height, const FIntRect& Region, SlateRasterizer::FShadedLayer* Layer,
                FPreparedBox& Out)
{
    const FIntRect Bounds = BoundsOf(Element, Width, Height);
    Out.Element = &Element;
    Out.X0 = std::max(Bounds.Min.X, Region.Min.X);
    Out.X1 = std::min(Bounds.Max.X, Region.Max.X);
    Out.Y0 = std::max(Bounds.Min.Y, Region.Min.Y);
    Out.Y1 = std::min(Bounds.Max.Y, Region.Max.Y);
    if (Bounds.IsEmpty() || Out.X0 >= Out.X1 || Out.Y0 >= Out.Y1)
    {
        return false;
    }

    UObject* Resource = Element.Brush.GetResourceObject();
    Out.Texture = Cast<UTexture>(Resource);
    UMaterialInterface* Material = Cast<UMaterialInterface>(Resource);
    Out.Material = Material;
    if (Out.Texture != nullptr)
    {
        Out.Sampler = Out.Texture->MakeSampler();
        if (!Out.Sampler.IsValid())
        {
            return false;
        }
    }
    if (Material != nullptr)
    {
        const bool bFromLayer = Layer != nullptr && Layer->bValid && Layer->Rect == Bounds;
        if (!bFromLayer)
        {
            if (!PrepareShader(*Material, Element, Width, Height, Out.Shader))
            {
                return false;
            }
            if (Layer != nullptr)
            {
                FillLayer(Out.Shader, Bounds, *Layer);
            }
        }
    }
    else if (Resource != nullptr && Out.Texture == nullptr)
    {
        // Nothing here knows how to draw other resources.
        return false;
    }
    Out.Shaded = Material != nullptr && Layer != nullptr && Layer->bValid ? Layer : nullptr;
    // A float image shown one texel per pixel, on whole pixels, is copied texel by texel: every
    // pixel centre is a texel centre, where sampling gives the texel itself.
    const FTextureSampler& Sampler = Out.Sampler;
    if (Out.Texture != nullptr && (Sampler.GetFloatPixels() != nullptr || Sampler.GetHalfPixels() != nullptr) &&
        Element.Size.X == Sampler.GetSizeX() &&
        Element.Size.Y == Sampler.GetSizeY() && Element.Position.X == std::floor(Element.Position.X) &&
        Element.Position.Y == std::floor(Element.Position.Y))
    {
        Out.Texels = Sampler.GetFloatPixels();
        Out.HalfTexels = Sampler.GetHalfPixels();
        Out.TexelOrigin = FIntPoint(static_cast<int32>(Element.Position.X), static_cast<int32>(Element.Position.Y));
    }
    Out.bFrameOnly = Element.Brush.DrawAs == ESlateBrushDrawType::Border;
    return true;
}

/** A row's worth of colours for one thread, kept between rows so a row allocates nothing. */
FLinearColor* ScratchRow(int32 Num)
{
    static thread_local TArray<FLinearColor> Scratch;
    if (Scratch.Num() < Num)
    {
        Scratch.SetNumUninitialized(Num);
    }
    return Scratch.GetData();
}

/** Blends Source[X - X0] (modulated by Tint) over Dest[X - DestX] for X in [X0, X1). */
void BlendRow(const FLinearColor* Source, const FLinearColor& InTint, int32 X0, int32 X1, FLinearColor* Dest, int32 DestX)
{
    FLinearColor* Out = Dest + (X0 - DestX);
    const int32 Num = X1 - X0;
#if QV_SLATE_SSE2
    // Blend and Modulate four channels at a time: the same products and sums, lane by lane.
    const __m128 Tint = _mm_loadu_ps(&InTint.R);
    const __m128 One = _mm_set1_ps(1.0f);
    for (int32 Index = 0; Index < Num; ++Index)
    {
        const __m128 Colour = _mm_mul_ps(_mm_loadu_ps(&Source[Index].R), Tint);
        const float SourceAlpha = AlphaOf(Colour);
        float* Pixel = &Out[Index].R;
        if (SourceAlpha >= 1.0f)
        {
            _mm_storeu_ps(Pixel, WithAlphaOf(Colour, One));
            continue;
        }
        const __m128 Alpha = _mm_set1_ps(std::clamp(SourceAlpha, 0.0f, 1.0f));
        // (R * A, G * A, B * A, A) + Dest * (1 - A).
        const __m128 Over = WithAlphaOf(_mm_mul_ps(Colour, Alpha), Alpha);
        _mm_storeu_ps(Pixel, _mm_add_ps(Over, _mm_mul_ps(_mm_loadu_ps(Pixel), _mm_sub_ps(One, Alpha))));
    }
#else
    const FLinearColor Tint = InTint;
    for (int32 Index = 0; Index < Num; ++Index)
    {
        Blend(Out[Index], Modulate(Source[Index], Tint));
    }
#endif
}

/**
 * Row Y's colours of a box that reads rows of colours (a material's, or a float image's shown
 * one texel per pixel), for its pixels X0 to X1; null for other boxes. A row made here lives in
 * this thread's scratch row, until the next one is made.
 */
const FLinearColor* SourceRow(const FPreparedBox& Box, int32 Y)
{
    const int32 X0 = Box.X0;
    const int32 X1 = Box.X1;
    if (Box.Shaded != nullptr)
    {
        const SlateRasterizer::FShadedLayer& Shaded = *Box.Shaded;
        return Shaded.Pixels.GetData() + int64(Y - Shaded.Rect.Min.Y) * Shaded.Rect.Width() + (X0 - Shaded.Rect.Min.X);
    }
    if (Box.Material != nullptr)
    {
        FLinearColor* Row = ScratchRow(X1 - X0);
        Box.Shader.Kernel(Box.Shader.Context, Y, X0, X1, Row);
        return Row;
    }
    if (Box.HalfTexels != nullptr)
    {
        // A half image's row, converted once: then read as a shaded row.
        FLinearColor* Row = ScratchRow(X1 - X0);
        ConvertFromFloat16Colors(Box.HalfTexels + int64(Y - Box.TexelOrigin.Y) * Box.Sampler.GetSizeX() + (X0 - Box.TexelOrigin.X), Row, X1 - X0);
        return Row;
    }
    if (Box.Texels != nullptr)
    {
        return Box.Texels + int64(Y - Box.TexelOrigin.Y) * Box.Sampler.GetSizeX() + (X0 - Box.TexelOrigin.X);
    }
    return nullptr;
}

/** Whether Box spans row Y of Region with a row of colours read as they are (kept or an image's). */
bool IsCoverCandidate(const FPreparedBox& Box, int32 Y, const FIntRect& Region)
{
    return Y >= Box.Y0 && Y < Box.Y1 && Box.X0 == Region.Min.X && Box.X1 == Region.Max.X && !Box.bFrameOnly &&
           (Box.Shaded != nullptr || Box.HalfTexels != nullptr || Box.Texels != nullptr);
}

/**
 * Whether Box covers row Y of Region with colours that are opaque once tinted, then drawn into
 * Dest (the region's row); false, drawing nothing, otherwise. An opaque colour replaces what is
 * under it, whatever that is. Only kept colours and images are looked at: a material's kernel
 * runs once a row.
 */
bool CoverRow(const FPreparedBox& Box, int32 Y, const FIntRect& Region, FLinearColor* Dest)
{
    if (!IsCoverCandidate(Box, Y, Region))
    {
        return false;
    }
    const FLinearColor* Source = SourceRow(Box, Y);
    const int32 Num = Box.X1 - Box.X0;
    // Written as it goes: when a pixel turns out not opaque, the row is drawn again from the
    // start by whatever is under it.
#if QV_SLATE_SSE2
    const __m128 Tint = _mm_loadu_ps(&Box.Element->Tint.R);
    const __m128 One = _mm_set1_ps(1.0f);
    for (int32 Index = 0; Index < Num; ++Index)
    {
        // The tinted colour as Modulate makes it; an alpha that is not a number is not opaque.
        const __m128 Colour = _mm_mul_ps(_mm_loadu_ps(&Source[Index].R), Tint);
        if (!(AlphaOf(Colour) >= 1.0f))
        {
            return false;
        }
        _mm_storeu_ps(&Dest[Index].R, WithAlphaOf(Colour, One));
    }
#else
    const FLinearColor Tint = Box.Element->Tint;
    for (int32 Index = 0; Index < Num; ++Index)
    {
        // The tinted alpha as Modulate makes it; not a number is not opaque.
        if (!(Source[Index].A * Tint.A >= 1.0f))
        {
            return false;
        }
        Dest[Index] = FLinearColor(Source[Index].R * Tint.R, Source[Index].G * Tint.G, Source[Index].B * Tint.B, 1.0f);
    }
#endif
    return true;
}

/**
 * Draws row Y of Box (nothing when the row is outside it) into Dest, whose first pixel is pixel
 * DestX of the row. With bWholeRows a box that reads a row of colours and fills its whole span
 * blends the row in one go; otherwise every box goes pixel by pixel, the plain way the fast one
 * is held to.
 */
void DrawRow(const FPreparedBox& Box, int32 Y, FLinearColor* Dest, int32 DestX, bool bWholeRows)
{
    if (Y < Box.Y0 || Y >= Box.Y1)
    {
        return;
    }
    const FSlateDrawElement& Element = *Box.Element;
    const int32 X0 = Box.X0;
    const int32 X1 = Box.X1;
    const FLinearColor* ShadedRow = SourceRow(Box, Y);
    if (bWholeRows && ShadedRow != nullptr && !Box.bFrameOnly)
    {
        BlendRow(ShadedRow, Element.Tint, X0, X1, Dest, DestX);
        return;
    }
    const double CentreY = Y + 0.5;
    const float V = static_cast<float>((CentreY - Element.Position.Y) / Element.Size.Y);
    for (int32 X = X0; X < X1; ++X)
    {
        const double CentreX = X + 0.5;
        if (Box.bFrameOnly && !InFrame(Element, CentreX, CentreY))
        {
            continue;
        }
        FLinearColor Source = Element.Tint;
        if (ShadedRow != nullptr)
        {
            Source = Modulate(ShadedRow[X - X0], Element.Tint);
        }
        else if (Box.Texture != nullptr)
        {
            const float U = static_cast<float>((CentreX - Element.Position.X) / Element.Size.X);
            Source = Modulate(Box.Sampler.Sample(U, V), Element.Tint);
        }
        Blend(Dest[X - DestX], Source);
    }
}
} // namespace

namespace SlateRasterizer
{
FIntRect PixelBounds(const FSlateDrawElement& Element, int32 Width, int32 Height)
{
    return BoundsOf(Element, Width, Height);
}
bool ShadeLayer(const FSlateDrawElement& Element, int32 Width, int32 Height, FShadedLayer& Layer)
{
    UMaterialInterface* Material = Cast<UMaterialInterface>(Element.Brush.GetResourceObject());
    const FIntRect Bounds = BoundsOf(Element, Width, Height);
    FShader Shader;
    if (Material == nullptr || Bounds.IsEmpty() || !PrepareShader(*Material, Element, Width, Height, Shader))
    {
        return false;
    }
    FillLayer(Shader, Bounds, Layer);
    return true;
}

void DrawElement(const FSlateDrawElement& Element, int32 Width, int32 Height, const FIntRect& Region, TArray<FLinearColor>& Pixels,
                 FShadedLayer* Layer)
{
    FPreparedBox Box;
    if (!PrepareBox(Element, Width, Height, Region, Layer, Box))
    {
        return;
    }
    // Rows are independent: each is drawn by one task of the pool.
    ParallelFor(Box.Y1 - Box.Y0, [&](int32 RowIndex)
    {
        const int32 Y = Box.Y0 + RowIndex;
        DrawRow(Box, Y, Pixels.GetData() + int64(Y) * Width, 0, false);
    });
}
} // namespace SlateRasterizer

namespace
{
#if QV_SLATE_SSE2
PLATFORM_TARGET_AVX2_BEGIN
/**
 * FSRGBEncoder's row encoding, two pixels at a time: the lookups gathered eight lanes at once.
 * BucketStart is read four bytes at a time, so it has three bytes to spare past its last bucket.
 */
void EncodeRowAVX2(const float* Thresholds, const uint8* BucketStart, int32 NumBuckets, const FLinearColor* Linear, int32 Num,
                   FColor* Out)
{
    const __m256 Zero = _mm256_setzero_ps();
    const __m256 One = _mm256_set1_ps(1.0f);
    const float Buckets = static_cast<float>(NumBuckets);
    const __m256 Scale = _mm256_setr_ps(Buckets, Buckets, Buckets, 255.999f, Buckets, Buckets, Buckets, 255.999f);
    const __m256i AlphaLanes = _mm256_setr_epi32(0, 0, 0, -1, 0, 0, 0, -1);
    const __m256i LowByte = _mm256_set1_epi32(0xFF);
    // Each pixel's R, G, B and A lanes' low bytes in FColor's order (B, G, R, A), at its start.
    const __m256i ToColour = _mm256_setr_epi8(8, 4, 0, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 8, 4, 0, 12, -1, -1, -1, -1, -1,
                                              -1, -1, -1, -1, -1, -1, -1);
    int32 Index = 0;
    for (; Index + 2 <= Num; Index += 2)
    {
        // As FSRGBEncoder::EncodePixel: clamped (a NaN to zero), colours to buckets, alpha to its byte.
        const __m256 Clamped = _mm256_min_ps(_mm256_max_ps(_mm256_loadu_ps(&Linear[Index].R), Zero), One);
        const __m256i Scaled = _mm256_cvttps_epi32(_mm256_mul_ps(Clamped, Scale));
        // (The alpha lanes look up a bucket too, harmlessly: their byte is below 256.)
        const __m256i Start = _mm256_and_si256(_mm256_i32gather_epi32(reinterpret_cast<const int*>(BucketStart), Scaled, 1), LowByte);
        const __m256 Next = _mm256_i32gather_ps(Thresholds + 1, Start, 4);
        // One step up where the next threshold is at or below the value (the mask is -1 there).
        const __m256i Bytes = _mm256_sub_epi32(Start, _mm256_castps_si256(_mm256_cmp_ps(Next, Clamped, _CMP_LE_OQ)));
        const __m256i Colours = _mm256_shuffle_epi8(_mm256_blendv_epi8(Bytes, Scaled, AlphaLanes), ToColour);
        // The two pixels' four bytes side by side, stored at once.
        const __m256i Both = _mm256_permutevar8x32_epi32(Colours, _mm256_setr_epi32(0, 4, 1, 1, 1, 1, 1, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(Out + Index), _mm256_castsi256_si128(Both));
    }
}
PLATFORM_TARGET_AVX2_END
#endif

/**
 * Linear channel to sRGB byte, as FLinearColor::ToFColor(true) rounds it, without a power per
 * channel: Thresholds[B] is the smallest linear value that encodes to B or more, so a byte is the
 * number of thresholds at or below the value.
 */
class FSRGBEncoder
{
public:
    FSRGBEncoder()
    {
        Thresholds[0] = -1.0f;
        for (int32 Byte = 1; Byte < 256; ++Byte)
        {
            // The encoded level where rounding reaches Byte, decoded back to linear.
            const double Encoded = (Byte - 0.5) / 255.0;
            const double Linear = Encoded <= 0.04045 ? Encoded / 12.92 : std::pow((Encoded + 0.055) / 1.055, 2.4);
            Thresholds[Byte] = static_cast<float>(Linear);
        }
        Thresholds[256] = std::numeric_limits<float>::infinity();
        for (int32 Bucket = 0; Bucket <= NumBuckets; ++Bucket)
        {
            const float Start = static_cast<float>(Bucket) / NumBuckets;
            BucketStart[Bucket] = static_cast<uint8>(std::upper_bound(Thresholds + 1, Thresholds + 256, Start) - Thresholds - 1);
        }
    }

    uint8 Encode(float Linear) const
    {
        // Without branches: below zero and not-a-number count as zero, one and above as one
        // (255: every threshold lies below one).
        float Clamped = Linear > 0.0f ? Linear : 0.0f;
        Clamped = Clamped < 1.0f ? Clamped : 1.0f;
        return FromBucket(static_cast<int32>(Clamped * NumBuckets), Clamped);
    }

    FColor EncodePixel(const FLinearColor& Pixel) const
    {
#if QV_SLATE_SSE2
        // The four channels clamped at once (max gives its second operand, zero, for a NaN),
        // the colours scaled to bucket indices and alpha to its byte.
        const __m128 Clamped = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(&Pixel.R), _mm_setzero_ps()), _mm_set1_ps(1.0f));
        const __m128 Scale = _mm_set_ps(255.999f, NumBuckets, NumBuckets, NumBuckets);
        alignas(16) int32 Index[4];
        alignas(16) float Value[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(Index), _mm_cvttps_epi32(_mm_mul_ps(Clamped, Scale)));
        _mm_store_ps(Value, Clamped);
        return FColor(FromBucket(Index[0], Value[0]), FromBucket(Index[1], Value[1]), FromBucket(Index[2], Value[2]),
                      static_cast<uint8>(Index[3]));
#else
        const float Alpha = std::clamp(Pixel.A, 0.0f, 1.0f);
        return FColor(Encode(Pixel.R), Encode(Pixel.G), Encode(Pixel.B), static_cast<uint8>(static_cast<int32>(Alpha * 255.999f)));
#endif
    }

    void EncodeRow(const FLinearColor* Linear, int32 Num, FColor* Out) const
    {
        int32 Done = 0;
#if QV_SLATE_SSE2
        if (FPlatformCPUFeatures::HasAVX2())
        {
            Done = Num & ~1;
            EncodeRowAVX2(Thresholds, BucketStart, NumBuckets, Linear, Done, Out);
        }
#endif
        for (int32 Index = Done; Index < Num; ++Index)
        {
            Out[Index] = EncodePixel(Linear[Index]);
        }
    }

private:
    static constexpr int32 NumBuckets = 8192;

    /** The byte of Clamped (in [0, 1]), whose bucket is Bucket. */
    uint8 FromBucket(int32 Bucket, float Clamped) const
    {
        // The bucket's first byte, then up past the threshold at or below the value if there is
        // one: a bucket spans less than half a byte of the curve (its steepest part, at the bottom,
        // climbs 12.92 * 255 bytes per unit of linear light: 0.41 bytes a bucket), so one is all
        // there can be. A bucket's index is exact: multiplying by a power of two rounds nothing.
        const int32 Byte = BucketStart[Bucket];
        return static_cast<uint8>(Byte + (Thresholds[Byte + 1] <= Clamped ? 1 : 0));
    }

    /** One past the last byte too (above every value), so a step up needs no bound check. */
    float Thresholds[257];
    /** Three bytes to spare past the last bucket, for reads of four bytes. */
    uint8 BucketStart[NumBuckets + 4] = {};
};

const FSRGBEncoder& GetEncoder()
{
    static const FSRGBEncoder Encoder;
    return Encoder;
}

/** The sRGB byte of every half value, as the encoder makes it of the half's float. */
class FHalfSRGBTable
{
public:
    FHalfSRGBTable()
    {
        // Every half, converted as a half image's rows are.
        TArray<FFloat16Color> Halves;
        Halves.SetNum(65536);
        for (int32 Half = 0; Half < 65536; ++Half)
        {
            Halves[Half].R.Encoded = static_cast<uint16>(Half);
        }
        TArray<FLinearColor> Floats;
        Floats.SetNumUninitialized(65536);
        ConvertFromFloat16Colors(Halves.GetData(), Floats.GetData(), 65536);
        for (int32 Half = 0; Half < 65536; ++Half)
        {
            Bytes[Half] = GetEncoder().Encode(Floats[Half].R);
        }
    }

    uint8 operator[](uint16 Half) const { return Bytes[Half]; }

private:
    uint8 Bytes[65536];
};

/**
 * Row Y of a half image shown one texel per pixel, untinted, when every texel of the row is
 * opaque (alpha one or more): straight to sRGB bytes in Out, a lookup a channel (with alpha one,
 * the texels replace whatever is under them, and times one they stay as they are). False,
 * writing nothing, when a texel is not opaque.
 */
bool EncodeOpaqueHalfRow(const FPreparedBox& Box, int32 Y, FColor* Out)
{
    static const FHalfSRGBTable Table;
    const FFloat16Color* Texels = Box.HalfTexels + int64(Y - Box.TexelOrigin.Y) * Box.Sampler.GetSizeX() + (Box.X0 - Box.TexelOrigin.X);
    const int32 Num = Box.X1 - Box.X0;
    for (int32 Index = 0; Index < Num; ++Index)
    {
        // One (0x3C00) up to infinity (0x7C00), positive: not a NaN, not below one.
        const uint16 Alpha = Texels[Index].A.Encoded;
        if (Alpha < 0x3C00 || Alpha > 0x7C00)
        {
            return false;
        }
    }
    for (int32 Index = 0; Index < Num; ++Index)
    {
        const FFloat16Color& Texel = Texels[Index];
        Out[Index] = FColor(Table[Texel.R.Encoded], Table[Texel.G.Encoded], Table[Texel.B.Encoded], 255);
    }
    return true;
}

void EncodeRow(const FLinearColor* Linear, int32 Num, FColor* Out)
{
    GetEncoder().EncodeRow(Linear, Num, Out);
}
} // namespace

void SlateRasterizer::Encode(const TArray<FLinearColor>& Linear, int32 Width, const FIntRect& Region, TArray<FColor>& Out)
{
    ParallelFor(Region.Height(), [&](int32 RowIndex)
    {
        const int64 Row = int64(Region.Min.Y + RowIndex) * Width + Region.Min.X;
        EncodeRow(Linear.GetData() + Row, Region.Width(), Out.GetData() + Row);
    });
}

void SlateRasterizer::PaintRegion(const TArray<FBoxToDraw>& Boxes, int32 Width, int32 Height, const FIntRect& Region,
                                  const FLinearColor& ClearColor, TArray<FColor>& Out)
{
    if (Region.Width() <= 0 || Region.Height() <= 0)
    {
        return;
    }
    // Prepared in place: a prepared box must not move.
    std::vector<FPreparedBox> Prepared(Boxes.Num());
    std::vector<const FPreparedBox*> Drawn;
    Drawn.reserve(Boxes.Num());
    for (int32 Index = 0; Index < Boxes.Num(); ++Index)
    {
        if (PrepareBox(*Boxes[Index].Element, Width, Height, Region, Boxes[Index].Layer, Prepared[Index]))
        {
            Drawn.push_back(&Prepared[Index]);
        }
    }
    // A row is cleared, drawn box by box and encoded while it is in the cache: the linear pixels
    // never go out to memory. Rows are independent: each is painted by one task of the pool.
    ParallelFor(Region.Height(), [&](int32 RowIndex)
    {
        const int32 Y = Region.Min.Y + RowIndex;
        static thread_local TArray<FLinearColor> LinearRow;
        LinearRow.SetNumUninitialized(Region.Width(), false);
        FLinearColor* Row = LinearRow.GetData();
        FColor* OutRow = Out.GetData() + int64(Y) * Width + Region.Min.X;
        // The boxes under one that covers the row with opaque colours are hidden there: they, and
        // the clear colour, are not drawn.
        size_t First = 0;
        bool bDrawnAbove = false;
        for (size_t Index = Drawn.size(); Index-- > 0;)
        {
            const FPreparedBox& Box = *Drawn[Index];
            if (!bDrawnAbove && Box.HalfTexels != nullptr && Box.Element->Tint == FLinearColor::White && IsCoverCandidate(Box, Y, Region) &&
                EncodeOpaqueHalfRow(Box, Y, OutRow))
            {
                // The top box, an untinted opaque half image: its texels are the row's bytes.
                return;
            }
            if (CoverRow(Box, Y, Region, Row))
            {
                First = Index + 1;
                break;
            }
            bDrawnAbove |= Y >= Box.Y0 && Y < Box.Y1;
        }
        if (First == 0)
        {
            std::fill(Row, Row + Region.Width(), ClearColor);
        }
        for (size_t Index = First; Index < Drawn.size(); ++Index)
        {
            DrawRow(*Drawn[Index], Y, Row, Region.Min.X, true);
        }
        EncodeRow(Row, Region.Width(), OutRow);
    });
}
