#pragma once

// A window's picture kept and drawn on the GPU. The UI painter hands over the boxes that cover the
// part of the picture that changed; the presenter draws them there over the kept picture (blended
// by straight alpha, in linear colour) and, when it shows a window, encodes the whole picture as
// sRGB into the window and swaps. Images are sampled from their GPU copies: a render target drawn
// on the GPU is never read back for this.

#include "CoreMinimal.h"
#include "TextureImage.h"

// One box of the picture.
struct FGPUPictureBox
{
    // The pixels it covers (those whose centres lie in the box), on the picture.
    FIntRect Bounds;
    // The box in picture pixels: a frame-only box draws the pixels within Frame's margins (pixels:
    // left, top, right, bottom) of its edges.
    FVector2D Position = FVector2D(0.0, 0.0);
    FVector2D Size = FVector2D(0.0, 0.0);
    bool bFrameOnly = false;
    FVector4 Frame = FVector4(0.0, 0.0, 0.0, 0.0);
    FLinearColor Tint = FLinearColor::White;
    // Null: the box is filled with Tint. Else the image times Tint, stretched over ImagePosition
    // and ImageSize, sampled with Filter and the address modes as the CPU sampler does.
    TSharedPtr<FTextureImage> Image;
    FVector2D ImagePosition = FVector2D(0.0, 0.0);
    FVector2D ImageSize = FVector2D(0.0, 0.0);
    TextureFilter Filter = TF_Default;
    TextureAddress AddressX = TA_Clamp;
    TextureAddress AddressY = TA_Clamp;
};

// What changed since the last update.
struct FGPUPictureUpdate
{
    int32 Width = 0;
    int32 Height = 0;
    FLinearColor ClearColor = FLinearColor::Black;
    // The pixels drawn again: cleared to ClearColor, then the boxes in painting order. Empty: the
    // kept picture is only shown again.
    FIntRect Region;
    TArray<FGPUPictureBox> Boxes;
};

class ENGINE_API IGPUWindowPresenter
{
public:
    virtual ~IGPUWindowPresenter() = default;

    // Render thread. Draws Update over the kept picture (a new size starts a new picture, which
    // Region must then cover whole) and shows the picture in the window when one is attached;
    // true when it was shown there.
    virtual bool Draw(const FGPUPictureUpdate& Update) = 0;
    // Render thread. The kept picture in linear colour, row by row from the top (empty without one).
    virtual void ReadPicture(TArray<FLinearColor>& Out, int32& OutWidth, int32& OutHeight) = 0;
};

// The installed presenter, or null. Installed and removed with the GPU backend, on the game thread
// while no render command runs.
ENGINE_API IGPUWindowPresenter* GetGPUWindowPresenter();
ENGINE_API void SetGPUWindowPresenter(IGPUWindowPresenter* Presenter);
