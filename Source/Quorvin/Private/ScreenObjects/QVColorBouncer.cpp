/*
 * Keeps a list of bouncing blocks, steps each one every few ticks and draws the rectangles the
 * step returns. OnTickStart counts frames and returns true only every FramesPerStep ticks;
 * OnRender then advances every block by one step in parallel and draws all their rectangles on the
 * calling thread. Each block starts its z-index TailLen + 1 above the one added before it.
 */
#include "ScreenObjects/QVColorBouncer.h"

#include "Async/ParallelFor.h"
#include "Utils/QVRandom.h"

UQVColorBouncer::UQVColorBouncer()
{
    AuthorName = TEXT("HALVEX");
}

void UQVColorBouncer::AddBouncer(FIntPoint StartLocation, FIntPoint InitialVelocity, FIntPoint Size, int32 TailLen, int32 NumColors,
                                 float BaseOpacity, EQuorvinColorGradient GradientType, FLinearColor StartColor, FLinearColor EndColor)
{
    FQVBouncer& Bouncer = Bouncers.AddDefaulted_GetRef();
    Bouncer.Location = StartLocation;
    Bouncer.Velocity = InitialVelocity;
    Bouncer.Size = Size;
    Bouncer.TailLen = TailLen;
    Bouncer.NumColors = NumColors;
    Bouncer.BaseOpacity = BaseOpacity;
    Bouncer.GradientType = GradientType;
    Bouncer.StartColor = StartColor;
    Bouncer.EndColor = EndColor;
    Bouncer.ZIndex = NextZIndex;
    NextZIndex += TailLen + 1;
}

void UQVColorBouncer::AddRandomBouncer()
{
    // The velocity gets a random sign on each axis, with a horizontal step of 2 cells and a
    // vertical one of 1; every block is 6 by 3 cells.
    static const int32 Signs[2] = {-1, 1};
    const FIntPoint Start(QVRandom::RandBelow(81), QVRandom::RandBelow(81));
    const FIntPoint Velocity(2 * Signs[QVRandom::RandBelow(2)], Signs[QVRandom::RandBelow(2)]);
    const int32 TailLen = 16 + QVRandom::RandBelow(17);
    const int32 NumColors = 30 + QVRandom::RandBelow(91);
    const float Opacity = 0.4f + 0.6f * QVRandom::Rand01();
    AddBouncer(Start, Velocity, FIntPoint(6, 3), TailLen, NumColors, Opacity, EQuorvinColorGradient::ColorWheel_Clockwise,
               FLinearColor::MakeRandomColor(), FLinearColor::MakeRandomColor());
}

bool UQVColorBouncer::KillBouncerAtLocation(FIntPoint Location)
{
    // Newest blocks first; only one block, the latest added whose tail covers Location, is removed
    // per call.
    for (int32 Index = Bouncers.Num() - 1; Index >= 0; --Index)
    {
        const FQVBouncer& Bouncer = Bouncers[Index];
        // Only tail entries are tested, not the current location, so a block with no tail can
        // never be hit.
        for (const FQVBouncerTailEntry& Entry : Bouncer.Tail)
        {
            const FQVIntRect Rect(Entry.Location.X, Entry.Location.Y, Entry.Location.X + Bouncer.Size.X,
                                  Entry.Location.Y + Bouncer.Size.Y);
            if (Rect.Contains(Location))
            {
                Bouncers.RemoveAt(Index);
                return true;
            }
        }
    }
    return false;
}

bool UQVColorBouncer::OnTickStart_Implementation(float DeltaTime)
{
    // Example: with FramesPerStep 3 this returns true on every third tick; with 1 or less, on
    // every tick.
    if (++FrameCounter < FramesPerStep)
    {
        return false;
    }
    FrameCounter = 0;
    return true;
}

void UQVColorBouncer::OnRender_Implementation()
{
    // Everything the task threads read is fixed here: the two rectangles and each block.
    const FQVIntRect DrawRect = GetDrawRect();
    const FQVIntRect ClippedRect = GetClippedDrawRect();
    // One output array per block: each task writes only its own block and its own array, so the
    // tasks share nothing.
    TArray<TArray<FQVBouncerRect>> Rects;
    Rects.SetNum(Bouncers.Num());
    FQVBouncer* Blocks = Bouncers.GetData();
    TArray<FQVBouncerRect>* Outputs = Rects.GetData();
    ParallelFor(Bouncers.Num(), [Blocks, Outputs, DrawRect, ClippedRect](int32 Index)
                { Blocks[Index].Step(DrawRect, ClippedRect, Outputs[Index]); });

    // The tree (layer keys, filters, the worker) is read on the game thread only.
    const FLinearColor Transparent(0.0f, 0.0f, 0.0f, 0.0f);
    // ParallelFor has returned by here, so every array is complete.
    for (const TArray<FQVBouncerRect>& BlockRects : Rects)
    {
        for (const FQVBouncerRect& Rect : BlockRects)
        {
            DrawRectangle_FAST(Rect.Rect, Transparent, Rect.Color, Rect.ZIndex, true);
        }
    }
}
