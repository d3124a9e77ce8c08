#pragma once

// Binding a material's captured parameters to the uniforms of its GL program: textures to
// texture units (each made current on the GPU first), their "<Name>_Info" sizes and address
// modes, scalars and vectors. Material draws and world views share it.

#include "CoreMinimal.h"
#include "Materials/MaterialShading.h"
#include "OpenGLFunctions.h"
#include "OpenGLImages.h"
#include "OpenGLPrograms.h"

#include <vector>

// The GL textures of the program's samplers, in uniform order, made current on the GPU (0 for an
// unset texture). False, before anything is uploaded, when a texture cannot live on the GPU (a
// format the GPU copies do not hold; OutReason empty) or the program binds more textures than
// MaxUnits (OutReason says so).
bool PrepareMaterialTextures(FOpenGLImages& Images, const FGLProgram& Program, const FMaterialParameterSnapshot& Parameters,
                             GLint MaxUnits, std::vector<GLuint>& OutTextures, FString& OutReason);

// With the program in use: binds Textures to units 0, 1, ... and sets every other material
// uniform from Parameters; leaves unit 0 active.
void SetMaterialUniforms(const FOpenGLFunctions& GL, const FGLProgram& Program, const FMaterialParameterSnapshot& Parameters,
                         const std::vector<GLuint>& Textures);
