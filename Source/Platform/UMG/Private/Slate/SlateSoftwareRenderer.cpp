#include "Slate/SlateSoftwareRenderer.h"

#include "Async/ParallelFor.h"
#include "Engine/Texture.h"
#include "GPURenderBackend.h"
#include "Materials/Material.h"
#include "Materials/MaterialInterface.h"
#include "RenderingThread.h"
#include "Widgets/SWindow.h"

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

void DrawElement(const FSlateDrawElement& Element, int32 Width, int32 Height, TArray<FLinearColor>& Pixels)
{
    // Boxes with no area or with coordinates that are not numbers draw nothing.
    if (Element.Brush.IsResourceGone() || !(Element.Size.X > 0.0) || !(Element.Size.Y > 0.0) || Element.Position.ContainsNaN() ||
        Element.Size.ContainsNaN())
    {
        return;
    }
    int32 X0, X1, UX0, UX1, Y0, Y1, UY0, UY1;
    PixelSpan(Element.Position.X, Element.Size.X, Width, X0, X1, UX0, UX1);
    PixelSpan(Element.Position.Y, Element.Size.Y, Height, Y0, Y1, UY0, UY1);
    if (X0 >= X1 || Y0 >= Y1)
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
    FMaterialParameterSnapshot Snapshot;
    FMaterialShadeContext Context;
    FMaterialRowKernel Kernel = nullptr;
    if (Material != nullptr)
    {
        const UMaterial* Base = Material->GetMaterial();
        if (Base == nullptr || Base->Kernel == nullptr)
        {
            return;
        }
        Kernel = Base->Kernel;
        Material->GatherParameters(Snapshot);
        Context.Parameters = &Snapshot;
        Context.TargetSizeX = Width;
        Context.TargetSizeY = Height;
        Context.TileX = UX0;
        Context.TileY = UY0;
        Context.TileSizeX = std::max(UX1 - UX0, 1);
        Context.TileSizeY = std::max(UY1 - UY0, 1);
        PrepareMaterialDraw(Context, Base->Prepare);
    }
    else if (Resource != nullptr && Texture == nullptr)
    {
        // Nothing here knows how to draw other resources.
        return;
    }

    const bool bFrameOnly = Element.Brush.DrawAs == ESlateBrushDrawType::Border;
    // Rows are independent: each is drawn by one task of the pool.
    ParallelFor(Y1 - Y0, [&](int32 RowIndex)
    {
        const int32 Y = Y0 + RowIndex;
        TArray<FLinearColor> Row;
        if (Kernel != nullptr)
        {
            Row.SetNum(X1 - X0);
            Kernel(Context, Y, X0, X1, Row.GetData());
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
            if (Kernel != nullptr)
            {
                Source = Modulate(Row[X - X0], Element.Tint);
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
} // namespace

void FSlateSoftwareRenderer::Rasterize(const FSlateWindowElementList& Elements, int32 Width, int32 Height,
                                       const FLinearColor& ClearColor, TArray<FLinearColor>& OutPixels)
{
    Width = std::max(Width, 0);
    Height = std::max(Height, 0);
    OutPixels.Init(ClearColor, Width * Height);
    bool bSamplesTextures = false;
    for (const FSlateDrawElement& Element : Elements.GetDrawElements())
    {
        bSamplesTextures |= Element.Brush.GetResourceObject() != nullptr;
    }
    if (bSamplesTextures)
    {
        // Draws queued into render targets land before they are read.
        FlushRenderingCommands();
        for (const FSlateDrawElement& Element : Elements.GetDrawElements())
        {
            SyncResourceObjectToCPU(Element.Brush.GetResourceObject());
        }
    }
    for (const FSlateDrawElement& Element : Elements.GetDrawElements())
    {
        DrawElement(Element, Width, Height, OutPixels);
    }
}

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

void FSlateSoftwareRenderer::PaintWindow(SWindow& Window, FSlatePaintedImage& Out, const FLinearColor& ClearColor)
{
    const FVector2D Size = Window.GetClientSizeInScreen();
    Out.Width = static_cast<int32>(std::lround(Size.X));
    Out.Height = static_cast<int32>(std::lround(Size.Y));
    FSlateWindowElementList Elements(Size);
    Window.PaintWindow(Elements);
    // Boxes are in screen space; the image starts at the window's corner.
    FSlateWindowElementList Local(Size);
    for (FSlateDrawElement Element : Elements.GetDrawElements())
    {
        Element.Position -= Window.GetPositionInScreen();
        Local.AddElement(Element);
    }
    // Kept between frames: a window-sized float image is megabytes, fresh pages every frame cost more
    // than drawing into them.
    static thread_local TArray<FLinearColor> KeptImage;
    // The pool's tasks below must see this thread's image, not their own.
    TArray<FLinearColor>& Linear = KeptImage;
    Rasterize(Local, Out.Width, Out.Height, ClearColor, Linear);
    Out.Pixels.SetNum(Linear.Num());
    static const FSRGBEncoder Encoder;
    const int32 RowWidth = Out.Width;
    ParallelFor(Out.Height, [&](int32 Y)
    {
        for (int32 Index = Y * RowWidth; Index < (Y + 1) * RowWidth; ++Index)
        {
            Out.Pixels[Index] = EncodePixel(Encoder, Linear[Index]);
        }
    });
}
