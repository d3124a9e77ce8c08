#include "Gadgets/QVBounceGadget.h"

#include "ScreenObjects/QuorvinScreenObject.h"

#include <cmath>
#include <limits>

namespace
{
int32 Saturate(int64 Value)
{
    return static_cast<int32>(FMath::Clamp<int64>(Value, std::numeric_limits<int32>::min(), std::numeric_limits<int32>::max()));
}

/**
 * One axis of BounceRect: Position moved by the whole part of Remainder, then bounced off Low and
 * High (exclusive) for a span of Size.
 */
int64 BounceAxis(int64 Position, int64 Size, int64 Low, int64 High, bool bStartInside, bool bEndInside, double& Velocity,
                 double& Remainder, double Move)
{
    // A move no number holds (an infinite or NaN velocity or time) moves nothing; kept, it would
    // leave the remainder NaN for good and fling the rectangle to the end of the int32 range.
    if (std::isfinite(Remainder + Move))
    {
        Remainder += Move;
    }
    const double Whole = std::trunc(Remainder);
    // Whole cells beyond any terminal are clamped; what is left over stays in the remainder.
    const int64 Step = static_cast<int64>(FMath::Clamp(Whole, -4294967296.0, 4294967296.0));
    Remainder -= static_cast<double>(Step);
    Position += Step;
    if (Position < Low)
    {
        Position = bStartInside ? 2 * Low - Position : Low;
        Velocity = std::fabs(Velocity);
        Remainder = std::fabs(Remainder);
    }
    if (Position + Size > High)
    {
        Position = bEndInside ? 2 * High - (Position + Size) - Size : High - Size;
        Velocity = -std::fabs(Velocity);
        Remainder = -std::fabs(Remainder);
    }
    return Position;
}
} // namespace

FQVIntRect BounceRect(const FQVIntRect& Rect, const FQVIntRect& Bounds, FVector2D& Velocity, FVector2D& Remainder, float DeltaTime)
{
    const int64 W = static_cast<int64>(Rect.X1) - Rect.X0;
    const int64 H = static_cast<int64>(Rect.Y1) - Rect.Y0;
    const bool bStartInside = Bounds.Contains(FIntPoint(Rect.X0, Rect.Y0));
    const bool bEndInside = Bounds.Contains(FIntPoint(Rect.X1 - 1, Rect.Y1 - 1));
    const int64 X = BounceAxis(Rect.X0, W, Bounds.X0, Bounds.X1, bStartInside, bEndInside, Velocity.X, Remainder.X,
                               Velocity.X * DeltaTime);
    const int64 Y = BounceAxis(Rect.Y0, H, Bounds.Y0, Bounds.Y1, bStartInside, bEndInside, Velocity.Y, Remainder.Y,
                               Velocity.Y * DeltaTime);
    return FQVIntRect(Saturate(X), Saturate(Y), Saturate(X + W), Saturate(Y + H));
}

void UQVBounceGadget::ExtraInit_Implementation()
{
    if (UQuorvinScreenObject* Owner = ParentScreenObject.Get())
    {
        bSavedTicksWhenHidden = Owner->GetTicksWhenHidden();
        Owner->SetTicksWhenHidden(true);
    }
    Timer = 0.0f;
    Velocity = InitialVelocity;
}

bool UQVBounceGadget::OnTick_Implementation(float DeltaTime)
{
    UQuorvinScreenObject* Owner = OwnerAfterStartDelay(Timer, StartDelay, DeltaTime);
    if (Owner == nullptr)
    {
        return false;
    }
    if (BounceTime > 0.0f && Timer - StartDelay > BounceTime)
    {
        OnDone();
        return false;
    }
    const FIntPoint Offset = Owner->GetOffset();
    const FQVIntRect Drawn = Owner->GetDrawRect();
    const FQVIntRect Moved = BounceRect(Drawn, Owner->GetScreenRect(), Velocity, Remainder, DeltaTime);
    Owner->SetOffset(FIntPoint(Saturate(static_cast<int64>(Offset.X) + Moved.X0 - Drawn.X0),
                               Saturate(static_cast<int64>(Offset.Y) + Moved.Y0 - Drawn.Y0)));
    return false;
}

void UQVBounceGadget::FinalStep(UQuorvinScreenObject& Owner)
{
    Owner.SetTicksWhenHidden(bSavedTicksWhenHidden);
}
