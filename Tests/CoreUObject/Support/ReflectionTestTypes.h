/*
 * Declares the shapes the reflection tests inspect. There is a scoped enum with explicit and
 * implied values and a namespaced legacy enum. There are structs nested singly and in arrays, a
 * dynamic multicast delegate and an interface. An abstract base has native, implementable and
 * static functions, and a concrete child carries one property of many value and container kinds.
 * Further classes cover the initializer constructor, a pure virtual class and a protected
 * constructor.
 */
#pragma once

// Reflected types for the reflection tests: enums of both styles, nested structs, an abstract
// base with events and a concrete child that overrides them.

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/Interface.h"
#include "ReflectionTestTypes.generated.h"

UENUM(BlueprintType)
enum class EQvTestColor : uint8
{
    // Red takes 0 as the first enumerator; the name it shows comes from its metadata, not from the
    // enumerator.
    Red UMETA(DisplayName = "Bright Red"),
    Green = 4,
    Blue, // 5
};

UENUM()
namespace EQvTestLegacy
{
    enum Type
    {
        First,
        // First is 0 and Second jumps to 7, leaving a gap in the legacy enum's values.
        Second = 7,
    };
}

USTRUCT(BlueprintType)
struct FQvTestInner
{
    GENERATED_BODY()

    UPROPERTY()
    TObjectPtr<UObject> Target;

    UPROPERTY(EditAnywhere)
    int32 Weight = 1;

    UPROPERTY()
    FString Label = TEXT("inner");
};

USTRUCT()
struct FQvTestOuter
{
    GENERATED_BODY()

    UPROPERTY()
    FQvTestInner Single;

    UPROPERTY()
    TArray<FQvTestInner> Many;
};

DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FQvTestOnValue, int32, Value);

UINTERFACE(MinimalAPI)
class UQvTestInterface : public UInterface
{
    GENERATED_BODY()
};

class IQvTestInterface
{
    GENERATED_BODY()

public:
    virtual FString GetInterfaceName() const = 0;
};

UCLASS(Abstract, Blueprintable, meta = (ShortTooltip = "base (abstract)"))
class UQvTestAbstractBase : public UObject
{
    GENERATED_BODY()

public:
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Test", meta = (ClampMin = "0"))
    int32 Health = 100;

    UFUNCTION(BlueprintNativeEvent, BlueprintCallable, Category = "Quorvin|Test")
    int32 ComputeScore(int32 Base, const FString& Label) const;
    // Native default for ComputeScore; the generated ComputeScore dispatches here unless a
    // Blueprint overrides the event.
    virtual int32 ComputeScore_Implementation(int32 Base, const FString& Label) const;

    UFUNCTION(BlueprintImplementableEvent)
    FString DescribeSelf(float Scale = 1.0f);

    UFUNCTION(BlueprintImplementableEvent)
    void OnPinged();

    UFUNCTION(BlueprintCallable, BlueprintPure)
    static int32 Twice(int32 Value) { return Value * 2; }
};

UCLASS()
class UQvTestConcrete : public UQvTestAbstractBase, public IQvTestInterface
{
    GENERATED_BODY()

public:
    UQvTestConcrete();

    FString GetInterfaceName() const override { return TEXT("concrete"); }

    int32 ComputeScore_Implementation(int32 Base, const FString& Label) const override;

    UPROPERTY()
    TObjectPtr<UQvTestConcrete> Partner;

    UPROPERTY()
    EQvTestColor Color = EQvTestColor::Green;

    UPROPERTY()
    TArray<FString> Tags;

    UPROPERTY()
    TMap<FName, int32> Scores;

    UPROPERTY()
    TSet<int32> Ids;

    UPROPERTY()
    TSubclassOf<UQvTestAbstractBase> PreferredClass;

    UPROPERTY()
    TWeakObjectPtr<UObject> Watched;

    // A fixed C array, reflected as one float property with an array dimension of 3 rather than as
    // a container.
    UPROPERTY()
    float Samples[3];

    UPROPERTY()
    FQvTestOuter Nested;

    UPROPERTY()
    bool bEnabled = true;

    UPROPERTY()
    uint64 Big = 0;

    UPROPERTY()
    FText Caption;

    UPROPERTY()
    FName Id;

    UPROPERTY(BlueprintAssignable)
    FQvTestOnValue OnValue;
};

// The older declaration style: an FObjectInitializer constructor declared by the body macro.
UCLASS()
class UQvTestInitializerObject : public UObject
{
    // Declares the FObjectInitializer constructor, which the source file defines to create the
    // "Sub" default subobject.
    GENERATED_UCLASS_BODY()

    UPROPERTY()
    TObjectPtr<UQvTestConcrete> Subobject;
};

// A class whose C++ type is abstract: it has no default object and cannot be made.
UCLASS(Abstract)
class UQvTestPureVirtual : public UObject
{
    GENERATED_BODY()

public:
    virtual int32 GetValue() const = 0;
};

// Constructors need not be public: the generated code is a friend.
UCLASS()
class UQvTestProtectedConstructor : public UObject
{
    GENERATED_BODY()

public:
    int32 Value = 0;

protected:
    // Sets Value to 5, so an instance shows whether construction went through this constructor.
    UQvTestProtectedConstructor() { Value = 5; }
};
