/*
 * Builds small widget trees and checks how panels order, place and paint their children, comparing
 * arranged geometry and recorded draw elements against numbers worked by hand. Layout checks go
 * through the local Arrange helper, so each panel is measured before it arranges into the given
 * geometry. Paint checks read the tint, layer and position of each element a panel records.
 */
#include "Widgets/Colors/SColorBlock.h"
#include "Widgets/Images/SImage.h"
#include "Widgets/Layout/SBorder.h"
#include "Widgets/Layout/SSpacer.h"
#include "Widgets/SCanvas.h"
#include "Widgets/SOverlay.h"
#include "Widgets/SWeakWidget.h"
#include "Widgets/SWindow.h"

#include <gtest/gtest.h>

namespace
{
// The prepass must run first, because aligned children are placed by their desired size, which the
// prepass computes. The result holds only the children that were arranged, so collapsed or missing
// content lowers the count.
TArray<FArrangedWidget> Arrange(const TSharedRef<SWidget>& Panel, const FGeometry& Geometry)
{
    Panel->SlatePrepass();
    TArray<FArrangedWidget> Children;
    Panel->ArrangeChildren(Geometry, Children);
    return Children;
}
} // namespace

TEST(SlateLayoutTest, OverlaySlotsStaySortedByZOrderAndRemoveByOrderOrWidget)
{
    TSharedRef<SOverlay> Overlay = SNew(SOverlay);
    TSharedRef<SWidget> A = SNew(SSpacer), B = SNew(SSpacer), C = SNew(SSpacer), D = SNew(SSpacer), E = SNew(SSpacer);
    Overlay->AddSlot(5)[A];
    Overlay->AddSlot(-1)[B]; // an order like any other, not "on top"
    Overlay->AddSlot(5)[C]; // same order: above the earlier one
    Overlay->AddSlot()[D];  // no order: above everything
    Overlay->AddSlot(0)[E];
    const TArray<TSharedRef<SWidget>> Order = Overlay->GetChildWidgets();
    ASSERT_EQ(Order.Num(), 5);
    // Sorted ascending by order, B(-1), E(0), A(5), C(5), D, with the two 5s kept in insertion
    // order.
    EXPECT_TRUE(Order[0] == B && Order[1] == E && Order[2] == A && Order[3] == C && Order[4] == D);
    // The unordered slot D gets one more than the highest order present: 5 + 1 = 6.
    EXPECT_EQ(Overlay->GetSlot(4).GetZOrder(), 6);

    EXPECT_TRUE(Overlay->RemoveSlot(5)) << "removes the first slot of that order";
    EXPECT_TRUE(Overlay->GetChildWidgets()[2] == C);
    EXPECT_FALSE(Overlay->RemoveSlot(42));
    EXPECT_TRUE(Overlay->RemoveSlot(B));
    EXPECT_FALSE(Overlay->RemoveSlot(B));
    EXPECT_EQ(Overlay->GetNumWidgets(), 3);
    Overlay->ClearChildren();
    EXPECT_EQ(Overlay->GetNumWidgets(), 0);
}

TEST(SlateLayoutTest, OverlayAlignsChildrenWithPaddingAndDesiredSize)
{
    TSharedRef<SOverlay> Overlay = SNew(SOverlay);
    Overlay->AddSlot(0).Padding(FMargin(10.0f))[SNew(SSpacer).Size(FVector2D(5.0, 5.0))];
    Overlay->AddSlot(1).HAlign(HAlign_Right).VAlign(VAlign_Center)[SNew(SSpacer).Size(FVector2D(20.0, 10.0))];
    // A 100 x 50 local box at absolute (1000, 0) with scale 2, so every local length doubles in
    // absolute space.
    const TArray<FArrangedWidget> Children = Arrange(Overlay, FGeometry(FVector2D(100.0, 50.0), FVector2D(1000.0, 0.0), 2.0f));
    ASSERT_EQ(Children.Num(), 2);
    // The padded slot fills: 100 - 10 - 10 = 80 and 50 - 10 - 10 = 30, and it starts at (1000 + 10
    // x 2, 10 x 2).
    EXPECT_EQ(Children[0].Geometry.GetLocalSize(), FVector2D(80.0, 30.0));
    EXPECT_EQ(Children[0].Geometry.GetAbsolutePosition(), FVector2D(1020.0, 20.0)) << "padding is in local units, scaled";
    EXPECT_EQ(Children[1].Geometry.GetLocalSize(), FVector2D(20.0, 10.0));
    // The right-aligned 20-wide child starts at local x 100 - 20 = 80, and the centred 10-tall
    // child at y (50 - 10) / 2 = 20. Both are doubled, and x is offset by 1000.
    EXPECT_EQ(Children[1].Geometry.GetAbsolutePosition(), FVector2D(1000.0 + 80.0 * 2.0, 20.0 * 2.0));
    // Desired size is the largest child on each axis including padding: 5 + 10 + 10 = 25 beats 20
    // x 10.
    EXPECT_EQ(Overlay->GetDesiredSize(), FVector2D(25.0, 25.0));
}

