#pragma once

#include "CoreMinimal.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Materials/MaterialInterface.h"
#include "UObject/Object.h"
#include "QVRenderTexture.generated.h"

/**
 * One render target of a render chain with the dynamic material instance that draws it. A new or
 * resized target is drawn no earlier than a later engine frame, because its resource is made on
 * the render thread.
 */
UCLASS()
class QUORVIN_API UQVRenderTexture : public UObject
{
    GENERATED_BODY()

public:
    UPROPERTY(Transient, BlueprintReadOnly, Category = "Quorvin|Rendering")
    UTextureRenderTarget2D* Tex = nullptr;

    UPROPERTY(Transient, BlueprintReadOnly, Category = "Quorvin|Rendering")
    UMaterialInstanceDynamic* DynMat = nullptr;

    /** sRGB flag used whenever the target is (re)created. */
    bool bSRGB = false;

    /**
     * A render texture in Outer drawing a new Size target (float RGBA, clamped, linear) with a new
     * dynamic instance of Material. Null, logged, without outer or material or when either could
     * not be made.
     */
    static UQVRenderTexture* Create(UObject* Outer, UMaterialInterface* Material, FIntPoint Size, bool bSRGB,
                                    FLinearColor ClearColor, bool bClearBeforeRender);

    bool IsValid() const { return Tex != nullptr && DynMat != nullptr; }
    /** Valid, and the engine frame is past the frame the target was made or resized for. */
    bool IsReady() const;
    bool HasRendered() const { return bHasRendered; }
    void SetHasRenderedFalse() { bHasRendered = false; }
    /** The target's size; (0, 0) without a target. */
    FIntPoint GetSize() const;
    UMaterialInterface* GetMaterial() const { return Mat; }

    /** Gives the target Size (clamped like a new one); true when that changed it. */
    bool Resize(FIntPoint Size);
    /** Marks the target not drawn, then resizes it. */
    void PrepareForReuse(FIntPoint Size);
    /** Queues a draw of the material into the target when it is ready; true when queued. */
    bool Render();
    void ReleaseTextureResource();

private:
    UPROPERTY(Transient)
    UMaterialInterface* Mat = nullptr;

    uint64 ReadyFrame = 0;
    bool bHasRendered = false;
    bool bClearBeforeRender = true;

public:
    UQVRenderTexture();
};
