/*
 * Tracks the game viewport's size, DPI scale and overlay widgets. FViewport clamps its size to be
 * non-negative and fires the shared static resize event only when the size really changes.
 * UGameViewportClient owns one viewport, which starts at 1x1. Its widget list stays sorted by
 * ZOrder and holds each widget at most once.
 */
#include "Engine/GameViewportClient.h"

#include "Engine/Engine.h"
#include "Engine/World.h"

// A single static event serves every viewport, and each broadcast passes the viewport that
// changed.
FViewport::FOnViewportResized FViewport::ViewportResizedEvent;

FViewport::FViewport(FIntPoint InSize) : Size(FMath::Max(InSize.X, 0), FMath::Max(InSize.Y, 0)) {}

void FViewport::SetSizeXY(FIntPoint NewSize)
{
    NewSize = FIntPoint(FMath::Max(NewSize.X, 0), FMath::Max(NewSize.Y, 0));
    // Clamping comes first, so (-5, 3) is stored as (0, 3); setting the same size again broadcasts
    // nothing.
    if (NewSize != Size)
    {
        Size = NewSize;
        ViewportResizedEvent.Broadcast(this, 0u);
    }
}

UGameViewportClient::UGameViewportClient() : Viewport(MakeUnique<FViewport>(FIntPoint(1, 1))) {}

void UGameViewportClient::GetViewportSize(FVector2D& OutViewportSize) const
{
    const FIntPoint Size = Viewport->GetSizeXY();
    OutViewportSize = FVector2D(Size.X, Size.Y);
}

void UGameViewportClient::SetViewportSize(FIntPoint NewSize)
{
    Viewport->SetSizeXY(NewSize);
}

void UGameViewportClient::SetDPIScale(float InScale)
{
    // A scale of zero or less is ignored and the previous scale stays.
    if (InScale > 0.0f)
    {
        DPIScale = InScale;
    }
}

void UGameViewportClient::AddViewportWidgetContent(TSharedRef<SWidget> Content, const int32 ZOrder)
{
    // Removing the widget first means adding it again moves it to the new ZOrder instead of
    // listing it twice.
    RemoveViewportWidgetContent(Content);
    int32 Index = 0;
    // Stops after entries with an equal ZOrder, so among equals the newest comes last: adding
    // ZOrder 1 to 0, 1, 1, 3 inserts at index 3.
    while (Index < ViewportWidgets.Num() && ViewportWidgets[Index].ZOrder <= ZOrder)
    {
        ++Index;
    }
    ViewportWidgets.Insert(FViewportWidgetEntry{MoveTemp(Content), ZOrder}, Index);
}

void UGameViewportClient::RemoveViewportWidgetContent(TSharedRef<SWidget> Content)
{
    ViewportWidgets.RemoveAll([&Content](const FViewportWidgetEntry& Entry) { return Entry.Widget == Content; });
}

bool UGameViewportClient::HasViewportWidgetContent(const TSharedRef<SWidget>& Content) const
{
    for (const FViewportWidgetEntry& Entry : ViewportWidgets)
    {
        if (Entry.Widget == Content)
        {
            return true;
        }
    }
    return false;
}

