#pragma once

// Drawing materials into a render target. A canvas collects clears and material tiles on the game
// thread; Flush_GameThread queues them, in order, as one render command (leaving out a clear that
// the next clear or a tile over the whole target overwrites at once). A tile's parameter values
// are captured when it is added, so later changes to the material never reach it. On the render
// thread a tile is shaded by its material's row kernel, rows in parallel on the thread pool;
// tiles overwrite what they cover (no blending).

#include "CoreMinimal.h"
#include "Materials/MaterialShaderSource.h"
#include "Materials/MaterialShading.h"
#include "TextureResource.h"

#include <atomic>

class UMaterialInterface;
class UWorld;

// When set, material tiles are shaded on the render thread alone instead of on the thread pool
// (for measuring one core's throughput).
extern ENGINE_API std::atomic<bool> GForceSingleThreadedMaterialDraws;
// When above zero, the most threads (the render thread counted) that shade one material tile or
// clear one target (for measuring how a pass scales with threads).
extern ENGINE_API std::atomic<int32> GMaxMaterialDrawThreads;
// When set (the default), two draws of a draw group that pair (FMaterialPairing) are shaded in
// one pass on the CPU as well; cleared, each draw is a pass of its own (for comparing the two).
extern ENGINE_API std::atomic<bool> GPairMaterialDrawsOnCPU;

struct FCanvasTileItem
{
    FCanvasTileItem(const FVector2D& InPosition, UMaterialInterface* InMaterial, const FVector2D& InSize,
                    const FVector2D& InUV0 = FVector2D(0.0, 0.0), const FVector2D& InUV1 = FVector2D(1.0, 1.0))
        : Position(InPosition), Size(InSize), UV0(InUV0), UV1(InUV1), Material(InMaterial)
    {
    }

    FVector2D Position;
    FVector2D Size;
    FVector2D UV0;
    FVector2D UV1;
    UMaterialInterface* Material = nullptr;
};

class ENGINE_API FCanvas
{
public:
    enum ECanvasDrawMode
    {
        CDM_DeferDrawing,
        CDM_ImmediateDrawing,
    };

    // The world is kept for the caller's bookkeeping; nothing here needs one. With
    // CDM_ImmediateDrawing each item is queued at once.
    FCanvas(FTextureRenderTargetResource* InRenderTarget, UWorld* InWorld, ECanvasDrawMode InDrawMode = CDM_DeferDrawing,
            float InDPIScale = 1.0f);
    // Queues what was not flushed yet.
    ~FCanvas();
    FCanvas(const FCanvas&) = delete;
    FCanvas& operator=(const FCanvas&) = delete;

    void Clear(const FLinearColor& Color);
    // False (logged) when the tile cannot be drawn: no target or material, a material without a
    // kernel, a material that samples the target it draws into, or one that binds a
    // block-compressed texture (there is no decoder for sampling those).
    bool DrawItem(const FCanvasTileItem& Item);
    void Flush_GameThread();
    // Drops the clears and tiles not flushed yet.
    void DiscardPending();

    UWorld* GetWorld() const { return World; }

    struct FBatchedOp
    {
        bool bClear = false;
        FLinearColor ClearColor;
        FMaterialRowKernel Kernel = nullptr;
        FMaterialDrawPrepare Prepare = nullptr;
        FMaterialHalfRowKernel HalfKernel = nullptr;
        FMaterialPairedHalfRowKernel PairedHalfKernel = nullptr;
        FMaterialPairPrepare PreparePair = nullptr;
        const FMaterialShaderSource* Shader = nullptr;
        FMaterialParameterSnapshot Parameters;
        int32 X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
        FMaterialShadeContext Context;
    };

private:
    // Whether Op overwrites every pixel of the target.
    bool CoversTarget(const FBatchedOp& Op) const;

    TSharedPtr<FTextureImage> Target;
    UWorld* World = nullptr;
    ECanvasDrawMode DrawMode = CDM_DeferDrawing;
    TArray<TSharedPtr<FBatchedOp>> Pending;
};
