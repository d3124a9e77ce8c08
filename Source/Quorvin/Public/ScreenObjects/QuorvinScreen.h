#pragma once

#include "CoreMinimal.h"
#include "Effects/QVEffectHost.h"
#include "Effects/QuorvinEffect.h"
#include "QuorvinEnums.h"
#include "Rendering/QuorvinRenderer.h"
#include "ScreenObjects/QVScreenWorker.h"
#include "ScreenObjects/QuorvinScreenObject.h"
#include "Structs/QVTermMetrics.h"
#include "Templates/SubclassOf.h"
#include "Themes/QuorvinTheme.h"
#include "QuorvinScreen.generated.h"

class UDataTable;
class UQuorvinApp;
class UQVDataTexturePack;
class UTexture2D;
class UTextureRenderTarget2D;
struct FQVGlyphDump;

/**
 * The root of one terminal's screen-object tree. It owns what exists once per terminal: the screen
 * worker with the cell buffer and font atlas, the renderer, the shared statistics, the current
 * theme and font size, the screen effects and the hovered cell.
 *
 * Once per frame the host widget calls RootTick, which sends theme, font-size and size changes to
 * the worker, forwards the worker's notices down the tree, runs the tick and render walks, submits
 * the frame, ticks the effects and drives the renderer.
 *
 * Themes travel in a loop: a theme is staged (PendingTheme), sent to the worker on a hard update,
 * and becomes current only when the worker reports that it applied that very theme. Each staged
 * theme carries a sequence number that travels with the worker command, so a later theme staged
 * while an earlier one is on its way is never taken for the confirmed one.
 *
 * The implementation is split: QuorvinScreen.cpp (life cycle, frame, metrics, font size, hooks),
 * QuorvinScreen_Themes.cpp and QuorvinScreen_Effects.cpp (effects, modes, render products, applets).
 */
UCLASS(BlueprintType, Blueprintable, meta = (ToolTip = "QUORVIN SCREEN"))
class QUORVIN_API UQuorvinScreen : public UQuorvinScreenObject, public IQVEffectHost
{
    GENERATED_BODY()

public:
    UQuorvinScreen();
    ~UQuorvinScreen() override;

    // ---------------------------------------------------------------------------------------------
    // Fields, in declaration order.

protected:
    /** The screen worker; null until initialisation and after release. */
    TSharedPtr<FQVScreenWorker> Worker;
    /** The mode last sent to the worker. */
    EQuorvinSpecialScreenMode SpecialScreenMode = EQuorvinSpecialScreenMode::None;
    FQVTermMetrics TermMetrics;
    /** The host's pixel size as last given to RootTick. */
    FIntPoint ParentSizeInPixels = FIntPoint(-1, -1);

public:
    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|Screen", meta = (ExposeOnSpawn = "true"))
    EQuorvinFontScalingMode FontScalingMode = EQuorvinFontScalingMode::ScaleToViewport;

protected:
    int32 LastAppliedFontSize = 0;
    float LastAppliedFontScale = 0.0f;
    /** The tag of the font size sent to the worker last. */
    uint64 SentFontSizeSequence = 0;
    /**
     * Sizes sent with tags up to this one are settled: the worker confirmed them (seen together
     * with the size it gave), or a theme staged after them replaced them.
     */
    uint64 SettledFontSizeSequence = 0;

public:
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Screen", meta = (ExposeOnSpawn = "true", ToolTip = "Terminal theme name (corresponds to datatable row name in TermThemesDataTable)."))
    FName TermThemeName = FName(TEXT("Default"));

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Screen", meta = (ToolTip = "DataTable containing terminal themes."))
    UDataTable* TermThemesDataTable = nullptr;

protected:
    /** The current theme; its DefaultFontSize is the screen's current font size. */
    FQuorvinTheme TermTheme;

