#pragma once

// UMediaSource: where a media player finds its media. Subclasses name the location.

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "MediaSource.generated.h"

UCLASS(Abstract, BlueprintType)
class MEDIAASSETS_API UMediaSource : public UObject
{
    GENERATED_BODY()

public:
    // The media's location as the player opens it; empty when there is none.
    virtual FString GetUrl() const { return FString(); }
    // Whether the source names media that can be opened (without opening it).
    virtual bool Validate() const { return false; }
};
