#pragma once

// When two draws of a material that pairs (FMaterialPairing) may be drawn in one pass, for every
// backend that pairs them (the GPU's and the CPU's): the same material, two different targets of
// one size and storage that each draw covers whole with the same tile, the same values apart from the per-draw and
// from-first ones, and neither draw reading a target of the pair.

#include "CoreMinimal.h"
#include "Materials/MaterialShaderSource.h"
#include "TextureImage.h"

struct ENGINE_API FMaterialPairingRules
{
    // Whether a draw of Shader over X0..X1 x Y0..Y1 of Target may wait for a partner: its material
    // pairs, has no companion, and the draw covers the whole float target.
    static bool MayWait(const FTextureImage& Target, const FMaterialShaderSource* Shader, int32 X0, int32 Y0, int32 X1, int32 Y1);

    // One draw as the rules see it.
    struct FDraw
    {
        const FTextureImage& Target;
        const FMaterialShaderSource* Shader;
        const FMaterialParameterSnapshot& Parameters;
        const FMaterialShadeContext& Context;
    };

    // Whether Second completes the waiting draw First into one pass; both already pass MayWait.
    // A paired pass draws both with the first's tile and texture coordinates, so they must match.
    static bool Pairs(const FDraw& First, const FDraw& Second);
};
