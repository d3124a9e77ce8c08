#include "ScreenObjects/QVMeasureCache.h"

#include "ScreenObjects/QuorvinScreenObject.h"

namespace
{
/** The sizes of the outermost cache living on this thread; null when none lives. */
thread_local TMap<const UQuorvinScreenObject*, FIntPoint>* ActiveSizes = nullptr;
/** How many bypasses live on this thread. */
thread_local int32 NumBypasses = 0;
}

FQVMeasureCache::FQVMeasureCache()
    : bOutermost(ActiveSizes == nullptr)
{
    if (bOutermost)
    {
        ActiveSizes = &Sizes;
    }
}

FQVMeasureCache::~FQVMeasureCache()
{
    if (bOutermost)
    {
        ActiveSizes = nullptr;
    }
}

FIntPoint FQVMeasureCache::SizeOf(const UQuorvinScreenObject& Object)
{
    if (NumBypasses > 0)
    {
        return Object.GetAbsoluteSize();
    }
    const FQVMeasureCache Cache;
    if (const FIntPoint* Known = ActiveSizes->Find(&Object))
    {
        return *Known;
    }
    const FIntPoint Size = Object.GetAbsoluteSize();
    ActiveSizes->Add(&Object, Size);
    return Size;
}

FQVMeasureCache::FBypass::FBypass()
{
    ++NumBypasses;
}

FQVMeasureCache::FBypass::~FBypass()
{
    --NumBypasses;
}
