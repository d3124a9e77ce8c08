#pragma once

// UWidget: the base of the widgets a user interface is built from.

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "Widget.generated.h"

class UPanelWidget;

UCLASS(Abstract)
class UMG_API UWidget : public UObject
{
    GENERATED_BODY()

public:
    /** The world of the nearest outer that is in one, or null. */
    UWorld* GetWorld() const override;

    /** The panel this widget was added to, or null. */
    UPanelWidget* GetParent() const;

private:
    friend class UPanelWidget;
    TWeakObjectPtr<UWidget> ParentPanel;
};
