/*
 * Several recording objects point Log at one FQVScreenObjectLog owned by the test, so their
 * entries interleave in true call order. Each hook override turns its call into a Label.Hook(args)
 * string through Record, while OnDispatchPayload turns payloads into FQVPayloadRecord entries. The
 * boolean fields decide what the key, mouse and tick hooks answer, so a test can steer routing
 * without another subclass. Log is a raw pointer, so the log must outlive every object that points
 * at it.
 */
#pragma once

// A screen object that records every hook it gets, with its arguments, into a log shared by the
// objects of a test, and every payload it dispatches; so event and payload order are asserted as
// data. It also records the console lines it receives.

#include "CoreMinimal.h"
#include "CellBuffer/Payloads/QVCellBufferOperationPayload.h"
#include "ScreenObjects/QuorvinScreenObject.h"
#include "QVRecordingScreenObject.generated.h"

/** One dispatched payload as the capture saw it. */
struct FQVPayloadRecord
{
    /** "Operation" for layer operations, else the payload's C++ type name. */
    FString Type;
    // Meaningful only when Type is "Operation"; it stays None for other payloads.
    EQuorvinCellBufferOperation Operation = EQuorvinCellBufferOperation::None;
    /** The dispatching object's label. */
    FString Object;
    // The dispatching layer's key chain and settings, copied from the payload itself.
    FQVLayerKeyChain Chain;
    // Filled only for layer operations; it stays default for other payload types.
    FQVLayerKeyChain Target;
    FQVCellBufLayerSettings Settings;
    /** The engine frame in which it was dispatched. */
    uint64 Frame = 0;
    // Filled from the payload's root ID at dispatch; the -1 default appears only in records built
    // elsewhere.
    int32 RootID = -1;
    // Shared ownership keeps the recorded payload alive as long as the log, even after the
    // pipeline has dropped it.
    TSharedPtr<FQVCellBufferPayload> Payload;
};

/** The events and payloads of a test's recording objects, in the order they happened. */
struct FQVScreenObjectLog
{
    // Appended by Record in call order across every object sharing this log.
    TArray<FString> Events;
    // Appended by OnDispatchPayload and kept apart from Events, so payload order can be asserted
    // on its own.
    TArray<FQVPayloadRecord> Payloads;

    /** The events without render-dirty marks (which nearly every change raises). */
    TArray<FString> EventsWithoutDirtyMarks() const;
    /** The events whose text starts with Prefix. */
    TArray<FString> EventsOf(const FString& Prefix) const;
    /** The events whose text contains Hook, in order. */
    TArray<FString> EventsWith(const FString& Hook) const;
    /** The payload operations (and the dispatching object), "Label:Operation". */
    TArray<FString> OperationNames() const;
    // Empties both lists, e.g. after building a tree, so a test asserts only on what follows.
    void Clear()
    {
        Events.Empty();
        Payloads.Empty();
    }
};

// None of the hook overrides calls the base implementation, so each hook here only logs and
// returns its configured answer.
UCLASS()
class UQVRecordingScreenObject : public UQuorvinScreenObject
{
    GENERATED_BODY()

public:
    /** Where the hooks are written; none: nothing is recorded. */
    FQVScreenObjectLog* Log = nullptr;
    // Prefix of every recorded event and the name NameOf reports; the "?" default marks unlabelled
    // objects in the log.
    FString Label = TEXT("?");
    /** Runs after each recorded hook, with its text (tests use it to call back into the tree). */
    TFunction<void(const FString&)> OnEvent;

    // Console lines in arrival order, without the label prefix the event log uses.
    TArray<FQuorvinString> Received;
    // Runs after the line has been stored in Received.
    TFunction<void(const FQuorvinString&)> OnReceive;

    using UQuorvinScreenObject::UpdateLayerState;

