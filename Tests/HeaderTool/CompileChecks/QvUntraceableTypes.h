#pragma once

// Must not compile: UPROPERTYs whose types hide object pointers from the collector (checked by
// Tests/HeaderTool/ExpectCompileFailure.py). The last two properties are fine and must not be
// reported.

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "Templates/UniquePtr.h"

#include <vector>

#include "QvUntraceableTypes.generated.h"

struct FQvPlainHolder
{
    UObject* Hidden = nullptr;
};

UCLASS()
class UQvUntraceable : public UObject
{
    GENERATED_BODY()

public:
    UPROPERTY()
    TFunction<void()> Callback;

    UPROPERTY()
    TPair<int32, UObject*> Pair;

    UPROPERTY()
    TSharedPtr<FQvPlainHolder> Shared;

    UPROPERTY()
    TUniquePtr<FQvPlainHolder> Unique;

    UPROPERTY()
    std::vector<UObject*> Vector;

    UPROPERTY()
    FQvPlainHolder Plain;

    UPROPERTY()
    TMap<FName, FQvPlainHolder> PlainMap;

    UPROPERTY()
    TArray<FQvPlainHolder> PlainArray[2];

    UPROPERTY()
    int32* RawNumber = nullptr;

    UPROPERTY()
    TArray<TObjectPtr<UObject>> Traced;

    UPROPERTY()
    TMap<FName, FLinearColor> Colours;
};
