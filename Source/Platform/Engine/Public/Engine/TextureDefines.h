#pragma once

// Texture settings with the engine's names. Only the filter and the address modes change how a
// texture is sampled here; the other settings are kept for the code that sets them.

#include "CoreMinimal.h"

enum TextureAddress : uint8
{
    TA_Wrap,
    TA_Clamp,
    TA_Mirror,
    TA_MAX,
};

enum TextureFilter : uint8
{
    TF_Nearest,
    TF_Bilinear,
    TF_Trilinear,
    TF_Default,
    TF_MAX,
};

enum TextureCompressionSettings : uint8
{
    TC_Default,
    TC_Normalmap,
    TC_Masks,
    TC_Grayscale,
    TC_Displacementmap,
    TC_VectorDisplacementmap,
    TC_HDR,
    TC_EditorIcon,
    TC_Alpha,
    TC_DistanceFieldFont,
    TC_HDR_Compressed,
    TC_BC7,
    TC_MAX,
};

enum TextureGroup : uint8
{
    TEXTUREGROUP_World,
    TEXTUREGROUP_WorldNormalMap,
    TEXTUREGROUP_Character,
    TEXTUREGROUP_UI,
    TEXTUREGROUP_Lightmap,
    TEXTUREGROUP_RenderTarget,
    TEXTUREGROUP_Pixels2D,
    TEXTUREGROUP_MAX,
};

enum TextureMipGenSettings : uint8
{
    TMGS_FromTextureGroup,
    TMGS_SimpleAverage,
    TMGS_Sharpen0,
    TMGS_NoMipmaps,
    TMGS_LeaveExistingMips,
    TMGS_MAX,
};
