#pragma once

#include "CoreMinimal.h"
#include "Containers/Map.h"

class UQuorvinScreenObject;

/**
 * Remembers the sizes measured on this thread while it lives, so that each object is measured once
 * within one measurement. An object sized Auto measures its children for its width and again for
 * its height, so without it a nest of Auto objects measured its deepest level twice for every level
 * above it. Only the outermost cache of a thread keeps sizes; caches made inside it share its sizes.
 * Nothing may change a size while a cache lives: open one only around code that measures and does
 * not move or resize anything.
 */
class QUORVIN_API FQVMeasureCache
{
public:
    FQVMeasureCache();
    ~FQVMeasureCache();
    FQVMeasureCache(const FQVMeasureCache&) = delete;
    FQVMeasureCache& operator=(const FQVMeasureCache&) = delete;

    /** Object's GetAbsoluteSize, measured once while the outermost cache lives. */
    static FIntPoint SizeOf(const UQuorvinScreenObject& Object);

    /**
     * While one lives, this thread measures every object afresh each time it is asked, as it did
     * before sizes were remembered: layouts made with and without remembered sizes can be compared.
     */
    class QUORVIN_API FBypass
    {
    public:
        FBypass();
        ~FBypass();
        FBypass(const FBypass&) = delete;
        FBypass& operator=(const FBypass&) = delete;
    };

private:
    TMap<const UQuorvinScreenObject*, FIntPoint> Sizes;
    bool bOutermost = false;
};
