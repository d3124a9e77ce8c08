/*
 * Plays child screen objects as frames, one shown at a time: each frame is added hidden, and the
 * tick shows the current one for its delay before moving the index on. Past the last frame the
 * done delegates fire once per pass. A looping animation then waits LoopDelay and fires the loop
 * delegates when its first frame loads again. The tick always returns false.
 */
#include "ScreenObjects/QVAnimationLoop.h"

#include "Utils/QVRandom.h"

UQVAnimationLoop::UQVAnimationLoop()
{
    AuthorName = TEXT("HALVEX");
}

void UQVAnimationLoop::ExtraScreenObjectInit_Implementation()
{
    bPaused = bStartPaused;
    // The first cycle starts without waiting.
    LoopElapsed = LoopDelay;
}

void UQVAnimationLoop::AddFrame(UQuorvinScreenObject* Frame, FQVAnimFrameInfo FrameInfo)
{
    if (Frame == nullptr)
    {
        return;
    }
    AddScreenObject(Frame, 0, false);
    // Frames stay hidden until LoadFrame shows them.
    Frame->Hide();
    FrameInfo.Frame = Frame;
    Frames.Add(FrameInfo);
}

void UQVAnimationLoop::DeleteAllFrames()
{
    RemoveAllScreenObjects();
    Frames.Reset();
}

void UQVAnimationLoop::LoadFrame(const int32 FrameNumber)
{
    // A frame that is gone (collected after leaving the child list) is skipped as a null one.
    UQuorvinScreenObject* Frame = Frames.IsValidIndex(FrameNumber) ? Frames[FrameNumber].Frame.Get() : nullptr;
    if (Frame == nullptr)
    {
        return;
    }
    const FQVAnimFrameInfo& Info = Frames[FrameNumber];
    CurrentFrame = FrameNumber;
    HideAllChildScreenObjects();
    Frame->Show();
    CurrentFrameDelay = Info.Delay;
    if (Info.bAddRandomDelay)
    {
        // For example, a delay of 1 with a range of 0.5 to 1.5 and a draw of 0.5 gives 1 + 0.5 +
        // 0.5 = 2.
        CurrentFrameDelay += Info.RandomDelayMin + QVRandom::Rand01() * (Info.RandomDelayMax - Info.RandomDelayMin);
    }
}

void UQVAnimationLoop::ResetAnimation()
{
    // bDone and LoopElapsed stay as they are.
    FrameElapsed = 0.0f;
    CurrentFrame = 0;
    HideAllChildScreenObjects();
}

bool UQVAnimationLoop::OnTickStart_Implementation(float DeltaTime)
{
    if (bPaused || Frames.IsEmpty())
    {
        return false;
    }
    // A negative index set from outside restarts at the first frame.
    CurrentFrame = FMath::Max(CurrentFrame, 0);
    if (CurrentFrame >= Frames.Num())
    {
        if (!bDone)
        {
            NativeOnDoneDelegate.ExecuteIfBound();
            _OnDoneDelegate.ExecuteIfBound();
        }
        bDone = true;
        if (!bLoop)
        {
            return false;
        }
        CurrentFrame = 0;
        LoopElapsed = 0.0f;
    }
    LoopElapsed += DeltaTime;
    // Without looping, LoopDelay is never waited for.
    if (!bLoop || LoopElapsed >= LoopDelay)
    {
        // A zero elapsed time marks the start of a frame, so each frame is loaded once and the
        // loop delegates fire only on the first frame after a pass ends.
        if (FrameElapsed == 0.0f)
        {
            LoadFrame(CurrentFrame);
            if (bDone && bLoop)
            {
                NativeOnLoopDelegate.ExecuteIfBound();
                _OnLoopDelegate.ExecuteIfBound();
            }
            bDone = false;
        }
        FrameElapsed += DeltaTime;
        if (FrameElapsed >= CurrentFrameDelay)
        {
            ++CurrentFrame;
            FrameElapsed = 0.0f;
        }
    }
    return false;
}
