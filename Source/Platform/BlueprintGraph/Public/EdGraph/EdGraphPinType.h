#pragma once

// FEdGraphPinType: what a pin carries. The category names the kind of value (see
// UEdGraphSchema_K2's PC_ names); the sub-category object is the class of an object or class
// pin, the struct of a struct pin or the enum of a byte pin.

#include "CoreMinimal.h"
#include "UObject/WeakObjectPtrTemplates.h"

enum class EPinContainerType : uint8
{
    None,
    Array,
    Set,
    Map,
};

// The value type of a map pin.
struct FEdGraphTerminalType
{
    FName TerminalCategory;
    FName TerminalSubCategory;
    TWeakObjectPtr<UObject> TerminalSubCategoryObject;

    bool operator==(const FEdGraphTerminalType& Other) const
    {
        return TerminalCategory == Other.TerminalCategory && TerminalSubCategory == Other.TerminalSubCategory &&
               TerminalSubCategoryObject == Other.TerminalSubCategoryObject;
    }
};

struct BLUEPRINTGRAPH_API FEdGraphPinType
{
    FName PinCategory;
    FName PinSubCategory;
    TWeakObjectPtr<UObject> PinSubCategoryObject;
    EPinContainerType ContainerType = EPinContainerType::None;
    bool bIsReference = false;
    bool bIsConst = false;
    FEdGraphTerminalType PinValueType;

    FEdGraphPinType() = default;
    FEdGraphPinType(FName InCategory, FName InSubCategory, UObject* InSubCategoryObject,
                    EPinContainerType InContainerType = EPinContainerType::None)
        : PinCategory(InCategory), PinSubCategory(InSubCategory), PinSubCategoryObject(InSubCategoryObject),
          ContainerType(InContainerType)
    {
    }

    bool IsContainer() const { return ContainerType != EPinContainerType::None; }
    bool IsArray() const { return ContainerType == EPinContainerType::Array; }

    bool operator==(const FEdGraphPinType& Other) const
    {
        return PinCategory == Other.PinCategory && PinSubCategory == Other.PinSubCategory &&
               PinSubCategoryObject == Other.PinSubCategoryObject && ContainerType == Other.ContainerType &&
               bIsReference == Other.bIsReference && bIsConst == Other.bIsConst && PinValueType == Other.PinValueType;
    }
    bool operator!=(const FEdGraphPinType& Other) const { return !(*this == Other); }
};
