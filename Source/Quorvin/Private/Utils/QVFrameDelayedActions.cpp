#include "Utils/QVFrameDelayedActions.h"

#include "CoreGlobals.h"

#include <utility>

FQVFrameDelayedAction::FQVFrameDelayedAction(uint64 InStartFrame, uint64 InDelayFrames, TFunction<void()> InFunction)
    : StartFrame(InStartFrame)
    , DelayFrames(InDelayFrames == 0 ? 1 : InDelayFrames)
    , Function(std::move(InFunction))
{
}

bool FQVFrameDelayedAction::Tick()
{
    if (bDone)
    {
        return true;
    }
    if (GFrameCounter > StartFrame)
    {
        if (DelayFrames-- == 1)
        {
            bDone = true;
            if (Function)
            {
                Function();
            }
        }
    }
    return bDone;
}

void FQVFrameDelayedActions::Add(uint64 DelayFrames, TFunction<void()> Function)
{
    Actions.Add(TSharedPtr<FQVFrameDelayedAction>(new FQVFrameDelayedAction(GFrameCounter, DelayFrames, std::move(Function))));
}

bool FQVFrameDelayedActions::Tick()
{
    if (Actions.Num() == 0 || LastTickFrame == GFrameCounter)
    {
        return true;
    }
    LastTickFrame = GFrameCounter;

    TArray<int32> Finished;
    // By index: an action that a running function adds is visited in this same pass (and, having
    // been added in this frame, not counted).
    for (int32 Index = 0; Index < Actions.Num(); ++Index)
    {
        // A copy keeps the action alive while its function runs, even if the function adds more.
        const TSharedPtr<FQVFrameDelayedAction> Action = Actions[Index];
        if (!Action || Action->Tick())
        {
            Finished.Add(Index);
        }
    }
    for (int32 Index = Finished.Num() - 1; Index >= 0; --Index)
    {
        Actions.RemoveAt(Finished[Index]);
    }
    return true;
}
