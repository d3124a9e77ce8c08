#pragma once

// A terminal widget whose Blueprint events record into a list and whose key hooks can be told to
// handle keys, with its parent mode settable; and a recording object that also records clipboard
// pastes.

#include "Support/QVRecordingScreenObject.h"
#include "Support/QVTestRootScreen.h"
#include "UserWidgets/QuorvinWidget.h"
#include "QVInputTestWidget.generated.h"

UCLASS()
class UQVInputTestWidget : public UQuorvinWidget
{
    GENERATED_BODY()

public:
    // Its root screen is a test root screen with a stepped worker; it opens no applets.
    UQVInputTestWidget()
    {
        ScreenClass = UQVTestRootScreen::StaticClass();
        ClearStartupApps();
    }

    TArray<FString> Events;
    bool bHandleKeyDown = false;
    bool bHandleKeyUp = false;

    void SetParentModeForTest(EQuorvinParentMode Mode) { ParentMode = Mode; }
    void SetShowMouseCursorFlag(bool bShow) { bShowMouseCursor = bShow; }
    void SetConvertPasteLineEndings(bool bConvert) { bConvertPasteLineEndingsToNewlines = bConvert; }
    /** Counts one engine frame for the queued frame-delayed actions, as the terminal's tick does. */
    void TickDelayedActions() { FrameDelayedActions.Tick(); }

protected:
    bool OnKeyDown_Quorvin_Implementation(const FQVKeyEvent& KeyEvent) override
    {
        Events.Add(TEXT("OnKeyDown_Quorvin"));
        return bHandleKeyDown;
    }
    bool OnKeyUp_Quorvin_Implementation(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent) override
    {
        Events.Add(TEXT("OnKeyUp_Quorvin"));
        return bHandleKeyUp;
    }
    void HideWindowManager_Implementation() override { Events.Add(TEXT("HideWindowManager")); }
    void OpenTerminalInNewWindow_Implementation() override { Events.Add(TEXT("OpenTerminalInNewWindow")); }
    void MoveParentWindowToFront_Implementation() override { Events.Add(TEXT("MoveParentWindowToFront")); }
    void ShowDebug_Implementation() override { Events.Add(TEXT("ShowDebug")); }
};

UCLASS()
class UQVPasteRecordingObject : public UQVRecordingScreenObject
{
    GENERATED_BODY()

public:
    TArray<FString> Pastes;

protected:
    void ReceiveSystemClipboardPaste_Implementation(const FString& PasteData) override { Pastes.Add(PasteData); }
};
