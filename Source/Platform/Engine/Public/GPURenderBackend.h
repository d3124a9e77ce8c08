#pragma once

// The GPU side of rendering. Textures and render targets keep their CPU image (TextureImage.h);
// while a GPU backend is installed, material draws, clears and region updates run on the GPU
// through it, on the render thread, and the CPU pixels of a render target are brought up to date
// only when something reads them on the CPU (read-back, a CPU material, the software UI renderer).
// Without a backend everything runs on the CPU, as before.

#include "CoreMinimal.h"
#include "Materials/MaterialShading.h"
#include "TextureImage.h"
#include "TextureResource.h"

struct FMaterialShaderSource;

// One material tile as the GPU backend draws it: the target rectangle it covers (clipped) and the
// whole tile, the captured parameters and the material's shader.
struct FGPUMaterialDraw
{
    const FMaterialShaderSource* Shader = nullptr;
    const FMaterialParameterSnapshot* Parameters = nullptr;
    const FMaterialShadeContext* Context = nullptr;
    int32 X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    // The target's image, for a backend that draws after the call returns (may be null).
    TSharedPtr<FTextureImage> TargetRef;
};

class ENGINE_API IGPURenderBackend
{
public:
    virtual ~IGPURenderBackend() = default;

    // The backend's name and the renderer it runs on, for logs.
    virtual FString GetDescription() const = 0;

    // Render thread. Draws one material tile into Target; false when this draw cannot run on the
    // GPU (no shader, an input it cannot bind), leaving Target untouched for the CPU to draw.
    virtual bool DrawMaterial(FTextureImage& Target, const FGPUMaterialDraw& Draw) = 0;
    // Render thread. Fills Target with Color.
    virtual void Clear(FTextureImage& Target, const FLinearColor& Color) = 0;
    // Render thread. Regions of Image's CPU bytes changed (already written there, and the image
    // marked written); RevisionBefore is the image's revision before that write. A GPU copy that
    // held that revision takes the regions over; any other is uploaded whole when next used.
    virtual void UpdateRegions(FTextureImage& Image, const FUpdateTextureRegion2D* Regions, uint32 NumRegions, uint64 RevisionBefore) = 0;
    // Render thread. Reads Image's GPU copy back into its CPU pixels.
    virtual void ReadBack(FTextureImage& Image) = 0;
    // Render thread. The draws between BeginDrawGroup and EndDrawGroup come one after the other
    // with nothing between them; the backend may hold one back and draw it together with the next
    // (FMaterialPairing), and draws everything held back by EndDrawGroup.
    virtual void BeginDrawGroup() {}
    virtual void EndDrawGroup() {}
};

// Game thread: the material draws queued while it lives form one draw group, on the installed GPU
// backend and for the draws shaded on the CPU. The draws inside must not read each other's
// targets for a backend to draw them together; it checks, and draws them one by one where they
// do.
class ENGINE_API FGPUDrawGroupScope
{
public:
    FGPUDrawGroupScope();
    ~FGPUDrawGroupScope();
    FGPUDrawGroupScope(const FGPUDrawGroupScope&) = delete;
    FGPUDrawGroupScope& operator=(const FGPUDrawGroupScope&) = delete;
};

// Game thread: makes the CPU pixels current of a texture, or of every texture a material binds,
// for code that samples them on the CPU (nothing without a GPU backend).
ENGINE_API void SyncResourceObjectToCPU(UObject* TextureOrMaterial);

// The installed backend, or null (CPU rendering). Install and remove on the game thread while no
// render command runs (after FlushRenderingCommands); the render thread reads it.
ENGINE_API IGPURenderBackend* GetGPURenderBackend();
ENGINE_API void SetGPURenderBackend(IGPURenderBackend* Backend);
