// The character dialogue (tags, print events, blips, completion), the animation loop's timing and
// the app stack's focus and on-empty behaviours, on a root screen with a running engine.

#include "AppletTestInput.h"
#include "AppletTestFixture.h"
#include "AppletTestObjects.h"
#include "Components/AudioComponent.h"
#include "InputCoreTypes.h"
#include "ScreenObjects/Apps/QVHillsApp.h"
#include "ScreenObjects/Apps/QVRainApp.h"
#include "ScreenObjects/Elements/QVTextDelayElement.h"
#include "ScreenObjects/QVAnimationLoop.h"
#include "ScreenObjects/QVAppStack.h"
#include "ScreenObjects/QVCharacterDialogue.h"
#include "Sound/SoundCue.h"
#include "Support/QVRecordingScreenObject.h"
#include "Utils/QVRandom.h"

// Gives each test a root screen with a running engine, on which the dialogue, loop and app stack
// objects are ticked.
class DialogueLoopStackTest : public FQVAppletTest
{
protected:
    // Binds all six dialogue delegates to one listener, which records each call as a text event.
    // Each caller roots the listener first so that it stays alive through the frames in which it
    // is bound.
    UQVCharacterDialogue* AddDialogue(UQVEventListener* Listener)
    {
        UQVCharacterDialogue* Dialogue = NewObject<UQVCharacterDialogue>();
        EXPECT_TRUE(Screen->AddScreenObject(Dialogue));
        Dialogue->TagEventDelegate.BindDynamic(Listener, &UQVEventListener::OnTag);
        Dialogue->TagOnEventDelegate.BindDynamic(Listener, &UQVEventListener::OnTagOn);
        Dialogue->TagOffEventDelegate.BindDynamic(Listener, &UQVEventListener::OnTagOff);
        Dialogue->PrintStartDelegate.BindDynamic(Listener, &UQVEventListener::OnStart);
        Dialogue->PrintStopDelegate.BindDynamic(Listener, &UQVEventListener::OnStop);
        Dialogue->OnDoneDelegate.BindDynamic(Listener, &UQVEventListener::OnDone);
        return Dialogue;
    }

    // At the default 600 cells a second a 1/60 s frame prints about ten cells. No end pause and no
    // clear on start, so only printing decides when a snippet completes.
    static FQVCharacterDialogueSnippet Snippet(const TCHAR* Text, int32 CellsPerSecond = 600)
    {
        FQVCharacterDialogueSnippet Result;
        Result.Text = Text;
        Result.DrawDelayData.DelaySpeed = static_cast<float>(CellsPerSecond);
        Result.DrawDelayData.EndPauseTime = 0.0f;
        Result.DrawDelayData.bClearOnStart = false;
        return Result;
    }

    /** Frames until the dialogue is done, at most Limit; the frames it took, or -1. */
    int32 FramesUntilDone(UQVCharacterDialogue* Dialogue, int32 Limit)
    {
        for (int32 Count = 1; Count <= Limit; ++Count)
        {
            Frame();
            // The check comes after the frame, so the count returned includes the frame that
            // finished the dialogue.
            if (Dialogue->IsDone())
            {
                return Count;
            }
        }
        return -1;
    }
};

// The name is the text before the first space, and the string data is everything after it. The
// float data skips extra spaces and gives 0 when there is no data or the data is not a number.
TEST_F(DialogueLoopStackTest, TagExtractionSplitsNameAndData)
{
    EXPECT_EQ(UQVCharacterDialogue::ExtractTagName(FName(TEXT("PAUSE 1.5"))), FName(TEXT("PAUSE")));
    EXPECT_EQ(UQVCharacterDialogue::ExtractTagData_String(FName(TEXT("PAUSE 1.5 more"))), FString(TEXT("1.5 more")));
    EXPECT_FLOAT_EQ(UQVCharacterDialogue::ExtractTagData_Float(FName(TEXT("PAUSE  1.5 "))), 1.5f);
    EXPECT_FLOAT_EQ(UQVCharacterDialogue::ExtractTagData_Float(FName(TEXT("BOSS"))), 0.0f);
    EXPECT_FLOAT_EQ(UQVCharacterDialogue::ExtractTagData_Float(FName(TEXT("BOSS angry"))), 0.0f);
    EXPECT_EQ(UQVCharacterDialogue::ExtractTagData_String(FName(TEXT("BOSS"))), FString());
}