    UPROPERTY(Transient, meta = (ToolTip = "EFFECTS"))
    TArray<UQuorvinEffect*> EffectsArray;
    UPROPERTY(Transient)
    UQuorvinEffect* StaticEffect = nullptr;
    UPROPERTY(Transient)
    UQuorvinEffect* AfterimageEffect = nullptr;
    UPROPERTY(Transient)
    UQuorvinEffect* JitterEffect = nullptr;
    UPROPERTY(Transient)
    UQuorvinEffect* GlowEffect = nullptr;
    UPROPERTY(Transient)
    UQuorvinEffect* RollEffect = nullptr;
    UPROPERTY(Transient)
    UQuorvinEffect* FlickerEffect = nullptr;
    UPROPERTY(Transient)
    UQuorvinEffect* ScanLinesEffect = nullptr;
    UPROPERTY(Transient)
    UQuorvinEffect* BarrelDistortionEffect = nullptr;

    /** Effects that changed and must be rendered; the renderer empties it when it takes a frame. */
    TSet<EQuorvinScreenEffect> ActiveEffects;
    /** Font sizes requested since the last one was sent. */
    TArray<int32> PendingFontSizes;

    UPROPERTY(Transient, meta = (ToolTip = "RENDERING"))
    UQuorvinRenderer* Renderer = nullptr;

    FQVTermMetrics LastRenderMetrics;
    /** PendingTheme must still be sent to the worker. */
    bool bPendingHardUpdate = false;
    /** The staged theme: set, not yet confirmed by the worker. */
    TSharedPtr<FQuorvinTheme> PendingTheme;

    /** The sequence number of PendingTheme. */
    uint64 PendingThemeSequence = 0;
    /** The last sequence number handed out. */
    uint64 LastThemeSequence = 0;

    /** A theme sent to the worker and not yet confirmed, with its sequence number. */
    struct FSentTheme
    {
        uint64 Sequence = 0;
        TSharedPtr<FQuorvinTheme> Theme;
    };
    /** Themes on their way to the worker, oldest first. */
    TArray<FSentTheme> SentThemes;

    /** How the worker runs; a subclass may choose a stepped worker before initialisation. */
    FQVScreenWorker::ERunMode WorkerRunMode = FQVScreenWorker::ERunMode::FreeRunning;

public:
    // ---------------------------------------------------------------------------------------------
    // Frame and services.

    /** Once per frame from the host widget. */
    void RootTick(float DeltaTime, const FIntPoint& InParentSizeInPixels, EQuorvinFontScalingMode InFontScalingMode);
    /**
     * A frame in which no time passes, in place of RootTick, for a host that waits for the terminal
     * to show what it holds: theme, font and size reach the worker and the tree as in RootTick,
     * the tree is laid out (ScreenObjectHeldTick) and what is dirty renders, the frame goes to the
     * worker and the renderer draws; no tick hook, gadget, filter or effect ticks and the
     * statistics count no frame, so nothing that moves with time or counts frames moves on.
     */
    void RootSettleTick(const FIntPoint& InParentSizeInPixels, EQuorvinFontScalingMode InFontScalingMode);

    /** A copy of the worker pointer; null before the worker is made and after it is gone. */
    TSharedPtr<FQVScreenWorker> GetWorker() const { return Worker; }
    const FQVTermMetrics& GetTermMetrics() const { return TermMetrics; }
    const FQVTermMetrics& GetLastRenderMetrics() const { return LastRenderMetrics; }

    /** Bound to the renderer's published-image delegate. */
    void OnMasterScreenRendered(UQuorvinRenderer* InRenderer, UTextureRenderTarget2D* MasterScreen, bool bThemeChanged);
    void OnViewportResized();
    /** Tells the worker that nothing is hovered, then the widget. */
    void ClearMouseHover();
    void SetTermThemesDataTable(UDataTable* Table) { TermThemesDataTable = Table; }
    /**
     * Stages a valid theme with a hard update; false (with a warning) for a null or invalid one.
     * Named apart from the reflected name form, which calls by name find by its name.
     */
    bool LoadTermThemeFrom(const FQuorvinTheme* Theme);
    bool LoadFirstTermThemeInDataTable();

