/*
 * A top-level widget with a title, a screen position, a client size in pixels and a DPI scale. Its
 * geometry divides the pixels by the scale. PaintWindow runs the prepass and then paints from
 * layer 0 at full opacity.
 */
#include "Widgets/SWindow.h"

#include <algorithm>

void SWindow::Construct(const FArguments& InArgs)
{
    Title = InArgs._Title;
    ScreenPosition = InArgs._ScreenPosition;
    Resize(InArgs._ClientSize);
}

void SWindow::Resize(const FVector2D& NewClientSize)
{
    // NaN and sizes below a pixel become one pixel.
    const auto Clean = [](double Value) { return Value >= 1.0 ? Value : 1.0; };
    ClientSize = FVector2D(Clean(NewClientSize.X), Clean(NewClientSize.Y));
}

void SWindow::SetDPIScaleFactor(float InScale)
{
    // Zero, negative and NaN scales are ignored, and the old scale is kept.
    if (InScale > 0.0f)
    {
        DPIScale = InScale;
    }
}

FGeometry SWindow::GetWindowGeometryInScreen() const
{
    // For example, 1920x1080 pixels at scale 2 gives a local size of 960x540.
    return FGeometry(ClientSize / DPIScale, ScreenPosition, DPIScale);
}

void SWindow::OnArrangeChildren(const FGeometry& AllottedGeometry, TArray<FArrangedWidget>& ArrangedChildren) const
{
    ArrangedChildren.Add(FArrangedWidget(Content, AllottedGeometry.MakeChild(FVector2D(0.0, 0.0), AllottedGeometry.GetLocalSize())));
}

void SWindow::PaintWindow(FSlateWindowElementList& OutDrawElements)
{
    SlatePrepass(DPIScale);
    Paint(GetWindowGeometryInScreen(), OutDrawElements, 0, 1.0f);
}