TEST_F(DialogueLoopStackTest, ToggleTagsFireOnThenOffEachFollowedByTheGeneralEvent)
{
    UQVEventListener* Listener = NewObject<UQVEventListener>();
    Listener->AddToRoot();
    UQVCharacterDialogue* Dialogue = AddDialogue(Listener);
    // The first BOSS tag in this snippet toggles the tag on; the tag in the second snippet toggles
    // it off.
    Dialogue->AddSnippet(Snippet(TEXT("a[/BOSS]b")));
    bool bActiveBetween = false;
    for (int32 Count = 0; Count < 120 && !Dialogue->IsDone(); ++Count)
    {
        Frame();
        // The tag is queried in lower case on every frame, so this only becomes true if names are
        // compared without regard to case.
        bActiveBetween |= Dialogue->TagIsActive(TEXT("boss"));
    }
    EXPECT_TRUE(bActiveBetween) << "tags compare without case";
    Dialogue->AddSnippet(Snippet(TEXT("[/BOSS]c")));
    ASSERT_GT(FramesUntilDone(Dialogue, 120), 0);
    TArray<FString> Tags;
    for (const FString& Event : Listener->Events)
    {
        // Keeps only the tag events, dropping start, stop and done, so the order of on, tag and
        // off can be checked alone.
        if (Event.StartsWith(TEXT("on")) || Event.StartsWith(TEXT("off")) || Event.StartsWith(TEXT("tag")))
        {
            Tags.Add(Event);
        }
    }
    EXPECT_EQ(Tags, TArray<FString>({TEXT("on BOSS"), TEXT("tag BOSS 0 "), TEXT("off BOSS"), TEXT("tag BOSS 0 ")}));
    EXPECT_FALSE(Dialogue->TagIsActive(TEXT("BOSS")));
    // The first snippet finished before the second was added, so each completion raises its own
    // done event.
    EXPECT_EQ(Listener->Count(TEXT("done")), 2) << "a snippet added after the done event completes again";
    EXPECT_GE(Listener->Count(TEXT("start")), 1);
    EXPECT_GE(Listener->Count(TEXT("stop")), 1);
    Listener->RemoveFromRoot();
}

TEST_F(DialogueLoopStackTest, PauseHoldsThePrintAndNegativeHoldsOneTick)
{
    UQVEventListener* Listener = NewObject<UQVEventListener>();
    Listener->AddToRoot();
    UQVCharacterDialogue* Dialogue = AddDialogue(Listener);
    Dialogue->AddSnippet(Snippet(TEXT("ab[/PAUSE 1.5]cd")));
    // Runs with a 1.5 s pause and with a negative one, and the difference in frames measures the
    // time the pause held.
    const int32 Paused = FramesUntilDone(Dialogue, 400);
    UQVCharacterDialogue* Quick = AddDialogue(Listener);
    Quick->AddSnippet(Snippet(TEXT("ab[/PAUSE -2]cd")));
    const int32 Unpaused = FramesUntilDone(Quick, 400);
    ASSERT_GT(Paused, 0);
    ASSERT_GT(Unpaused, 0);
    EXPECT_GE(Paused - Unpaused, 85) << "about 1.5 s of 60 frames more";
    EXPECT_LE(Paused - Unpaused, 95);
    // A negative pause holds nothing and leaves a later pause of the same piece whole.
    UQVCharacterDialogue* Later = AddDialogue(Listener);
    Later->AddSnippet(Snippet(TEXT("ab[/PAUSE -2]c[/PAUSE 1]d")));
    // Subtracting the run with only the negative pause leaves the time held by the one-second
    // pause, plus the single extra character.
    const int32 Held = FramesUntilDone(Later, 400) - Unpaused;
    EXPECT_GE(Held, 55) << "about 1 s of 60 frames more";
    EXPECT_LE(Held, 65);
    // PAUSE is handled by the dialogue itself, so no event names it.
    EXPECT_FALSE(Listener->Events.ContainsByPredicate([](const FString& Event) { return Event.Contains(TEXT("PAUSE")); }))
        << "default tags raise no events";
    Listener->RemoveFromRoot();
}

