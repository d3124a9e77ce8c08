#pragma once

// UBlueprintFunctionLibrary: the base of classes that only hold static UFUNCTIONs.

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "BlueprintFunctionLibrary.generated.h"

UCLASS(Abstract, MinimalAPI)
class UBlueprintFunctionLibrary : public UObject
{
    GENERATED_BODY()
};
