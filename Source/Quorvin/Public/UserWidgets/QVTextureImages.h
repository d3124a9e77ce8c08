#pragma once

// Slate images of textures, shared by the frame-animation widgets.

#include "CoreMinimal.h"
#include "Styling/SlateBrush.h"

class SImage;
class UTexture2D;

namespace QVTextureImages
{
/**
 * A hidden Slate image drawing Texture at its size in pixels, its brush appended to Brushes; null
 * (nothing appended) when the texture is missing or being destroyed.
 */
QUORVIN_API TSharedPtr<SImage> MakeImage(UTexture2D* Texture, TArray<TSharedPtr<FSlateBrush>>& Brushes);

/** Hides every image there is. */
QUORVIN_API void HideAll(const TArray<TSharedPtr<SImage>>& Images);
} // namespace QVTextureImages
