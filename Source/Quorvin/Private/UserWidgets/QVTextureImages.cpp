/*
 * Shared helpers for the frame widgets: MakeImage turns a texture into a brush and a hidden
 * SImage, and HideAll hides a list of images.
 */
#include "UserWidgets/QVTextureImages.h"

#include "Engine/Texture2D.h"
#include "Widgets/Images/SImage.h"

TSharedPtr<SImage> QVTextureImages::MakeImage(UTexture2D* Texture, TArray<TSharedPtr<FSlateBrush>>& Brushes)
{
    if (!IsValid(Texture))
    {
        // An invalid texture adds neither a brush nor an image, so callers skip it.
        return nullptr;
    }
    TSharedPtr<FSlateBrush> Brush = MakeShared<FSlateBrush>();
    Brush->DrawAs = ESlateBrushDrawType::Image;
    Brush->SetResourceObject(Texture);
    Brush->SetImageSize(FVector2D(Texture->GetSizeX(), Texture->GetSizeY()));
    // The SImage holds only the raw brush pointer from Brush.Get(), so the caller's array is what
    // keeps the brush alive as long as the image.
    Brushes.Add(Brush);
    return SNew(SImage).Image(Brush.Get()).Visibility(EVisibility::Hidden);
}

void QVTextureImages::HideAll(const TArray<TSharedPtr<SImage>>& Images)
{
    for (const TSharedPtr<SImage>& Image : Images)
    {
        if (Image.IsValid())
        {
            Image->SetVisibility(EVisibility::Hidden);
        }
    }
}
