#pragma once

// The one set of material parameters with which every cell-drawing pass reads a chain's data
// textures: the cell textures, the terminal's sizes, the rectangles, the atlas pages and jitter.

#include "CoreMinimal.h"

class IQVRenderChainHost;
class UMaterialInstanceDynamic;
class UQVRenderChain;

namespace QVCellMaterialParams
{
/** The most atlas pages a material sees ("FontAtlasTexture_0" to "FontAtlasTexture_11"). */
constexpr int32 MaxAtlasPages = 12;

/** The parameter name of atlas page Page (0 to MaxAtlasPages - 1), made once. */
QUORVIN_API const FName& AtlasPageName(int32 Page);

/**
 * Sets the cell parameters on DynMat for a target of RenderSize drawn by Chain. Logs an error and
 * sets nothing without the renderer's screen, without DynMat or without the chain's data textures.
 */
QUORVIN_API void UpdateCellDynMat(const IQVRenderChainHost* Host, UMaterialInstanceDynamic* DynMat, FIntPoint RenderSize,
                                  const UQVRenderChain& Chain);
} // namespace QVCellMaterialParams
