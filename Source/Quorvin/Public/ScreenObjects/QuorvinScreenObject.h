#pragma once

#include "CoreMinimal.h"
#include "CellBuffer/Payloads/QVCellBufferOperationPayload.h"
#include "CellBuffer/QuorvinCellBuffer.h"
#include "Debug/QVDebugStats.h"
#include "Filters/QVFilterPayload.h"
#include "ID/QuorvinID.h"
#include "Input/Events.h"
#include "InputCoreTypes.h"
#include "LayerKey/QVLayerKey.h"
#include "QuorvinDelegates.h"
#include "QuorvinEnums.h"
#include "ScreenObjects/Options/QuorvinScreenObjectOptions.h"
#include "String/QuorvinString.h"
#include "Structs/QVIntMargin.h"
#include "Structs/QVIntRect.h"
#include "Structs/QVKeyEvent.h"
#include "Structs/QuorvinBoxElementOptions.h"
#include "Templates/SubclassOf.h"
#include "UObject/Object.h"
#include "UObject/StrongObjectPtr.h"
#include "Utils/QVStackGate.h"
#include "QuorvinScreenObject.generated.h"

class AActor;
class FQVIntRectQuadTree;
class FQVScreenWorker;
class APlayerController;
class UQuorvinFilter;
class UQuorvinGadget;
class UQuorvinWidget;
class UQVBaseShellApp;
class USceneCaptureComponent2D;
class UTextureRenderTarget2D;
class UWorld;
struct FQuorvinTheme;

/**
 * The base of everything drawn on a terminal. Screen objects form a tree below one root screen;
 * each draws into its own layer of the cell buffer, addressed by its layer key chain, inside the
 * screen rectangle its parent gives it.
 *
 * The implementation is split by aspect: QuorvinScreenObject_Tree.cpp (identity, tree, lifecycle,
 * host queries), _Layout.cpp, _FilterStacks.cpp (filters and gadgets), _LayerKeys.cpp (keys, chains
 * and layer operations), _Walks.cpp (visibility and the walks), _Drawing.cpp (payloads and colours)
 * and _Input.cpp (focus and input).
 *
 * Children are kept alive by ChildScreenObjects (and AltFocusTarget); parents and the widget are
 * weak. Everything runs on the game thread.
 */
UCLASS(Abstract, BlueprintType, Blueprintable, HideDropdown, meta = (ToolTip = "QUORVIN SCREEN OBJECT"))
class QUORVIN_API UQuorvinScreenObject : public UObject
{
    GENERATED_BODY()

public:
    UQuorvinScreenObject();
    ~UQuorvinScreenObject() override;

    // ---------------------------------------------------------------------------------------------
    // Fields, in declaration order.

