#pragma once

#include "CoreMinimal.h"
#include "Engine/Texture2D.h"
#include "Rendering/QVRenderTypes.h"
#include "Structs/QuorvinEffectsOptions.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "QVRenderChain.generated.h"

class UMaterialInterface;
class UQVDataTexturePack;
class UQVRenderChainLink;
class UQVRenderTexture;
class UTextureRenderTarget2D;

/**
 * The unit of work of the renderer: one set of data textures, one named set of render targets,
 * and the links still to run for the current build. A chain runs its links over as many frames as
 * their targets need to become ready. Game thread only.
 */
UCLASS()
class QUORVIN_API UQVRenderChain : public UObject
{
    GENERATED_BODY()

public:
    /** The renderer that owns the chain (an IQVRenderChainHost). */
    TWeakObjectPtr<UObject> Renderer;
    /** Platform time when the chain was last prepared. */
    double ProcessingStartTime = 0.0;
    /** Engine frame of the last data upload (set by the renderer). */
    uint64 DataFrame = 0;
    /** This chain's image is the first after a theme change. */
    bool bThemeChanged = false;
    /** True until the chain first completes all its links. */
    bool bIsFirstRun = true;

    UPROPERTY(Transient, BlueprintReadOnly, Category = "Quorvin|Rendering")
    UQVDataTexturePack* DataTextures = nullptr;

    bool bFlipHorizontal = false;
    bool bFlipVertical = false;

    /** The theme's effects options as of the last build; every pass reads them from here. */
    UPROPERTY(Transient)
    FQuorvinEffectsOptions EffectsOptions;

    /** The theme's background colour as of the last build. */
    FLinearColor BGColor = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
    /** The screen's reverse video as of the last build (the master pass reads the screen's own). */
    bool bReverseVideo = false;
    bool bIsBroken = false;
    /** Builds whose links all completed. */
    uint64 NumTimesRendered = 0;
    /**
     * Platform time after which Process starts no further link (0 or less: never): a link that
     * would start later waits for the next Process, so one call's drawing ends near this time.
     * Each call runs at least one link that is ready.
     */
    double PauseAfterSeconds = 0.0;

    /** Clears the broken flag and stamps the processing start time. */
    void PrepareForProcessing();
    /** Appends the link of Product (a null entry, logged, when it cannot be made). */
    void AddLink(EQVRenderProduct Product);
    /**
     * The render texture of Name, made with Material at Size or, when it exists, kept with its
     * material and prepared for reuse at Size. Null, logged, without material or for a size below 1.
     */
    UQVRenderTexture* AddTex(EQVTexName Name, UMaterialInterface* Material, FIntPoint Size, bool bClearBeforeRender);
    UQVRenderTexture* GetTex(EQVTexName Name) const;
    /** The target of Name when the chain has one; else null. */
    UTextureRenderTarget2D* GetTarget(EQVTexName Name) const;
    /** Every name of Names has a render texture (true for none). */
    bool TexSetExists(const TSet<EQVTexName>& Names) const;
    /** No render texture of Names is still waiting to become drawable. */
    bool TexSetIsReadyToRender(const TSet<EQVTexName>& Names) const;
    /** Some render texture of Names has not been drawn since the last build. */
    bool ShouldWaitForTexToRender(const TSet<EQVTexName>& Names) const;
    /**
     * Runs the links that are ready, repeating while links finish, until PauseAfterSeconds has
     * passed. True when the build is over: no link was pending, all completed (one more run
     * counted), or one broke the chain.
     */
    bool Process();
    /** The last Process left ready links for the next one, as PauseAfterSeconds had passed. */
    bool WasPaused() const { return bPaused; }
    /** Releases the render targets that no pending link draws. */
    void PruneTextures();
    /**
     * Releases the render targets that no pending link draws, except those of StillShown that an
     * earlier build has drawn: a build that redraws only some products keeps the others' images.
     */
    void PruneTexturesKeepingDrawn(const TSet<EQVTexName>& StillShown);
    void PruneTexturesNotInSet(const TSet<EQVTexName>& Keep);
    /**
     * Deletes the data textures' data (the font-atlas pages up to the first one in SharedTextures)
     * and drops the pack, releases every render target and drops the pending links.
     */
    void ReleaseTextureResources(const TArray<UTexture2D*>& SharedTextures);
    /**
     * Swaps the render targets (not the materials) of two render textures; false when the chain
     * lacks either.
     */
    bool SwapTargets(EQVTexName A, EQVTexName B);

    bool IsBroken() const { return bIsBroken; }
    uint64 GetNumTimesRendered() const { return NumTimesRendered; }
    bool ProcessingFinished() const { return ChainLinks.Num() == 0; }
    int32 GetNumPendingLinks() const { return ChainLinks.Num(); }
    const TArray<UQVRenderChainLink*>& GetChainLinks() const { return ChainLinks; }

private:
    /** Ends the build as broken: no links left. */
    void Break();

    bool bPaused = false;

    UPROPERTY(Transient)
    TArray<UQVRenderChainLink*> ChainLinks;

    UPROPERTY(Transient)
    TMap<EQVTexName, UQVRenderTexture*> TexMap;
};
