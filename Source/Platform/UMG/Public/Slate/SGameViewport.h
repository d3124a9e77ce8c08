#pragma once

// SGameViewport: the game window's content. It shows the user-interface widgets of a game
// viewport client over each other by Z order, each filling the viewport, keeps the client's
// viewport size in step with its own size in pixels, and takes keyboard focus itself (the game).

#include "UObject/Object.h"
#include "Widgets/SWidget.h"

class UGameViewportClient;

class UMG_API SGameViewport : public SWidget
{
public:
    SLATE_BEGIN_ARGS(SGameViewport) {}
    SLATE_END_ARGS()

    void Construct(const FArguments& InArgs, UGameViewportClient* InViewportClient);

    FName GetType() const override { return FName(TEXT("SGameViewport")); }
    bool SupportsKeyboardFocus() const override { return true; }
    TArray<TSharedRef<SWidget>> GetChildWidgets() const override;
    void Tick(const FGeometry& AllottedGeometry, const double InCurrentTime, const float InDeltaTime) override;

protected:
    void OnArrangeChildren(const FGeometry& AllottedGeometry, TArray<FArrangedWidget>& ArrangedChildren) const override;

private:
    TWeakObjectPtr<UGameViewportClient> ViewportClient;
};