    UPROPERTY(BlueprintReadWrite, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Optionally add arbitrary tags to the ScreenObject"))
    TArray<FName> Tags;

    UPROPERTY(BlueprintReadWrite, Category = "Quorvin|ScreenObject")
    EQuorvinLayerWriteMode LayerWriteMode = EQuorvinLayerWriteMode::ClearEveryFrame;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Called every time mouse move is received"))
    FQVDynamicDelegate _MouseMoveDelegate;
    FSimpleDelegate MouseMoveDelegate;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Called every time mouse hover is received"))
    FQVDynamicDelegate _MouseHoverDelegate;
    FSimpleDelegate MouseHoverDelegate;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Called every time mouse unhover is received"))
    FQVDynamicDelegate _MouseUnhoverDelegate;
    FSimpleDelegate MouseUnhoverDelegate;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Called every time mouse down is received"))
    FQVDynamicDelegate _MouseButtonDownDelegate;
    FSimpleDelegate MouseButtonDownDelegate;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Called every time mouse up is received"))
    FQVDynamicDelegate _MouseButtonUpDelegate;
    FSimpleDelegate MouseButtonUpDelegate;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ScreenObject")
    bool bCanDispatchPayloadsToCellBuffer = true;

    /** The root screen's statistics, copied from the parent on every tick-walk visit. */
    TSharedPtr<FQVDebugStats> DebugStats;

    TWeakObjectPtr<UQuorvinWidget> ParentWidget;

protected:
    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|ScreenObject", meta = (ToolTip = "The author of this Quorvin ScreenObject"))
    FString AuthorName = TEXT("UNKNOWN");

    UPROPERTY(EditDefaultsOnly, BlueprintReadOnly, Category = "Quorvin|ScreenObject")
    EQuorvinCellBufferMode CellBufferMode = EQuorvinCellBufferMode::MultiLayer;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ScreenObject")
    bool bCanReceiveFocus = false;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ScreenObject")
    bool bTicksWhenHidden = false;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Set to > 0 to pause rendering of this ScreenObject and all of its children for n frames."))
    int32 RenderPauseFrames = 0;

    /** The object's own filters, newest first. */
    UPROPERTY(Transient)
    TArray<UQuorvinFilter*> Filters;

    /** The object's gadgets, in the order they were added. */
    UPROPERTY(Transient)
    TArray<UQuorvinGadget*> Gadgets;

public:
    /** False after Kill, for good. */
    bool bIsAlive = true;
    /** Set by the first effective ScreenObjectInit. */
    bool bIsInitialized = false;
    /** Set by the tick walk with OnAddedToScreen, cleared by RemoveFromScreen. */
    bool bAddedToScreen = false;

private:
    UPROPERTY(EditAnywhere, BlueprintReadOnly, Category = "Quorvin|ScreenObject", meta = (ExposeOnSpawn = "true", AllowPrivateAccess = "true"))
    FQuorvinScreenObjectOptions Options;

public:
    /** Drawn from the global counter the first time anyone asks (so writable from const calls). */
    mutable FQuorvinID ID = FQuorvinID(-1);
    /** The root screen's identifier; -1 while detached. */
    FQuorvinID RootID = FQuorvinID(-1);
    uint64 LastTickFrame = 0;
    uint64 LastRenderFrame = 0;

private:
    UPROPERTY(Transient, meta = (ToolTip = "ScreenObjects can opt to focus a different ScreenObject when they are focused.\ne.g. Focusing a text input field."))
    UQuorvinScreenObject* AltFocusTarget = nullptr;

public:
    bool bIsRootObject = false;
    TWeakObjectPtr<UQuorvinScreenObject> ParentScreenObject;
    /**
     * The object this one is being added to while its initialisation runs inside AddScreenObject,
     * before it has a parent: what it prints then (an applet's start-up errors) reaches the shell it
     * joins. Empty at every other time.
     */
    TWeakObjectPtr<UQuorvinScreenObject> JoiningParent;

private:
    UPROPERTY(Transient, meta = (ToolTip = "Array of all child screen objects"))
    TArray<UQuorvinScreenObject*> ChildScreenObjects;

public:
    FQVLayerKeyChain LayerKeyChain;
    FQVLayerKey LayerKey = FQVLayerKey(0);
    FQVIntRect ScreenRect;
    bool bHidden = false;
    bool bSoftHidden = false;
    float MasterOpacity = 1.0f;
    float MasterBrightness = 1.0f;
    bool bRenderDirty = true;
    bool bFilterStackDirty = false;
    TArray<TSharedPtr<FQVFilterPayload>> ParentFilterPayloadStack;
    TArray<TSharedPtr<FQVFilterPayload>> SelfFilterPayloadStack;
    bool bHookedIntoConsole = false;
    bool bDrawDebugOutline = false;
    bool bDrawDebugRowNumbers = false;

    // ---------------------------------------------------------------------------------------------
    // Virtual operations, in slot order.

    UWorld* GetWorld() const override;

    // 1. Identity.
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    virtual void ResetScreenObject();
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    virtual FString GetWindowTitle() const { return TEXT("ScreenObject"); }
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    virtual FString GetTabName() const { return GetWindowTitle(); }
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Returns true if this screen object can currently receive focus"))
    virtual bool CanReceiveFocus() const;

    // 2. Layout options.
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Returns true if value changed"))
    virtual bool SetMargin(FQVIntMargin Margin);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Returns true if value changed"))
    virtual bool AddMargin(FQVIntMargin Margin);
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    virtual FQVIntMargin GetMargin() const;
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Returns true if value changed"))
    virtual bool SetPadding(FQVIntMargin Padding);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Returns true if value changed"))
    virtual bool AddPadding(FQVIntMargin Padding);
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    virtual FQVIntMargin GetPadding() const;
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Returns true if value changed"))
    virtual bool SetOffset(FIntPoint Offset);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Returns true if value changed"))
    virtual bool AddOffset(FIntPoint Offset);
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    virtual FIntPoint GetOffset() const;
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Returns true if value changed"))
    virtual bool SetFixedSize(const FIntPoint& FixedSize);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Returns true if value changed"))
    virtual bool AddFixedSize(const FIntPoint& FixedSize);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Returns true if value changed"))
    virtual bool SetHorizontalAlign(EQuorvinHorizontalAlign Align);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Returns true if value changed"))
    virtual bool SetVerticalAlign(EQuorvinVerticalAlign Align);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Returns true if value changed"))
    virtual bool SetHorizontalSizingMode(EQuorvinSizingMode Sizing);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Returns true if value changed"))
    virtual bool SetVerticalSizingMode(EQuorvinSizingMode Sizing);

    // 3. Colours.
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    virtual FLinearColor GetForegroundColor() const;
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    virtual FLinearColor GetBackgroundColor() const;
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    virtual void SetForegroundColorMode(EQuorvinScreenObjectColorMode Mode, bool bRecursive = false);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    virtual void SetBackgroundColorMode(EQuorvinScreenObjectColorMode Mode, bool bRecursive = false);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    virtual void SetForegroundColor(FLinearColor Color, bool bRecursive = false);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    virtual void SetBackgroundColor(FLinearColor Color, bool bRecursive = false);

    // 4. Geometry.
    virtual bool GetOffsetForChildScreenObject(const UQuorvinScreenObject* Child, FIntPoint& OutOffset) const;
    virtual bool GetSizeForChildScreenObject(const UQuorvinScreenObject* Child, FIntPoint& OutSize) const;
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    virtual FIntPoint GetAbsoluteSize() const;
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    virtual FIntPoint GetAbsoluteOffset() const;
    virtual FQVIntRect GetChildDrawBounds() const;
    virtual FQVIntRect GetScreenRectForChildScreenObject(UQuorvinScreenObject* Child);

    // 5. Visibility, end of use, occlusion.
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    virtual bool IsVisible(bool bIncludeParents = true) const;
    UFUNCTION(BlueprintNativeEvent, BlueprintCallable, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Called when EndUseTerminal() is called on parent QuorvinWidget"))
    void ExtraOnEndUseTerminal();
    virtual void ExtraOnEndUseTerminal_Implementation() {}
    virtual bool ShouldOccludeOthers() const;
    virtual bool CanBeOccluded() const { return true; }

    // 6. Things handed to objects that can show them; the base class ignores them.
    UFUNCTION(BlueprintNativeEvent, BlueprintCallable, Category = "Quorvin|ScreenObject")
    void AddActor(AActor* Actor);
    virtual void AddActor_Implementation(AActor* Actor) {}
    UFUNCTION(BlueprintNativeEvent, BlueprintCallable, Category = "Quorvin|ScreenObject")
    void AddTextureRenderTarget2D(UTextureRenderTarget2D* RenderTarget);
    virtual void AddTextureRenderTarget2D_Implementation(UTextureRenderTarget2D* RenderTarget) {}
    UFUNCTION(BlueprintNativeEvent, BlueprintCallable, Category = "Quorvin|ScreenObject")
    void AddSceneCapture2D(USceneCaptureComponent2D* SceneCapture);
    virtual void AddSceneCapture2D_Implementation(USceneCaptureComponent2D* SceneCapture) {}

    // 7. Scrolling, implemented by scrolling containers.
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    virtual void Scroll(int32 ScrollDistance) {}
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    virtual void ScrollUp() {}
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    virtual void ScrollDown() {}
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    virtual void ScrollToTop() {}
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    virtual void ScrollToBottom() {}

    // 8. Console, clipboard, resources, initialisation, widget and root.
    /** Called on the game thread for each line the console hub sends to this object's root. */
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject")
    void ReceiveConsoleMessage(const FQuorvinString& Message);
    virtual void ReceiveConsoleMessage_Implementation(const FQuorvinString& Message) {}
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject")
    void ReceiveSystemClipboardPaste(const FString& PasteData);
    virtual void ReceiveSystemClipboardPaste_Implementation(const FString& PasteData) {}
    virtual void ExtraReleaseResources() {}

protected:
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject")
    void ExtraScreenObjectInit();
    virtual void ExtraScreenObjectInit_Implementation() {}
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject")
    void OnSetParentWidget(UQuorvinWidget* _ParentWidget);
    virtual void OnSetParentWidget_Implementation(UQuorvinWidget* _ParentWidget) {}
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject")
    void OnRootIDChanging(const FQuorvinID& OldRootID, const FQuorvinID& NewRootID);
    virtual void OnRootIDChanging_Implementation(const FQuorvinID& OldRootID, const FQuorvinID& NewRootID) {}

    // 9. Focus.
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Called whenever Focus() is called on this ScreenObject"))
    void OnTryFocus();
    virtual void OnTryFocus_Implementation() {}
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject")
    void OnReceiveFocus();
    virtual void OnReceiveFocus_Implementation() {}
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject")
    void OnLoseFocus();
    virtual void OnLoseFocus_Implementation() {}
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Called both when focus is received and lost"))
    void OnFocusChanged();
    virtual void OnFocusChanged_Implementation() {}
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Called any time a child ScreenObject in the hierearchy is focused."))
    void ExtraOnChildScreenObjectReceiveFocus(UQuorvinScreenObject* CallingChild, UQuorvinScreenObject* FocusedChildObject);
    virtual void ExtraOnChildScreenObjectReceiveFocus_Implementation(UQuorvinScreenObject* CallingChild, UQuorvinScreenObject* FocusedChildObject) {}
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject")
    void OnOffsetChanged();
    virtual void OnOffsetChanged_Implementation() {}

    // 10. Tree.
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject")
    void OnSetParentScreenObject();
    virtual void OnSetParentScreenObject_Implementation() {}
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject")
    void OnAddScreenObject(UQuorvinScreenObject* AddingObject);
    virtual void OnAddScreenObject_Implementation(UQuorvinScreenObject* AddingObject) {}
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject")
    void OnRemoveScreenObject(UQuorvinScreenObject* RemovingObject);
    virtual void OnRemoveScreenObject_Implementation(UQuorvinScreenObject* RemovingObject) {}
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject")
    void PreMakeOrphan();
    virtual void PreMakeOrphan_Implementation() {}
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject")
    void OnMadeOrphan();
    virtual void OnMadeOrphan_Implementation() {}
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject")
    void OnAddedToScreen();
    virtual void OnAddedToScreen_Implementation() {}
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject")
    void OnRemovedFromScreen();
    virtual void OnRemovedFromScreen_Implementation() {}

    // 11. Layout metrics.
    virtual int32 GetGreatestChildScreenObjectWidth() const;
    virtual int32 GetGreatestChildScreenObjectHeight() const;
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject", meta = (ToolTip = "For caching arbitrary metrics. Called at the beginning of Tick()."))
    void ExtraRecalcLayoutMetrics();
    virtual void ExtraRecalcLayoutMetrics_Implementation() {}

    // 12. Keys, chains and screen rectangle.
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject")
    void OnSetLayerKeyChain();
    virtual void OnSetLayerKeyChain_Implementation() {}
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject")
    void OnSetParentLayerKeyChain();
    virtual void OnSetParentLayerKeyChain_Implementation() {}
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject")
    void OnSetLayerKey();
    virtual void OnSetLayerKey_Implementation() {}
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Called whenever the rectangle that this ScreenObject can draw to on the screen is changed."))
    void OnScreenRectChanged();
    virtual void OnScreenRectChanged_Implementation() {}

    // 13. Visibility and layer state.
    virtual void OnShowParentScreenObject();
    virtual void OnHideParentScreenObject();
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject")
    void OnMasterOpacityChanged();
    virtual void OnMasterOpacityChanged_Implementation() {}
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject")
    void OnMasterBrightnessChanged();
    virtual void OnMasterBrightnessChanged_Implementation() {}
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject")
    void OnShow();
    virtual void OnShow_Implementation() {}
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject")
    void OnHide();
    virtual void OnHide_Implementation() {}
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject")
    void OnSoftShow();
    virtual void OnSoftShow_Implementation() {}
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject")
    void OnSoftHide();
    virtual void OnSoftHide_Implementation() {}

    // 14. Propagation, tick and render hooks.
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject")
    void ExtraOnTermResize();
    virtual void ExtraOnTermResize_Implementation() {}
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject")
    void ExtraOnFontSizeChanged();
    virtual void ExtraOnFontSizeChanged_Implementation() {}
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject")
    void ExtraOnTermThemeChanged();
    virtual void ExtraOnTermThemeChanged_Implementation() {}
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject")
    bool ShouldTick();
    virtual bool ShouldTick_Implementation();
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject", meta = (ToolTip = "OnTickStart() is called before child ScreenObjects tick. Only called if ShouldTick() returns true."))
    bool OnTickStart(float DeltaTime);
    virtual bool OnTickStart_Implementation(float DeltaTime) { return false; }
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject")
    bool OnTickEnd(float DeltaTime);
    virtual bool OnTickEnd_Implementation(float DeltaTime) { return false; }
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Called when the parent QuorvinWidget's tick is paused."))
    void ExtraOnTickPaused();
    virtual void ExtraOnTickPaused_Implementation() {}

public:
    UFUNCTION(BlueprintNativeEvent, BlueprintCallable, Category = "Quorvin|ScreenObject")
    void OnMarkRenderDirty();
    virtual void OnMarkRenderDirty_Implementation() {}

protected:
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject")
    bool ShouldRender();
    virtual bool ShouldRender_Implementation();
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Called after all child ScreenObject with layerkeys >= 0 render."))
    void OnRender();
    virtual void OnRender_Implementation() {}

public:
    // 15. Filter stacks.
    virtual void ExtraInitFilterPayload(FQVFilterPayload& FilterPayload) const {}

protected:
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject")
    void ExtraOnFilterStackChanged();
    virtual void ExtraOnFilterStackChanged_Implementation() {}

    // 16. Input.
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Return true if input was handled"))
    bool OnKeyDown(const FQVKeyEvent& KeyEvent);
    virtual bool OnKeyDown_Implementation(const FQVKeyEvent& KeyEvent) { return false; }
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Return true if input was handled"))
    bool OnKeyUp(const FQVKeyEvent& KeyEvent);
    virtual bool OnKeyUp_Implementation(const FQVKeyEvent& KeyEvent) { return false; }
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Handler is the child ScreenObject that handled the key down event"))
    void OnChildHandledKeyDown(const FQVKeyEvent& KeyEvent, UQuorvinScreenObject* Handler);
    virtual void OnChildHandledKeyDown_Implementation(const FQVKeyEvent& KeyEvent, UQuorvinScreenObject* Handler) {}
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject")
    void OnChildHandledKeyUp(const FQVKeyEvent& KeyEvent);
    virtual void OnChildHandledKeyUp_Implementation(const FQVKeyEvent& KeyEvent) {}
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Return true if input was handled"))
    bool OnMouseMove(FIntPoint Location);
    virtual bool OnMouseMove_Implementation(FIntPoint Location) { return false; }
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Return true if input was handled"))
    bool OnMouseHover(FIntPoint Location);
    virtual bool OnMouseHover_Implementation(FIntPoint Location) { return false; }
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Return true if input was handled"))
    bool OnMouseUnhover(FIntPoint Location);
    virtual bool OnMouseUnhover_Implementation(FIntPoint Location) { return false; }
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Return true if input was handled"))
    bool OnMouseButtonUp(FIntPoint Location, const FKey& Button);
    virtual bool OnMouseButtonUp_Implementation(FIntPoint Location, const FKey& Button) { return false; }
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Return true if input was handled"))
    bool OnMouseButtonDown(FIntPoint Location, const FKey& Button);
    virtual bool OnMouseButtonDown_Implementation(FIntPoint Location, const FKey& Button) { return false; }
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Return true if input was handled"))
    bool OnMouseWheel(FIntPoint Location, const FPointerEvent& InMouseEvent);
    virtual bool OnMouseWheel_Implementation(FIntPoint Location, const FPointerEvent& InMouseEvent) { return false; }
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Location is term cell coordinates of event."))
    void OnChildHandledMouseMove(FIntPoint Location);
    virtual void OnChildHandledMouseMove_Implementation(FIntPoint Location) {}
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Location is term cell coordinates of event."))
    void OnChildHandledMouseHover(FIntPoint Location);
    virtual void OnChildHandledMouseHover_Implementation(FIntPoint Location) {}
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Location is term cell coordinates of event."))
    void OnChildHandledMouseUnhover(FIntPoint Location);
    virtual void OnChildHandledMouseUnhover_Implementation(FIntPoint Location) {}
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Location is term cell coordinates of event."))
    void OnChildHandledMouseButtonUp(FIntPoint Location, const FKey& Button);
    virtual void OnChildHandledMouseButtonUp_Implementation(FIntPoint Location, const FKey& Button) {}
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Location is term cell coordinates of event."))
    void OnChildHandledMouseButtonDown(FIntPoint Location, const FKey& Button);
    virtual void OnChildHandledMouseButtonDown_Implementation(FIntPoint Location, const FKey& Button) {}
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Location is term cell coordinates of event."))
    void OnChildHandledMouseWheel(FIntPoint Location, const FPointerEvent& InMouseEvent);
    virtual void OnChildHandledMouseWheel_Implementation(FIntPoint Location, const FPointerEvent& InMouseEvent) {}

public:
    // 17. Payloads.
    /** Called last by InitCellBufPayload. */
    virtual void ExtraInitCellBufPayload(TSharedRef<FQVCellBufferPayload> Payload) const {}
    /** Called first by DispatchPayload. */
    virtual void OnDispatchPayload(TSharedRef<FQVCellBufferPayload> Payload) {}

    // ---------------------------------------------------------------------------------------------
    // Identity and state (QuorvinScreenObject_Tree.cpp).

    /** The object's identifier, drawn from the global counter the first time it is asked for. */
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    const FQuorvinID& GetID() const;
    /** A root object's own identifier, otherwise RootID. */
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    const FQuorvinID& GetRootID() const;
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    bool IsRootObject() const { return bIsRootObject; }
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    bool IsDead() const { return !bIsAlive; }
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    bool IsOrphan() const { return !bIsRootObject && !RootID.IsValid(); }
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    bool HasParentScreenObject() const { return ParentScreenObject.IsValid(); }
    bool IsHookedIntoConsole() const { return bHookedIntoConsole; }

    /** Clears bIsAlive for good, then MakeOrphan. A dead object is never added, focused or drawn again. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    void Kill();

    // Tree.
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Returns true if added"))
    bool AddScreenObject(UQuorvinScreenObject* AddingObject, int32 SubLayer = 0, bool bFocus = false);
    UFUNCTION(BlueprintCallable, meta = (BlueprintInternalUseOnly = "true"))
    bool AddScreenObject_K2(UQuorvinScreenObject* AddingObject, int32 SubLayer, bool bFocus = false);
    /** A new object of ScreenObjectClass in the transient package, not added anywhere. */
    UFUNCTION(BlueprintCallable, meta = (BlueprintInternalUseOnly = "true"))
    static UQuorvinScreenObject* CreateScreenObject_K2(TSubclassOf<UQuorvinScreenObject> ScreenObjectClass);

    /** Creates an object of class T and adds it; the object is returned even when adding failed. */
    template <typename T>
    T* AddNewScreenObject(int32 SubLayer = 0, bool bFocus = false)
    {
        T* Object = NewObject<T>(GetTransientPackage());
        if (Object != nullptr)
        {
            AddScreenObject(Object, SubLayer, bFocus);
        }
        return Object;
    }

    /** The parent half of adding; a parent cannot be cleared here (that is MakeOrphan). */
    bool SetParentScreenObject(TWeakObjectPtr<UQuorvinScreenObject> NewParent);

    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Returns true if removed"))
    bool RemoveScreenObject(UQuorvinScreenObject* RemovingObject);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Returns true if any removed"))
    bool RemoveAllScreenObjects();
    /** Takes the object and its subtree off the screen and away from its parent; the subtree stays whole. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    void MakeOrphan();

    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    UQuorvinScreenObject* GetParentScreenObject() const;
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    TArray<UQuorvinScreenObject*> GetChildScreenObjects(bool bRecursive = false) const;
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    int32 GetNumChildScreenObjects() const { return ChildScreenObjects.Num(); }
    /** The size of the subtree, this object included. */
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    int32 GetNumChildScreenObjectsRecursive() const;
    /** The key form; named apart from the reflected int32 form, which text calls find by name. */
    UQuorvinScreenObject* GetChildScreenObjectAtLayerKey(const FQVLayerKey& Key) const;
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    UQuorvinScreenObject* GetChildScreenObjectAtLayer(int32 SubLayer) const;
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    UQuorvinScreenObject* GetChildScreenObjectWithID(const FQuorvinID& ObjID) const;

    /**
     * The children of class T sorted by layer key, highest first; with recursion each child's own
     * collection comes before the child, so every object follows all its descendants.
     */
    template <typename T>
    TArray<T*> GetChildScreenObjectsOfClass(bool bRecursive) const
    {
        TArray<T*> Result;
        QV_STACK_GATE(Result);
        for (UQuorvinScreenObject* Child : GetSortedChildScreenObjects())
        {
            if (bRecursive)
            {
                Result.Append(Child->GetChildScreenObjectsOfClass<T>(true));
            }
            if (T* Typed = Cast<T>(Child))
            {
                Result.Add(Typed);
            }
        }
        return Result;
    }

    /** The nearest ancestor of class T (never this object); null without one. */
    template <typename T>
    T* FindParentScreenObjectOfClass() const
    {
        QV_STACK_GATE(nullptr);
        UQuorvinScreenObject* Parent = GetParentScreenObject();
        if (Parent == nullptr)
        {
            return nullptr;
        }
        if (T* Typed = Cast<T>(Parent))
        {
            return Typed;
        }
        return Parent->FindParentScreenObjectOfClass<T>();
    }

    /**
     * The nearest ancestor that is a shell; null without one. While the object is initialised by
     * AddScreenObject, before it has a parent, the object it joins counts as its parent.
     */
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    UQVBaseShellApp* GetParentShell() const;
    /** Prints Line as an output line of the nearest ancestor shell; nothing without one. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    void AddLineToParentShell(const FString& Line);

    /** Every ancestor, nearest first. */
    TArray<UQuorvinScreenObject*> GetParentScreenObjects() const;

    /** The non-null children, copied and sorted by layer key, highest first. */
    TArray<UQuorvinScreenObject*> GetSortedChildScreenObjects() const;
    /**
     * The same list, each child held from garbage collection for as long as the list lives: what
     * a walk visits stays valid whatever its hooks remove and collect.
     */
    TArray<TStrongObjectPtr<UQuorvinScreenObject>> GetSortedChildrenHeldForWalk() const;

    // Host and context.
    /** One-time initialisation with the host widget; runs ExtraScreenObjectInit. */
    void ScreenObjectInit(TWeakObjectPtr<UQuorvinWidget> Widget);
    void SetParentWidget(TWeakObjectPtr<UQuorvinWidget> Widget);
    TWeakObjectPtr<UQuorvinWidget> GetParentWidget() const { return ParentWidget; }
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    UQuorvinWidget* GetParentWidget_() const;
    /** Moves the object (and its console hook) to another root identifier, then its subtree. */
    void SetRootID(const FQuorvinID& NewRootID);
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    APlayerController* GetPlayerController() const;
    /** The host widget's current theme; null without a widget. */
    const FQuorvinTheme* GetTermTheme() const;
    /** The host widget's current theme, or a process-wide default theme without a widget. */
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    const FQuorvinTheme& GetTermTheme_() const;
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    EQuorvinParentMode GetTerminalParentMode() const;
    /** The record DebugStats points to, or a process-wide default record. */
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    const FQVDebugStats& GetDebugStats() const;
    /**
     * Calls FunctionName on the level script actor of every level of the world, as typed by a
     * player: only functions that the script actor declares callable as events, by name through
     * reflection, with their arguments parsed from the text after the name. Anything else is
     * refused, logged and returns false.
     */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    bool CallLevelEvent(const FString& FunctionName);

    /** Registers the object with the console hub under its root identifier. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    void HookIntoConsole();
    /** Removes the object from the console hub. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    void UnhookFromConsole();
    /** ExtraReleaseResources, then the same on every child when bRecursive. */
    void ReleaseResources(bool bRecursive);

protected:
    /** Makes the object a root (once); the root screen's constructor calls it. */
    void FlagAsRootObject();

private:
    /** Takes the object and its subtree off the screen: one removal payload each, parents first. */
    void RemoveFromScreen();

public:
    // ---------------------------------------------------------------------------------------------
    // Layout (QuorvinScreenObject_Layout.cpp).

    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    const FQuorvinScreenObjectLayoutOptions& GetLayoutOptions() const { return Options.Layout; }
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    void SetLayoutOptions(FQuorvinScreenObjectLayoutOptions _LayoutOptions);
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    FIntPoint GetFixedSize() const { return Options.Layout.FixedSize; }
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    EQuorvinHorizontalAlign GetHorizontalAlign() const { return Options.Layout.HorizontalAlign; }
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    EQuorvinVerticalAlign GetVerticalAlign() const { return Options.Layout.VerticalAlign; }
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    EQuorvinSizingMode GetHorizontalSizingMode() const { return Options.Layout.HorizontalSizingMode; }
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    EQuorvinSizingMode GetVerticalSizingMode() const { return Options.Layout.VerticalSizingMode; }
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Returns true if mode changed"))
    bool SetOverflowMode(EQuorvinOverflowMode Mode);
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    EQuorvinOverflowMode GetOverflowMode() const { return Options.OverflowMode; }

    const FQVIntRect& GetScreenRect() const { return ScreenRect; }
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    FIntPoint GetScreenSize() const;
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    int32 GetScreenWidth() const;
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    int32 GetScreenHeight() const;
    FQVIntRect GetAbsoluteRect() const;
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Returns the offset of the first cell that can be drawn to by this element.\nThis is the AbsoluteOffset plus margins."))
    FIntPoint GetDrawOffset() const;
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    FIntPoint GetDrawSize() const;
    FQVIntRect GetDrawRect() const;
    FQVIntRect GetClippedDrawRect() const;
    FQVIntRect GetClippedAbsoluteRect() const;
    /** Where the overflow modes of this object and its ancestors cut drawing. */
    FQVIntRect GetOverflowClipRect() const;
    /** The overflow levels from this object outwards; bClipToDrawRect when all of them clip. */
    TArray<FQVDrawOverflowData> GetDrawOverflowData(bool& bClipToDrawRect) const;

    /** Stores NewRect; false when unchanged. Rebuilds the filter stacks and re-initialises the layer. */
    bool UpdateScreenRect(const FQVIntRect& NewRect, bool bUpdateChildren);
    /** Hands every child its rectangle, and so on down the subtree. */
    void UpdateChildScreenRects();
    void RecalcLayoutMetrics();
    void RecalcLayoutMetricsRecursive(bool bChildrenFirst);

private:
    /** MarkRenderDirty when bChanged; returns bChanged. */
    bool MarkRenderDirtyIf(bool bChanged);

public:

    // ---------------------------------------------------------------------------------------------
    // Filter and gadget stacks (QuorvinScreenObject_FilterStacks.cpp).

    /** A new filter of FilterClass owned by this object, added at the front; null for a null, abstract or unrelated class. */
    UQuorvinFilter* AddNewFilter(TSubclassOf<UQuorvinFilter> FilterClass);
    /** The filter registered under ParamName in the host widget, added; null without widget or name. */
    UQuorvinFilter* AddNewFilter(const FName& ParamName);
    template <typename T>
    T* AddNewFilter()
    {
        return static_cast<T*>(AddNewFilter(TSubclassOf<UQuorvinFilter>(T::StaticClass())));
    }
    /** A new gadget of class T owned by this object, appended. */
    template <typename T>
    T* AddNewGadget()
    {
        T* Gadget = static_cast<T*>(AddNewGadgetOfClass(T::StaticClass()));
        return Gadget;
    }

    UFUNCTION(BlueprintCallable, meta = (BlueprintInternalUseOnly = "true"))
    bool AddFilter_K2(UQuorvinFilter* AddingFilter);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    bool AddGadget(UQuorvinGadget* AddingGadget);
    UFUNCTION(BlueprintCallable, meta = (BlueprintInternalUseOnly = "true"))
    bool AddGadget_K2(UQuorvinGadget* AddingGadget);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Returns a copy of the Filter array."))
    TArray<UQuorvinFilter*> GetFilters() const { return Filters; }
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    TArray<UQuorvinGadget*> GetGadgets() const { return Gadgets; }
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    void RemoveFilter(UQuorvinFilter* RemovingFilter);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    void RemoveAllFilters(bool bRecursive = false);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    void RemoveGadget(UQuorvinGadget* RemovingGadget);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    void RemoveAllGadgets() { Gadgets.Empty(); }
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Returns true if mode changed."))
    bool SetFilterMode(EQuorvinFilterMode Mode);
    EQuorvinFilterMode GetFilterMode() const { return Options.FilterMode; }

    /** The stack this object's payloads carry, by filter mode. */
    TArray<TSharedPtr<FQVFilterPayload>> GetFilterPayloadStack() const;
    /** The stack this object's children inherit, by filter mode. */
    TArray<TSharedPtr<FQVFilterPayload>> GetHeritableFilterPayloadStack() const;
    /** Takes Stack as the inherited stack and rebuilds this object's stacks and its subtree's. */
    void SetParentFilterPayloadStack(const TArray<TSharedPtr<FQVFilterPayload>>& Stack);
    /** Writes this object's key chain and draw rectangle into a snapshot, then ExtraInitFilterPayload. */
    void InitFilterPayload(FQVFilterPayload& FilterPayload) const;

protected:
    /** Rebuilds the self stack and hands the heritable stack to every child. */
    void OnFilterStackChanged();

private:
    void InitAndAddFilterToArray(UQuorvinFilter* Filter);
    void InitAndAddGadgetToArray(UQuorvinGadget* Gadget);
    UQuorvinGadget* AddNewGadgetOfClass(UClass* GadgetClass);
    /** One snapshot per filter, in array order. */
    void UpdateFilterPayloadStack();
    /**
     * Gives every child whose inherited stack differs from this object's heritable stack that stack,
     * without a rebuild or a hook; returns the children that took it.
     */
    TArray<TWeakObjectPtr<UQuorvinScreenObject>> PassFilterPayloadsToChildren();
    /** The same, down the subtree: stops below each child whose inherited stack was already current. */
    void HandDownFilterPayloads();

public:
    // ---------------------------------------------------------------------------------------------
    // Layer keys, chains and layer operations (QuorvinScreenObject_LayerKeys.cpp).

    const FQVLayerKey& GetLayerKey() const { return LayerKey; }
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    int32 GetLayerKey_() const { return LayerKey.Value; }
    const FQVLayerKeyChain& GetLayerKeyChain() const { return LayerKeyChain; }
    FQVLayerKeyLink GetLayerKeyLink() const;
    /** Changes the key among the siblings; refused when a sibling holds Key already. */
    void SetLayerKey(const FQVLayerKey& Key);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Set which sub-layer of the parent ScreenObject that this ScreenObject will draw to."))
    void SetSubLayer(int32 SubLayer) { SetLayerKey(FQVLayerKey(SubLayer)); }
    void SetParentLayerKeyChain(const FQVLayerKeyChain& ParentChain, bool bMoveLayer);
    FQVLayerKey GetHighestChildLayerKey() const;
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    int32 GetHighestChildLayerKey_() const { return GetHighestChildLayerKey().Value; }
    /** The key of the ancestor directly below the nearest root screen; no key without one or
     *  when this object sits directly below it. */
    FQVLayerKey GetRootLayerKey() const;
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    void MoveToFront();
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    void MoveChildToFront(UQuorvinScreenObject* Child);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    void MoveChildToFront_ByIndex(int32 MovingChildIndex);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    void MoveChildToFrontBySubChildID(const FQuorvinID& ObjID);

    void ClearLayer(const FQVLayerKeyChain& Chain);
    void DeleteLayer(const FQVLayerKeyChain& Chain);
    void ShowLayer(const FQVLayerKeyChain& Chain);
    void HideLayer(const FQVLayerKeyChain& Chain);
    void SoftShowLayer(const FQVLayerKeyChain& Chain);
    void SoftHideLayer(const FQVLayerKeyChain& Chain);
    void ScrollLayer(const FQVLayerKeyChain& Chain, const FQVCoord& Offset);
    void SetLayerOpacity(const FQVLayerKeyChain& Chain, float Opacity);
    void SetLayerBrightness(const FQVLayerKeyChain& Chain, float Brightness);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    void SetCellBufferMode(EQuorvinCellBufferMode Mode);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Clear the layer owned by this ScreenObject (remove all cells and rectangles).\nDoes not affect the layer's sub-layers."))
    void ClearLayer_() { ClearLayer(LayerKeyChain); }
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    void SetMasterOpacity(float Opacity = 1.0f);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    void SetMasterBrightness(float Brightness = 1.0f);
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    float GetMasterOpacity() const { return MasterOpacity; }
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    float GetMasterBrightness() const { return MasterBrightness; }

protected:
    void InitLayer(const FQVLayerKeyChain& Chain);
    void MoveLayer(const FQVLayerKeyChain& NewChain);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    void UpdateLayerState() { InitLayer(LayerKeyChain); }

private:
    void SetLayerKeyChain(const FQVLayerKeyChain& Chain, bool bMoveLayer);
    /** Sets the key and the chain's last link without a layer move (the layer is moved later, whole). */
    void SetLayerKeyWithoutMove(const FQVLayerKey& Key);
    /** A layer-operation payload addressed to Chain. */
    TSharedRef<FQVCellBufferOperationPayload> MakeLayerOperation(EQuorvinCellBufferOperation Operation,
                                                                 const FQVLayerKeyChain& Chain) const;
    /** Moves Child in front of its siblings of this object (H + 1 of the highest key). */
    void MoveChildToFrontRule(UQuorvinScreenObject* Child);

public:
    // ---------------------------------------------------------------------------------------------
    // Visibility (QuorvinScreenObject_Walks.cpp).

    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Show the screen object so that it will draw to the term screen."))
    bool Show();
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    bool Hide();
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    bool SoftShow();
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    bool SoftHide();
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    bool IsHidden() const { return bHidden; }
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    bool IsSoftHidden() const { return bSoftHidden; }
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    void MarkRenderDirty();
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    bool IsRenderDirty() const { return bRenderDirty; }
    /** Visible, and this object or a descendant below it (not below a nested root) must redraw. */
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    bool IsSubTreeRenderDirty() const;
    /** Nothing of the draw rectangle is left once the ancestors' Hidden and Wrap overflow cut it. */
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    bool IsOffScreen() const;
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    bool ShowAllChildScreenObjects();
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    bool HideAllChildScreenObjects();
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    bool GetTicksWhenHidden() const { return bTicksWhenHidden; }
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    void SetTicksWhenHidden(bool bSet) { bTicksWhenHidden = bSet; }

    // Walks (QuorvinScreenObject_Walks.cpp).
    /** The tick walk of this object and its subtree, once per engine frame; true when this object changed. */
    bool ScreenObjectTick(float DeltaTime, const FQVIntRect& InScreenRect);
    /**
     * The tick walk of a frame in which no time passes, in place of ScreenObjectTick: objects are
     * initialised, announced and laid out as there, but no gadget, tick hook or filter ticks, so
     * nothing that moves with time or counts frames moves on. True when this object changed.
     */
    bool ScreenObjectHeldTick(const FQVIntRect& InScreenRect);
    /** The render walk, front to back with occlusion, once per engine frame; false when skipped. */
    bool Render(bool bForceRender, FQVIntRectQuadTree& OcclusionTree);
    void OnTermResize(const FQVIntRect& TermRect);
    void OnTermThemeChanged();
    void OnFontSizeChanged();
    void OnTickPaused();

private:
    /** The tick walk; without bTimePasses only its initialisation and layout. */
    bool TickWalk(float DeltaTime, const FQVIntRect& InScreenRect, bool bTimePasses);

public:
    // Debug drawing.
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    void SetDrawDebugOutline(bool bShouldDraw) { bDrawDebugOutline = bShouldDraw; }
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    void SetDrawDebugRowNumbers(bool bShouldDraw) { bDrawDebugRowNumbers = bShouldDraw; }
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    void DrawDebugOutline(FLinearColor Color = FLinearColor(1.0f, 0.0f, 0.0f, 1.0f));
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    void DrawDebugPoint(const FQVCoord& Loc, FLinearColor Color);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    void DrawDebugRowNumbers();

protected:
    /** The rectangle this object covers on screen: the draw rectangle through the ancestors' overflow. */
    FQVIntRect GetOcclusionRect() const;
    void MarkRenderClean() { bRenderDirty = false; }
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    void MarkAllChildrenRenderDirty();

private:
    /** The pieces of the draw rectangle left by the ancestors' Hidden clips and Wrap splits. */
    TArray<FQVIntRect> GetVisiblePieces() const;
    /** The occlusion step of the render walk: soft-hides or soft-shows; true when occluded. */
    bool UpdateOcclusion(const TArray<FQVIntRect>& Pieces, const FQVIntRectQuadTree& OcclusionTree);

public:

    // ---------------------------------------------------------------------------------------------
    // Payloads and style (QuorvinScreenObject_Drawing.cpp).

    /** Stamps Payload with this object's identity, rectangles, layer, settings and filter payloads. */
    void InitCellBufPayload(TSharedRef<FQVCellBufferPayload> Payload, int32 ZIndex, bool bAbsoluteLocation) const;

    /** A new payload of type T initialised by InitCellBufPayload, not dispatched. */
    template <typename T>
    TSharedRef<T> MakePayload(int32 ZIndex, bool bAbsoluteLocation) const
    {
        TSharedRef<T> Payload = MakeShared<T>();
        InitCellBufPayload(Payload, ZIndex, bAbsoluteLocation);
        return Payload;
    }

    /**
     * Lets this object and the payload's filter payloads see Payload, then queues it on the root
     * screen's worker. Virtual so that a root screen sends its own payloads straight to its worker.
     */
    virtual void DispatchPayload(TSharedRef<FQVCellBufferPayload> Payload);

    /** The worker of the nearest root screen above this object (not the object itself); null without one. */
    FQVScreenWorker* GetScreenWorker() const;

    const FQuorvinScreenObjectStyleOptions& GetStyleOptions() const { return Options.Style; }
    void SetStyleOptions(FQuorvinScreenObjectStyleOptions StyleOptions);
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    bool GetBlendForegroundColors() const { return Options.Style.bBlendForegroundColors; }
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    void SetBlendForegroundColors(bool bSet);

    // Drawing primitives: each builds one payload and dispatches it. Locations are relative to the
    // draw rectangle's top-left corner, or terminal cells with bAbsoluteLocation.
    void DrawBox(const FQVIntRect& Rect, const FQuorvinBoxElementOptions& BoxOptions, const FLinearColor& ForegroundColor,
                 const FLinearColor& BackgroundColor, int32 ZIndex, bool bAbsoluteLocation);
    void DrawText(const FQuorvinString& String, const FQVCoord& Location, EQuorvinTextWrapMode WrapMode, int32 ZIndex,
                  bool bAbsoluteLocation);
    void DrawQuorFontText(const FName& QuorFontName, const FQuorvinString& String, const FQVCoord& Location,
                          EQuorvinTextWrapMode WrapMode, int32 ZIndex, bool bAbsoluteLocation);
    void DrawBlocks(const FString& BlocksStr, const FQVCoord& Location, const FLinearColor& BlocksColor,
                    const FLinearColor& ForegroundColor, EQuorvinTextWrapMode WrapMode, int32 ZIndex, bool bAbsoluteLocation);
    /** A filled ellipse without glyphs: glyph code 0, transparent foreground. */
    void DrawEllipse(const FQVCoord& CenterLocation, int32 Width, int32 Height, const FLinearColor& BGColor, int32 ZIndex,
                     bool bFastEllipse, bool bRemovePointy, bool bAbsoluteLocation);
    void DrawEllipse(const FQVCoord& CenterLocation, int32 Width, int32 Height, const FLinearColor& BGColor, bool bFastEllipse,
                     const FLinearColor& FGColor, int32 GlyphCode, bool bRandomGlyph, bool bRemovePointy, int32 ZIndex,
                     bool bAbsoluteLocation);
    /** A rectangle payload, not dispatched. */
    TSharedRef<FQVCellBufferPayload> MakeRectanglePayload(const FQVIntRect& Rect, const FLinearColor& FGColor,
                                                          const FLinearColor& BGColor, bool bFastRectangle, int32 ZIndex,
                                                          bool bAbsoluteLocation) const;
    /** One rectangle for the cell buffer: filters change it only through their rectangle transform. */
    void DrawRectangle_FAST(const FQVIntRect& Rect, const FLinearColor& FGColor, const FLinearColor& BGColor, int32 ZIndex,
                            bool bAbsoluteLocation);
    /** Every cell written on its own, through every filter's cell transform. */
    void DrawRectangle_SLOW(const FQVIntRect& Rect, const FLinearColor& FGColor, const FLinearColor& BGColor, int32 ZIndex,
                            bool bAbsoluteLocation);
    void EraseCell(const FQVCoord& Location, int32 ZIndex, bool bAbsoluteLocation);
    /** One cell drawn by this object (it carries this object's identifier for hover and focus). */
    void SetCell(int32 GlyphCode, const FQuorvinStringStyle& Style, const FQVCoord& Location, int32 ZIndex,
                 bool bAbsoluteLocation);
    /** SetCell with the glyph the theme's glyph maps name, at brightness 1; nothing for an unknown name. */
    void SetCell_ByGlyphName(const FName& GlyphName, const FQuorvinStringStyle& Style, const FQVCoord& Location,
                             int32 ZIndex, bool bAbsoluteLocation);

    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject", meta = (ToolTip = "If bAbsoluteLocation is true, the Location will be absolute in the term screen, otherwise it will be realtive to this ScreenObject's draw bounds."))
    void DrawBox_(FQuorvinBoxElementOptions BoxOptions, FLinearColor ForegroundColor, FLinearColor BackgroundColor,
                  FIntPoint Size, FIntPoint Location, int32 ZIndex, bool bAbsoluteLocation = false);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject", meta = (ToolTip = "If bAbsoluteLocation is true, the Location will be absolute in the term screen, otherwise it will be realtive to this ScreenObject's draw bounds."))
    void DrawText_(const FQuorvinString& String, FIntPoint Location, EQuorvinTextWrapMode WrapMode = EQuorvinTextWrapMode::None,
                   int32 ZIndex = 0, bool bAbsoluteLocation = false);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject", meta = (ToolTip = "If bAbsoluteLocation is true, the Location will be absolute in the term screen, otherwise it will be realtive to this ScreenObject's draw bounds."))
    void DrawQuorFontText_(FName QuorFontName, const FQuorvinString& String, FIntPoint Location,
                           EQuorvinTextWrapMode WrapMode = EQuorvinTextWrapMode::None, int32 ZIndex = 0,
                           bool bAbsoluteLocation = false);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject", meta = (ToolTip = "If bAbsoluteLocation is true, the Location will be absolute in the term screen, otherwise it will be realtive to this ScreenObject's draw bounds."))
    void DrawBlocks_(const FString& BlocksStr, FIntPoint Location, FLinearColor BlocksColor, FLinearColor ForegroundColor,
                     EQuorvinTextWrapMode WrapMode, int32 ZIndex = 0, bool bAbsoluteLocation = false);
    /** The glyph code is the first 16-bit character of Glyph, 0 when it is empty. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject", meta = (ToolTip = "If bAbsoluteLocation is true, the Location will be absolute in the term screen, otherwise it will be realtive to this ScreenObject's draw bounds."))
    void DrawEllipse_(FIntPoint CenterLocation, int32 Width, int32 Height, FLinearColor BGColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f),
                      FLinearColor FGColor = FLinearColor(0.0f, 0.0f, 0.0f, 0.0f), const FString& Glyph = FString(),
                      bool bRandomGlyph = false, int32 ZIndex = 0, bool bFastEllipse = true, bool bRemovePointy = true,
                      bool bAbsoluteLocation = false);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject", meta = (ToolTip = "If bAbsoluteLocation is true, the Location will be absolute in the term screen, otherwise it will be realtive to this ScreenObject's draw bounds."))
    void DrawRectangle_(FIntPoint Size, FLinearColor FGColor, FLinearColor BGColor, FIntPoint Location, int32 ZIndex,
                        bool bFastRectangle = true, bool bAbsoluteLocation = false);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject", meta = (ToolTip = "If bAbsoluteLocation is true, the Location will be absolute in the term screen, otherwise it will be realtive to this ScreenObject's draw bounds."))
    void EraseCell_(FIntPoint Location, int32 ZIndex, bool bAbsoluteLocation = false);
    /** The glyph code is the first 16-bit character of Glyph (0 when empty); the rest is ignored. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject", meta = (ToolTip = "If bAbsoluteLocation is true, the Location will be absolute in the term screen, otherwise it will be realtive to this ScreenObject's draw bounds."))
    void SetCell_(const FString& Glyph, FIntPoint Location, int32 ZIndex, FQuorvinStringStyle Style,
                  bool bAbsoluteLocation = false);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject", meta = (ToolTip = "If bAbsoluteLocation is true, the Location will be absolute in the term screen, otherwise it will be realtive to this ScreenObject's draw bounds."))
    void SetCell_ByGlyphCode_(int32 GlyphCode, FIntPoint Location, int32 ZIndex, FQuorvinStringStyle Style,
                              bool bAbsoluteLocation = false);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject", meta = (ToolTip = "If bAbsoluteLocation is true, the Location will be absolute in the term screen, otherwise it will be realtive to this ScreenObject's draw bounds."))
    void SetCell_ByGlyphName_(FName GlyphName, FIntPoint Location, int32 ZIndex, FQuorvinStringStyle Style,
                              bool bAbsoluteLocation = false);

private:
    /**
     * Queues a dispatched payload on the worker of the nearest root screen above this object;
     * without a root screen or worker the payload is released unqueued.
     */
    void EnqueuePayloadOnRootWorker(TSharedRef<FQVCellBufferPayload> Payload);

public:
    // ---------------------------------------------------------------------------------------------
    // Focus (QuorvinScreenObject_Input.cpp).

    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject", meta = (ToolTip = "Sets the terminal focus to this screen object\n\nReturns true if successfully focused."))
    bool Focus();
    /** The host widget made this object the focused one. */
    void ReceiveFocus();
    /** The host widget took the focus from this object. */
    void LoseFocus();
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    bool IsFocused() const;
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    void SetAltFocusTarget(UQuorvinScreenObject* _AltFocusTarget) { AltFocusTarget = _AltFocusTarget; }
    UQuorvinScreenObject* GetAltFocusTarget() const { return AltFocusTarget; }
    /** Shows this object and tells it (and its ancestors) that focus arrived through CallingChild. */
    void OnChildScreenObjectReceiveFocus(UQuorvinScreenObject* CallingChild, UQuorvinScreenObject* FocusedChildObject);

    /** End of use of the host widget, passed down the tree. */
    void OnEndUseTerminal();

    // Input (QuorvinScreenObject_Input.cpp): events enter at one object and bubble up to the root;
    // each returns whether any object on the way handled the event.
    /** The first object whose OnKeyDown handles the key becomes Handler for the objects above it. */
    bool ReceiveKeyDown(const FQVKeyEvent& KeyEvent, UQuorvinScreenObject* Handler);
    bool ReceiveKeyUp(const FQVKeyEvent& KeyEvent, bool bHandled);
    bool ReceiveMouseMove(FIntPoint Location, bool bHandled);
    bool ReceiveMouseHover(FIntPoint Location, bool bHandled);
    /** The unhover delegates fire but do not count as handling it. */
    bool ReceiveMouseUnhover(FIntPoint Location, bool bHandled);
    bool ReceiveMouseButtonDown(FIntPoint Location, const FKey& Button, bool bHandled);
    bool ReceiveMouseButtonUp(FIntPoint Location, const FKey& Button, bool bHandled);
    bool ReceiveMouseWheel(FIntPoint Location, const FPointerEvent& InMouseEvent, bool bHandled);

    // Hit tests.
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    bool AbsoluteRectContainsPoint(FIntPoint Point) const;
    /** The frontmost descendant whose draw rectangle holds Location, inside this object's absolute rectangle; visibility not considered. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    UQuorvinScreenObject* GetTopmostChildScreenObjectAtCoords(FIntPoint Location);
    /** The frontmost visible object of this subtree whose clipped draw rectangle holds Point, in render order. */
    UQuorvinScreenObject* GetTopmostScreenObjectContainingPoint(const FQVCoord& Point);
    /** The visible object of this subtree that drew Cell (its ScreenObjectID); Coord is not consulted. */
    UQuorvinScreenObject* GetScreenObjectByHoveredCell(const FQVCoord& Coord, const FQuorvinCell& Cell);
    /** Focuses the object that drew Cell, or failing that its nearest ancestor that takes focus. */
    bool FocusScreenObjectByHoveredCell(const FQVCoord& Coord, const FQuorvinCell& Cell);
    /** The cell under the mouse, (-1, -1) without a host widget. */
    UFUNCTION(BlueprintPure, Category = "Quorvin|ScreenObject")
    FIntPoint GetAbsoluteMouseLocInTermScreen() const;
};

