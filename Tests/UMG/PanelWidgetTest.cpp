// Panels: a child knows its panel, and the panel's Slate widget follows its children without
// building the children that stay anew.

#include "Components/Overlay.h"
#include "Engine/World.h"
#include "Support/LifecycleTestWidget.h"
#include "Widgets/SOverlay.h"

#include "UMGTestFixture.h"

#include <gtest/gtest.h>

namespace
{
// The fixture adds nothing to UMGWorldTest, which supplies World.
class PanelWidgetTest : public UMGWorldTest
{
};
} // namespace

TEST_F(PanelWidgetTest, ChildrenKnowTheirPanelUntilRemovedOrMoved)
{
    UOverlay* First = NewObject<UOverlay>(World);
    UOverlay* Second = NewObject<UOverlay>(World);
    UQvLifecycleTestWidget* Child = CreateWidget<UQvLifecycleTestWidget>(World);
    EXPECT_EQ(Child->GetParent(), nullptr);
    EXPECT_TRUE(First->AddChild(Child));
    // Adding the same child a second time returns false and leaves its parent as it was.
    EXPECT_FALSE(First->AddChild(Child)) << "already a child";
    EXPECT_FALSE(First->AddChild(nullptr));
    EXPECT_EQ(Child->GetParent(), First);

    // Adding a child that already has a panel moves it rather than failing.
    EXPECT_TRUE(Second->AddChild(Child));
    EXPECT_EQ(Child->GetParent(), Second);
    EXPECT_EQ(First->GetChildrenCount(), 0) << "moving takes the child out of its old panel";
    // Once moved, the child cannot be removed from its old panel.
    EXPECT_FALSE(First->RemoveChild(Child));
    EXPECT_TRUE(Second->RemoveChild(Child));
    EXPECT_EQ(Child->GetParent(), nullptr);
}

TEST_F(PanelWidgetTest, TheSlateOverlayFollowsTheChildrenAndKeepsThoseThatStay)
{
    UOverlay* Panel = NewObject<UOverlay>(World);
    UQvLifecycleTestWidget* A = CreateWidget<UQvLifecycleTestWidget>(World);
    UQvLifecycleTestWidget* B = CreateWidget<UQvLifecycleTestWidget>(World);
    Panel->AddChild(A);
    // TakeWidget builds the overlay on the first call; the next call returns the same widget.
    TSharedRef<SWidget> Built = Panel->TakeWidget();
    EXPECT_EQ(Panel->TakeWidget(), Built) << "built once";
    EXPECT_EQ(A->Constructs, 1);

    // Adding after the build updates the cached overlay, with slots in the order the children were
    // added.
    Panel->AddChild(B);
    const TSharedPtr<SOverlay> Rebuilt = StaticCastSharedPtr<SOverlay>(Panel->GetCachedWidget());
    ASSERT_TRUE(Rebuilt.IsValid());
    ASSERT_EQ(Rebuilt->GetNumWidgets(), 2);
    EXPECT_EQ(Rebuilt->GetSlot(0).GetWidget(), A->GetCachedWidget().ToSharedRef());
    EXPECT_EQ(Rebuilt->GetSlot(1).GetWidget(), B->GetCachedWidget().ToSharedRef());
    // Constructs and Destructs count A's Slate widget builds and teardowns.
    EXPECT_EQ(A->Constructs, 1) << "A kept its Slate widget through the rebuild";
    EXPECT_EQ(A->Destructs, 0);

    // Clearing empties the cached overlay and detaches every child.
    Panel->ClearChildren();
    EXPECT_EQ(StaticCastSharedPtr<SOverlay>(Panel->GetCachedWidget())->GetNumWidgets(), 0);
    EXPECT_EQ(A->GetParent(), nullptr);
}
