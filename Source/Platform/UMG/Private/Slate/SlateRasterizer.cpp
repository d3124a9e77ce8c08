#include "SlateRasterizer.h"

#include "Async/ParallelFor.h"
#include "HAL/PlatformMemory.h"
#include "Engine/Texture.h"
#include "Materials/Material.h"
#include "Materials/MaterialInterface.h"

#include <algorithm>
#include <cmath>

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
} // namespace

namespace SlateRasterizer
{
FIntRect PixelBounds(const FSlateDrawElement& Element, int32 Width, int32 Height)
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

bool ShadeLayer(const FSlateDrawElement& Element, int32 Width, int32 Height, FShadedLayer& Layer)
{
    UMaterialInterface* Material = Cast<UMaterialInterface>(Element.Brush.GetResourceObject());
    const FIntRect Bounds = PixelBounds(Element, Width, Height);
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
    const FIntRect Bounds = PixelBounds(Element, Width, Height);
    const int32 X0 = std::max(Bounds.Min.X, Region.Min.X);
    const int32 X1 = std::min(Bounds.Max.X, Region.Max.X);
    const int32 Y0 = std::max(Bounds.Min.Y, Region.Min.Y);
    const int32 Y1 = std::min(Bounds.Max.Y, Region.Max.Y);
    if (Bounds.IsEmpty() || X0 >= X1 || Y0 >= Y1)
    {
        return;
    }

    UObject* Resource = Element.Brush.GetResourceObject();
    const UTexture* Texture = Cast<UTexture>(Resource);
    UMaterialInterface* Material = Cast<UMaterialInterface>(Resource);
    FTextureSampler Sampler;
    if (Texture != nullptr)
    {
        Sampler = Texture->MakeSampler();
        if (!Sampler.IsValid())
        {
            return;
        }
    }
    FShader Shader;
    if (Material != nullptr)
    {
        const bool bFromLayer = Layer != nullptr && Layer->bValid && Layer->Rect == Bounds;
        if (!bFromLayer)
        {
            if (!PrepareShader(*Material, Element, Width, Height, Shader))
            {
                return;
            }
            if (Layer != nullptr)
            {
                FillLayer(Shader, Bounds, *Layer);
            }
        }
    }
    else if (Resource != nullptr && Texture == nullptr)
    {
        // Nothing here knows how to draw other resources.
        return;
    }
    const FShadedLayer* Shaded = Material != nullptr && Layer != nullptr && Layer->bValid ? Layer : nullptr;
    // A float image shown one texel per pixel, on whole pixels, is copied texel by texel: every
    // pixel centre is a texel centre, where sampling gives the texel itself.
    const FLinearColor* Texels = nullptr;
    const FFloat16Color* HalfTexels = nullptr;
    FIntPoint TexelOrigin(0, 0);
    if (Texture != nullptr && (Sampler.GetFloatPixels() != nullptr || Sampler.GetHalfPixels() != nullptr) &&
        Element.Size.X == Sampler.GetSizeX() &&
        Element.Size.Y == Sampler.GetSizeY() && Element.Position.X == std::floor(Element.Position.X) &&
        Element.Position.Y == std::floor(Element.Position.Y))
    {
        Texels = Sampler.GetFloatPixels();
        HalfTexels = Sampler.GetHalfPixels();
        TexelOrigin = FIntPoint(static_cast<int32>(Element.Position.X), static_cast<int32>(Element.Position.Y));
    }

    const bool bFrameOnly = Element.Brush.DrawAs == ESlateBrushDrawType::Border;
    // Rows are independent: each is drawn by one task of the pool.
    ParallelFor(Y1 - Y0, [&](int32 RowIndex)
    {
        const int32 Y = Y0 + RowIndex;
        TArray<FLinearColor> Row;
        const FLinearColor* ShadedRow = nullptr;
        if (Shaded != nullptr)
        {
            ShadedRow = Shaded->Pixels.GetData() + int64(Y - Shaded->Rect.Min.Y) * Shaded->Rect.Width() + (X0 - Shaded->Rect.Min.X);
        }
        else if (Material != nullptr)
        {
            Row.SetNum(X1 - X0);
            Shader.Kernel(Shader.Context, Y, X0, X1, Row.GetData());
            ShadedRow = Row.GetData();
        }
        else if (HalfTexels != nullptr)
        {
            // A half image's row, converted once: then read as a shaded row.
            Row.SetNumUninitialized(X1 - X0);
            ConvertFromFloat16Colors(HalfTexels + int64(Y - TexelOrigin.Y) * Sampler.GetSizeX() + (X0 - TexelOrigin.X), Row.GetData(), X1 - X0);
            ShadedRow = Row.GetData();
        }
        const double CentreY = Y + 0.5;
        const float V = static_cast<float>((CentreY - Element.Position.Y) / Element.Size.Y);
        FLinearColor* Dest = Pixels.GetData() + int64(Y) * Width;
        for (int32 X = X0; X < X1; ++X)
        {
            const double CentreX = X + 0.5;
            if (bFrameOnly && !InFrame(Element, CentreX, CentreY))
            {
                continue;
            }
            FLinearColor Source = Element.Tint;
            if (ShadedRow != nullptr)
            {
                Source = Modulate(ShadedRow[X - X0], Element.Tint);
            }
            else if (Texels != nullptr)
            {
                Source = Modulate(Texels[int64(Y - TexelOrigin.Y) * Sampler.GetSizeX() + (X - TexelOrigin.X)], Element.Tint);
            }
            else if (Texture != nullptr)
            {
                const float U = static_cast<float>((CentreX - Element.Position.X) / Element.Size.X);
                Source = Modulate(Sampler.Sample(U, V), Element.Tint);
            }
            Blend(Dest[X], Source);
        }
    });
}
} // namespace SlateRasterizer

