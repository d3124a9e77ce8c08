#pragma once

// SVirtualWindow: a window that is never shown on screen. Registered with the Slate application it
// gives its content ticks and keyboard input (the mouse never reaches it).

#include "SlateExport.h"
#include "Widgets/SWindow.h"

class SLATE_API SVirtualWindow : public SWindow
{
public:
    SLATE_BEGIN_ARGS(SVirtualWindow) : _Size(FVector2D(100.0, 100.0)) {}
    SLATE_ARGUMENT(FVector2D, Size)
    SLATE_END_ARGS()

    void Construct(const FArguments& InArgs) { Resize(InArgs._Size); }

    FName GetType() const override { return FName(TEXT("SVirtualWindow")); }
    bool IsVirtualWindow() const override { return true; }
};
