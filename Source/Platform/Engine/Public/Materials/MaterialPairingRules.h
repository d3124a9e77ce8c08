#pragma once

// When two draws of a material that pairs (FMaterialPairing) may be drawn in one pass, for every
// backend that pairs them (the GPU's and the CPU's): the same material, two different targets of
// one size and storage that each draw covers whole, the same values apart from the per-draw and
// from-first ones, and neither draw reading a target of the pair.

#include "CoreMinimal.h"
#include "Materials/MaterialShaderSource.h"
#include "TextureImage.h"

struct ENGINE_API FMaterialPairingRules
{
    // Whether a draw of Shader over X0..X1 x Y0..Y1 of Target may wait for a partner: its material
    // pairs, has no companion, and the draw covers the whole float target.
    static bool MayWait(const FTextureImage& Target, const FMaterialShaderSource* Shader, int32 X0, int32 Y0, int32 X1, int32 Y1);

    // Whether two draws place their tiles alike (tile and texture coordinates): a paired pass
    // draws both with the first draw's placement.
    static bool SamePlacement(const FMaterialShadeContext& First, const FMaterialShadeContext& Second);

    // Whether the draw of Second (into SecondTarget, with SecondParameters) completes the waiting
    // draw of First into one pass; both draws already pass MayWait.
    static bool Pairs(const FTextureImage& FirstTarget, const FMaterialShaderSource* First, const FMaterialParameterSnapshot& FirstParameters,
                      const FTextureImage& SecondTarget, const FMaterialShaderSource* Second, const FMaterialParameterSnapshot& SecondParameters);
};