TEST(SlateLayoutTest, CanvasPlacesSlotsByPositionSizeAndAlignment)
{
    struct FCase
    {
        EHorizontalAlignment H;
        EVerticalAlignment V;
        FVector2D Expected;
    };
    // Alignment chooses which point of the 10 x 6 box sits at (40, 20). Centre gives 40 - 5 = 35
    // and 20 - 3 = 17, right and bottom subtract the full size, and fill places like left and top.
    const FCase Cases[] = {
        {HAlign_Left, VAlign_Top, FVector2D(40.0, 20.0)},
        {HAlign_Center, VAlign_Center, FVector2D(35.0, 17.0)},
        {HAlign_Right, VAlign_Bottom, FVector2D(30.0, 14.0)},
        {HAlign_Fill, VAlign_Fill, FVector2D(40.0, 20.0)},
    };
    for (const FCase& Case : Cases)
    {
        TSharedRef<SCanvas> Canvas = SNew(SCanvas);
        SCanvas::FSlot* Slot = nullptr;
        Canvas->AddSlot().HAlign(Case.H).VAlign(Case.V).Expose(Slot)[SNew(SSpacer)];
        ASSERT_NE(Slot, nullptr);
        Slot->SetPosition(FVector2D(40.0, 20.0));
        Slot->SetSize(FVector2D(10.0, 6.0));
        const TArray<FArrangedWidget> Children = Arrange(Canvas, FGeometry(FVector2D(200.0, 100.0), FVector2D(0.0, 0.0), 1.0f));
        ASSERT_EQ(Children.Num(), 1);
        EXPECT_EQ(Children[0].Geometry.GetAbsolutePosition(), Case.Expected) << int(Case.H);
        // The arranged size is the slot size for every alignment, fill included, so fill does not
        // stretch the child to the canvas.
        EXPECT_EQ(Children[0].Geometry.GetLocalSize(), FVector2D(10.0, 6.0));
    }
}

TEST(SlateLayoutTest, CollapsedChildrenTakeNoPlaceAndHiddenOnesAreNotPainted)
{
    const FSlateBrush Solid;
    TSharedRef<SOverlay> Overlay = SNew(SOverlay);
    TSharedRef<SImage> Collapsed = SNew(SImage).Image(&Solid).Visibility(EVisibility::Collapsed);
    TSharedRef<SImage> Hidden = SNew(SImage).Image(&Solid).Visibility(EVisibility::Hidden);
    TSharedRef<SImage> Shown = SNew(SImage).Image(&Solid).Visibility(EVisibility::HitTestInvisible);
    Overlay->AddSlot(0)[Collapsed];
    Overlay->AddSlot(1)[Hidden];
    Overlay->AddSlot(2)[Shown];
    const FGeometry Geometry(FVector2D(10.0, 10.0), FVector2D(0.0, 0.0), 1.0f);
    const TArray<FArrangedWidget> Children = Arrange(Overlay, Geometry);
    // Collapsed children are left out of arrangement, while hidden ones are still arranged but
    // draw nothing.
    ASSERT_EQ(Children.Num(), 2);
    EXPECT_TRUE(Children[0].Widget == Hidden && Children[1].Widget == Shown);

    FSlateWindowElementList Elements;
    Overlay->Paint(Geometry, Elements, 0, 1.0f);
    ASSERT_EQ(Elements.GetDrawElements().Num(), 1) << "only the visible image paints";
}

