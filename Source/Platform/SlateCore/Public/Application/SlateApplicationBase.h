#pragma once

// The part of the Slate application that widgets themselves ask about: who has the keyboard focus.

#include "CoreMinimal.h"

class SWidget;

class SLATECORE_API FSlateApplicationBase
{
public:
    virtual ~FSlateApplicationBase() = default;

    static bool IsInitialized() { return CurrentBaseApplication != nullptr; }
    static FSlateApplicationBase& Get();

    virtual TSharedPtr<SWidget> GetKeyboardFocusedWidget() const = 0;
    /** Widget is on the keyboard focus path but is not the focused widget itself. */
    virtual bool HasFocusedDescendants(const SWidget& Widget) const = 0;

protected:
    static FSlateApplicationBase* CurrentBaseApplication;
};
