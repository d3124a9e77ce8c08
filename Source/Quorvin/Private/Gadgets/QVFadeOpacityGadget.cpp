/*
 * Fades the owner's master opacity from its value at init to TargetOpacity over FadeTime seconds
 * after StartDelay, calling OnDone once the target is reached or at once when FadeTime is not
 * positive.
 */
#include "Gadgets/QVFadeOpacityGadget.h"

#include "ScreenObjects/QuorvinScreenObject.h"

void UQVFadeOpacityGadget::ExtraInit_Implementation()
{
    if (const UQuorvinScreenObject* Owner = ParentScreenObject.Get())
    {
        StartOpacity = Owner->GetMasterOpacity();
    }
    Timer = 0.0f;
}

bool UQVFadeOpacityGadget::OnTick_Implementation(float DeltaTime)
{
    UQuorvinScreenObject* Owner = OwnerAfterStartDelay(Timer, StartDelay, DeltaTime);
    if (Owner == nullptr)
    {
        return false;
    }
    if (FadeTime <= 0.0f)
    {
        OnDone();
        return false;
    }
    StartOpacity = FMath::Clamp(StartOpacity, 0.0f, 1.0f);
    TargetOpacity = FMath::Clamp(TargetOpacity, 0.0f, 1.0f);
    // E.g. start 1, target 0.2, FadeTime 4 and 2 s elapsed give 0.6; clamping to the span lands
    // the last tick exactly on TargetOpacity, which ends the fade.
    const float Value = StartOpacity - (Timer - StartDelay) / FadeTime * (StartOpacity - TargetOpacity);
    const float Opacity = FMath::Clamp(Value, FMath::Min(StartOpacity, TargetOpacity), FMath::Max(StartOpacity, TargetOpacity));
    Owner->SetMasterOpacity(Opacity);
    if (Opacity == TargetOpacity)
    {
        OnDone();
    }
    return false;
}

void UQVFadeOpacityGadget::FinalStep(UQuorvinScreenObject& Owner)
{
    Owner.SetMasterOpacity(TargetOpacity);
}