TEST(SlateLayoutTest, PaintingStacksLayersAndMultipliesOpacityDownTheTree)
{
    FSlateBrush Tinted;
    Tinted.TintColor = FSlateColor(FLinearColor(1.0f, 1.0f, 1.0f, 0.5f));
    FSlateBrush Nothing;
    Nothing.DrawAs = ESlateBrushDrawType::NoDrawType;

    TSharedRef<SOverlay> Overlay = SNew(SOverlay).RenderOpacity(0.5f);
    Overlay->AddSlot(0)[SNew(SBorder).BorderImage(&Tinted).BorderBackgroundColor(FLinearColor(1.0f, 0.0f, 0.0f, 1.0f))
                        [SNew(SColorBlock).Color(FLinearColor(0.0f, 1.0f, 0.0f, 1.0f)).RenderOpacity(0.5f)]];
    Overlay->AddSlot(1)[SNew(SImage).Image(&Nothing)];
    // The colour's alpha is 0, so the multiplied tint is fully transparent and, per the count
    // below, no element is recorded.
    Overlay->AddSlot(2)[SNew(SImage).Image(&Tinted).ColorAndOpacity(FLinearColor(0.0f, 0.0f, 1.0f, 0.0f))];

    FSlateWindowElementList Elements;
    Overlay->SlatePrepass();
    Overlay->Paint(FGeometry(FVector2D(10.0, 10.0), FVector2D(0.0, 0.0), 1.0f), Elements, 0, 1.0f);
    const TArray<FSlateDrawElement>& Drawn = Elements.GetDrawElements();
    ASSERT_EQ(Drawn.Num(), 2) << "no element for a brush that does not draw nor for a transparent tint";
    EXPECT_EQ(Drawn[0].Tint, FLinearColor(1.0f, 0.0f, 0.0f, 0.25f)) << "border colour x brush tint x overlay opacity";
    EXPECT_EQ(Drawn[1].Tint, FLinearColor(0.0f, 1.0f, 0.0f, 0.25f)) << "block opacity x overlay opacity";
    // The block is painted inside the border, on a higher layer than the border's own element.
    EXPECT_GT(Drawn[1].LayerId, Drawn[0].LayerId);
    EXPECT_EQ(Drawn[1].Position, FVector2D(2.0, 2.0)) << "the border's default padding";
}

TEST(SlateLayoutTest, WeakWidgetShowsItsContentOnlyWhileItLives)
{
    TSharedPtr<SWidget> Content = SNew(SSpacer).Size(FVector2D(3.0, 4.0));
    TSharedRef<SWeakWidget> Weak = SNew(SWeakWidget).PossiblyNullContent(Content);
    const FGeometry Geometry(FVector2D(10.0, 10.0), FVector2D(0.0, 0.0), 1.0f);
    EXPECT_EQ(Arrange(Weak, Geometry).Num(), 1);
    EXPECT_EQ(Weak->GetDesiredSize(), FVector2D(3.0, 4.0));
    // Once this reference is dropped, the weak widget arranges no child and wants zero size.
    Content = nullptr;
    EXPECT_FALSE(Weak->ChildWidgetIsValid());
    EXPECT_EQ(Arrange(Weak, Geometry).Num(), 0);
    EXPECT_EQ(Weak->GetDesiredSize(), FVector2D(0.0, 0.0));
}

TEST(SlateLayoutTest, WindowGeometryFollowsItsDpiScaleAndSizesStayAtLeastOnePixel)
{
    TSharedRef<SWindow> Window = SNew(SWindow).ClientSize(FVector2D(800.0, 600.0)).ScreenPosition(FVector2D(5.0, 7.0));
    // A zero scale is ignored, so the scale of 2 set before stays in effect, as the halved local
    // size below shows.
    Window->SetDPIScaleFactor(2.0f);
    Window->SetDPIScaleFactor(0.0f);
    const FGeometry Geometry = Window->GetWindowGeometryInScreen();
    EXPECT_EQ(Geometry.GetLocalSize(), FVector2D(400.0, 300.0));
    EXPECT_EQ(Geometry.GetAbsoluteSize(), FVector2D(800.0, 600.0));
    EXPECT_EQ(Geometry.GetAbsolutePosition(), FVector2D(5.0, 7.0));
    // Each axis is clamped to at least one pixel: 0 becomes 1 and -3 becomes 1.
    Window->Resize(FVector2D(0.0, -3.0));
    EXPECT_EQ(Window->GetClientSizeInScreen(), FVector2D(1.0, 1.0));
}
