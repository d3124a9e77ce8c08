/*
 * Implements a node that sets one class property, storing only the owner class and the property
 * name and resolving the property by name each time it is needed. AllocateDefaultPins requires
 * that resolution to succeed, so SetPropertyToSet must come before pin allocation. It then makes
 * the exec input and Then output, a self object pin and a value pin named after the property,
 * which GetValuePin finds again by that same name.
 */
#include "K2Node_VariableSet.h"

#include "EdGraphSchema_K2.h"
#include "UObject/Class.h"
#include "UObject/UnrealType.h"

void UK2Node_VariableSet::SetPropertyToSet(UClass* Class, FName PropertyName)
{
    PropertyOwnerClass = Class;
    PropertyToSetName = PropertyName;
}

FProperty* UK2Node_VariableSet::GetPropertyToSet() const
{
    // Without an owner class there is no property, and AllocateDefaultPins then asserts.
    return PropertyOwnerClass != nullptr ? PropertyOwnerClass->FindPropertyByName(PropertyToSetName) : nullptr;
}

void UK2Node_VariableSet::AllocateDefaultPins()
{
    const FProperty* Property = GetPropertyToSet();
    checkf(Property != nullptr, TEXT("%s: no property %s to set"), *GetName(), *PropertyToSetName.ToString());
    CreatePin(EGPD_Input, UEdGraphSchema_K2::PC_Exec, UEdGraphSchema_K2::PN_Execute);
    CreatePin(EGPD_Output, UEdGraphSchema_K2::PC_Exec, UEdGraphSchema_K2::PN_Then);
    CreatePin(EGPD_Input, UEdGraphSchema_K2::PC_Object, PropertyOwnerClass, UEdGraphSchema_K2::PN_Self);
    FEdGraphPinType ValueType;
    checkf(GetK2Schema()->ConvertPropertyToPinType(Property, ValueType), TEXT("%s has no pin type"), *Property->GetName());
    CreatePin(EGPD_Input, ValueType, Property->GetFName());
}

FText UK2Node_VariableSet::GetNodeTitle(ENodeTitleType TitleType) const
{
    return FText::FromString(TEXT("Set ") + PropertyToSetName.ToString());
}

UEdGraphPin* UK2Node_VariableSet::GetValuePin() const
{
    return FindPin(PropertyToSetName, EGPD_Input);
}
