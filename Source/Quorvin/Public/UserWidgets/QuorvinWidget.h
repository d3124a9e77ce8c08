#pragma once

#include "CoreMinimal.h"
#include "Blueprint/UserWidget.h"
#include "CellBuffer/QuorvinCell.h"
#include "CellBuffer/QuorvinCellBuffer.h"
#include "ID/QuorvinID.h"
#include "Debug/QVDebugStats.h"
#include "Engine/DataTable.h"
#include "Engine/TextureRenderTarget2D.h"
#include "GameFramework/Actor.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "QuorvinEnums.h"
#include "Structs/QVCachedInputModeAndFocus.h"
#include "Structs/QVKeyEvent.h"
#include "Structs/QVTermMetrics.h"
#include "Templates/SubclassOf.h"
#include "Styling/SlateBrush.h"
#include "Themes/QuorvinTheme.h"
#include "TimerManager.h"
#include "UserWidgets/QuorvinMediaLibrary.h"
#include "Utils/QVFrameDelayedActions.h"
#include "Widgets/SCanvas.h"
#include "QuorvinWidget.generated.h"

class APlayerController;
class FQVFontDataCache;
class FViewport;
class IQVTerminalWidgetHost;
class SImage;
class SOverlay;
class SVirtualWindow;
class UQuorvinApp;
class UQuorvinEffect;
class UQuorvinRenderer;
class UQVMouseDisablerWidget;
class AActor;
class USceneCaptureComponent2D;
class UQuorvinScreen;
class UQuorvinScreenObject;

/**
 * The user widget that hosts a terminal. It owns the root screen and drives it once per engine
 * frame, keeps the applet and filter registries, loads the themes, opens the start-up applets once
 * the terminal has its size, notices where it is hosted and how large its host is, and can be reset
 * and put to sleep. The services the screen-object tree asks of its host live here too: the focus
 * stack, the current theme, the parent mode, the debug statistics and the cell under the mouse.
 *
 * The implementation is split: QuorvinWidget.cpp (focus stack, registries, initialisation, frame
 * tick, parent mode and size, reset), QuorvinWidgetInput.cpp (keyboard, mouse, hotkeys, focus),
 * QuorvinWidgetScreenImage.cpp (the Slate tree that shows the terminal image, the background image
 * or video, window events), QuorvinWidgetMediaLibrary.cpp (images and videos looked up by name)
 * and QuorvinWidgetForwarders.cpp (applets, themes and the calls passed on to the root screen).
 */
UCLASS(BlueprintType, Blueprintable)
class QUORVIN_API UQuorvinWidget : public UUserWidget
{
    GENERATED_BODY()

public:
    UQuorvinWidget();

    // Focus stack --------------------------------------------------------------------------------

    /**
     * Pushes ScreenObject on the focus stack when it can receive focus and is not the focused
     * object; the previously focused object loses focus, then ScreenObject receives it.
     */
    void FocusScreenObject(UQuorvinScreenObject* ScreenObject);

    /**
     * The top entry of the focus stack that is still valid and can receive focus. Entries above it
     * are dropped: a dropped top entry that is still alive loses focus, and an entry that comes to
     * the top receives it again. Null when the stack runs empty.
     */
    UQuorvinScreenObject* GetFocusedScreenObject();

    /** ScreenObject is the focused object (with GetFocusedScreenObject's effects on the stack). */
    bool IsScreenObjectFocused(const UQuorvinScreenObject* ScreenObject);

    /** Drops dead or unfocusable entries; called after a focused object is orphaned or hidden. */
    UQuorvinScreenObject* MaybePopScreenObjectFocusStack();

    /** The stack's entries, bottom first (stale entries as null). */
    TArray<UQuorvinScreenObject*> GetFocusStackForDebug() const;

    // Theme, mode and statistics -----------------------------------------------------------------

    /** The root screen's current theme; without a root screen the process-wide default theme. */
    const FQuorvinTheme& GetTermTheme() const;

    /** A default-constructed theme built on first use and kept for the process. */
    static const FQuorvinTheme& GetDefaultTermTheme();

    UFUNCTION(BlueprintPure, Category = "Quorvin|Widget")
    EQuorvinParentMode GetParentMode() const { return ParentMode; }

    /** The terminal's statistics, or a static default record when the widget holds none. */
    UFUNCTION(BlueprintPure, Category = "Quorvin|Widget")
    const FQVDebugStats& GetDebugStats() const;

    void SetDebugStats(const TSharedPtr<FQVDebugStats>& Stats) { DebugStats = Stats; }

    // Registries ---------------------------------------------------------------------------------

