#pragma once

// Shared pieces of the OpenGL backend's suites: a backend started for one test, render targets
// and textures, and a material whose CPU kernel and GLSL shader compute the same thing.

#include "CanvasTypes.h"
#include "Common/QvTestTextures.h"
#include "Engine/Texture2D.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "OpenGLDrv.h"

#include <gtest/gtest.h>

namespace QVGLTest
{
// Starts the GL backend for its lifetime; a test that cannot have it fails with the reason.
class FScopedGL
{
public:
    FScopedGL();
    ~FScopedGL();
    bool IsStarted() const { return bStarted; }
    FString Renderer;
    FString Error;

private:
    bool bStarted = false;
};

using QvTestTextures::MakeRampTexture;
using QvTestTextures::MakeTarget;

// A render target of 32-bit floats (not halves), where the CPU and the GPU must agree exactly.
inline UTextureRenderTarget2D* MakeFloatTarget(int32 SizeX, int32 SizeY, FLinearColor Clear = FLinearColor(0.0f, 0.0f, 0.0f, 0.0f))
{
    UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>();
    Target->ClearColor = Clear;
    Target->InitCustomFormat(SizeX, SizeY, PF_A32B32G32R32F, true);
    return Target;
}

// "Tint" times texture "Source" sampled at the pixel's UV (nearest), plus "Offset" added to red:
// as a CPU kernel and, with bWithShader, as a GLSL shader.
UMaterialInstanceDynamic* MakeTintMaterial(bool bWithShader);
// Each row of texture "Source" summed, times 1 + "Scale", across the row: on the GPU through a
// pre-pass one pixel per row ("Rows" high) that the material's shader reads.
UMaterialInstanceDynamic* MakeRowSumMaterial(bool bWithShader);
// The tint material whose shader pairs (FMaterialPairing): two draws that differ only in "Tint" and
// "Source" may be drawn in one pass. Instances of the one material returned are drawn as partners.
UMaterial* MakePairedTintMaterial(bool bWithShader);
// The same GLSL with a fault, so that it does not compile.
UMaterialInstanceDynamic* MakeBrokenShaderMaterial();

bool Draw(UTextureRenderTarget2D* Target, UMaterialInterface* Material);
TArray<FLinearColor> Read(UTextureRenderTarget2D* Target);
// Whether the target's image holds GPU drawing its CPU pixels do not have (after the flush).
bool HoldsGPUDrawing(UTextureRenderTarget2D* Target);
} // namespace QVGLTest
