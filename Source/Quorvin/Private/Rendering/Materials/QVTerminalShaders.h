#pragma once

// The terminal's six materials as GLSL fragment shaders for the GPU backend: the same parameter
// names and textures as the CPU row kernels (QVTerminalMaterials.cpp), which stay the reference
// the GPU images are tested against. The sources are files under "/Quorvin" (Shaders/Private),
// read once, when a material first asks for its shader. A material whose files cannot be read gets
// none (null), with an error naming the file logged once: its draws run on the CPU.

#include "CoreMinimal.h"
#include "Materials/MaterialShaderSource.h"

namespace QVTerminalShaders
{
QUORVIN_API const FMaterialShaderSource* Rectangles();
QUORVIN_API const FMaterialShaderSource* Cells();
QUORVIN_API const FMaterialShaderSource* OpacityMask();
QUORVIN_API const FMaterialShaderSource* Glow();
QUORVIN_API const FMaterialShaderSource* Afterimage();
QUORVIN_API const FMaterialShaderSource* ScreenMaster();

// The actor's screen material on a surface of the world view (UMaterial::SurfaceShader): the screen
// image at the mesh's texture coordinate, unlit, as the material's CPU kernel shades it.
QUORVIN_API const FMaterialShaderSource* ActorScreenSurface();
} // namespace QVTerminalShaders