TEST_F(DialogueLoopStackTest, SpeedZeroStopsTheSnippetForGoodAndClearEmptiesTheText)
{
    UQVEventListener* Listener = NewObject<UQVEventListener>();
    Listener->AddToRoot();
    UQVCharacterDialogue* Dialogue = AddDialogue(Listener);
    // 30 cells a second: the tag is reached before the snippet would complete in the same tick.
    Dialogue->AddSnippet(Snippet(TEXT("ab[/SPEED 0]cd"), 30));
    // -1 means the dialogue did not finish within 120 frames.
    EXPECT_EQ(FramesUntilDone(Dialogue, 120), -1);
    EXPECT_EQ(Listener->Count(TEXT("done")), 0) << "the done event never fires";
    EXPECT_EQ(Dialogue->GetTextElem()->GetNumCharsDrawn(), 2) << "printing holds where the tag was";

    UQVCharacterDialogue* Clearing = AddDialogue(Listener);
    Clearing->AddSnippet(Snippet(TEXT("abc[/CLEAR]de"), 30));
    ASSERT_GT(FramesUntilDone(Clearing, 120), 0);
    // Five letters in all, but the clear drops "abc", so fewer than five are drawn at the end.
    EXPECT_LT(Clearing->GetTextElem()->GetNumCharsDrawn(), 5) << "what preceded the clear is gone";
    Listener->RemoveFromRoot();
}

TEST_F(DialogueLoopStackTest, EmptyOrTagOnlySnippetsComplete)
{
    UQVEventListener* Listener = NewObject<UQVEventListener>();
    Listener->AddToRoot();
    // Covers an empty text, a lone toggle tag, and a pause followed by a clear, each of which must
    // complete exactly once.
    for (const TCHAR* Text : {TEXT(""), TEXT("[/BOSS]"), TEXT("[/PAUSE 0.1][/CLEAR]")})
    {
        Listener->Events.Reset();
        UQVCharacterDialogue* Dialogue = AddDialogue(Listener);
        Dialogue->AddSnippet(Snippet(Text));
        EXPECT_GT(FramesUntilDone(Dialogue, 120), 0) << TCHAR_TO_UTF8(Text);
        EXPECT_EQ(Listener->Count(TEXT("done")), 1) << TCHAR_TO_UTF8(Text);
        // Removes each dialogue before the next case, so the events and frames of the cases do not
        // mix.
        Dialogue->MakeOrphan();
    }
    Listener->RemoveFromRoot();
}

TEST_F(DialogueLoopStackTest, StartPausedPrintsNothingUntilUnpaused)
{
    UQVEventListener* Listener = NewObject<UQVEventListener>();
    Listener->AddToRoot();
    UQVCharacterDialogue* Dialogue = NewObject<UQVCharacterDialogue>();
    // Set before the object joins the screen, so the first snippet waits from the start.
    Dialogue->bStartPaused = true;
    ASSERT_TRUE(Screen->AddScreenObject(Dialogue));
    Dialogue->OnDoneDelegate.BindDynamic(Listener, &UQVEventListener::OnDone);
    Dialogue->AddSnippet(Snippet(TEXT("hello")));
    Frames(30);
    EXPECT_EQ(Dialogue->GetTextElem()->GetNumCharsDrawn(), 0);
    EXPECT_FALSE(Dialogue->IsDone());
    Dialogue->UnpauseCharacterDialogue();
    EXPECT_GT(FramesUntilDone(Dialogue, 120), 0);
    EXPECT_EQ(Listener->Count(TEXT("done")), 1);
    Listener->RemoveFromRoot();
}

