#pragma once

// UUserWidget: a widget made by the game, owned by a player. CreateWidget makes one for a world
// (owned by the world's first player controller) or for a player controller.

#include "CoreMinimal.h"
#include "Components/Widget.h"
#include "Layout/Geometry.h"
#include "UserWidget.generated.h"

class APlayerController;

UCLASS(Abstract)
class UMG_API UUserWidget : public UWidget
{
    GENERATED_BODY()

public:
    /** The owning player's world, else the world the widget was made in. */
    UWorld* GetWorld() const override;

    APlayerController* GetOwningPlayer() const { return OwningPlayer; }
    void SetOwningPlayer(APlayerController* NewOwningPlayer) { OwningPlayer = NewOwningPlayer; }

    /** Called by the widget's host once the widget is shown. */
    virtual void NativeConstruct() {}
    /** Called by the widget's host when the widget stops being shown. */
    virtual void NativeDestruct() {}
    /** Called by the widget's host once per frame while the widget is shown. */
    virtual void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) {}

private:
    UPROPERTY()
    TObjectPtr<APlayerController> OwningPlayer;
};

/**
 * A new widget of WidgetClass (a concrete child of UUserWidget) made in World and owned by its
 * first player controller (if any); null with a logged error for a null world or a bad class.
 */
UMG_API UUserWidget* CreateWidget(UWorld* World, UClass* WidgetClass, FName WidgetName = NAME_None);
/** As above, owned by OwningPlayer and made in its world. */
UMG_API UUserWidget* CreateWidget(APlayerController* OwningPlayer, UClass* WidgetClass, FName WidgetName = NAME_None);

template <typename WidgetT = UUserWidget, typename OwnerT>
WidgetT* CreateWidget(OwnerT* Owner, TSubclassOf<WidgetT> WidgetClass = WidgetT::StaticClass(), FName WidgetName = NAME_None)
{
    return static_cast<WidgetT*>(CreateWidget(Owner, WidgetClass.Get(), WidgetName));
}
