/*
 * Copies a pixel buffer into a 2D texture. UpdateTexture passes the texture to
 * TextureUtils::RecreateDataTexture with the buffer's size, sRGB flag and pixel format.
 * WriteToTexture then queues an update of the whole first mip, handing the pixels to the upload,
 * which frees them.
 */
#include "CellBuffer/QVPixelBuffer.h"

#include "Engine/Texture2D.h"
#include "Rendering/QVTextureUtils.h"

#include <cstdlib>
#include <cstring>

bool FQVPixelBuffer::UpdateTexture(UTexture2D*& Texture)
{
    TextureUtils::RecreateDataTexture(Texture, Width, Height, bSRGB, PixelFormat);
    return WriteToTexture(Texture);
}

bool FQVPixelBuffer::WriteToTexture(UTexture2D* Texture)
{
    // Any mismatch of size, sRGB flag or format, or a buffer with no pixels, is refused before
    // anything is handed to the upload.
    if (Texture == nullptr || Texture->GetSizeX() != Width || Texture->GetSizeY() != Height || Texture->SRGB != bSRGB ||
        Texture->GetPixelFormat() != PixelFormat || Data == nullptr || BytesPerPixel < 1)
    {
        return false;
    }
    uint8* Upload = nullptr;
    if (bOwnsData)
    {
        // Owned pixels are handed over without a copy.
        Upload = ReleaseData();
    }
    else
    {
        // Pixels someone else owns are never handed on to be freed: the upload gets a copy.
        Upload = static_cast<uint8*>(std::malloc(static_cast<size_t>(DataSize)));
        if (Upload == nullptr)
        {
            return false;
        }
        std::memcpy(Upload, Data, static_cast<size_t>(DataSize));
    }
    FUpdateTextureRegion2D* Region = new FUpdateTextureRegion2D(0, 0, 0, 0, static_cast<uint32>(Width), static_cast<uint32>(Height));
    // The update runs later and its callback releases both allocations: std::free for the pixels,
    // which is why the copy above uses std::malloc, and delete for the region. The row pitch is
    // BytesPerPixel * Width, so 4 bytes by 80 pixels gives 320.
    Texture->UpdateTextureRegions(0, 1, Region, static_cast<uint32>(BytesPerPixel * Width), static_cast<uint32>(BytesPerPixel), Upload,
                                  [](uint8* SrcData, const FUpdateTextureRegion2D* Regions) {
                                      std::free(SrcData);
                                      delete Regions;
                                  });
    return true;
}
