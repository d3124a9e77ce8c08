#pragma once

// An object whose functions a graph calls: a member function, a static one with output
// references, a pure one, and one without a typed call.

#include "CoreMinimal.h"
#include "UObject/Object.h"

#include "GraphTestObjects.generated.h"

UCLASS()
class UQvGraphTestObject : public UObject
{
    GENERATED_BODY()

public:
    UPROPERTY()
    int32 Total = 0;

    UFUNCTION(BlueprintCallable)
    void AddTo(int32 Amount) { Total += Amount; }
    UFUNCTION(BlueprintCallable)
    static void Split(int32 Value, int32& Half, int32& Rest)
    {
        Half = Value / 2;
        Rest = Value - Half;
    }
    UFUNCTION(BlueprintPure)
    static int32 Twice(int32 Value) { return Value * 2; }
    UFUNCTION(BlueprintCallable)
    void Untyped(int32 Amount) { Total = Amount; }
};
