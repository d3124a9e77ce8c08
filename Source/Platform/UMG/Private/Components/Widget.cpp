#include "Components/Widget.h"

#include "Components/PanelWidget.h"
#include "Engine/World.h"

UWorld* UWidget::GetWorld() const
{
    // The first outer that knows a world: the world itself, or an actor or level in one.
    for (UObject* Outer = GetOuter(); Outer != nullptr; Outer = Outer->GetOuter())
    {
        if (UWorld* World = Outer->GetWorld())
        {
            return World;
        }
    }
    return nullptr;
}

UPanelWidget* UWidget::GetParent() const
{
    return Cast<UPanelWidget>(ParentPanel.Get());
}