    /** Runs in OnRender after it is recorded: the object's drawing. */
    TFunction<void(UQVRecordingScreenObject&)> Draw;
    /** What OnTickStart, OnTickEnd, OnKeyDown, OnKeyUp and the mouse hooks return. */
    bool bTickStartChanges = false;
    bool bTickEndChanges = false;
    bool bHandlesKeys = false;
    // Also makes OnMouseUnhover report handled, alongside bHandlesUnhover.
    bool bHandlesMouse = false;
    /** Record the tick and render hooks (off by default: they fire every frame). */
    bool bRecordFrames = false;

    using UQuorvinScreenObject::GetOcclusionRect;
    using UQuorvinScreenObject::MarkAllChildrenRenderDirty;

    // These accessors expose protected base-class setters and state to tests; each is a single
    // forwarding call.
    void MakeRoot() { FlagAsRootObject(); }
    void SetRenderPauseFrames(int32 Frames) { RenderPauseFrames = Frames; }
    int32 GetRenderPauseFrames() const { return RenderPauseFrames; }
    void SetCanReceiveFocus(bool bCan) { bCanReceiveFocus = bCan; }
    // Only raises the flag without rebuilding; RebuildFilterStack forces the rebuild at once by
    // calling OnFilterStackChanged.
    void SetFilterDirty() { bFilterStackDirty = true; }
    void RebuildFilterStack() { OnFilterStackChanged(); }
    EQuorvinCellBufferMode GetCellBufferMode() const { return CellBufferMode; }

    // Static, so it can name any UObject passed to a hook, whether or not it is a recording
    // object.
    static FString NameOf(const UObject* Object);

    // Console lines bypass Record, so they land in Received even when Log is null.
    void ReceiveConsoleMessage_Implementation(const FQuorvinString& Message) override
    {
        Received.Add(Message);
        if (OnReceive)
        {
            OnReceive(Message);
        }
    }

    // Captures each payload into Log->Payloads and does not call the base class's version.
    void OnDispatchPayload(TSharedRef<FQVCellBufferPayload> Payload) override;
    // Release is logged like any other hook, so teardown order shows in the event list.
    void ExtraReleaseResources() override { Record(TEXT("ExtraReleaseResources")); }

    /** A target for dynamic delegates (a gadget's done delegate, the mouse delegates). */
    UFUNCTION()
    void OnDelegate() { Record(TEXT("Delegate")); }

protected:
    // Writes Label.Event to Log->Events, then calls OnEvent; it does nothing without a log.
    void Record(const FString& Event);
    // Tick and render hooks fire every frame, so they pass through this gate to keep ordinary logs
    // short.
    void RecordFrame(const FString& Event)
    {
        if (bRecordFrames)
        {
            Record(Event);
        }
    }
    // Logs Hook(x,y), e.g. OnMouseMove at (3,4) logs Label.OnMouseMove(3,4), and returns
    // bHandlesMouse; the child-handled variants discard that return.
    bool RecordMouse(const TCHAR* Hook, FIntPoint Location)
    {
        Record(FString::Printf(TEXT("%s(%d,%d)"), Hook, Location.X, Location.Y));
        return bHandlesMouse;
    }

