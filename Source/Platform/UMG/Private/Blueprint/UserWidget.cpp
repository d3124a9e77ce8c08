#include "Blueprint/UserWidget.h"

#include "Engine/World.h"
#include "GameFramework/PlayerController.h"

DEFINE_LOG_CATEGORY_STATIC(LogUMG, Log, All)

UWorld* UUserWidget::GetWorld() const
{
    if (OwningPlayer != nullptr)
    {
        if (UWorld* World = OwningPlayer->GetWorld())
        {
            return World;
        }
    }
    return Super::GetWorld();
}

namespace
{
UUserWidget* MakeWidget(UWorld* World, APlayerController* OwningPlayer, UClass* WidgetClass, FName WidgetName)
{
    if (World == nullptr)
    {
        UE_LOG(LogUMG, Error, TEXT("CreateWidget: no world to make the widget in"));
        return nullptr;
    }
    if (WidgetClass == nullptr || !WidgetClass->IsChildOf(UUserWidget::StaticClass()) ||
        WidgetClass->HasAnyClassFlags(CLASS_Abstract))
    {
        UE_LOG(LogUMG, Error, TEXT("CreateWidget: %s is not a concrete user widget class"),
               WidgetClass ? *WidgetClass->GetName() : TEXT("None"));
        return nullptr;
    }
    UUserWidget* Widget = NewObject<UUserWidget>(World, WidgetClass, WidgetName, RF_Transient);
    if (Widget != nullptr)
    {
        Widget->SetOwningPlayer(OwningPlayer);
    }
    return Widget;
}
} // namespace

UUserWidget* CreateWidget(UWorld* World, UClass* WidgetClass, FName WidgetName)
{
    return MakeWidget(World, World ? World->GetFirstPlayerController() : nullptr, WidgetClass, WidgetName);
}

UUserWidget* CreateWidget(APlayerController* OwningPlayer, UClass* WidgetClass, FName WidgetName)
{
    if (OwningPlayer == nullptr)
    {
        UE_LOG(LogUMG, Error, TEXT("CreateWidget: no owning player"));
        return nullptr;
    }
    return MakeWidget(OwningPlayer->GetWorld(), OwningPlayer, WidgetClass, WidgetName);
}
