#pragma once

#include "CoreMinimal.h"
#include "Blueprint/UserWidget.h"
#include "CellBuffer/QuorvinCell.h"
#include "Debug/QVDebugStats.h"
#include "Engine/DataTable.h"
#include "Engine/TextureRenderTarget2D.h"
#include "QuorvinEnums.h"
#include "ScreenObjects/QVTermMetrics.h"
#include "Structs/QVCachedInputModeAndFocus.h"
#include "Structs/QVKeyEvent.h"
#include "Utils/QVFrameDelayedActions.h"
#include "Templates/SubclassOf.h"
#include "Themes/QuorvinTheme.h"
#include "QuorvinWidget.generated.h"

class APlayerController;
class UQuorvinApp;
class UQuorvinRenderer;
class UQVMouseDisablerWidget;
class AActor;
class USceneCaptureComponent2D;
class UQuorvinScreen;
class UQuorvinScreenObject;

/**
 * The user widget that hosts a terminal. The services the screen-object tree asks of its host live
 * here: the focus stack, the current theme, the parent mode, the applet and filter registries, the
 * debug statistics and the cell under the mouse.
 */
UCLASS(BlueprintType, Blueprintable)
class QUORVIN_API UQuorvinWidget : public UUserWidget
{
    GENERATED_BODY()

public:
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
     * Builds the filter registry from every loaded, non-abstract subclass of UQuorvinFilter whose
     * class default object has a ParamName, and the applet registry likewise from the applet
     * classes' command names. Run by the widget's one-time initialisation.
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
    UQuorvinScreen* CreateRootScreen(TSubclassOf<UQuorvinScreen> ScreenClass = nullptr);

    /** The plugin's default themes table; null (with the loader's error) when the asset is missing. */
    static UDataTable* LoadDefaultTermThemesDataTable();

    /** Releases the root screen's tree, worker and render data and forgets it. */
    void ReleaseRootScreen();

    UFUNCTION(BlueprintPure, Category = "Quorvin|Widget")
    UQuorvinScreen* GetRootScreen() const { return RootScreen; }

    /** Themes table handed to the root screen; null for the plugin's default table. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Widget")
    UDataTable* ThemesDataTable = nullptr;

    /** The row of the themes table to load first. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Widget")
    FName TermThemeName = FName(TEXT("Default"));

    /** The root screen calls it when the worker reports a new hovered cell. */
    virtual void OnHoveredCellChanged() {}

    /** A finished terminal image: keeps the renderer's metrics and points the screen image at MasterScreen. */
    void OnMasterScreenRendered(UQuorvinRenderer* Renderer, UTextureRenderTarget2D* MasterScreen, bool bThemeChanged);

    /** Called by the root screen when a descendant receives focus; the native body does nothing. */
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|Widget")
    void SetWindowTitle(const FString& Title);
    virtual void SetWindowTitle_Implementation(const FString& Title) {}

    /** The game viewport's size; (1, 1) without a game viewport. */
    FVector2D GetViewportSize() const { return ViewportSize; }
    void SetViewportSize(const FVector2D& Size) { ViewportSize = Size; }

    const FQVTermMetrics& GetLastDataTextureMetrics() const { return LastDataTextureMetrics; }
    UTextureRenderTarget2D* GetMasterScreenTexture() const { return MasterScreenTexture; }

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

    /** The scale of the widget's cached geometry; 1 when it is not positive. */
    float GetCachedGeometryScale() const { return CachedGeometryScale > 0.0f ? CachedGeometryScale : 1.0f; }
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

    /** Window events the hotkeys and clicks fire; a Blueprint window frame overrides them. */
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|Widget")
    void HideWindowManager();
    virtual void HideWindowManager_Implementation() {}
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|Widget")
    void OpenTerminalInNewWindow();
    virtual void OpenTerminalInNewWindow_Implementation() {}
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|Widget")
    void MoveParentWindowToFront();
    virtual void MoveParentWindowToFront_Implementation() {}
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|Widget")
    void ShowDebug();
    virtual void ShowDebug_Implementation() {}
    UFUNCTION(BlueprintImplementableEvent, Category = "Quorvin|Widget")
    void StartDragParentWindow();
    UFUNCTION(BlueprintImplementableEvent, Category = "Quorvin|Widget")
    void EndDragParentWindow();
    UFUNCTION(BlueprintImplementableEvent, Category = "Quorvin|Widget")
    void ToggleParentWindowVisibility();

    bool IsFrameAtATime() const { return bFrameAtATime; }
    int32 GetFrameStepCounter() const { return FrameStepCounter; }
    bool IsDraggingParentWindow() const { return bDraggingParentWindow; }
    const FQVCachedInputModeAndFocus& GetCachedInputModeAndFocus() const { return CachedInputModeAndFocus; }
    UQVMouseDisablerWidget* GetMouseDisablerWidget() const { return MouseDisablerWidget; }

    /** Built-in hotkeys on (Escape, the Ctrl+Alt keys). */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Widget")
    bool bEnableDefaultKeyBindings = true;

protected:
    /** Whether focusing the terminal shows the mouse cursor. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Widget")
    bool bShowMouseCursor = true;

    /** Remove carriage returns from clipboard pastes. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Widget")
    bool bConvertPasteLineEndingsToNewlines = true;

    bool bLeftAltDown = false;
    bool bRightAltDown = false;
    /** An Alt+click in Widget mode drags the parent window until the release or the loss of focus. */
    bool bDraggingParentWindow = false;
    /** Frame-at-a-time mode: the root screen ticks only while FrameStepCounter is above 0. */
    bool bFrameAtATime = false;
    int32 FrameStepCounter = 0;

    FQVCachedInputModeAndFocus CachedInputModeAndFocus;

    UPROPERTY(Transient)
    UQVMouseDisablerWidget* MouseDisablerWidget = nullptr;

    /** Run from the terminal's tick. */
    FQVFrameDelayedActions FrameDelayedActions;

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

    UPROPERTY(Transient)
    UTextureRenderTarget2D* MasterScreenTexture = nullptr;

    FQVTermMetrics LastDataTextureMetrics;
    FVector2D ViewportSize = FVector2D(1.0, 1.0);

    FIntPoint CachedHoverCell = FIntPoint(-1, -1);
    float CachedGeometryScale = 1.0f;

    /** The object that gets every mouse move and the button release while it is dragged. */
    TWeakObjectPtr<UQuorvinScreenObject> DraggingObject;

    // Element key bindings -----------------------------------------------------------------------
public:
    /** Elements handle their Ctrl+Alt key bindings only while this is set. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Widget")
    bool bEnableDefaultKeyBindings = true;
};
