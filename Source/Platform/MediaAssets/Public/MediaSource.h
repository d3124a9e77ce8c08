#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "MediaSource.generated.h"

// Where a video comes from (a file, a stream). The concrete kinds derive from it; the media
// library records hold one next to the texture that shows it.
UCLASS(Abstract, BlueprintType)
class MEDIAASSETS_API UMediaSource : public UObject
{
    GENERATED_BODY()

public:
    /** The address the media is read from; empty in the base. */
    virtual FString GetUrl() const { return FString(); }
};