    /** The root screen's own payloads go straight to its worker, without hooks or filter payloads. */
    virtual void DispatchPayload(TSharedRef<FQVCellBufferPayload> Payload) override;
    void RequestFontAtlasGlyphDump(TSharedPtr<FQVGlyphDump> Request);

    /** The tags of the staged theme and of the theme the worker confirmed last (0 for none). */
    uint64 GetPendingThemeSequence() const { return PendingTheme.IsValid() ? PendingThemeSequence : 0; }
    bool IsPendingHardUpdate() const { return bPendingHardUpdate; }
    /**
     * Whether the terminal's size in cells is the one it keeps: the themes and font sizes asked for
     * reached the worker and came back, and the metrics follow the host's size and the cell size
     * the worker published. Until then the size is unknown, or follows the font atlas's placeholder
     * cell, and changes once the font arrives.
     */
    bool HasSettledTermSize() const;
    int32 GetNumThemesAwaitingConfirmation() const { return SentThemes.Num(); }
    const TSet<EQuorvinScreenEffect>& GetActiveEffects() const { return ActiveEffects; }
    const TArray<UQuorvinEffect*>& GetEffects() const { return EffectsArray; }

    // ---------------------------------------------------------------------------------------------
    // Blueprint API: font size, theme and metrics.

    UFUNCTION(BlueprintCallable, Category = "Quorvin|Screen")
    void SetFontSize(int32 _FontSize);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Screen")
    void AddFontSize(int32 Add);
    UFUNCTION(BlueprintPure, Category = "Quorvin|Screen")
    int32 GetFontSize() const { return TermTheme.DefaultFontSize; }
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Screen")
    void SetFontScalingMode(EQuorvinFontScalingMode Mode);
    UFUNCTION(BlueprintPure, Category = "Quorvin|Screen")
    EQuorvinFontScalingMode GetFontScalingMode() const { return FontScalingMode; }

