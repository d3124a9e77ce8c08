#pragma once

#include "CoreMinimal.h"
#include "Debug/QVDebugStats.h"
#include "Engine/Texture2D.h"
#include "Engine/TextureRenderTarget2D.h"
#include "ID/QuorvinID.h"
#include "QuorvinEnums.h"
#include "Rendering/QVRenderTypes.h"
#include "ScreenObjects/QVTermMetrics.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "QuorvinRenderer.generated.h"

class UQuorvinRenderer;
class UQuorvinScreen;
class UQVDataTexturePack;
struct FQVRenderData;

/** Fired when a finished terminal image is published: the renderer, the image, whether a theme change came with it. */
DECLARE_DELEGATE_ThreeParams(FQVOnMasterScreenRendered, UQuorvinRenderer*, UTextureRenderTarget2D*, bool);

/**
 * The per-terminal renderer. Each frame its root screen calls RenderTick after submitting the
 * frame; the renderer takes the worker's newest frame result (once: the worker forgets it) and
 * keeps it as the frame to draw, together with the screen effects that asked for a redraw.
 *
 * The render chains that turn a frame result into data textures and material passes are not part
 * of this class yet: no chain is built or finished here, so no image is published and the texture
 * getters return null. Everything the root screen relies on (identity, statistics, requested
 * render products, the reset and resize hooks, the published-image delegate) is real.
 */
UCLASS(meta = (ToolTip = "QUORVIN RENDERER"))
class QUORVIN_API UQuorvinRenderer : public UObject
{
    GENERATED_BODY()

public:
    UQuorvinRenderer();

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
     * Game thread, once per frame after the frame was submitted: counts the render chains into the
     * statistics, then takes the worker's newest frame result. When there is one it becomes the
     * frame to draw, Effects is emptied and true is returned.
     */
    bool RenderTick(float DeltaTime, TSet<EQuorvinScreenEffect>& Effects);

    /** Takes the worker's newest frame result (once per call); true when there was one. */
    bool BuildRenderChain(const TSet<EQuorvinScreenEffect>& Effects);

    /** Forgets the two afterimage textures. */
    void OnTermResize();
    /** Records a theme change at the current frame and forgets the afterimage textures. */
    void OnTermThemeChanged();
    /** Forgets the afterimage textures and all render data, and records the current frame. */
    void OnViewportResized();
    /** Releases the font-atlas textures and all render data. */
    void ObliterateAllRenderData();

    /** The metrics of the last published image's data; all -1 without one. */
    FQVTermMetrics GetLastDataTextureMetrics() const;
    /** A copy of the font-atlas page textures. */
    TArray<UTexture2D*> GetFontAtlasTextures() const { return FontAtlasTextures; }
    UTextureRenderTarget2D* GetMasterScreenTexture() const { return nullptr; }
    UTextureRenderTarget2D* GetScreenOpacityMaskTexture() const { return nullptr; }
    UTexture2D* GetExtraCellDataTexture() const { return nullptr; }
    UQVDataTexturePack* GetLastDataTextures() const { return nullptr; }

    const FQuorvinID& GetRootID() const { return RootID; }

    /** The newest frame result taken from the worker; null before the first and after a reset. */
    const TSharedPtr<FQVRenderData>& GetCurrentFrameResult() const { return CurrentFrameResult; }
    /** The effects that were active when the current frame result was taken. */
    const TSet<EQuorvinScreenEffect>& GetCurrentEffects() const { return CurrentEffects; }
    /** Frame results taken since creation. */
    int32 GetNumFrameResultsTaken() const { return NumFrameResultsTaken; }
    /** GFrameCounter of the last theme change or viewport resize. */
    uint64 GetLastRenderResetFrame() const { return LastRenderResetFrame; }
    /** A theme change waits to be reported with the next published image. */
    bool HasPendingThemeChange() const { return bThemeChanged; }

protected:
    UPROPERTY(Transient, meta = (ToolTip = "FontAtlas page texture are not updated every draw frame, only when they change."))
    TArray<UTexture2D*> FontAtlasTextures;

    uint64 LastRenderResetFrame = 0;
    bool bThemeChanged = false;

    TSharedPtr<FQVRenderData> CurrentFrameResult;
    TSet<EQuorvinScreenEffect> CurrentEffects;
    int32 NumFrameResultsTaken = 0;
};
