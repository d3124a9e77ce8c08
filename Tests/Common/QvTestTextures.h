#pragma once

// Render targets and textures with known contents, for the suites that draw materials.

#include "Engine/Texture2D.h"
#include "Engine/TextureRenderTarget2D.h"
#include "UObject/UObjectGlobals.h"

namespace QvTestTextures
{
inline UTextureRenderTarget2D* MakeTarget(int32 SizeX, int32 SizeY, FLinearColor Clear = FLinearColor(0.0f, 0.0f, 0.0f, 0.0f))
{
    UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>();
    Target->ClearColor = Clear;
    Target->InitAutoFormat(SizeX, SizeY);
    return Target;
}

// A PF_B8G8R8A8 texture whose pixel I has bytes (B, G, R, A) = (I, 2I, 3I, 255 - I).
inline UTexture2D* MakeRampTexture(int32 SizeX, int32 SizeY, bool bSRGB)
{
    UTexture2D* Texture = UTexture2D::CreateTransient(SizeX, SizeY, PF_B8G8R8A8);
    Texture->SRGB = bSRGB;
    FByteBulkData& Bulk = Texture->GetPlatformData()->Mips[0].BulkData;
    uint8* Bytes = static_cast<uint8*>(Bulk.Lock(LOCK_READ_WRITE));
    for (int32 I = 0; I < SizeX * SizeY; ++I)
    {
        Bytes[I * 4 + 0] = static_cast<uint8>(I);
        Bytes[I * 4 + 1] = static_cast<uint8>(2 * I);
        Bytes[I * 4 + 2] = static_cast<uint8>(3 * I);
        Bytes[I * 4 + 3] = static_cast<uint8>(255 - I);
    }
    Bulk.Unlock();
    Texture->UpdateResource();
    return Texture;
}
} // namespace QvTestTextures