TEST_F(DialogueLoopStackTest, BlipsPlayOnePerTickThroughTheAudioDeviceAndStopWithThePrint)
{
    UQVEventListener* Listener = NewObject<UQVEventListener>();
    Listener->AddToRoot();
    UQVCharacterDialogue* Dialogue = AddDialogue(Listener);
    Dialogue->PrintSound = LoadObject<USoundCue>(nullptr, TEXT("/Quorvin/Sounds/SC_QuorvinBlip.SC_QuorvinBlip"));
    ASSERT_NE(Dialogue->PrintSound, nullptr);
    // 600 cells a second at 60 frames a second: about ten characters a tick, one blip a tick.
    FString Long;
    for (int32 Index = 0; Index < 200; ++Index)
    {
        Long.AppendChar(TCHAR('a' + Index % 26));
    }
    Dialogue->AddSnippet(Snippet(*Long));
    Frames(3);
    const int32 Before = Dialogue->PendingPrintSounds;
    Frame();
    const int32 After = Dialogue->PendingPrintSounds;
    EXPECT_GT(Before, 0);
    // About ten characters print in a tick, each owing a blip, so the count of pending sounds
    // grows by 7 to 11 while at most one plays.
    EXPECT_GE(After - Before, 7) << "owed blips pile up while at most one plays a tick";
    EXPECT_LE(After - Before, 11);
    ASSERT_FALSE(Dialogue->GetPrintSoundAudioPool().IsEmpty()) << "blips play through audio components";
    ASSERT_GT(FramesUntilDone(Dialogue, 120), 0);
    // A print that runs straight into completion still stops first.
    EXPECT_EQ(Listener->Count(TEXT("stop")), 1) << "the stop event comes before the done event";
    EXPECT_EQ(Listener->Events.Last(), TEXT("done"));
    EXPECT_EQ(Dialogue->PendingPrintSounds, 0) << "when printing stops the rest are dropped";
    Listener->RemoveFromRoot();
}

TEST_F(DialogueLoopStackTest, AnimationWithoutLoopShowsEachFrameForItsDelayAndCompletesOnce)
{
    UQVEventListener* Listener = NewObject<UQVEventListener>();
    Listener->AddToRoot();
    UQVAnimationLoop* Loop_ = NewObject<UQVAnimationLoop>();
    Loop_->bLoop = false;
    ASSERT_TRUE(Screen->AddScreenObject(Loop_));
    Loop_->_OnDoneDelegate.BindDynamic(Listener, &UQVEventListener::OnDone);
    TArray<UQuorvinScreenObject*> FramesObjects;
    for (int32 Index = 0; Index < 3; ++Index)
    {
        FramesObjects.Add(NewObject<UQVRecordingScreenObject>());
        Loop_->AddFrame(FramesObjects.Last(), FQVAnimFrameInfo());
    }
    // A null frame is refused, so the count stays at the three frames added before it.
    Loop_->AddFrame(nullptr, FQVAnimFrameInfo());
    EXPECT_EQ(Loop_->GetFrames().Num(), 3) << "a null frame is not added";
    TArray<int32> Shown;
    for (int32 Tick = 0; Tick < 240; ++Tick)
    {
        Frame();
        // Samples at ticks 30, 90, 150 and 210, in the middle of each second, which index is
        // visible.
        if (Tick % 60 == 30)
        {
            int32 Visible = -1;
            for (int32 Index = 0; Index < 3; ++Index)
            {
                // Keeps the highest visible index, or -1 if none of the three is shown.
                Visible = FramesObjects[Index]->IsVisible(false) ? Index : Visible;
            }
            Shown.Add(Visible);
        }
    }
    EXPECT_EQ(Shown, TArray<int32>({0, 1, 2, 2})) << "the last frame stays shown";
    EXPECT_EQ(Listener->Count(TEXT("done")), 1);
    // 7 is past the three frames, so the third frame stays on screen.
    Loop_->LoadFrame(7);
    EXPECT_TRUE(FramesObjects[2]->IsVisible(false)) << "an index out of range changes nothing";

    // A reset goes back to frame 0 but leaves the completion as it is, so nothing is reported until
    // the frames have run again.
    Loop_->ResetAnimation();
    EXPECT_EQ(Loop_->GetCurrentFrame(), 0);
    EXPECT_TRUE(Loop_->IsDone()) << "a reset leaves bDone alone";
    // The reset shows frame 0 only once the next tick has run.
    Frame();
    EXPECT_TRUE(FramesObjects[0]->IsVisible(false)) << "frame 0 again on the next tick";
    EXPECT_EQ(Listener->Count(TEXT("done")), 1);
    Frames(200);
    EXPECT_EQ(Listener->Count(TEXT("done")), 2) << "completing again reports again";
    Listener->RemoveFromRoot();
}

