/*
 * Base behaviour shared by filters: binding to an owning screen object, a tick guarded to once per
 * frame, theme and widget lookups through the owner, and creation from a class.
 */
#include "Filters/QuorvinFilter.h"

#include "CoreGlobals.h"
#include "ScreenObjects/QuorvinScreenObject.h"

void UQuorvinFilter::Init(UQuorvinScreenObject* Owner)
{
    // A null owner leaves the filter unbound and skips ExtraInit.
    if (Owner == nullptr)
    {
        return;
    }
    ParentScreenObject = Owner;
    ExtraInit();
}

bool UQuorvinFilter::FilterTick(float DeltaTime)
{
    // OnTick runs at most once per engine frame; later calls in the same frame return the cached
    // result, so several callers do not advance its timers twice.
    const uint64 Frame = GFrameCounter.load();
    if (LastTickFrame != Frame)
    {
        LastTickFrame = Frame;
        bLastTickResult = OnTick(DeltaTime);
    }
    return bLastTickResult;
}

TWeakObjectPtr<UQuorvinWidget> UQuorvinFilter::GetParentWidget()
{
    const UQuorvinScreenObject* Owner = ParentScreenObject.Get();
    return Owner != nullptr ? Owner->GetParentWidget() : TWeakObjectPtr<UQuorvinWidget>();
}

const FQuorvinTheme* UQuorvinFilter::GetTermTheme() const
{
    const UQuorvinScreenObject* Owner = ParentScreenObject.Get();
    return Owner != nullptr ? Owner->GetTermTheme() : nullptr;
}

UQuorvinFilter* UQuorvinFilter::CreateFilter_K2(TSubclassOf<UQuorvinFilter> FilterClass)
{
    if (!FilterClass || FilterClass->HasAnyClassFlags(CLASS_Abstract))
    {
        return nullptr;
    }
    return NewObject<UQuorvinFilter>(GetTransientPackage(), FilterClass);
}
