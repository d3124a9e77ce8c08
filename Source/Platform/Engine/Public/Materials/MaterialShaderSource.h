#pragma once

// A material's GPU shader: the GLSL body of its fragment stage. The GPU backend puts its own
// prelude before it (version, the built-in uniforms and texel helpers it documents) and binds the
// draw's captured parameters to uniforms of the same names: a scalar to a float, a vector to a
// vec4, a texture to a sampler2D plus an ivec4 "<Name>_Info" (size X, size Y, address mode X,
// address mode Y; size 0 for an unset texture). Uniforms a draw does not set read 0.

#include "CoreMinimal.h"
#include "Materials/MaterialShading.h"

struct FMaterialShaderSource
{
    // The fragment stage's body (declarations and main()).
    const char* FragmentBody = nullptr;
    // Adds values the shader needs that the kernel's prepare step derives on the CPU (such as
    // times from the engine clock), computed once per draw. May be null.
    void (*AddDerivedParameters)(const FMaterialShadeContext& Context, FMaterialParameterSnapshot& Out) = nullptr;
};
