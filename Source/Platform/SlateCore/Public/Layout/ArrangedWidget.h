#pragma once

// A widget with the geometry its parent gave it, and widget paths: the chain of arranged widgets
// from a window down to one widget (FWidgetPath), or the same chain held weakly (FWeakWidgetPath).

#include "CoreMinimal.h"
#include "Layout/Geometry.h"

class SWidget;
class SWindow;

struct FArrangedWidget
{
    FArrangedWidget(TSharedRef<SWidget> InWidget, const FGeometry& InGeometry) : Widget(MoveTemp(InWidget)), Geometry(InGeometry) {}

    TSharedRef<SWidget> Widget;
    FGeometry Geometry;
};

class SLATECORE_API FWidgetPath
{
public:
    FWidgetPath() = default;
    explicit FWidgetPath(TArray<FArrangedWidget> InWidgets) : Widgets(MoveTemp(InWidgets)) {}

    bool IsValid() const { return Widgets.Num() > 0; }
    /** The widget the path leads to. Only on a valid path. */
    TSharedRef<SWidget> GetLastWidget() const { return Widgets.Last().Widget; }
    const FGeometry& GetLastGeometry() const { return Widgets.Last().Geometry; }
    bool ContainsWidget(const SWidget* Widget) const;
    /** The window the path starts at; null for an empty path or one that does not start at one. */
    TSharedPtr<SWindow> GetWindow() const;

    /** Window first. */
    TArray<FArrangedWidget> Widgets;
};

class SLATECORE_API FWeakWidgetPath
{
public:
    FWeakWidgetPath() = default;
    explicit FWeakWidgetPath(const FWidgetPath& Path);

    /** True while it holds entries and none of them is gone. */
    bool IsValid() const;
    /** The last widget (possibly gone); an empty pointer for an empty path. */
    TWeakPtr<SWidget> GetLastWidget() const { return Widgets.Num() > 0 ? Widgets.Last() : TWeakPtr<SWidget>(); }
    bool ContainsWidget(const SWidget* Widget) const;

    /** Window first. */
    TArray<TWeakPtr<SWidget>> Widgets;
};
