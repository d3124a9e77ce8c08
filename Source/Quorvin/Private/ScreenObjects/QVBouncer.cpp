#include "ScreenObjects/QVBouncer.h"

#include "Filters/QVFilterMath.h"

namespace
{
// Whether a block rectangle is drawn: its top-left cell or its last cell lies in Clipped.
bool CornerInClip(const FQVIntRect& Rect, const FQVIntRect& Clipped)
{
    return Clipped.Contains(FIntPoint(Rect.X0, Rect.Y0)) || Clipped.Contains(FIntPoint(Rect.X1 - 1, Rect.Y1 - 1));
}
} // namespace

void FQVBouncer::Step(const FQVIntRect& DrawRect, const FQVIntRect& ClippedRect, TArray<FQVBouncerRect>& Out)
{
    // The tail, newest first; the oldest entry of a full tail has faded to nothing and goes.
    const int32 TailNum = Tail.Num();
    for (int32 Index = TailNum - 1; Index >= 0; --Index)
    {
        const float Alpha = TailLen > 0 ? static_cast<float>(TailLen - TailNum + Index) / static_cast<float>(TailLen) * BaseOpacity : 0.0f;
        if (Alpha <= 0.0f)
        {
            Tail.RemoveAt(Index);
            continue;
        }
        const FQVBouncerTailEntry& Entry = Tail[Index];
        const FQVIntRect Rect(Entry.Location.X, Entry.Location.Y, FMath::Min(DrawRect.X1, Entry.Location.X + Size.X),
                              FMath::Min(DrawRect.Y1, Entry.Location.Y + Size.Y));
        if (CornerInClip(Rect, ClippedRect))
        {
            FLinearColor Color = Entry.Color;
            Color.A = Alpha;
            Out.Add({Rect, Color, Entry.ZIndex});
        }
    }

    // The colour index runs up to NumColors and back down to 0, again and again.
    if (bColorReverse)
    {
        if (--ColorIndex < 0)
        {
            ColorIndex = 1;
            bColorReverse = false;
        }
    }
    else if (++ColorIndex > NumColors)
    {
        bColorReverse = true;
        ColorIndex = NumColors - 1;
    }
    const float T = static_cast<float>(ColorIndex) / static_cast<float>(NumColors > 0 ? NumColors : 1);
    // Any gradient other than the two below walks the wheel clockwise.
    const EQuorvinColorGradient Gradient = GradientType == EQuorvinColorGradient::BlendColors ||
                                                   GradientType == EQuorvinColorGradient::ColorWheel_Anticlockwise
                                               ? GradientType
                                               : EQuorvinColorGradient::ColorWheel_Clockwise;
    FLinearColor Color = QVFilterMath::GradientColor(Gradient, StartColor, EndColor, T);
    Color.A = BaseOpacity;

    ++ZIndex;
    const FQVIntRect Head(Location.X, Location.Y, Location.X + Size.X, Location.Y + Size.Y);
    if (CornerInClip(Head, ClippedRect))
    {
        Out.Add({Head, Color, ZIndex});
    }
    if (TailLen > 0)
    {
        Tail.Add({Location, Color, ZIndex});
    }

    // A block that would leave the rectangle turns and moves away from the edge instead.
    int32 NewX = Location.X + Velocity.X;
    int32 NewY = Location.Y + Velocity.Y;
    if (NewX < DrawRect.X0)
    {
        NewX = DrawRect.X0;
        Velocity.X = FMath::Abs(Velocity.X);
    }
    if (NewY < DrawRect.Y0)
    {
        NewY = DrawRect.Y0;
        Velocity.Y = FMath::Abs(Velocity.Y);
    }
    if (NewX + Size.X > DrawRect.X1)
    {
        Velocity.X = -FMath::Abs(Velocity.X);
    }
    if (NewY + Size.Y > DrawRect.Y1)
    {
        Velocity.Y = -FMath::Abs(Velocity.Y);
    }
    Location = FIntPoint(Location.X + Velocity.X, Location.Y + Velocity.Y);
}
