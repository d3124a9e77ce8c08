/*
 * Subclasses the video-terminal emulator so tests can read and write its protected parser, cursor,
 * margin, mode and colour state through using-declarations, and can drive it without an owning
 * screen. Tick and Render call the tick-start and render implementations directly, ResetForTest
 * drops pending edits, and SetWindowTitleForTest sets the title. The overridden hooks only count
 * or record. They count draw completions and payload initialisations, and they record each
 * dispatched payload as LastDispatched and, while bKeepDispatched is set, append it to
 * KeptDispatched.
 */
#pragma once

// The video-terminal emulator with its protected state opened for tests, and a record of the
// calls its overridable hooks get.

#include "ScreenObjects/QVVideoTerminalEmulator.h"
#include "QVTestTerminalEmulator.generated.h"

UCLASS()
class UQVTestTerminalEmulator : public UQVVideoTerminalEmulator
{
    GENERATED_BODY()

public:
    using UQVVideoTerminalEmulator::BaudParseCache;
    using UQVVideoTerminalEmulator::BaudParseIndex;
    using UQVVideoTerminalEmulator::BottomMargin;
    using UQVVideoTerminalEmulator::bAutoRepeat;
    using UQVVideoTerminalEmulator::bAutoWrap;
    using UQVVideoTerminalEmulator::bBold;
    using UQVVideoTerminalEmulator::bCursorVisible;
    using UQVVideoTerminalEmulator::bInverse;
    using UQVVideoTerminalEmulator::bLeftRightMarginMode;
    using UQVVideoTerminalEmulator::bOriginMode;
    using UQVVideoTerminalEmulator::bPendingWrap;
    using UQVVideoTerminalEmulator::bPrintGlyphRuns;
    using UQVVideoTerminalEmulator::bReverseWrap;
    using UQVVideoTerminalEmulator::BGIndex;
    using UQVVideoTerminalEmulator::CursorPos;
    using UQVVideoTerminalEmulator::CustomBGColor;
    using UQVVideoTerminalEmulator::CustomFGColor;
    using UQVVideoTerminalEmulator::FGIndex;
    using UQVVideoTerminalEmulator::LeftMargin;
    using UQVVideoTerminalEmulator::LineFeedMode;
    using UQVVideoTerminalEmulator::ManualScroll;
    using UQVVideoTerminalEmulator::NaturalScroll;
    using UQVVideoTerminalEmulator::OSCString;
    using UQVVideoTerminalEmulator::Params;
    using UQVVideoTerminalEmulator::RightMargin;
    using UQVVideoTerminalEmulator::SavedCursorPos;
    using UQVVideoTerminalEmulator::ScreenCells;
    using UQVVideoTerminalEmulator::TopMargin;
    using UQVVideoTerminalEmulator::ColorPalette;
    using UQVVideoTerminalEmulator::GetColor;
    using UQVVideoTerminalEmulator::MoveCursorBackward;
    using UQVVideoTerminalEmulator::MoveCursorUp;
    using UQVVideoTerminalEmulator::CursorNextLine;
    using UQVVideoTerminalEmulator::DispatchVTEmulatorPayload;
    using UQVVideoTerminalEmulator::EditRecycler;

    // Incremented once for each call of the baud-rate-limit draw-complete hook. Nothing in this
    // class ever resets it.
    int32 NumDrawCompletes = 0;
    /** The payload dispatched last. */
    TSharedPtr<FQVVTEmulatorPayload> LastDispatched;
    /** With bKeepDispatched, every payload dispatched, in order, until the test takes them. */
    bool bKeepDispatched = false;
    // Nothing in this class clears the array, so entries pile up across ticks until the test
    // empties it itself.
    TArray<TSharedPtr<FQVVTEmulatorPayload>> KeptDispatched;
    // Counts the calls to OnInitVTEmuPayload. The payload that is passed in is ignored.
    int32 NumPayloadsInitialised = 0;

    /** Drops the edits recorded so far without dispatching them. */
    void ResetForTest() { VTEmuPayload.Reset(); }
    void SetWindowTitleForTest(const FString& Title) { WindowTitle = Title; }
    // Runs the tick-start implementation outside any screen's tick loop and returns its result
    // unchanged.
    bool Tick(float DeltaTime) { return OnTickStart_Implementation(DeltaTime); }
    void Render() { OnRender_Implementation(); }

protected:
    void OnBaudRateLimitDrawComplete() override { ++NumDrawCompletes; }
    void OnInitVTEmuPayload(TSharedPtr<FQVVTEmulatorPayload> Payload) override { ++NumPayloadsInitialised; }
    void OnDispatchVTEmulatorPayload(TSharedRef<FQVVTEmulatorPayload> Payload) override
    {
        // This is overwritten on every dispatch whatever bKeepDispatched says, so it always holds
        // the most recent payload even when keeping is off.
        LastDispatched = Payload;
        if (bKeepDispatched)
        {
            KeptDispatched.Add(Payload);
        }
    }
};