    /** Stages NewTheme; a hard update also sends it to the worker, which reloads fonts and effects. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Screen")
    void SetTermTheme(const FQuorvinTheme& NewTheme, bool bHardUpdate = true);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Screen", meta = (ToolTip = "Returns true if the theme was found and loaded."))
    bool LoadTermTheme(const FName& ThemeName);
    UFUNCTION(BlueprintPure, Category = "Quorvin|Screen", meta = (ToolTip = "Get the current term theme"))
    const FQuorvinTheme& GetTermTheme() const override { return TermTheme; }
    UFUNCTION(BlueprintPure, Category = "Quorvin|Screen")
    const FQuorvinTheme& GetNextTermTheme() const { return PendingTheme.IsValid() ? *PendingTheme : TermTheme; }
    UFUNCTION(BlueprintPure, Category = "Quorvin|Screen")
    TArray<FName> GetAllTermThemeNames() const;
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Screen")
    void SetTermThemeBackgroundColor(const FLinearColor& BGColor);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Screen")
    void SetTermThemeForegroundColor(const FLinearColor& FGColor);

    UFUNCTION(BlueprintPure, Category = "Quorvin|Screen", meta = (ToolTip = "Dimensions of the term screen in term cells."))
    FIntPoint GetTermSize() const { return TermMetrics.TermSize; }
    UFUNCTION(BlueprintPure, Category = "Quorvin|Screen")
    int32 GetTermWidth() const { return TermMetrics.TermSize.X; }
    UFUNCTION(BlueprintPure, Category = "Quorvin|Screen")
    int32 GetTermHeight() const { return TermMetrics.TermSize.Y; }
    UFUNCTION(BlueprintPure, Category = "Quorvin|Screen")
    FIntPoint GetCellSize() const { return TermMetrics.CellSize; }
    UFUNCTION(BlueprintPure, Category = "Quorvin|Screen")
    FIntPoint GetTermScreenSize() const;
    UFUNCTION(BlueprintPure, Category = "Quorvin|Screen")
    FIntPoint GetTextureRenderSize() const;
    UFUNCTION(BlueprintPure, Category = "Quorvin|Screen")
    FVector2D GetViewportSize() const;
    UFUNCTION(BlueprintPure, Category = "Quorvin|Screen")
    float GetWidgetGeometryScale() const;
    UFUNCTION(BlueprintPure, Category = "Quorvin|Screen")
    FQuorvinCell GetHoveredCell() const;
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Screen")
    void OnParentWindowHidden() { ClearMouseHover(); }
    UFUNCTION(BlueprintPure, Category = "Quorvin|Screen")
    const UQuorvinRenderer* GetRenderer() const { return Renderer; }
    UFUNCTION(BlueprintPure, Category = "Quorvin|Screen")
    UTextureRenderTarget2D* GetMasterScreenTexture() const;
    UFUNCTION(BlueprintPure, Category = "Quorvin|Screen")
    UTextureRenderTarget2D* GetScreenOpacityMaskTexture() const;
    UFUNCTION(BlueprintPure, Category = "Quorvin|Screen")
    UTexture2D* GetExtraCellDataTexture() const;
    UFUNCTION(BlueprintPure, Category = "Quorvin|Renderer")
    UQVDataTexturePack* GetLastDataTextures() const;

    UFUNCTION(BlueprintImplementableEvent, Category = "Quorvin|Screen")
    void OnViewportSizeChanged_();

    // ---------------------------------------------------------------------------------------------
    // Blueprint API: effects, modes, render products, applets (QuorvinScreen_Effects.cpp).

    UFUNCTION(BlueprintCallable, Category = "Quorvin|Screen")
    void SetStaticActive(const bool bSet);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Screen")
    void SetGlowActive(const bool bSet);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Screen")
    void SetAfterimageActive(const bool bSet);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Screen")
    void SetJitterActive(const bool bSet);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Screen")
    void SetScanLinesActive(const bool bSet);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Screen")
    void SetBarrelDistortionActive(const bool bSet);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Screen")
    void SetRollActive(const bool bSet);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Screen")
    void SetFlickerActive(const bool bSet);

    UFUNCTION(BlueprintPure, Category = "Quorvin|Screen")
    UQuorvinEffect* GetStaticEffect() const { return StaticEffect; }
    UFUNCTION(BlueprintPure, Category = "Quorvin|Screen")
    UQuorvinEffect* GetAfterimageEffect() const { return AfterimageEffect; }
    UFUNCTION(BlueprintPure, Category = "Quorvin|Screen")
    UQuorvinEffect* GetJitterEffect() const { return JitterEffect; }
    UFUNCTION(BlueprintPure, Category = "Quorvin|Screen")
    UQuorvinEffect* GetGlowEffect() const { return GlowEffect; }
    UFUNCTION(BlueprintPure, Category = "Quorvin|Screen")
    UQuorvinEffect* GetRollEffect() const { return RollEffect; }
    UFUNCTION(BlueprintPure, Category = "Quorvin|Screen")
    UQuorvinEffect* GetFlickerEffect() const { return FlickerEffect; }

    /** Copies EffectsOptions into the current theme and sets every effect switch from it. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Screen")
    void SetEffectsOptions(const FQuorvinEffectsOptions& EffectsOptions);

    UFUNCTION(BlueprintCallable, Category = "Quorvin|Screen", meta = (ToolTip = "Set screen mode (e.g. reverse video)"))
    void SetSpecialScreenMode(EQuorvinSpecialScreenMode NewSpecialMode);
    UFUNCTION(BlueprintPure, Category = "Quorvin|Screen")
    EQuorvinSpecialScreenMode GetSpecialScreenMode() const { return SpecialScreenMode; }
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    void SetReverseVideoActive(bool bSet);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    void ToggleReverseVideo();
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Screen", meta = (ToolTip = "Flips the screen horizontally"))
    void FlipScreenHorizontal() { TermTheme.bFlipScreenHorizontal = !TermTheme.bFlipScreenHorizontal; }
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Screen", meta = (ToolTip = "Flips the screen vertically"))
    void FlipScreenVertical() { TermTheme.bFlipScreenVertical = !TermTheme.bFlipScreenVertical; }

    UFUNCTION(BlueprintCallable, Category = "Quorvin|Screen", meta = (ToolTip = "Request render products from QuorvinRenderer"))
    void AddRequestedRenderProduct(EQVRenderProduct RenderProduct);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Screen", meta = (ToolTip = "Remove render product request from QuorvinRenderer"))
    void RemoveRequestedRenderProduct(EQVRenderProduct RenderProduct);

    /** Opens an applet of AppClass with AppArgs, hides the screen's children and adds it focused. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Screen")
    virtual UQuorvinApp* OpenApplet(TSubclassOf<UQuorvinApp> AppClass, FString AppArgs);
    UFUNCTION(BlueprintPure, Category = "Quorvin|Screen", meta = (ToolTip = "Returns true if the screen is empty"))
    virtual bool ScreenIsEmpty() const { return GetNumChildScreenObjects() == 0; }
    /** Opens the applet the command line's first word names in the widget's registry, as OpenApplet. */
    virtual UQuorvinApp* OpenAppletCmd(const FString& CommandLine);

