#pragma once

#include "CoreMinimal.h"
#include "Debug/QVDebugStats.h"
#include "Engine/Texture2D.h"
#include "Engine/TextureRenderTarget2D.h"
#include "ID/QuorvinID.h"
#include "QuorvinEnums.h"
#include "Rendering/QVFrameDrawBudget.h"
#include "Rendering/QVRenderChainHost.h"
#include "Rendering/QVRenderTypes.h"
#include "Structs/QVTermMetrics.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "QuorvinRenderer.generated.h"

class UMaterialInstanceDynamic;
class UQuorvinRenderer;
class UQuorvinScreen;
class UQVDataTexturePack;
class UQVRenderChain;
struct FQVRenderData;
struct FQuorvinEffectsOptions;

/** Fired when a finished terminal image is published: the renderer, the image, whether a theme change came with it. */
DECLARE_DELEGATE_ThreeParams(FQVOnMasterScreenRendered, UQuorvinRenderer*, UTextureRenderTarget2D*, bool);

/**
 * The per-terminal renderer. Each frame its root screen calls RenderTick after submitting the
 * frame; the renderer takes the worker's newest frame result, uploads it into a render chain of its
 * pool and runs the chains in flight, oldest first, until they finish. A chain's image is
 * published (the delegate) when the chain finishes unbroken for at least the second time, because
 * its first run only prepares its render targets.
 */
UCLASS(meta = (ToolTip = "QUORVIN RENDERER"))
class QUORVIN_API UQuorvinRenderer : public UObject, public IQVRenderChainHost
{
    GENERATED_BODY()

public:
    UQuorvinRenderer();

    /** The most chains the pool holds. */
    static constexpr int32 MaxRenderChains = 32;
    /** Accumulated frame time after which the pool is trimmed to the displayed chain. */
    static constexpr float PoolReleaseSeconds = 10.0f;

    /** The textures each product reads or writes. */
    static const TMap<EQVRenderProduct, FQVTexNameSet>& GetRenderDependencyMap();

    /** The size GetRenderSize gives for a texture name that has no render size. */
    const FIntPoint NullRenderSize = FIntPoint(-1, -1);
    /** The root screen's identifier, shared with its screen worker. */
    FQuorvinID RootID = FQuorvinID(-1);
    /** The owning root screen. */
    TWeakObjectPtr<UQuorvinScreen> ParentScreen;
    /** Bound by the root screen to its OnMasterScreenRendered through a weak object binding. */
    FQVOnMasterScreenRendered OnMasterScreenRenderedDelegate;
    /** The render products the renderer must produce. */
    TSet<EQVRenderProduct> RequestedRenderProducts;

    UPROPERTY(Transient, meta = (ToolTip = "The last afterimage texture, shared between all render chains"))
    UTextureRenderTarget2D* LastAfterimageTexture_FG = nullptr;
    UPROPERTY(Transient)
    UTextureRenderTarget2D* LastAfterimageTexture_BG = nullptr;

    /** The terminal's shared statistics. */
    TSharedPtr<FQVDebugStats> DebugStats;

    /**
     * Game thread, once per frame after the frame was submitted: processes the chains in flight,
     * then builds a chain for the newest frame result, or for the effects in TickedEffects, or to
     * finish the image of a chain whose first run just ended. Empties TickedEffects and returns true
     * when it built a chain.
     */
    bool RenderTick(float DeltaSeconds, TSet<EQuorvinScreenEffect>& TickedEffects);

    /**
     * Game thread, at the start of the root screen's tick: the frame's work begins now. With the
     * engine's frame rate capped, this frame's RenderTick keeps a new image's drawing within the
     * frame's period (FQVFrameDrawBudget): it shortens its wait for the worker, leaves the image
     * to the next frame when the frame has no room left for it, and starts no further pass of a
     * chain past the deadline (the chain goes on in the next frame, and no newer data is taken
     * until it is done).
     */
    void BeginFrame();

    /** Forgets the two afterimage textures. */
    void OnTermResize();
    /** Records a theme change at the current frame and forgets the afterimage textures. */
    void OnTermThemeChanged();
    /** Releases every chain and its textures and records the current frame. */
    void OnViewportResized();
    /** Deletes the font-atlas textures and every pool chain's textures and forgets the pool. */
    void ObliterateAllRenderData();

    /** The metrics of the last published image's data; all -1 without one. */
    FQVTermMetrics GetLastDataTextureMetrics() const;

