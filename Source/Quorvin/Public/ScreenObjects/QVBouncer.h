#pragma once

#include "CoreMinimal.h"
#include "QuorvinEnums.h"
#include "Structs/QVIntRect.h"

/** One earlier position of a colour bouncer's block, with the colour it had there. */
struct FQVBouncerTailEntry
{
    FIntPoint Location = FIntPoint(0, 0);
    FLinearColor Color = FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);
    int32 ZIndex = 0;
};

/** A rectangle one block step draws: terminal cells, no glyph, Color as background. */
struct FQVBouncerRect
{
    FQVIntRect Rect;
    FLinearColor Color;
    int32 ZIndex = 0;
};

/** One block of a colour bouncer. */
struct QUORVIN_API FQVBouncer
{
    /** Top-left corner, in terminal cells. */
    FIntPoint Location = FIntPoint(0, 0);
    TArray<FQVBouncerTailEntry> Tail;
    FIntPoint Size = FIntPoint(1, 1);
    /** Cells per step. */
    FIntPoint Velocity = FIntPoint(0, 0);
    /** false: the colour index counts up; true: down. */
    bool bColorReverse = false;
    int32 NumColors = 1;
    float BaseOpacity = 1.0f;
    int32 ColorIndex = 0;
    EQuorvinColorGradient GradientType = EQuorvinColorGradient::ColorWheel_Clockwise;
    FLinearColor StartColor = FLinearColor(0.0f, 0.0f, 1.0f, 1.0f);
    FLinearColor EndColor = FLinearColor(0.0f, 0.5f, 0.5f, 1.0f);
    /** Tail length in steps. */
    int32 TailLen = 0;
    /** Z-index of the block's newest rectangle. */
    int32 ZIndex = 0;

    /**
     * One step inside DrawRect (clipped to ClippedRect): the tail's rectangles with their fading
     * alphas, the colour stepped along the gradient, the head one z-index above the previous one,
     * then the move with bounces. Touches only this block and Out, so blocks step in parallel.
     */
    void Step(const FQVIntRect& DrawRect, const FQVIntRect& ClippedRect, TArray<FQVBouncerRect>& Out);
};
