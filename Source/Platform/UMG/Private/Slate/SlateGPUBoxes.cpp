/*
 * Turns one Slate draw element into a box for the GPU presenter: its bounds, geometry, tint and
 * Border frame, plus an image to sample. A box with no resource is tint only, and a texture box
 * uses the texture's own image and sampler settings. A material box uses Layer, filled first when
 * empty: by the material's GPU shader into a picture-sized image or, failing that, by its CPU
 * kernel into Shaded and then a bounds-sized image.
 */
#include "SlateGPUBoxes.h"

#include "CanvasTypes.h"
#include "Engine/Texture.h"
#include "GPURenderBackend.h"
#include "Materials/Material.h"
#include "Materials/MaterialInterface.h"
#include "RenderCounters.h"
#include "TextureResource.h"

#include <cmath>

namespace
{
/** The first and one-past-last pixel whose centre lies in [Start, Start + Length), unclipped. */
FVector2D PixelSpan(double Start, double Length)
{
    // Example: Start 10.3 and Length 5 give (10, 15), so pixels 10 to 14, whose centres 10.5 to
    // 14.5 lie in [10.3, 15.3).
    return FVector2D(std::ceil(Start - 0.5), std::ceil(Start + Length - 0.5));
}

/** The material drawn by its shader into a picture-sized layer, over the box's tile as the CPU shades it. */
bool DrawWithShader(UMaterialInterface& Material, const FSlateDrawElement& Element, int32 Width, int32 Height,
                    SlateGPUBoxes::FMaterialLayer& Layer)
{
    const UMaterial* Base = Material.GetMaterial();
    if (Base == nullptr || Base->Shader == nullptr || GetGPURenderBackend() == nullptr)
    {
        // False sends the caller on to the CPU path.
        return false;
    }
    const FVector2D SpanX = PixelSpan(Element.Position.X, Element.Size.X);
    const FVector2D SpanY = PixelSpan(Element.Position.Y, Element.Size.Y);
    // Picture-sized and transparent, so only the tile is coloured and the layer sits at the
    // origin.
    TSharedPtr<FTextureImage> Image = MakeShared<FTextureImage>(Width, Height, FLinearColor::Transparent, PF_FloatRGBA);
    FTextureRenderTargetResource Target(Image);
    FCanvas Canvas(&Target, nullptr);
    // The tile covers the box's whole pixels, unclipped.
    if (!Canvas.DrawItem(FCanvasTileItem(FVector2D(SpanX.X, SpanY.X), &Material, FVector2D(SpanX.Y - SpanX.X, SpanY.Y - SpanY.X))))
    {
        return false;
    }
    Canvas.Flush_GameThread();
    // Layer is written only on success, so a failed draw leaves it empty for the CPU path.
    Layer.Image = Image;
    Layer.Position = FVector2D(0.0, 0.0);
    Layer.Size = FVector2D(Width, Height);
    return true;
}

/** The material shaded by its kernel on the CPU (kept in Shaded), as an image of the box's pixels. */
bool ShadeOnCPU(const FSlateDrawElement& Element, const FIntRect& Bounds, int32 Width, int32 Height, SlateRasterizer::FShadedLayer& Shaded,
                SlateGPUBoxes::FMaterialLayer& Layer)
{
    // Colours already shaded for the same bounds are reused without running the kernel.
    if (!Shaded.bValid || Shaded.Rect != Bounds)
    {
        // The kernel samples the material's textures on the CPU: what the GPU drew into them comes back.
        SyncResourceObjectToCPU(Element.Brush.GetResourceObject());
        if (!SlateRasterizer::ShadeLayer(Element, Width, Height, Shaded))
        {
            return false;
        }
    }
    TSharedPtr<FTextureImage> Image = MakeShared<FTextureImage>(Bounds.Width(), Bounds.Height(), FLinearColor::Transparent);
    Image->Pixels = Shaded.Pixels;
    Image->MarkWritten();
    FRenderCounters::AddUpload();
    Layer.Image = Image;
    // Placed at the bounds, one texel per pixel.
    Layer.Position = FVector2D(Bounds.Min.X, Bounds.Min.Y);
    Layer.Size = FVector2D(Bounds.Width(), Bounds.Height());
    return true;
}
} // namespace

bool SlateGPUBoxes::MakeBox(const FSlateDrawElement& Element, const FIntRect& Bounds, int32 Width, int32 Height, FMaterialLayer& Layer,
                            SlateRasterizer::FShadedLayer& Shaded, FGPUPictureBox& Out)
{
    if (Bounds.Width() <= 0 || Bounds.Height() <= 0)
    {
        return false;
    }
    const FSlateBrush& Brush = Element.Brush;
    Out.Bounds = Bounds;
    Out.Position = Element.Position;
    Out.Size = Element.Size;
    Out.Tint = Element.Tint;
    Out.bFrameOnly = Brush.DrawAs == ESlateBrushDrawType::Border;
    // Margins are fractions of the brush image: Margin.Left 0.25, ImageSize.X 32 and Scale 2 give
    // a 16-pixel left edge.
    Out.Frame = FVector4(Brush.Margin.Left * Brush.ImageSize.X * Element.Scale, Brush.Margin.Top * Brush.ImageSize.Y * Element.Scale,
                         Brush.Margin.Right * Brush.ImageSize.X * Element.Scale, Brush.Margin.Bottom * Brush.ImageSize.Y * Element.Scale);
    UObject* Resource = Brush.GetResourceObject();
    if (Resource == nullptr)
    {
        // No resource: a plain tint box.
        return true;
    }
    if (const UTexture* Texture = Cast<UTexture>(Resource))
    {
        const FTextureSampler Sampler = Texture->MakeSampler();
        if (!Sampler.IsValid() || Texture->GetResource() == nullptr)
        {
            return false;
        }
        Out.Image = Texture->GetResource()->GetImage();
        Out.ImagePosition = Element.Position;
        Out.ImageSize = Element.Size;
        Out.Filter = Sampler.GetFilter();
        Out.AddressX = Sampler.GetAddressX();
        Out.AddressY = Sampler.GetAddressY();
        // False when the texture's resource has no image.
        return Out.Image.IsValid();
    }
    UMaterialInterface* Material = Cast<UMaterialInterface>(Resource);
    if (Material == nullptr)
    {
        // Nothing here knows how to draw other resources.
        return false;
    }
    // An existing layer image is used as it is; otherwise the shader is tried before the CPU
    // kernel, and the box draws nothing if both fail.
    if (!Layer.Image && !DrawWithShader(*Material, Element, Width, Height, Layer) && !ShadeOnCPU(Element, Bounds, Width, Height, Shaded, Layer))
    {
        return false;
    }
    Out.Image = Layer.Image;
    Out.ImagePosition = Layer.Position;
    Out.ImageSize = Layer.Size;
    // Layer images lie one texel per picture pixel, so nearest filtering is used.
    Out.Filter = TF_Nearest;
    return true;
}
