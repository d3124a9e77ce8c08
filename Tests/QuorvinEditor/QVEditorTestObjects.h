/*
 * Declares two screen object classes whose properties and functions feed the editor node and pin
 * tests. In UQVEditorTestObject, Count, Caption and Tint carry all the flags for a spawn pin,
 * while each of NotExposed, NotBlueprintVisible, DefaultsOnly and OnTested differs from them in
 * one flag or in kind. Its static pure functions return a string, a number and a class that graph
 * pins can be linked from. UQVEditorOtherTestObject repeats the name Count with another default
 * and has Label in place of Caption.
 */
#pragma once

// Screen objects for the graph node tests: properties with every mix of the flags that decide
// whether a property becomes a spawn pin, and pure functions that feed a graph with values.

#include "CoreMinimal.h"
#include "ScreenObjects/QuorvinScreenObject.h"

#include "QVEditorTestObjects.generated.h"

DECLARE_DYNAMIC_MULTICAST_DELEGATE(FQVEditorTestEvent);

UCLASS()
class UQVEditorTestObject : public UQuorvinScreenObject
{
    GENERATED_BODY()

public:
    UQVEditorTestObject() { bCanReceiveFocus = true; }

    UPROPERTY(EditAnywhere, BlueprintReadWrite, meta = (ExposeOnSpawn = "true", ToolTip = "How many"))
    int32 Count = 7;
    UPROPERTY(EditAnywhere, BlueprintReadWrite, meta = (ExposeOnSpawn = "true"))
    FString Caption = TEXT("hello");
    UPROPERTY(EditAnywhere, BlueprintReadWrite, meta = (ExposeOnSpawn = "true"))
    FLinearColor Tint = FLinearColor(0.25f, 0.5f, 1.0f, 1.0f);
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    int32 NotExposed = 1;
    // This property has no Blueprint access specifier, unlike the exposed three.
    UPROPERTY(EditAnywhere, meta = (ExposeOnSpawn = "true"))
    int32 NotBlueprintVisible = 2;
    // This property is editable on defaults only, unlike the EditAnywhere ones.
    UPROPERTY(EditDefaultsOnly, BlueprintReadWrite, meta = (ExposeOnSpawn = "true"))
    int32 DefaultsOnly = 3;
    // OnTested is a delegate, which has no default text as a pin.
    UPROPERTY(BlueprintReadWrite, BlueprintAssignable, meta = (ExposeOnSpawn = "true"))
    FQVEditorTestEvent OnTested;

    UFUNCTION(BlueprintPure)
    static FString MakeCaption() { return TEXT("linked caption"); }
    UFUNCTION(BlueprintPure)
    static int32 MakeCount() { return 42; }
    UFUNCTION(BlueprintPure)
    static TSubclassOf<UQuorvinScreenObject> PickClass() { return UQVEditorTestObject::StaticClass(); }
};

UCLASS()
class UQVEditorOtherTestObject : public UQuorvinScreenObject
{
    GENERATED_BODY()

public:
    UQVEditorOtherTestObject() { bCanReceiveFocus = true; }

    // Count here matches UQVEditorTestObject's Count in name and type, but its default is 9
    // instead of 7.
    UPROPERTY(EditAnywhere, BlueprintReadWrite, meta = (ExposeOnSpawn = "true"))
    int32 Count = 9;
    UPROPERTY(EditAnywhere, BlueprintReadWrite, meta = (ExposeOnSpawn = "true"))
    FString Label = TEXT("other");
};
