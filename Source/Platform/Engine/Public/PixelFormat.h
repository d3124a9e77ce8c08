#pragma once

#include "CoreMinimal.h"

// Pixel formats of textures and render targets, with the engine's names.
enum EPixelFormat : uint8
{
    PF_Unknown = 0,
    PF_A32B32G32R32F,
    PF_B8G8R8A8,
    PF_G8,
    PF_R8G8B8A8,
    PF_FloatRGBA,
    PF_R32_FLOAT,
    PF_MAX,
};

// Bytes per pixel of a format; 0 for PF_Unknown.
ENGINE_API int32 GetPixelFormatBytes(EPixelFormat Format);
