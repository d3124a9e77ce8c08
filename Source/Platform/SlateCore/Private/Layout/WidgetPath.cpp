/*
 * Queries on widget paths. The strong path holds shared widgets with their geometry and can report
 * membership and its window. The weak path copies one as weak pointers, so it can outlive its
 * widgets and later tell whether they still exist.
 */
#include "Layout/WidgetPath.h"

#include "Widgets/SWindow.h"

bool FWidgetPath::ContainsWidget(const SWidget* Widget) const
{
    for (const FArrangedWidget& Entry : Widgets)
    {
        if (&Entry.Widget.Get() == Widget)
        {
            return true;
        }
    }
    return false;
}

TSharedPtr<SWindow> FWidgetPath::GetWindow() const
{
    if (!IsValid())
    {
        return nullptr;
    }
    // Only the first entry is checked, so a path that does not begin with a window yields null.
    const TSharedRef<SWidget>& First = Widgets[0].Widget;
    if (!First->Advanced_IsWindow())
    {
        return nullptr;
    }
    return StaticCastSharedRef<SWindow>(First);
}

FWeakWidgetPath::FWeakWidgetPath(const FWidgetPath& Path)
{
    for (const FArrangedWidget& Entry : Path.Widgets)
    {
        Widgets.Add(TWeakPtr<SWidget>(Entry.Widget));
    }
}

bool FWeakWidgetPath::IsValid() const
{
    if (Widgets.Num() == 0)
    {
        return false;
    }
    for (const TWeakPtr<SWidget>& Entry : Widgets)
    {
        // A single destroyed widget anywhere makes the whole path invalid.
        if (!Entry.IsValid())
        {
            return false;
        }
    }
    return true;
}

bool FWeakWidgetPath::ContainsWidget(const SWidget* Widget) const
{
    for (const TWeakPtr<SWidget>& Entry : Widgets)
    {
        // Pinning a destroyed entry gives null, so a null Widget matches any dead entry.
        if (Entry.Pin().Get() == Widget)
        {
            return true;
        }
    }
    return false;
}
