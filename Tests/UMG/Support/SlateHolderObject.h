#pragma once

#include "UObject/Object.h"
#include "Widgets/SWidget.h"
#include "SlateHolderObject.generated.h"

/** An object that holds a Slate widget the way a user widget holds its own tree (not reflected). */
UCLASS()
class UQvSlateHolderObject : public UObject
{
    GENERATED_BODY()

public:
    TSharedPtr<SWidget> Held;
};