    /**
     * Adds to the filter registry every loaded, non-abstract subclass of UQuorvinFilter whose class
     * default object has a ParamName, and to the applet registry likewise the applet classes'
     * command names; a name already present keeps its class. Run by every initialisation.
     */
    void BuildRegistries();

    /** The filter class registered under Name (compared without regard to case), or null. */
    UClass* GetFilterClass(const FName& Name) const;

    /** The applet class registered under the command Name (without regard to case), or null. */
    UClass* GetTerminalAppClass(const FName& Name) const;

    // Root screen --------------------------------------------------------------------------------

    /**
     * Makes the terminal's root screen (ScreenClass, the root screen class when null), hands it the
     * widget's themes table and theme name and initialises it with this widget, which creates its
     * worker and renderer and loads its theme; then takes its statistics. Null for an abstract class.
     */
    UQuorvinScreen* CreateRootScreen(TSubclassOf<UQuorvinScreen> InScreenClass = nullptr);

    /** The plugin's default themes table; null (with the loader's error) when the asset is missing. */
    static UDataTable* LoadDefaultTermThemesDataTable();

    /** Releases the root screen's tree, worker and render data and forgets it. */
    void ReleaseRootScreen();

    UFUNCTION(BlueprintPure, Category = "Quorvin|Widget")
    UQuorvinScreen* GetRootScreen() const { return RootScreen; }

    /** Themes table handed to the root screen; the plugin's default table is loaded when unset. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Widget")
    UDataTable* TermThemesDataTable = nullptr;

    /** The row of the themes table loaded at initialisation ("Default", then the first row, when missing). */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Widget", meta = (ExposeOnSpawn = "true"))
    FName TermThemeName = FName(TEXT("Default"));

    /** The root screen calls it when the worker reports a new hovered cell. */
    virtual void OnHoveredCellChanged() {}

    /**
     * A finished terminal image: keeps the renderer's metrics, re-applies the screen's theme to the
     * widget when it changed, and points the Slate screen image at MasterScreen.
     */
    void OnMasterScreenRendered(UQuorvinRenderer* Renderer, UTextureRenderTarget2D* MasterScreen, bool bThemeChanged);

    /** The game viewport's size; (1, 1) without a game viewport. */
    UFUNCTION(BlueprintPure, Category = "Quorvin|Widget")
    FVector2D GetViewportSize() const;

    const FQVTermMetrics& GetLastDataTextureMetrics() const { return LastDataTextureMetrics; }

    // Mouse --------------------------------------------------------------------------------------

    /** Makes _DraggingObject the object being dragged (ignored when null). */
    void BeginDragging(UQuorvinScreenObject* _DraggingObject);

    /** No object is being dragged any more. */
    void EndDragging();

    UQuorvinScreenObject* GetDraggingObject() const;

    /**
     * The terminal cell under the mouse pointer: the mouse on the game viewport less the widget's
     * top-left corner, in cells of the root screen's cell size (1 x 1 pixels without one) over the
     * cached geometry's scale; each axis truncated toward zero, so a point less than a cell left of
     * or above the terminal still gives 0.
     */
    UFUNCTION(BlueprintPure, Category = "Quorvin|Widget")
    FIntPoint GetMousePosition() const;

    /** The focused object gets an unhover for the cached hover cell when it lies in the terminal; then the cache is cleared to (-1, -1). */
    void ClearMouseHover();

    /** The last cell the mouse hovered, as cached by the widget's input handling. */
    void SetCachedHoverCell(const FIntPoint& Cell) { CachedHoverCell = Cell; }
    FIntPoint GetCachedHoverCell() const { return CachedHoverCell; }

    /**
     * The scale of the widget's cached geometry (the one of its last Slate tick); 1 when it is not
     * positive. A widget without a Slate widget keeps the last scale set.
     */
    UFUNCTION(BlueprintPure, Category = "Quorvin|Widget")
    float GetCachedGeometryScale() const;
    void SetCachedGeometryScale(float Scale) { CachedGeometryScale = Scale; }

    // Keyboard, mouse and focus (QuorvinWidgetInput.cpp) -----------------------------------------

