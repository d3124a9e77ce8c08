#pragma once

// UOverlay: a panel whose children lie on top of each other, each filling the panel, later ones
// in front.

#include "CoreMinimal.h"
#include "Components/PanelWidget.h"
#include "Overlay.generated.h"

UCLASS()
class UMG_API UOverlay : public UPanelWidget
{
    GENERATED_BODY()

protected:
    TSharedRef<SWidget> RebuildWidget(const TArray<TSharedRef<SWidget>>& ChildWidgets) override;
};