TEST_F(DialogueLoopStackTest, LoopingAnimationWaitsItsLoopDelayAndRandomDelaysStayInBounds)
{
    UQVEventListener* Listener = NewObject<UQVEventListener>();
    Listener->AddToRoot();
    UQVAnimationLoop* Loop_ = NewObject<UQVAnimationLoop>();
    Loop_->LoopDelay = 2.0f;
    ASSERT_TRUE(Screen->AddScreenObject(Loop_));
    Loop_->_OnDoneDelegate.BindDynamic(Listener, &UQVEventListener::OnDone);
    Loop_->_OnLoopDelegate.BindDynamic(Listener, &UQVEventListener::OnLoop);
    UQuorvinScreenObject* First = NewObject<UQVRecordingScreenObject>();
    UQuorvinScreenObject* Second = NewObject<UQVRecordingScreenObject>();
    // A frame delay of 0.5 s for each of the two frames puts completion about 60 ticks in.
    FQVAnimFrameInfo Info;
    Info.Delay = 0.5f;
    Loop_->AddFrame(First, Info);
    Loop_->AddFrame(Second, Info);
    // Frames of 1/60 s until Event has been reported; the frames it took, or -1.
    auto FramesUntil = [&](const TCHAR* Event, int32 Limit)
    {
        for (int32 Count = 1; Count <= Limit; ++Count)
        {
            Frame();
            if (Listener->Count(Event) > 0)
            {
                return Count;
            }
        }
        return -1;
    };
    // Two frames of half a second each (a frame's time is reached on the tick that sums to it, so
    // float sums may take one tick more), then completion on the following tick.
    const int32 ToDone = FramesUntil(TEXT("done"), 200);
    EXPECT_GE(ToDone, 60);
    EXPECT_LE(ToDone, 64);
    EXPECT_EQ(Listener->Count(TEXT("loop")), 0);
    EXPECT_TRUE(Second->IsVisible(false)) << "the last frame stays during the loop delay";
    // The loop delay is 2 s, or about 120 ticks, before frame 0 is shown again.
    const int32 ToLoop = FramesUntil(TEXT("loop"), 300);
    EXPECT_GE(ToLoop, 119) << "two seconds later frame 0 shows and the loop event fires";
    EXPECT_LE(ToLoop, 122);
    EXPECT_TRUE(First->IsVisible(false));
    EXPECT_FALSE(Second->IsVisible(false));
    EXPECT_EQ(Listener->Count(TEXT("done")), 1);

    // A fixed seed makes the random delays drawn below repeat from run to run.
    QVRandom::Seed(3);
    FQVAnimFrameInfo Random;
    Random.bAddRandomDelay = true;
    Random.RandomDelayMin = 0.5f;
    Random.RandomDelayMax = 1.5f;
    UQVAnimationLoop* Jitter = NewObject<UQVAnimationLoop>();
    ASSERT_TRUE(Screen->AddScreenObject(Jitter));
    Jitter->AddFrame(NewObject<UQVRecordingScreenObject>(), Random);
    // Each LoadFrame draws a new random delay. The bounds add one second to each end of the 0.5 to
    // 1.5 s range, the frame's own delay under the default info.
    for (int32 Draw = 0; Draw < 50; ++Draw)
    {
        Jitter->LoadFrame(0);
        EXPECT_GE(Jitter->GetCurrentFrameDelay(), 1.5f);
        EXPECT_LE(Jitter->GetCurrentFrameDelay(), 2.5f);
    }
    Jitter->ResetAnimation();
    EXPECT_EQ(Jitter->GetCurrentFrame(), 0);
    Listener->RemoveFromRoot();
}