    FReply NativeOnKeyDown(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent) override;
    FReply NativeOnKeyUp(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent) override;
    FReply NativeOnKeyChar(const FGeometry& InGeometry, const FCharacterEvent& InCharEvent) override;
    FReply NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;
    FReply NativeOnMouseButtonUp(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;
    FReply NativeOnMouseMove(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;
    FReply NativeOnMouseWheel(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;
    FReply NativeOnMouseButtonDoubleClick(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;
    void NativeOnMouseEnter(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;
    void NativeOnMouseLeave(const FPointerEvent& InMouseEvent) override;
    FReply NativeOnFocusReceived(const FGeometry& InGeometry, const FFocusEvent& InFocusEvent) override;
    void NativeOnFocusLost(const FFocusEvent& InFocusEvent) override;
    void NativeOnFocusChanging(const FWeakWidgetPath& PreviousFocusPath, const FWidgetPath& NewWidgetPath,
                               const FFocusEvent& InFocusEvent) override;

    /** A key press seen before the screen objects and the hotkeys; true when it was handled. */
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|Widget")
    bool OnKeyDown_Quorvin(const FQVKeyEvent& KeyEvent);
    virtual bool OnKeyDown_Quorvin_Implementation(const FQVKeyEvent& KeyEvent) { return false; }

    /** A key release seen before the screen objects; true when it was handled. */
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|Widget")
    bool OnKeyUp_Quorvin(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent);
    virtual bool OnKeyUp_Quorvin_Implementation(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent) { return false; }

    /** The same as GetFocusedScreenObject, for callers that cannot call it as a Blueprint function. */
    UQuorvinScreenObject* GetFocusedScreenObject_Const() { return GetFocusedScreenObject(); }

    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    bool IsAnyScreenObjectFocused() { return GetFocusedScreenObject() != nullptr; }

    /** The focused object or its nearest ancestor that is an applet; null when there is none. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    UQuorvinApp* GetFocusedApplet();

    /**
     * Gives the terminal the player's keyboard focus in Game-and-UI input mode, recording first
     * what to give back when bCachePreviousFocus is set. PlayerCont defaults to the owning player.
     * An actor terminal without mouse cursor also puts the mouse blocker on the player's screen and
     * moves the cursor out of the viewport, then to its centre three frames later.
     */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    void FocusTerminal(bool bCachePreviousFocus = true, APlayerController* PlayerCont = nullptr);

    /** Gives back the focus, input mode and cursor recorded by the last caching FocusTerminal. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    void RevertInputModeAndFocus();

    /** Takes effect at the next FocusTerminal. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    void SetShowMouseCursor(bool bShow) { bShowMouseCursor = bShow; }

    /** The last cell the mouse moved to over the terminal; (-1, -1) when it is not over it. */
    UFUNCTION(BlueprintPure, Category = "Quorvin|Widget")
    FIntPoint GetMouseHoverCache() const { return CachedHoverCell; }

    /** The cell the worker found under the mouse; a default cell without a root screen. */
    UFUNCTION(BlueprintPure, Category = "Quorvin|Widget")
    FQuorvinCell GetHoveredCell() const;

    /** The Escape action: ends the use of the terminal by its host. */
    void EndUseTerminal();

    /** Hand the argument to the focused object's event of the same name; nothing without a focused object. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    void AddActor(AActor* Actor);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    void AddSceneCapture2D(USceneCaptureComponent2D* SceneCapture);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    void AddTextureRenderTarget2D(UTextureRenderTarget2D* RenderTarget);

    bool IsFrameAtATime() const { return bFrameAtATime; }
    int32 GetFrameStepCounter() const { return FrameStepCounter; }
    bool IsDraggingParentWindow() const { return bDraggingParentWindow; }
    const FQVCachedInputModeAndFocus& GetCachedInputModeAndFocus() const { return CachedInputModeAndFocus; }
    UQVMouseDisablerWidget* GetMouseDisablerWidget() const { return MouseDisablerWidget; }

protected:
    bool bLeftAltDown = false;
    bool bRightAltDown = false;
    /** An Alt+click in Widget mode drags the parent window until the release or the loss of focus. */
    bool bDraggingParentWindow = false;
    FQVCachedInputModeAndFocus CachedInputModeAndFocus;

    UPROPERTY(Transient)
    UQVMouseDisablerWidget* MouseDisablerWidget = nullptr;

private:
    /** The built-in hotkeys; true when Key names one (whether or not its action found anything). */
    bool HandleHotkey(const FQVKeyEvent& Key);
    /** Hands the clipboard's text to the focused object. */
    void PasteClipboard();
    /** Focus for the object under a click: the object, else the first ancestor that takes it. */
    static void FocusClickedObject(UQuorvinScreenObject* Object);
    /** Puts the mouse blocker of a mouse-less actor terminal on the player's screen and moves the cursor away. */
    void BlockMouseForActorTerminal(APlayerController* Controller);

protected:
    /** Cell size in pixels and terminal size in cells; the root screen's, 1 x 1 without one. */
    FIntPoint GetCellSizeInPixels() const;
    FIntPoint GetTermSizeInCells() const;

    /** Weak, so a focused object that is dropped from its tree is still collected. */
    TArray<TWeakObjectPtr<UQuorvinScreenObject>> FocusStack;

    EQuorvinParentMode ParentMode = EQuorvinParentMode::Viewport;

    TSharedPtr<FQVDebugStats> DebugStats;

    /** Parameter name to filter class; FName keys compare without regard to case. */
    TMap<FName, UClass*> FilterRegistry;
    /** Command name to applet class. */
    TMap<FName, UClass*> AppRegistry;

    UPROPERTY(Transient)
    UQuorvinScreen* RootScreen = nullptr;

    FQVTermMetrics LastDataTextureMetrics;

    FIntPoint CachedHoverCell = FIntPoint(-1, -1);
    float CachedGeometryScale = 1.0f;

    /** The object that gets every mouse move and the button release while it is dragged. */
    TWeakObjectPtr<UQuorvinScreenObject> DraggingObject;
    // ---------------------------------------------------------------------------------------------
    // Life cycle, frame tick and reset (QuorvinWidget.cpp)

public:
    /**
     * A new terminal widget for World, named "QuorvinWidget_<n>", of WidgetClass when it is a
     * terminal widget class, else of the plugin's widget blueprint. Null without a world or when
     * no terminal widget can be made.
     */
    static UQuorvinWidget* Create(UWorld* World, TSubclassOf<UQuorvinWidget> WidgetClass = nullptr);

    /** Every construction of the Slate widget initialises the terminal anew, with a fresh root screen. */
    virtual void NativeConstruct() override;
    virtual void NativeDestruct() override;
    virtual void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override;
    virtual void BeginDestroy() override;

    /** Initialises the terminal unless it is initialised. */
    void QuorvinInit();

    /**
     * The terminal's frame: at most once per engine frame and never while asleep. Initialises when
     * needed, fires a pending theme change, re-arms the tick-paused timer, ticks the frame-delayed
     * actions, finds the parent mode and size, and ticks the root screen.
     */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    void TermTick(float InDeltaTime);

    /**
     * The terminal's frame in which no time passes, in place of TermTick: the same steps, with the
     * root screen's RootSettleTick for its RootTick, but it re-arms no timer, runs no frame-delayed
     * action and takes no step of frame-at-a-time mode, so nothing that moves with time or counts
     * frames moves on.
     */
    void TermSettleTick();

    /**
     * TermTick, called by the widget's own tick or by the actor that hosts it, runs TermSettleTick
     * instead. A host that waits for the terminal to show what it holds (its first image, its
     * picture or its cells) holds time meanwhile, so that the waiting moves nothing on.
     */
    bool bTimeHeld = false;

    /**
     * The first call in an engine frame defers the reset to the next game-thread pump; the first
     * call in a later frame releases the root screen's tree and clears the widget, so that its
     * next tick initialises it again.
     */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    void HardReset();

    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    void Sleep() { bSleeping = true; }
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    void Wake() { bSleeping = false; }
    /** Resets, then sleeps. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    void OnParentWindowClosed();
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    void OnParentWindowHidden() { ClearMouseHover(); }

    /**
     * Makes Actor the host of this widget (ignored when null): the widget lives in an off-screen
     * window and asks Actor, through IQVTerminalWidgetHost, for its render size.
     */
    void SetParentActor(AActor* Actor);
    AActor* GetParentActor() const { return ParentActor; }

    bool IsInitialized() const { return bInitialized; }
    bool IsSleeping() const { return bSleeping; }
    bool IsHardResetPending() const { return bHardResetPending; }

    // Applets and registries

    /**
     * Initialises when needed, then opens an applet of AppClass on the root screen; null without one.
     * Start-up applets still waiting for the terminal's size open first, beneath it, as for every
     * opening (OpenWaitingStartupApps).
     */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget", meta = (DeterminesOutputType = "AppClass"))
    UQuorvinApp* OpenApplet(TSubclassOf<UQuorvinApp> AppClass, FString AppArgs);

    /**
     * Initialises when needed, then opens the applet the command line names; null without a root
     * screen or a match. Waiting start-up applets open first, as for OpenApplet.
     */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    UQuorvinApp* OpenAppletCmd(FString AppExec);

    UFUNCTION(BlueprintPure, Category = "Quorvin|Widget")
    const TMap<FName, UClass*>& GetTermAppMap() const { return AppRegistry; }
    UFUNCTION(BlueprintPure, Category = "Quorvin|Widget")
    const TMap<FName, UClass*>& GetTermFilterMap() const { return FilterRegistry; }

    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    void SetStartupApps(const TArray<FString>& AppList) { StartupAppList = AppList; }
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    void ClearStartupApps() { StartupAppList.Empty(); }
    const TArray<FString>& GetStartupApps() const { return StartupAppList; }
    /**
     * Whether the start-up applets wait for the terminal's size (UQuorvinScreen::HasSettledTermSize):
     * an initialisation leaves them waiting, and the first tick that finds the size settled opens
     * them, so that each is laid out, and a program it starts (run) sized, from the terminal's own
     * size rather than a fallback that changes a moment later.
     */
    bool AreStartupAppsWaiting() const { return bStartupAppsWaiting; }
    /**
     * Opens the start-up applets now if they still wait for the terminal's size. Every opening of
     * an applet for this terminal calls it first (UQuorvinApp::Open), so the applet opened lies
     * above them as if the terminal had opened them already (a program one of them runs then starts
     * before the terminal knows its size).
     */
    void OpenWaitingStartupApps();
    /**
     * Whether every start-up command line opened an applet that could not start
     * (UQuorvinApp::GetStartError), so that none is opened again: once their applets are closed the
     * terminal has nothing left to show. False for an empty list.
     */
    bool HaveAllStartupAppsFailed() const;
    /**
     * Why the first start-up command line, in the list's order, opened an applet that could not
     * start (its UQuorvinApp::GetStartError) since the last initialisation; empty when none did.
     */
    FString FindStartupAppFailure() const;

    /**
     * Runs on every tick while the root screen has no children and no start-up applet waits for the
     * terminal's size: in Widget mode asks the parent window to close, otherwise opens the start-up
     * applets again, but for those that could not start (a shell closed with "exit" comes back; a
     * program that cannot run is not tried again).
     */
    UFUNCTION(BlueprintNativeEvent, BlueprintCallable, Category = "Quorvin|Widget")
    void OnAllAppsClosed();
    virtual void OnAllAppsClosed_Implementation();

    // Themes

    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    void SetStartupTermTheme(FName ThemeName);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    bool LoadTermTheme(FName ThemeName);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    void SetTermTheme(const FQuorvinTheme& NewTheme, bool bHardUpdate = true);
    /** The row names of the themes table in table order; empty without a table. */
    UFUNCTION(BlueprintPure, Category = "Quorvin|Widget")
    TArray<FName> GetAllTermThemeNames() const;

    UFUNCTION(BlueprintImplementableEvent, Category = "Quorvin|Widget")
    void OnTermThemeChanged_(const FQuorvinTheme& TermTheme);
    UFUNCTION(BlueprintImplementableEvent, Category = "Quorvin|Widget")
    void OnQuorvinInit();

    /** The theme last handed to OnTermThemeChanged. */
    const FQuorvinTheme& GetCachedTermTheme() const { return CachedTermTheme; }

    // Forwarders to the root screen; without one they do nothing or give the neutral value.

    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    void SetFontSize(int32 FontSize);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    void AddFontSize(int32 Add);
    UFUNCTION(BlueprintPure, Category = "Quorvin|Widget")
    int32 GetFontSize() const;
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    void SetEffectsOptions(const FQuorvinEffectsOptions& EffectsOptions);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    void SetStaticActive(bool bSet);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    void SetGlowActive(bool bSet);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    void SetAfterimageActive(bool bSet);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    void SetJitterActive(bool bSet);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    void SetScanLinesActive(bool bSet);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    void SetBarrelDistortionActive(bool bSet);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    void SetRollActive(bool bSet);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    void SetFlickerActive(bool bSet);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    void SetReverseVideoActive(bool bSet);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    void SetSpecialScreenMode(EQuorvinSpecialScreenMode NewSpecialMode);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    void ToggleReverseVideo();
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    void FlipScreenHorizontal();
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    void FlipScreenVertical();
    UFUNCTION(BlueprintPure, Category = "Quorvin|Widget")
    FIntPoint GetCellSize() const;
    UFUNCTION(BlueprintPure, Category = "Quorvin|Widget")
    int32 GetTermWidth() const;
    UFUNCTION(BlueprintPure, Category = "Quorvin|Widget")
    int32 GetTermHeight() const;
    UFUNCTION(BlueprintPure, Category = "Quorvin|Widget")
    FIntPoint GetTermScreenSize() const;
    UFUNCTION(BlueprintPure, Category = "Quorvin|Widget")
    FQuorvinID GetRootScreenObjectID() const;
    UFUNCTION(BlueprintPure, Category = "Quorvin|Widget")
    UQuorvinScreen* GetRootScreenObject() const { return RootScreen; }
    UFUNCTION(BlueprintPure, Category = "Quorvin|Widget")
    UQuorvinScreen* GetQuorvinScreen() const { return RootScreen; }
    FQuorvinID GetID() const { return ID; }

    // The effect getters stay null and the special mode None: the screen's effects are its own.
    UFUNCTION(BlueprintPure, Category = "Quorvin|Widget")
    UQuorvinEffect* GetStaticEffect() const { return nullptr; }
    UFUNCTION(BlueprintPure, Category = "Quorvin|Widget")
    UQuorvinEffect* GetGlowEffect() const { return nullptr; }
    UFUNCTION(BlueprintPure, Category = "Quorvin|Widget")
    UQuorvinEffect* GetAfterimageEffect() const { return nullptr; }
    UFUNCTION(BlueprintPure, Category = "Quorvin|Widget")
    UQuorvinEffect* GetJitterEffect() const { return nullptr; }
    UFUNCTION(BlueprintPure, Category = "Quorvin|Widget")
    UQuorvinEffect* GetRollEffect() const { return nullptr; }
    UFUNCTION(BlueprintPure, Category = "Quorvin|Widget")
    UQuorvinEffect* GetFlickerEffect() const { return nullptr; }
    UFUNCTION(BlueprintPure, Category = "Quorvin|Widget")
    EQuorvinSpecialScreenMode GetSpecialScreenMode() const { return EQuorvinSpecialScreenMode::None; }

    /** The host size in pixels for the current parent mode, each side at least 1 and rounded up. */
    UFUNCTION(BlueprintPure, Category = "Quorvin|Widget")
    FIntPoint GetParentSize() const;
    /** The host size found by the last tick; (-1, -1) before one. */
    FIntPoint GetLastParentSize() const { return ParentSize; }

    /** Rounds a host size up to whole pixels; sides that are not above 0 (NaN too) become 1. */
    static FIntPoint RoundParentSize(double Width, double Height);

    /** The off-screen window of actor mode; null in the other modes. */
    TSharedPtr<SVirtualWindow> GetVirtualWindow() const { return VirtualWindow; }

    /** Actions run a number of frames later; ticked by TermTick. */
    FQVFrameDelayedActions FrameDelayedActions;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Widget", meta = (ExposeOnSpawn = "true"))
    bool bEnableDefaultKeyBindings = true;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Widget", meta = (ExposeOnSpawn = "true"))
    EQuorvinFontScalingMode FontScalingMode = EQuorvinFontScalingMode::ScaleToViewport;

    /** The widget showing a background image or video. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Instanced, Category = "Quorvin|Widget")
    UUserWidget* BackgroundImageOrVideoWidget = nullptr;

    /** Z order of the terminal's slot in the root overlay. */
    int32 TermScreenZOrder = 0;

    /** Frame-at-a-time mode: the root screen ticks only while FrameStepCounter is above 0. */
    bool bFrameAtATime = false;
    int32 FrameStepCounter = 0;

    /** First delay of the tick-paused timer, in seconds. */
    float TickPausedTimerDelay = 1.0f;

protected:
    /** Rebuilds the window-background material, caches Theme and fires OnTermThemeChanged_ on the next tick. */
    void OnTermThemeChanged(const FQuorvinTheme& Theme);
    /** The same with the root screen's current theme; nothing without a root screen. */
    void OnTermThemeChanged();
    /** Named apart from the reflected name form, which calls by name find by its name. */
    bool LoadTermThemeFrom(const FQuorvinTheme* Theme);
    bool LoadFirstTermThemeInDataTable();

    /** Bound to the engine's viewport-resized event. */
    void OnViewportResized(FViewport* Viewport, uint32 Unused);
    /** The ticks stopped a second ago. */
    void OnTickPaused();

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Widget", meta = (ExposeOnSpawn = "true"))
    TSubclassOf<UQuorvinScreen> ScreenClass;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|Widget")
    AActor* ParentActor = nullptr;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Widget")
    bool bConvertPasteLineEndingsToNewlines = true;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Widget")
    UDataTable* MediaLibraryDataTable = nullptr;

    /**
     * Command lines opened once an initialisation gave the terminal its size: an applet command
     * name, then its arguments.
     */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Widget", meta = (ExposeOnSpawn = "true"))
    TArray<FString> StartupAppList = {TEXT("QUORSHELL")};

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Widget", meta = (ExposeOnSpawn = "true"))
    bool bShowMouseCursor = true;

    FQuorvinID ID = FQuorvinID(-1);
    FIntPoint ParentSize = FIntPoint(-1, -1);

private:
    /** The initialisation that QuorvinInit, NativeConstruct and the first tick or applet opening run. */
    void Initialize();
    /** TermTick's frame; without bTimePasses TermSettleTick's. */
    void RunTermFrame(float InDeltaTime, bool bTimePasses);
    /** Parent mode and host size, once per tick. */
    void UpdateParentModeAndSize();
    /** The parent actor as a terminal host, or null. */
    IQVTerminalWidgetHost* GetTerminalHost() const;
    void BindViewportResized();
    void UnbindViewportResized();
    void DoHardReset();
    void ReleaseVirtualWindow();
    /**
     * Opens the start-up command lines in order, over a copy of the list (an applet may change
     * it), skipping those whose applet could not start since the initialisation; remembers the
     * lines whose applet could not start now.
     */
    void OpenStartupApps();
    /** Before an applet opens: initialises when needed. */
    void PrepareToOpenApplet();

    /** The start-up command lines whose applet could not start, since the last initialisation, each with why. */
    TMap<FString, FString> FailedStartupApps;
    /** The start-up applets wait for the terminal's size; set by an initialisation with any to open. */
    bool bStartupAppsWaiting = false;

    bool bInitialized = false;
    bool bSleeping = false;
    bool bHardResetPending = false;
    uint64 LastHardResetFrame = 0;
    uint64 LastTickFrame = 0;
    FTimerHandle TickPausedTimerHandle;
    FDelegateHandle ViewportResizedHandle;
    FQuorvinTheme CachedTermTheme;
    bool bTermThemeChangedPending = false;
    TSharedPtr<FQVFontDataCache> FontDataCache;
    TSharedPtr<SVirtualWindow> VirtualWindow;

    // ---------------------------------------------------------------------------------------------
    // Screen images, window events and background media (QuorvinWidgetScreenImage.cpp)

public:
    virtual void ReleaseSlateResources(bool bReleaseChildren) override;

    /** Shows RenderTarget as the terminal image (not in actor mode) and updates the window background. */
    void UpdateSlateScreenImages(UTextureRenderTarget2D* RenderTarget);

    /** Opacity of the terminal image and the window background, 0 to 1. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    void SetTerminalScreenOpacity(float Opacity);
    UFUNCTION(BlueprintPure, Category = "Quorvin|Widget")
    float GetTerminalScreenOpacity() const;

    /** Puts Widget in the root overlay at ZIndex (replacing what is there); not at the terminal's own Z order. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    void AddWidgetToOverlay(UUserWidget* Widget, int32 ZIndex);
    /** Removes Widget from the root overlay, or without Widget the slot at ZIndex; never the terminal's slot. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    void RemoveWidgetFromOverlay(UUserWidget* Widget, int32 ZIndex);

    /** Shows an image file (by its extension) or else plays a video behind the terminal. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    bool OpenImageOrVideoInBackground(const FString& FilePath);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    void RemoveBackgroundImageOrVideo();

    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    UTexture2D* GetImageFromMediaLibrary(FName ImageName) const;
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Widget")
    const FQuorvinVideoSource& GetVideoFromMediaLibrary(FName VideoName) const;
    UFUNCTION(BlueprintPure, Category = "Quorvin|Widget")
    TArray<FName> GetAllImageNamesInMediaLibrary() const;
    UFUNCTION(BlueprintPure, Category = "Quorvin|Widget")
    TArray<FName> GetAllVideoNamesInMediaLibrary() const;
    void SetMediaLibraryDataTable(UDataTable* Table) { MediaLibraryDataTable = Table; }
    UDataTable* GetMediaLibraryDataTable() const { return MediaLibraryDataTable; }

    UFUNCTION(BlueprintPure, Category = "Quorvin|Widget")
    UTextureRenderTarget2D* GetMasterScreenTexture() const;
    UFUNCTION(BlueprintPure, Category = "Quorvin|Widget")
    UTextureRenderTarget2D* GetScreenOpacityMaskTexture() const;

    // Window events: a Blueprint window built around the terminal overrides them; the native
    // bodies do nothing and return false or an empty title.

    UFUNCTION(BlueprintNativeEvent, BlueprintCallable, Category = "Quorvin|Widget")
    void HideWindowManager();
    virtual void HideWindowManager_Implementation() {}
    UFUNCTION(BlueprintNativeEvent, BlueprintCallable, Category = "Quorvin|Widget")
    void OpenTerminalInNewWindow();
    virtual void OpenTerminalInNewWindow_Implementation() {}
    UFUNCTION(BlueprintNativeEvent, BlueprintCallable, Category = "Quorvin|Widget")
    void MoveParentWindowToFront();
    virtual void MoveParentWindowToFront_Implementation() {}
    UFUNCTION(BlueprintNativeEvent, BlueprintCallable, Category = "Quorvin|Widget")
    void MaximizeWindow();
    virtual void MaximizeWindow_Implementation() {}
    UFUNCTION(BlueprintNativeEvent, BlueprintCallable, Category = "Quorvin|Widget")
    bool ChangeWindowSize(float ChangeWidth, float ChangeHeight);
    virtual bool ChangeWindowSize_Implementation(float ChangeWidth, float ChangeHeight) { return false; }
    UFUNCTION(BlueprintNativeEvent, BlueprintCallable, Category = "Quorvin|Widget")
    bool SetWindowSize(float Width, float Height);
    virtual bool SetWindowSize_Implementation(float Width, float Height) { return false; }
    UFUNCTION(BlueprintNativeEvent, BlueprintCallable, Category = "Quorvin|Widget")
    FString GetWindowTitle();
    virtual FString GetWindowTitle_Implementation() { return FString(); }
    /** Called by the root screen when a descendant receives focus. */
    UFUNCTION(BlueprintNativeEvent, BlueprintCallable, Category = "Quorvin|Widget")
    void SetWindowTitle(const FString& WindowTitle);
    virtual void SetWindowTitle_Implementation(const FString& WindowTitle) {}
    UFUNCTION(BlueprintNativeEvent, BlueprintCallable, Category = "Quorvin|Widget")
    void RevertWindowTitle();
    virtual void RevertWindowTitle_Implementation() {}
    UFUNCTION(BlueprintNativeEvent, BlueprintCallable, Category = "Quorvin|Widget")
    void CloseParentWindow();
    virtual void CloseParentWindow_Implementation() {}
    UFUNCTION(BlueprintNativeEvent, BlueprintCallable, Category = "Quorvin|Widget")
    bool PlayVideoInBackground(const FString& VideoPath);
    virtual bool PlayVideoInBackground_Implementation(const FString& VideoPath) { return false; }
    UFUNCTION(BlueprintNativeEvent, BlueprintCallable, Category = "Quorvin|Widget")
    bool DisplayImageInBackground(const FString& ImagePath);
    virtual bool DisplayImageInBackground_Implementation(const FString& ImagePath) { return false; }
    UFUNCTION(BlueprintNativeEvent, BlueprintCallable, Category = "Quorvin|Widget")
    void ShowDebug();
    virtual void ShowDebug_Implementation() {}

    UFUNCTION(BlueprintImplementableEvent, Category = "Quorvin|Widget")
    void StartDragParentWindow();
    UFUNCTION(BlueprintImplementableEvent, Category = "Quorvin|Widget")
    void EndDragParentWindow();
    UFUNCTION(BlueprintImplementableEvent, BlueprintCallable, Category = "Quorvin|Widget")
    void ToggleParentWindowVisibility();

    // The Slate tree, for the host and for tests.
    TSharedPtr<SOverlay> GetRootOverlay() const { return RootOverlay; }
    TSharedPtr<SCanvas> GetTermScreenCanvas() const { return TermScreenCanvas; }
    TSharedPtr<SImage> GetTermScreenImage() const { return TermScreenImage; }
    TSharedPtr<SImage> GetWindowBackgroundImage() const { return WindowBackgroundImage; }
    const FSlateBrush& GetTermScreenBrush() const { return TermScreenBrush; }
    const FSlateBrush& GetWindowBackgroundBrush() const { return WindowBackgroundBrush; }
    const SCanvas::FSlot* GetTermScreenCanvasSlot() const { return TermScreenCanvasSlot; }
    const SCanvas::FSlot* GetWindowBackgroundCanvasSlot() const { return WindowBackgroundCanvasSlot; }
    UMaterialInstanceDynamic* GetWindowBackgroundDynMat() const { return WindowBackgroundDynMat; }

    /** The material the window background uses when a theme names none. */
    static const TCHAR* const DefaultWindowBackgroundMaterialPath;

protected:
    virtual TSharedRef<SWidget> RebuildWidget() override;

private:
    void InitSlateWidgets();
    void UpdateWindowBackground();
    /** A new window-background material instance for Theme; the previous one stays when none can be made. */
    void RebuildWindowBackgroundMaterial(const FQuorvinTheme& Theme);
    /** Hides the terminal's canvas from mouse and sight until the next rendered frame. */
    void HideTermScreenCanvas();
    void ResetBrushes();

    TSharedPtr<SCanvas> TermScreenCanvas;
    TSharedPtr<SImage> WindowBackgroundImage;
    TSharedPtr<SImage> TermScreenImage;
    TSharedPtr<SOverlay> RootOverlay;
    FSlateBrush WindowBackgroundBrush;
    FSlateBrush TermScreenBrush;
    SCanvas::FSlot* WindowBackgroundCanvasSlot = nullptr;
    SCanvas::FSlot* TermScreenCanvasSlot = nullptr;

    UPROPERTY(Transient)
    UMaterialInstanceDynamic* WindowBackgroundDynMat = nullptr;
};