namespace
{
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
        for (int32 Bucket = 0; Bucket <= NumBuckets; ++Bucket)
        {
            const float Start = static_cast<float>(Bucket) / NumBuckets;
            BucketStart[Bucket] = static_cast<uint8>(std::upper_bound(Thresholds + 1, Thresholds + 256, Start) - Thresholds - 1);
        }
    }

    uint8 Encode(float Linear) const
    {
        if (!(Linear > 0.0f))
        {
            return 0;
        }
        if (Linear >= 1.0f)
        {
            return 255;
        }
        // The bucket's first byte, then up past every threshold at or below the value (a step or
        // two at most: a bucket spans less than two bytes of the curve).
        int32 Byte = BucketStart[static_cast<int32>(Linear * NumBuckets)];
        while (Byte < 255 && Thresholds[Byte + 1] <= Linear)
        {
            ++Byte;
        }
        return static_cast<uint8>(Byte);
    }

private:
    static constexpr int32 NumBuckets = 8192;

    float Thresholds[256];
    uint8 BucketStart[NumBuckets + 1];
};

FColor EncodePixel(const FSRGBEncoder& Encoder, const FLinearColor& Pixel)
{
    const float Alpha = std::clamp(Pixel.A, 0.0f, 1.0f);
    return FColor(Encoder.Encode(Pixel.R), Encoder.Encode(Pixel.G), Encoder.Encode(Pixel.B),
                  static_cast<uint8>(static_cast<int32>(Alpha * 255.999f)));
}
} // namespace

void SlateRasterizer::Encode(const TArray<FLinearColor>& Linear, int32 Width, const FIntRect& Region, TArray<FColor>& Out)
{
    static const FSRGBEncoder Encoder;
    ParallelFor(Region.Height(), [&](int32 RowIndex)
    {
        const int64 Row = int64(Region.Min.Y + RowIndex) * Width;
        for (int64 Index = Row + Region.Min.X; Index < Row + Region.Max.X; ++Index)
        {
            Out[Index] = EncodePixel(Encoder, Linear[Index]);
        }
    });
}
