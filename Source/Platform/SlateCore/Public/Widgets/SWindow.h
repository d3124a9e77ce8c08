#pragma once

// SWindow: a top-level window: a client area of some size in pixels at a place on the screen, a
// title, one content widget, and the DPI scale between its pixels and slate units.

#include "Widgets/SNullWidget.h"
#include "Widgets/SWidget.h"

class SLATECORE_API SWindow : public SWidget
{
public:
    SLATE_BEGIN_ARGS(SWindow) : _ClientSize(FVector2D(640.0, 480.0)), _ScreenPosition(FVector2D(0.0, 0.0)) {}
    SLATE_ARGUMENT(FString, Title)
    SLATE_ARGUMENT(FVector2D, ClientSize)
    SLATE_ARGUMENT(FVector2D, ScreenPosition)
    SLATE_END_ARGS()

    void Construct(const FArguments& InArgs);

    FName GetType() const override { return FName(TEXT("SWindow")); }
    bool Advanced_IsWindow() const override { return true; }
    /** Off-screen windows that only give their content ticks and keyboard input. */
    virtual bool IsVirtualWindow() const { return false; }

    void SetContent(const TSharedRef<SWidget>& InContent) { Content = InContent; }
    TSharedRef<SWidget> GetContent() const { return Content; }
    TArray<TSharedRef<SWidget>> GetChildWidgets() const override { return {Content}; }

    /** Sizes below one pixel become one pixel. */
    void Resize(const FVector2D& NewClientSize);
    FVector2D GetClientSizeInScreen() const { return ClientSize; }
    FVector2D GetSizeInScreen() const { return ClientSize; }
    FVector2D GetPositionInScreen() const { return ScreenPosition; }
    void MoveWindowTo(const FVector2D& NewPosition) { ScreenPosition = NewPosition; }
    const FString& GetTitle() const { return Title; }
    void SetTitle(const FString& InTitle) { Title = InTitle; }

    float GetDPIScaleFactor() const { return DPIScale; }
    /** Non-positive scales are ignored. */
    void SetDPIScaleFactor(float InScale);

    /** The window's area in absolute (screen) space, in slate units scaled by the DPI scale. */
    FGeometry GetWindowGeometryInScreen() const;

    /** Lays out and paints the window's tree into a list of boxes in window pixels. */
    void PaintWindow(FSlateWindowElementList& OutDrawElements);

protected:
    void OnArrangeChildren(const FGeometry& AllottedGeometry, TArray<FArrangedWidget>& ArrangedChildren) const override;

    TSharedRef<SWidget> Content = SNullWidget::NullWidget;
    FVector2D ClientSize = FVector2D(640.0, 480.0);
    FVector2D ScreenPosition = FVector2D(0.0, 0.0);
    FString Title;
    float DPIScale = 1.0f;
};