TEST_F(DialogueLoopStackTest, AFrameCollectedAfterLeavingTheLoopIsSkippedAsANullFrame)
{
    UQVAnimationLoop* Loop_ = NewObject<UQVAnimationLoop>();
    ASSERT_TRUE(Screen->AddScreenObject(Loop_));
    UQuorvinScreenObject* First = NewObject<UQVRecordingScreenObject>();
    UQuorvinScreenObject* Leaving = NewObject<UQVRecordingScreenObject>();
    Loop_->AddFrame(First, FQVAnimFrameInfo());
    Loop_->AddFrame(Leaving, FQVAnimFrameInfo());
    Frames(5);
    ASSERT_TRUE(First->IsVisible(false));

    // The frame leaves the child list another way (a game orphans it, an applet closes itself);
    // once the frame's removal has reached the screen nothing else holds it, so it is collected.
    const TWeakObjectPtr<UQuorvinScreenObject> Gone(Leaving);
    Leaving->MakeOrphan();
    Frame();
    CollectGarbage();
    ASSERT_FALSE(Gone.IsValid());
    // Frame 1 is gone, so loading it leaves frame 0 as the current one.
    Loop_->LoadFrame(1);
    EXPECT_EQ(Loop_->GetCurrentFrame(), 0) << "a gone frame is not loaded";
    EXPECT_TRUE(First->IsVisible(false));

    // Running through the gone frame's turn and round again shows the frame still there.
    Frames(150);
    EXPECT_TRUE(First->IsVisible(false));
}

TEST_F(DialogueLoopStackTest, AppStackFocusesOneAppletAtATimeInTheOrderOfAdding)
{
    UQVAppStack* Stack = NewObject<UQVAppStack>();
    ASSERT_TRUE(Screen->AddScreenObject(Stack));
    // Each open with focus set hides the applet opened before it and makes the new one visible and
    // focused.
    UQuorvinApp* Rain = Stack->Open(FString(TEXT("rain")), true);
    UQuorvinApp* Hills = Stack->Open(FString(TEXT("hills")), true);
    ASSERT_NE(Rain, nullptr);
    ASSERT_NE(Hills, nullptr);
    EXPECT_EQ(Stack->GetNumApps(), 2);
    EXPECT_FALSE(Rain->IsVisible(false));
    EXPECT_TRUE(Hills->IsVisible(false));
    EXPECT_EQ(Widget->GetFocusedScreenObject(), Hills);
    EXPECT_EQ(Stack->GetFirstOpenedAppName(), FName(TEXT("rain")));
    EXPECT_EQ(Stack->GetLastOpenedAppName(), FName(TEXT("hills")));
    // An unknown name opens nothing and returns null, leaving the first and last opened names as
    // they were.
    EXPECT_EQ(Stack->Open(FString(TEXT("nosuchapplet")), true), nullptr);
    EXPECT_EQ(Stack->GetLastOpenedAppName(), FName(TEXT("hills"))) << "a failed open touches nothing";

    EXPECT_TRUE(Stack->FocusApp(0));
    EXPECT_TRUE(Rain->IsVisible(false)) << "index 0 is the applet added first";
    EXPECT_FALSE(Hills->IsVisible(false));
    EXPECT_EQ(Stack->GetVisibleApp(), Rain);
    EXPECT_EQ(Stack->GetLastFocusedApp(), Rain);
    EXPECT_FALSE(Stack->FocusApp(5));
    // The stack itself takes no focus; it passes focus to its applets.
    EXPECT_FALSE(Stack->CanReceiveFocus());

    UQuorvinScreenObject* NotAnApp = NewObject<UQVRecordingScreenObject>();
    // A child that is not an applet still takes index 2 among the children but does not count as
    // an app.
    Stack->AddScreenObject(NotAnApp);
    EXPECT_EQ(Stack->GetApp(2), nullptr) << "in range but not an applet";
    EXPECT_EQ(Stack->GetNumApps(), 2);

    // Index 0 is the rain applet, the last focused one, so closing it clears the remembered
    // applet.
    EXPECT_TRUE(Stack->Close(0));
    EXPECT_EQ(Stack->GetLastFocusedApp(), nullptr);
    EXPECT_FALSE(Stack->FocusLastFocusedApp()) << "the remembered applet was closed";
    EXPECT_EQ(Stack->GetAppClass(FName(TEXT("hills"))), UQVHillsApp::StaticClass());
}