    UFUNCTION(BlueprintPure, Category = "Quorvin|Renderer", meta = (ToolTip = "The final output textrue that displays the terminal screen"))
    UTextureRenderTarget2D* GetMasterScreenTexture() const { return GetLastRenderedTarget(EQVTexName::MasterScreen); }
    UFUNCTION(BlueprintPure, Category = "Quorvin|Renderer")
    UTextureRenderTarget2D* GetCellsTexture() const { return GetLastRenderedTarget(EQVTexName::Cells); }
    UFUNCTION(BlueprintPure, Category = "Quorvin|Renderer")
    UTextureRenderTarget2D* GetRectanglesTexture() const { return GetLastRenderedTarget(EQVTexName::Rectangles); }
    UFUNCTION(BlueprintPure, Category = "Quorvin|Renderer", meta = (ToolTip = "The glow effect texture"))
    UTextureRenderTarget2D* GetGlowTexture() const { return GetLastRenderedTarget(EQVTexName::GlowA); }
    UFUNCTION(BlueprintPure, Category = "Quorvin|Renderer", meta = (ToolTip = "The afterimage effect texture"))
    UTextureRenderTarget2D* GetAfterimageForegroundTexture() const { return GetLastRenderedTarget(EQVTexName::AfterimageFG_A); }
    UFUNCTION(BlueprintPure, Category = "Quorvin|Renderer", meta = (ToolTip = "The afterimage effect texture"))
    UTextureRenderTarget2D* GetAfterimageBackgroundTexture() const { return GetLastRenderedTarget(EQVTexName::AfterimageBG_A); }
    UFUNCTION(BlueprintPure, Category = "Quorvin|Renderer",
              meta = (ToolTip = "Texture mask that sets all term cells as fully opaque and everything else as transparent"))
    UTextureRenderTarget2D* GetScreenOpacityMaskTexture() const { return GetLastRenderedTarget(EQVTexName::CellsOpacityMask); }
    UFUNCTION(BlueprintPure, Category = "Quorvin|Screen")
    UTexture2D* GetExtraCellDataTexture() const;
    UFUNCTION(BlueprintPure, Category = "Quorvin|Renderer")
    UQVDataTexturePack* GetLastDataTextures() const;
    /** A copy of the font-atlas page textures. */
    UFUNCTION(BlueprintPure, Category = "Quorvin|Renderer")
    TArray<UTexture2D*> GetFontAtlasTextures() const { return FontAtlasTextures; }

    const FQuorvinID& GetRootID() const { return RootID; }

    /** The size of texture Name for a chain of Metrics drawn with Options. */
    FIntPoint GetRenderSize(EQVTexName Name, const FQVTermMetrics& Metrics, const FQuorvinEffectsOptions& Options) const;
    /** The products that read or write Name (empty for ExtraCellData). */
    TSet<EQVRenderProduct> GetRenderProductDependents(EQVTexName Name) const;
    /** Uploads RenderData into Chain's data textures and the shared atlas pages; adds the written names to ChangedNames. */
    void UpdateDataTextures(UQVRenderChain& Chain, const FQVRenderData& RenderData, TSet<EQVTexName>& ChangedNames);
    /** Sets the cell parameters of DynMat for a target of RenderSize drawn by Chain. */
    void UpdateCellDynMat(UMaterialInstanceDynamic* DynMat, FIntPoint RenderSize, const UQVRenderChain& Chain) const;

    // IQVRenderChainHost
    UObject* GetRenderScreen() const override;
    const FQuorvinTheme& GetRenderTheme() const override;
    UQuorvinEffect* GetActiveScreenEffect(EQuorvinScreenEffect Type) const override;
    bool IsReverseVideoActive() const override;
    UTextureRenderTarget2D* GetLastAfterimageTexture(bool bForeground) const override;
    void SetLastAfterimageTexture(bool bForeground, UTextureRenderTarget2D* Texture) override;

    /** Every chain the renderer owns, and those in flight (newest first). */
    const TArray<UQVRenderChain*>& GetRenderChainPool() const { return RenderChainPool; }
    const TArray<UQVRenderChain*>& GetProcessingChains() const { return ProcessingChains; }
    /** The chain whose image is on screen; null before the first image and after a reset. */
    UQVRenderChain* GetLastRenderedChain() const { return LastRenderedChain; }
    /**
     * The frame number of the data the image on screen was drawn from (0 before the first). The
     * on-screen chain may take newer data before it draws it, so its data textures can be ahead
     * of its image.
     */
    uint64 GetPublishedDataFrame() const { return PublishedDataFrame; }
    float GetPoolReleaseTimer() const { return PoolReleaseTimer; }