    // ---------------------------------------------------------------------------------------------
    // Hooks.

    virtual void ExtraReleaseResources() override;

protected:
    virtual void ExtraScreenObjectInit_Implementation() override;
    virtual void OnTryFocus_Implementation() override;
    virtual void ExtraOnChildScreenObjectReceiveFocus_Implementation(UQuorvinScreenObject* CallingChild,
                                                                     UQuorvinScreenObject* FocusedChildObject) override;
    virtual void ExtraOnTermResize_Implementation() override;
    virtual void ExtraOnFontSizeChanged_Implementation() override;
    virtual void ExtraOnTermThemeChanged_Implementation() override;
    virtual void ExtraOnTickPaused_Implementation() override;
    virtual bool OnMouseMove_Implementation(FIntPoint Location) override;

    /** Applies the current size again at a new pixel size, unless a size is pending. */
    void OnParentSizeInPixelsChanged();

private:
    /** RootTick's frame; without bTimePasses RootSettleTick's. */
    void RunRootFrame(float DeltaTime, const FIntPoint& InParentSizeInPixels, EQuorvinFontScalingMode InFontScalingMode,
                      bool bTimePasses);
    void CreateWorker();
    void DestroyWorker();
    void UpdateTermMetrics();
    void UpdateTermTheme();
    void UpdateFontSize();
    void UpdateFontSizeFromCache();
    /**
     * The size the newest request gives: the last one pending, else the one sent that the worker
     * has not confirmed yet, else the current size.
     */
    int32 GetRequestedFontSize() const;
    /** The staged theme has been sent and awaits confirmation. */
    bool IsPendingThemeSent() const;
    /**
     * Changes one colour of the next theme: in place while the staged theme is unsent; otherwise
     * on a copy staged with a hard update, so the worker gets the colour too.
     */
    void SetNextTermThemeColor(FLinearColor FQuorvinTheme::*Field, const FLinearColor& Color);
    /** Sets every effect switch from the current theme's effects options. */
    void OnEffectsOptionsChanged();
    void OnHoveredCellChanged();
    /** The terminal has columns and rows. */
    bool FinishedInit() const { return TermMetrics.TermSize.X >= 1 && TermMetrics.TermSize.Y >= 1; }
    /** 1.0 in Fixed mode, else the widget's geometry scale. */
    float GetFontScale() const;
    /** Switches one effect on (creating it once) or off, and records the change for the renderer. */
    void SetEffectActive(EQuorvinScreenEffect Type, bool bSet);
    /** Hides the children and adds App focused; App when added, else null. */
    UQuorvinApp* PlaceApplet(UQuorvinApp* App);
};
