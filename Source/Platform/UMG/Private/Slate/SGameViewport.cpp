/*
 * A Slate widget that shows the viewport client's widgets and, on each tick, reports its own pixel
 * size and scale back to the client; it holds the client weakly and shows nothing once the client
 * is gone.
 */
#include "Slate/SGameViewport.h"

#include "Engine/GameViewportClient.h"

#include <cmath>

void SGameViewport::Construct(const FArguments& InArgs, UGameViewportClient* InViewportClient)
{
    ViewportClient = InViewportClient;
}

TArray<TSharedRef<SWidget>> SGameViewport::GetChildWidgets() const
{
    // Rebuilt from the client's entries on every call, so additions and removals show at the next
    // arrange.
    TArray<TSharedRef<SWidget>> Children;
    if (const UGameViewportClient* Client = ViewportClient.Get())
    {
        for (const FViewportWidgetEntry& Entry : Client->GetViewportWidgets())
        {
            Children.Add(Entry.Widget);
        }
    }
    return Children;
}

void SGameViewport::Tick(const FGeometry& AllottedGeometry, const double InCurrentTime, const float InDeltaTime)
{
    UGameViewportClient* Client = ViewportClient.Get();
    if (Client == nullptr)
    {
        return;
    }
    // The viewport is as many pixels as this widget covers, at the window's scale.
    const FVector2D Pixels = AllottedGeometry.GetAbsoluteSize();
    Client->SetDPIScale(AllottedGeometry.Scale);
    // Sizes are rounded to the nearest pixel: 1279.6 by 719.4 becomes 1280 by 719.
    Client->SetViewportSize(FIntPoint(static_cast<int32>(std::lround(Pixels.X)), static_cast<int32>(std::lround(Pixels.Y))));
}

void SGameViewport::OnArrangeChildren(const FGeometry& AllottedGeometry, TArray<FArrangedWidget>& ArrangedChildren) const
{
    for (const TSharedRef<SWidget>& Child : GetChildWidgets())
    {
        // Every child fills the whole widget, in the client's entry order.
        ArrangedChildren.Add(FArrangedWidget(Child, AllottedGeometry.MakeChild(FVector2D(0.0, 0.0), AllottedGeometry.GetLocalSize())));
    }
}