TEST_F(DialogueLoopStackTest, AppStackReopensRemovesItselfOrDoesNothingWhenEmpty)
{
    UQVAppStack* Reopening = NewObject<UQVAppStack>();
    Reopening->OnEmptyBehavior = EQuorvinAppStackOnEmptyBehavior::ReopenLastOpenedApp;
    ASSERT_TRUE(Screen->AddScreenObject(Reopening));
    UQuorvinApp* Rain = Reopening->Open(FString(TEXT("rain")), true);
    ASSERT_NE(Rain, nullptr);
    // The key press makes the applet close itself, which leaves the stack empty and triggers the
    // reopen.
    EXPECT_TRUE(FQVHookCaller::Press(Rain, Key(EKeys::C, true)));
    ASSERT_EQ(Reopening->GetNumApps(), 1) << "closing the only applet reopens one of its name";
    EXPECT_NE(Reopening->GetApp(0), Rain);
    EXPECT_TRUE(Cast<UQVRainApp>(Reopening->GetApp(0)) != nullptr);
    // The reset empties the stack, which reopens one applet, and the reset's own reaction reopens
    // a second.
    Reopening->ResetAppStack();
    EXPECT_EQ(Reopening->GetNumApps(), 2) << "the last removal reopens one, and the reset's own reaction a second";

    UQVAppStack* Never = NewObject<UQVAppStack>();
    Never->OnEmptyBehavior = EQuorvinAppStackOnEmptyBehavior::ReopenFirstOpenedApp;
    ASSERT_TRUE(Screen->AddScreenObject(Never));
    // No applet was ever opened, so there is no first name to reopen.
    Never->ResetAppStack();
    EXPECT_EQ(Never->GetNumApps(), 0) << "nothing was ever opened";

    UQVAppStack* Leaving = NewObject<UQVAppStack>();
    Leaving->OnEmptyBehavior = EQuorvinAppStackOnEmptyBehavior::RemoveSelfFromScreen;
    ASSERT_TRUE(Screen->AddScreenObject(Leaving));
    // Opened without focus; closing this only applet takes the stack off the screen.
    ASSERT_TRUE(Leaving->Open(FString(TEXT("hills")), false) != nullptr);
    EXPECT_TRUE(Leaving->Close(0));
    EXPECT_TRUE(Leaving->IsOrphan());
}

TEST_F(DialogueLoopStackTest, AnAppletThatClosesItselfAtOnceDoesNotReopenForever)
{
    UQVAppStack* Stack = NewObject<UQVAppStack>();
    Stack->OnEmptyBehavior = EQuorvinAppStackOnEmptyBehavior::ReopenFirstOpenedApp;
    ASSERT_TRUE(Screen->AddScreenObject(Stack));
    // The applet closes itself during its init, before it joins the stack, so the stack never goes
    // from one applet to none.
    UQuorvinApp* App = Stack->Open(FString(TEXT("selfclosingtest")), true);
    ASSERT_NE(App, nullptr);
    EXPECT_EQ(Stack->GetNumApps(), 0) << "it closed itself before it joined the stack, so nothing reopens";
    EXPECT_EQ(CastChecked<UQVSelfClosingTestApp>(App)->Inits, 1);
    EXPECT_EQ(Stack->GetFirstOpenedAppName(), FName(TEXT("selfclosingtest")));
}


TEST_F(DialogueLoopStackTest, AResetWhoseReopenedAppletClosesOnFocusReopensItOnce)
{
    UQVAppStack* Stack = NewObject<UQVAppStack>();
    Stack->OnEmptyBehavior = EQuorvinAppStackOnEmptyBehavior::ReopenFirstOpenedApp;
    ASSERT_TRUE(Screen->AddScreenObject(Stack));
    // Opened without focus, so it does not close at once.
    ASSERT_NE(Stack->Open(FString(TEXT("focusclosingtest")), false), nullptr);
    ASSERT_EQ(Stack->GetNumApps(), 1) << "not focused, so still open";
    ASSERT_TRUE(Stack->Close(0));
    UQVFocusClosingTestApp::Focuses = 0;
    // With nothing focused, the reopen during the reset will hand focus to the applet.
    ASSERT_EQ(Screen->GetParentWidget()->GetFocusedScreenObject(), nullptr);
    // Nothing holds focus, so the reset's reopen focuses the applet, which closes, which empties the
    // stack again inside the same reaction.
    Stack->ResetAppStack();
    EXPECT_EQ(UQVFocusClosingTestApp::Focuses, 1) << "the reaction does not run again inside itself";
    EXPECT_EQ(Stack->GetNumApps(), 0);
}
