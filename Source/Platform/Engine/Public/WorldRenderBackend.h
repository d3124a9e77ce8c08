#pragma once

// The GPU side of drawing the world from a camera: what the game thread captures of one view (the
// triangles of every visible static mesh, their placements, each material slot's shader and
// parameter values) and the backend that draws it into a render target on the render thread. Only
// a GPU backend draws the world; without one the world view fails with an error (there is no CPU
// rasterizer of the world).
//
// A material's surface shader (UMaterial::SurfaceShader) is a GLSL fragment body that follows the
// backend's prelude: the material prelude of MaterialShaderSource.h (texel and sampling helpers,
// out vec4 qv_Out) plus
//   in vec2 qv_SurfaceUV;        the mesh's texture coordinate at the fragment
//   in vec3 qv_WorldPosition;    the fragment's world position
//   vec3 qvSurfaceNormal();      the face's world normal, turned toward the camera
//   float qvSurfaceLight();      the level's light on that face (ambient plus one sun), 0..1
// and binds the captured parameters to uniforms of the same names, as material draws do.

#include "CoreMinimal.h"
#include "Materials/MaterialShading.h"
#include "TextureImage.h"

#include <vector>

struct FMaterialShaderSource;

// A 4 x 4 matrix of floats, column after column (as GL reads it).
struct FWorldViewMatrix
{
    float M[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// One material slot of one placed mesh: a run of the view's vertices drawn with one material.
struct FWorldDrawSection
{
    int32 FirstVertex = 0;
    int32 NumVertices = 0;
    // Mesh space to world space.
    FWorldViewMatrix Model;
    // The material's surface shader; null draws the lit base colour (vector "BaseColor", grey when
    // unset) at the scalar "Opacity" (1 when unset).
    const FMaterialShaderSource* SurfaceShader = nullptr;
    FMaterialParameterSnapshot Parameters;
    // Drawn after the opaque sections, blended over them, without writing depth.
    bool bTranslucent = false;
};

struct FWorldViewDraw
{
    // Five floats per vertex: mesh-space X, Y, Z and the texture coordinate U, V; three vertices per
    // triangle.
    std::vector<float> Vertices;
    TArray<FWorldDrawSection> Sections;
    // World space to clip space; the image's top row is the view's top.
    FWorldViewMatrix ViewProjection;
    FVector3f CameraLocation = FVector3f(0.0f, 0.0f, 0.0f);
    FLinearColor Background = FLinearColor::Black;
};

class ENGINE_API IWorldRenderBackend
{
public:
    virtual ~IWorldRenderBackend() = default;

    // Render thread. Clears Target to the background, then draws every section with depth testing;
    // false with the reason when the target cannot be drawn into (untouched then) or a section
    // cannot be drawn (the sections before it stay drawn).
    virtual bool DrawWorld(FTextureImage& Target, const FWorldViewDraw& View, FString& OutError) = 0;
};

// The installed world backend, or null. Install and remove on the game thread while no render
// command runs (after FlushRenderingCommands); the render thread reads it.
ENGINE_API IWorldRenderBackend* GetWorldRenderBackend();
ENGINE_API void SetWorldRenderBackend(IWorldRenderBackend* Backend);
