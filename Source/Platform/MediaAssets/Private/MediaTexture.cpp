/*
 * Takes BGRA frames on the game thread and queues their copy into the texture's render-side image,
 * and links the texture to a media player that hands it frames. SetFrame checks the size first,
 * replaces the resource only when the size changes, records the size, then queues the pixel copy
 * as a render command; SetMediaPlayer registers the texture with the player so that the player can
 * call SetFrame.
 */
#include "MediaTexture.h"

#include "MediaAssetsLog.h"
#include "MediaPlayer.h"
#include "RenderCounters.h"
#include "RenderingThread.h"

#include <cstring>

DEFINE_LOG_CATEGORY(LogMediaAssets)

UMediaTexture::UMediaTexture()
{
    SRGB = true;
}

bool UMediaTexture::SetFrame(int32 InWidth, int32 InHeight, const TArray<FColor>& Pixels)
{
    // The product is taken in 64 bits so a huge size such as 65536 x 65536 cannot overflow int32;
    // a 4 x 3 frame needs exactly 12 pixels.
    if (InWidth < 1 || InHeight < 1 || int64(InWidth) * InHeight != Pixels.Num())
    {
        UE_LOG(LogMediaAssets, Error, TEXT("UMediaTexture::SetFrame: %d pixels do not make a %d x %d frame"), Pixels.Num(), InWidth,
               InHeight);
        return false;
    }
    // The existing image is kept while the size stays the same; a change from 640 x 480 to 1280 x
    // 720 builds a new image of the new size.
    if (GetResource() == nullptr || static_cast<int32>(GetResource()->GetSizeX()) != InWidth ||
        static_cast<int32>(GetResource()->GetSizeY()) != InHeight)
    {
        SetResource(std::make_unique<FTextureResource>(MakeShared<FTextureImage>(InWidth, InHeight, PF_B8G8R8A8, SRGB)));
    }
    Width = InWidth;
    Height = InHeight;
    // FColor is laid out B, G, R, A: the bytes of a PF_B8G8R8A8 image.
    TSharedPtr<FTextureImage> Image = GetResource()->GetImage();
    FRenderCounters::AddUpload();
    // The command holds its own copy of the pixels and a shared reference to the image, so the
    // caller may reuse its array and a later size change cannot free the image before the copy
    // runs.
    ENQUEUE_RENDER_COMMAND(MediaTextureFrameUpdate)([Image, Frame = Pixels](FRHICommandListImmediate&) {
        std::memcpy(Image->Bytes.GetData(), Frame.GetData(), static_cast<size_t>(Frame.Num()) * sizeof(FColor));
        Image->MarkWritten();
    });
    return true;
}

void UMediaTexture::SetMediaPlayer(UMediaPlayer* Player)
{
    MediaPlayer = Player;
    // A null player is only stored, with no registration.
    if (Player != nullptr)
    {
        Player->RegisterTexture(this);
    }
}
