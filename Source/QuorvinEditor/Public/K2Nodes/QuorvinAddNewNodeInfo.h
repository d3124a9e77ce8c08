#pragma once

// FQuorvinAddNewNodeInfo: what tells the three add-new nodes apart: the runtime functions they
// call (found by name), their parameter names, the pins taken from the add function, and the
// node's texts.

#include "CoreMinimal.h"

struct FQuorvinAddNewNodeInfo
{
    // The create function, a static member of the class pin's base class, and its class parameter.
    FName CreateFunctionName;
    FName CreateClassParamName;
    // The add function, a member of UQuorvinScreenObject, and its object parameter.
    FName AddFunctionName;
    FName AddObjectParamName;
    // Inputs of the add function shown on the node besides its Self pin.
    TArray<FName> ExtraAddPinNames;

    FText NodeTooltip;
    FText BaseTitle;
    FText TitleFormat;
    FText Keywords;
    FText MenuCategory;
    FText MissingClassError;
};