    /**
     * Keep a copy of each frame result taken, for inspection (the upload hands the result's own
     * pixels on to the textures). Off by default: the copy costs a frame's buffers.
     */
    bool bKeepFrameResultCopies = false;
    /** A copy of the newest frame result taken while copies are kept; null otherwise and after a reset. */
    const TSharedPtr<FQVRenderData>& GetCurrentFrameResult() const { return CurrentFrameResult; }
    /** The ticked effects as they were when the current frame result was taken. */
    const TSet<EQuorvinScreenEffect>& GetCurrentEffects() const { return CurrentEffects; }
    /**
     * How long a build waits for the worker's result of the payloads the screen submitted this
     * frame: what a frame draws (typing) then reaches the image in that frame instead of the next.
     * A worker slower than this leaves the result to the next frame's build.
     */
    double FrameResultWaitSeconds = 0.008;
    /**
     * A chain built by a tick runs in that tick when its targets can be drawn, instead of waiting
     * for the next tick's run of the chains in flight: its image shows a frame sooner. Off, every
     * build waits for the next tick (what a test inspecting a build before it runs needs).
     */
    bool bRunBuiltChainAtOnce = true;
    /** Frame results taken since creation. */
    int32 GetNumFrameResultsTaken() const { return NumFrameResultsTaken; }
    /** New images left to the next frame, and drawings paused at a deadline, since creation. */
    int32 GetNumDrawingsDeferred() const { return NumDrawingsDeferred; }
    /**
     * This frame owes a drawing: the frame before left its image to it or paused a drawing, or a
     * chain waits paused. Output taken now would crowd the drawing the frame must do.
     */
    bool IsDrawingOwed() const;
    /** GFrameCounter of the last theme change or viewport resize. */
    uint64 GetLastRenderResetFrame() const { return LastRenderResetFrame; }
    /** A theme change waits to be reported with the next published image. */
    bool HasPendingThemeChange() const { return bThemeChanged; }

protected:
    /** BeginFrame was called in this engine frame: its budget holds for the drawing. */
    bool IsFrameBudgeted() const;
    /** Runs the chains in flight, oldest first, and publishes those that finish healthy. */
    void ProcessRenderChains();
    /** Runs the chain at Index of ProcessingChains; when it finishes it leaves the list, published when healthy. */
    void ProcessChainAt(int32 Index);
    /** The chain to process for this frame, built and with its links added; null when nothing is to be drawn. */
    UQVRenderChain* BuildRenderChain(TSet<EQuorvinScreenEffect>& TickedEffects);
    /** A new pool chain; null (with a warning) when the pool is full. */
    UQVRenderChain* CreateRenderChain();
    /** The chain that takes new data of Metrics, or null when none can be had. */
    UQVRenderChain* PickChainForNewData(const FQVTermMetrics& Metrics);
    /** The pool chain with the newest data; null for an empty pool. */
    UQVRenderChain* FindNewestDataChain() const;
    /**
     * Whether the chain's last build drew another look than the screen's now: a flip, reverse
     * video or the background colour changed since.
     */
    bool HasLookChanged(const UQVRenderChain& Chain, const FQuorvinTheme& Theme) const;
    /** Keeps only Keep in the pool when the trim is due. */
    void TrimPool(UQVRenderChain* Keep);
    /** Releases the texture resources of every pool chain and empties the pool. */
    void ReleaseAllChains(const TArray<UTexture2D*>& SharedTextures);
    UTextureRenderTarget2D* GetLastRenderedTarget(EQVTexName Name) const;

    TMap<EQVTexName, TSet<EQVRenderProduct>> RenderDependentsMap;

    uint64 LastRenderResetFrame = 0;

    UPROPERTY(Transient, meta = (ToolTip = "Render chain pool"))
    TArray<UQVRenderChain*> RenderChainPool;

    UPROPERTY(Transient, meta = (ToolTip = "Render chains currently being processed/rendered"))
    TArray<UQVRenderChain*> ProcessingChains;

    float PoolReleaseTimer = 0.0f;

    UPROPERTY(Transient, meta = (ToolTip = "Last rendered chain must not be resized or garbage collected,\notherwise it causes screen flickering"))
    UQVRenderChain* LastRenderedChain = nullptr;

    UPROPERTY(Transient, meta = (ToolTip = "FontAtlas page texture are not updated every draw frame, only when they change."))
    TArray<UTexture2D*> FontAtlasTextures;

    bool bThemeChanged = false;

    /**
     * A chain whose first run ended unbroken and that has not run again: without newer data or a
     * ticked effect it is rebuilt from its own data, so that a terminal that rests after one frame
     * still gets its image.
     */
    TWeakObjectPtr<UQVRenderChain> FirstRunChain;

    uint64 PublishedDataFrame = 0;

    TSharedPtr<FQVRenderData> CurrentFrameResult;
    TSet<EQuorvinScreenEffect> CurrentEffects;
    int32 NumFrameResultsTaken = 0;
    int32 NumDrawingsDeferred = 0;

    FQVFrameDrawBudget DrawBudget;
    /** GFrameCounter when BeginFrame was last called: the budget holds only for that frame's RenderTick. */
    uint64 BudgetFrame = 0;
    bool bBudgetNoted = false;
    /** When this frame's build began drawing (after its wait for the worker). */
    double DrawingStartSeconds = 0.0;
};
