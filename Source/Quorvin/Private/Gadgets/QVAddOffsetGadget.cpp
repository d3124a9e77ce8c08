/*
 * Moves the owning screen object from the offset it had at init by AddOffset over MoveTime seconds
 * after StartDelay, then calls OnDone. FinalStep sets the exact end offset with saturating sums,
 * so truncation during the move cannot leave it short.
 */
#include "Gadgets/QVAddOffsetGadget.h"

#include "ScreenObjects/QuorvinScreenObject.h"

namespace
{
/** A coordinate of the move, truncated toward zero and saturated into the int32 range. */
int32 ToCoordinate(float Value)
{
    return static_cast<int32>(FMath::Clamp<double>(Value, MIN_int32, MAX_int32));
}

int32 SaturatingSum(int32 A, int32 B)
{
    return static_cast<int32>(FMath::Clamp<int64>(static_cast<int64>(A) + B, MIN_int32, MAX_int32));
}
} // namespace

void UQVAddOffsetGadget::ExtraInit_Implementation()
{
    if (const UQuorvinScreenObject* Owner = ParentScreenObject.Get())
    {
        StartOffset = Owner->GetOffset();
    }
    Timer = 0.0f;
}

bool UQVAddOffsetGadget::OnTick_Implementation(float DeltaTime)
{
    UQuorvinScreenObject* Owner = OwnerAfterStartDelay(Timer, StartDelay, DeltaTime);
    if (Owner == nullptr)
    {
        return false;
    }
    // A zero or negative MoveTime goes straight to done; e.g. StartDelay 1, MoveTime 2 and Timer 2
    // give alpha 0.5, so AddOffset (10,4) from (0,0) sets (5,2).
    const float Alpha = MoveTime > 0.0f ? (Timer - StartDelay) / MoveTime : 1.0f;
    if (Alpha < 1.0f)
    {
        // Intermediate offsets truncate toward zero, so an offset of -3 at alpha 0.5 gives -1.
        Owner->SetOffset(FIntPoint(ToCoordinate(static_cast<float>(AddOffset.X) * Alpha + static_cast<float>(StartOffset.X)),
                                   ToCoordinate(static_cast<float>(AddOffset.Y) * Alpha + static_cast<float>(StartOffset.Y))));
    }
    else
    {
        OnDone();
    }
    return false;
}

void UQVAddOffsetGadget::FinalStep(UQuorvinScreenObject& Owner)
{
    Owner.SetOffset(FIntPoint(SaturatingSum(StartOffset.X, AddOffset.X), SaturatingSum(StartOffset.Y, AddOffset.Y)));
}
