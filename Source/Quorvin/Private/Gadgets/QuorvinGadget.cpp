/*
 * Attaches to a screen object through Init, then runs on that owner's tick and render calls. Both
 * are skipped while paused, and ticking runs at most once per engine frame. EndOnOwner closes the
 * gadget down in a set order: the done delegate fires, the gadget runs its final step on the
 * owner, it is removed from the owner and, if flagged, the owner is orphaned. The widget and theme
 * accessors go through the stored owner. Once it is gone they return an empty pointer, null or the
 * default theme.
 */
#include "Gadgets/QuorvinGadget.h"

#include "CoreGlobals.h"
#include "ScreenObjects/QuorvinScreenObject.h"
#include "UserWidgets/QuorvinWidget.h"

void UQuorvinGadget::Init(UQuorvinScreenObject* Owner)
{
    // A null owner leaves the gadget unattached and skips ExtraInit.
    if (Owner == nullptr)
    {
        return;
    }
    ParentScreenObject = Owner;
    ExtraInit();
}

bool UQuorvinGadget::GadgetTick(float DeltaTime)
{
    const uint64 Frame = GFrameCounter.load();
    // A second call in the same engine frame returns false without running OnTick. A paused call
    // does not record the frame.
    if (bPaused || LastTickFrame == Frame)
    {
        return false;
    }
    LastTickFrame = Frame;
    return OnTick(DeltaTime);
}

void UQuorvinGadget::GadgetRender()
{
    if (!bPaused)
    {
        OnRender();
    }
}

void UQuorvinGadget::OnDone_Implementation()
{
    DoneDelegate.ExecuteIfBound();
}

void UQuorvinGadget::EndOnOwner()
{
    // The delegate fires even when the owner is already gone.
    DoneDelegate.ExecuteIfBound();
    UQuorvinScreenObject* Owner = ParentScreenObject.Get();
    if (Owner == nullptr)
    {
        return;
    }
    FinalStep(*Owner);
    Owner->RemoveGadget(this);
    if (bMakeOrphanWhenDone)
    {
        Owner->MakeOrphan();
    }
}

UQuorvinScreenObject* UQuorvinGadget::OwnerAfterStartDelay(float& Timer, float StartDelay, float DeltaTime) const
{
    UQuorvinScreenObject* Owner = ParentScreenObject.Get();
    if (Owner == nullptr)
    {
        return nullptr;
    }
    // Timer only grows while the owner exists. With StartDelay 0.5 and DeltaTime 0.2, the calls
    // return null at 0.2 and 0.4, then the owner at 0.6.
    Timer += DeltaTime;
    return Timer < StartDelay ? nullptr : Owner;
}

TWeakObjectPtr<UQuorvinWidget> UQuorvinGadget::GetParentWidget()
{
    const UQuorvinScreenObject* Owner = ParentScreenObject.Get();
    return Owner != nullptr ? Owner->GetParentWidget() : TWeakObjectPtr<UQuorvinWidget>();
}

const FQuorvinTheme* UQuorvinGadget::GetTermTheme() const
{
    const UQuorvinScreenObject* Owner = ParentScreenObject.Get();
    return Owner != nullptr ? Owner->GetTermTheme() : nullptr;
}

UQuorvinScreenObject* UQuorvinGadget::GetParentScreenObject() const
{
    return ParentScreenObject.Get();
}

UQuorvinWidget* UQuorvinGadget::GetParentWidget_() const
{
    const UQuorvinScreenObject* Owner = ParentScreenObject.Get();
    return Owner != nullptr ? Owner->GetParentWidget_() : nullptr;
}

const FQuorvinTheme& UQuorvinGadget::GetTermTheme_() const
{
    const UQuorvinScreenObject* Owner = ParentScreenObject.Get();
    return Owner != nullptr ? Owner->GetTermTheme_() : UQuorvinWidget::GetDefaultTermTheme();
}

UQuorvinGadget* UQuorvinGadget::CreateGadget_K2(TSubclassOf<UQuorvinGadget> GadgetClass)
{
    if (!GadgetClass || GadgetClass->HasAnyClassFlags(CLASS_Abstract))
    {
        return nullptr;
    }
    return NewObject<UQuorvinGadget>(GetTransientPackage(), GadgetClass);
}
