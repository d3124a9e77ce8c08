#include "Gadgets/QVAddOffsetGadget.h"

#include "ScreenObjects/QuorvinScreenObject.h"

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
    const float Alpha = MoveTime > 0.0f ? (Timer - StartDelay) / MoveTime : 1.0f;
    if (Alpha < 1.0f)
    {
        Owner->SetOffset(FIntPoint(static_cast<int32>(static_cast<float>(AddOffset.X) * Alpha + static_cast<float>(StartOffset.X)),
                                   static_cast<int32>(static_cast<float>(AddOffset.Y) * Alpha + static_cast<float>(StartOffset.Y))));
    }
    else
    {
        OnDone();
    }
    return false;
}

void UQVAddOffsetGadget::FinalStep(UQuorvinScreenObject& Owner)
{
    Owner.SetOffset(StartOffset + AddOffset);
}
