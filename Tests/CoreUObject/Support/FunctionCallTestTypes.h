#pragma once

// Reflected functions for the by-name call and dynamic binding tests: each records what it was
// given, so a test sees both what was called and that a refused call called nothing.

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "FunctionCallTestTypes.generated.h"

UENUM()
enum class EQvCallMode : uint8
{
    Off,
    Slow = 3,
    Fast,
};

UCLASS()
class UQvCallTarget : public UObject
{
    GENERATED_BODY()

public:
    // One line per call that ran.
    TArray<FString> Calls;

    UFUNCTION(BlueprintCallable)
    void SetNumbers(bool bFlag, int8 Small, uint16 Medium, int64 Big, float Ratio, double Precise);

    UFUNCTION(BlueprintCallable)
    void Describe(const FString& Text, FName Name, const FText& Caption, EQvCallMode Mode);

    UFUNCTION(BlueprintCallable)
    void Place(UPARAM(DisplayName = "Where") FVector Location, const FLinearColor& Tint, FIntPoint Cell);

    UFUNCTION(BlueprintCallable)
    UPARAM(DisplayName = "Total") int32 Add(int32 A, int32 B = 10, float Scale = 1.5f,
                                            const FString& Label = TEXT("none"),
                                            EQvCallMode Mode = EQvCallMode::Slow);

    UFUNCTION(BlueprintCallable)
    static void Note(const FString& Text);
    static TArray<FString> Notes;

    UFUNCTION(BlueprintNativeEvent)
    void OnSignal(int32 Value);
    virtual void OnSignal_Implementation(int32 Value);

    UFUNCTION()
    void TakeObject(UObject* Other);

    UFUNCTION()
    void FillOut(int32& Out);

    UFUNCTION()
    void OnBound(int32 Value);

    // Not a UFUNCTION: neither callable by name nor bindable to a dynamic delegate.
    void NotReflected(int32 Value);
};

UCLASS()
class UQvCallOther : public UObject
{
    GENERATED_BODY()
};
