#pragma once

// The terminal's six materials as GLSL fragment shaders for the GPU backend: the same parameter
// names and textures as the CPU row kernels (QVTerminalMaterials.cpp), which stay the reference
// the GPU images are tested against.

#include "CoreMinimal.h"
#include "Materials/MaterialShaderSource.h"

namespace QVTerminalShaders
{
QUORVIN_API const FMaterialShaderSource& Rectangles();
QUORVIN_API const FMaterialShaderSource& Cells();
QUORVIN_API const FMaterialShaderSource& OpacityMask();
QUORVIN_API const FMaterialShaderSource& Glow();
QUORVIN_API const FMaterialShaderSource& Afterimage();
QUORVIN_API const FMaterialShaderSource& ScreenMaster();
} // namespace QVTerminalShaders