    void ExtraScreenObjectInit_Implementation() override { Record(TEXT("ExtraScreenObjectInit")); }
    void OnSetParentWidget_Implementation(UQuorvinWidget* _ParentWidget) override
    {
        // Logs only whether a widget was passed, never which one.
        Record(FString::Printf(TEXT("OnSetParentWidget(%s)"), _ParentWidget ? TEXT("widget") : TEXT("null")));
    }
    void OnRootIDChanging_Implementation(const FQuorvinID& OldRootID, const FQuorvinID& NewRootID) override
    {
        // Logs both root IDs as integers, e.g. IDs 1 and 2 give OnRootIDChanging(1,2).
        Record(FString::Printf(TEXT("OnRootIDChanging(%d,%d)"), OldRootID.GetID(), NewRootID.GetID()));
    }
    void OnTryFocus_Implementation() override { Record(TEXT("OnTryFocus")); }
    void OnReceiveFocus_Implementation() override { Record(TEXT("OnReceiveFocus")); }
    void OnLoseFocus_Implementation() override { Record(TEXT("OnLoseFocus")); }
    void OnFocusChanged_Implementation() override { Record(TEXT("OnFocusChanged")); }
    void ExtraOnChildScreenObjectReceiveFocus_Implementation(UQuorvinScreenObject* CallingChild,
                                                             UQuorvinScreenObject* FocusedChildObject) override
    {
        // Both objects go through NameOf, so a null argument shows as null instead of failing.
        Record(FString::Printf(TEXT("ExtraOnChildScreenObjectReceiveFocus(%s,%s)"), *NameOf(CallingChild), *NameOf(FocusedChildObject)));
    }
    void OnOffsetChanged_Implementation() override { Record(TEXT("OnOffsetChanged")); }
    void OnSetParentScreenObject_Implementation() override { Record(TEXT("OnSetParentScreenObject")); }
    void OnAddScreenObject_Implementation(UQuorvinScreenObject* AddingObject) override
    {
        Record(FString::Printf(TEXT("OnAddScreenObject(%s)"), *NameOf(AddingObject)));
    }
    void OnRemoveScreenObject_Implementation(UQuorvinScreenObject* RemovingObject) override
    {
        Record(FString::Printf(TEXT("OnRemoveScreenObject(%s)"), *NameOf(RemovingObject)));
    }
    void PreMakeOrphan_Implementation() override { Record(TEXT("PreMakeOrphan")); }
    void OnMadeOrphan_Implementation() override { Record(TEXT("OnMadeOrphan")); }
    void OnAddedToScreen_Implementation() override { Record(TEXT("OnAddedToScreen")); }
    void OnRemovedFromScreen_Implementation() override { Record(TEXT("OnRemovedFromScreen")); }
    void ExtraRecalcLayoutMetrics_Implementation() override { Record(TEXT("ExtraRecalcLayoutMetrics")); }
    void OnSetLayerKeyChain_Implementation() override { Record(TEXT("OnSetLayerKeyChain")); }
    void OnSetParentLayerKeyChain_Implementation() override { Record(TEXT("OnSetParentLayerKeyChain")); }
    void OnSetLayerKey_Implementation() override { Record(TEXT("OnSetLayerKey")); }
    void OnScreenRectChanged_Implementation() override { Record(TEXT("OnScreenRectChanged")); }
    void OnMasterOpacityChanged_Implementation() override { Record(TEXT("OnMasterOpacityChanged")); }
    void OnMasterBrightnessChanged_Implementation() override { Record(TEXT("OnMasterBrightnessChanged")); }
    void OnShow_Implementation() override { Record(TEXT("OnShow")); }
    void OnHide_Implementation() override { Record(TEXT("OnHide")); }
    void OnSoftShow_Implementation() override { Record(TEXT("OnSoftShow")); }
    void OnSoftHide_Implementation() override { Record(TEXT("OnSoftHide")); }
    void OnMarkRenderDirty_Implementation() override { Record(TEXT("OnMarkRenderDirty")); }
    void ExtraOnFilterStackChanged_Implementation() override { Record(TEXT("ExtraOnFilterStackChanged")); }
    // The return tells the caller whether the tick changed anything; tests set that answer through
    // bTickStartChanges.
    bool OnTickStart_Implementation(float DeltaTime) override
    {
        RecordFrame(TEXT("OnTickStart"));
        return bTickStartChanges;
    }
    bool OnTickEnd_Implementation(float DeltaTime) override
    {
        RecordFrame(TEXT("OnTickEnd"));
        return bTickEndChanges;
    }
    // Logs before drawing, so any hooks a Draw callback triggers appear after OnRender.
    void OnRender_Implementation() override
    {
        RecordFrame(TEXT("OnRender"));
        if (Draw)
        {
            Draw(*this);
        }
    }
    void ExtraOnTermResize_Implementation() override { Record(TEXT("ExtraOnTermResize")); }
    void ExtraOnTermThemeChanged_Implementation() override { Record(TEXT("ExtraOnTermThemeChanged")); }
    void ExtraOnFontSizeChanged_Implementation() override { Record(TEXT("ExtraOnFontSizeChanged")); }
    void ExtraOnTickPaused_Implementation() override { Record(TEXT("ExtraOnTickPaused")); }
    void ExtraOnEndUseTerminal_Implementation() override { Record(TEXT("ExtraOnEndUseTerminal")); }
    // Both key hooks share bHandlesKeys, so an object handles both key down and key up or neither.
    bool OnKeyDown_Implementation(const FQVKeyEvent& KeyEvent) override
    {
        Record(TEXT("OnKeyDown"));
        return bHandlesKeys;
    }
    bool OnKeyUp_Implementation(const FQVKeyEvent& KeyEvent) override
    {
        Record(TEXT("OnKeyUp"));
        return bHandlesKeys;
    }
    // Only the key-down variant logs which child handled it; the key-up signature carries no
    // handler.
    void OnChildHandledKeyDown_Implementation(const FQVKeyEvent& KeyEvent, UQuorvinScreenObject* Handler) override
    {
        Record(FString::Printf(TEXT("OnChildHandledKeyDown(%s)"), *NameOf(Handler)));
    }
    void OnChildHandledKeyUp_Implementation(const FQVKeyEvent& KeyEvent) override { Record(TEXT("OnChildHandledKeyUp")); }
    bool OnMouseMove_Implementation(FIntPoint Location) override { return RecordMouse(TEXT("OnMouseMove"), Location); }
    bool OnMouseHover_Implementation(FIntPoint Location) override { return RecordMouse(TEXT("OnMouseHover"), Location); }
    bool OnMouseButtonDown_Implementation(FIntPoint Location, const FKey& Button) override
    {
        return RecordMouse(TEXT("OnMouseButtonDown"), Location);
    }
    bool OnMouseButtonUp_Implementation(FIntPoint Location, const FKey& Button) override
    {
        return RecordMouse(TEXT("OnMouseButtonUp"), Location);
    }
    bool OnMouseWheel_Implementation(FIntPoint Location, const FPointerEvent& InMouseEvent) override
    {
        return RecordMouse(TEXT("OnMouseWheel"), Location);
    }
    void OnChildHandledMouseMove_Implementation(FIntPoint Location) override { RecordMouse(TEXT("OnChildHandledMouseMove"), Location); }
    void OnChildHandledMouseHover_Implementation(FIntPoint Location) override { RecordMouse(TEXT("OnChildHandledMouseHover"), Location); }
    void OnChildHandledMouseButtonDown_Implementation(FIntPoint Location, const FKey& Button) override
    {
        RecordMouse(TEXT("OnChildHandledMouseButtonDown"), Location);
    }
    void OnChildHandledMouseButtonUp_Implementation(FIntPoint Location, const FKey& Button) override
    {
        RecordMouse(TEXT("OnChildHandledMouseButtonUp"), Location);
    }
    void OnChildHandledMouseWheel_Implementation(FIntPoint Location, const FPointerEvent& InMouseEvent) override
    {
        RecordMouse(TEXT("OnChildHandledMouseWheel"), Location);
    }
    // Unlike the other mouse hooks, this one also has its own flag: it reports handled when either
    // bHandlesUnhover or bHandlesMouse is set.
    bool OnMouseUnhover_Implementation(FIntPoint Location) override
    {
        Record(FString::Printf(TEXT("OnMouseUnhover(%d,%d)"), Location.X, Location.Y));
        return bHandlesUnhover || bHandlesMouse;
    }
    void OnChildHandledMouseUnhover_Implementation(FIntPoint Location) override
    {
        Record(FString::Printf(TEXT("OnChildHandledMouseUnhover(%d,%d)"), Location.X, Location.Y));
    }

public:
    // Lets a test make unhover handled without making every other mouse hook report handled.
    bool bHandlesUnhover = false;
};
