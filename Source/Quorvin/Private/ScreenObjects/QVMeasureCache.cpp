#include "ScreenObjects/QVMeasureCache.h"

#include "ScreenObjects/QuorvinScreenObject.h"

namespace
{
/** The sizes of the outermost cache living on this thread; null when none lives. */
thread_local TMap<const UQuorvinScreenObject*, FIntPoint>* ActiveSizes = nullptr;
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
    const FQVMeasureCache Cache;
    if (const FIntPoint* Known = ActiveSizes->Find(&Object))
    {
        return *Known;
    }
    const FIntPoint Size = Object.GetAbsoluteSize();
    ActiveSizes->Add(&Object, Size);
    return Size;
}
