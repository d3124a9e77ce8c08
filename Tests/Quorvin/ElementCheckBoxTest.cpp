// The check box in a scene: its text for each label side and state, clicks and Space toggling it,
// the two delegates run once per real change, and the mark drawn inverted while focused.

#include "ElementBoxTestFixture.h"
#include "ScreenObjects/Elements/QVCheckBox.h"
#include "ScreenObjects/Elements/QVTextElement.h"
#include "UserWidgets/QuorvinWidget.h"

namespace
{
class FCheckBoxTest : public FQVElementTest
{
protected:
    virtual void SetUp() override
    {
        FQVElementTest::SetUp();
        Box = AddElement<UQVCheckBox>(Screen);
        Listener = AddChild(Screen, TEXT("L"), -1);
        Listener->SetCanReceiveFocus(true);
        Box->_CheckStateChangedDelegate.BindDynamic(Listener, &UQVRecordingScreenObject::OnDelegate);
        Box->CheckStateChangedNativeDelegate.BindLambda(
            [this]
            {
                // The native delegate runs first: the dynamic one has not yet run for this change.
                NativeCalls.Add(EventsWith(TEXT("Delegate")).Num());
            });
    }

    /** A click on the check box's first cell, sent to whatever the root finds there. */
    bool Click(const FKey& Button)
    {
        Walk();
        UQuorvinScreenObject* Hit = Screen->GetTopmostScreenObjectContainingPoint(FQVCoord(0, 0));
        EXPECT_NE(Hit, nullptr);
        return Hit != nullptr && Hit->ReceiveMouseButtonDown(FIntPoint(0, 0), Button, false);
    }

    int32 DynamicCalls() const { return EventsWith(TEXT("Delegate")).Num(); }

    UQVCheckBox* Box = nullptr;
    UQVRecordingScreenObject* Listener = nullptr;
    TArray<int32> NativeCalls;
};
}

TEST_F(FCheckBoxTest, ClicksToggleAndRunBothDelegatesOncePerChange)
{
    Frame();
    EXPECT_EQ(Grid(4, 1), TEXT("[ ].|"));
    EXPECT_TRUE(Click(EKeys::LeftMouseButton));
    Frame();
    EXPECT_EQ(Grid(4, 1), TEXT("[x].|"));
    EXPECT_TRUE(Box->IsChecked());
    EXPECT_EQ(NativeCalls, (TArray<int32>{0}));
    EXPECT_EQ(DynamicCalls(), 1);

    Box->Check();
    EXPECT_EQ(DynamicCalls(), 1) << "checking a checked box is no change";
    EXPECT_EQ(NativeCalls.Num(), 1);

    EXPECT_TRUE(Click(EKeys::RightMouseButton)) << "any button";
    EXPECT_FALSE(Box->IsChecked());
    Box->Uncheck();
    Box->ToggleChecked();
    EXPECT_TRUE(Box->IsChecked());
    EXPECT_EQ(NativeCalls, (TArray<int32>{0, 1, 2}));
    EXPECT_EQ(DynamicCalls(), 3);
}

TEST_F(FCheckBoxTest, TextForEachLabelSideAndMark)
{
    struct FCase
    {
        const TCHAR* Label;
        bool bLeft;
        bool bChecked;
        const TCHAR* Text;
    };
    const FCase Cases[] = {
        {TEXT(""), false, false, TEXT("[ ]")},
        {TEXT(""), true, true, TEXT("[x]")},
        {TEXT("Sound"), false, true, TEXT("[x] Sound")},
        {TEXT("Sound"), true, true, TEXT("Sound [x]")},
        {TEXT("Sound"), true, false, TEXT("Sound [ ]")},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(TCHAR_TO_UTF8(Case.Text));
        Box->SetLabel(Case.Label);
        Box->SetLabelOnLeft(Case.bLeft);
        Case.bChecked ? Box->Check() : Box->Uncheck();
        EXPECT_EQ(Box->GetCheckBoxText()->GetTextAsString(), Case.Text);
    }
    Box->SetCheckedString(TEXT("<on>"));
    Box->SetUncheckedString(TEXT("<off>"));
    EXPECT_EQ(Box->GetCheckBoxText()->GetTextAsString(), TEXT("Sound <off>"));
    Frame();
    EXPECT_EQ(Grid(12, 1), TEXT("Sound <off>.|"));

    UQVCheckBox* Preset = NewObject<UQVCheckBox>();
    Preset->bStartsChecked = true;
    Preset->SetLabel(TEXT("early")); // stored; there is no text yet
    ASSERT_TRUE(Screen->AddScreenObject(Preset));
    EXPECT_TRUE(Preset->IsChecked());
    EXPECT_EQ(Preset->GetCheckBoxText()->GetTextAsString(), TEXT("[x] early"));
    EXPECT_EQ(DynamicCalls(), 2) << "the initial state is no change";
}

TEST_F(FCheckBoxTest, SpaceTogglesOnlyWhileFocused)
{
    const FQVKeyEvent Space(EKeys::SpaceBar, ' ', 0, false, FQVModifierKeys());
    EXPECT_FALSE(Box->ReceiveKeyDown(Space, nullptr));
    EXPECT_FALSE(Box->IsChecked());

    ASSERT_TRUE(Box->Focus());
    EXPECT_TRUE(Box->ReceiveKeyDown(Space, nullptr));
    EXPECT_TRUE(Box->IsChecked());
    EXPECT_FALSE(Box->ReceiveKeyDown(Key(EKeys::SpaceBar, true, true), nullptr)) << "Ctrl+Alt+Space";
    EXPECT_FALSE(Box->ReceiveKeyDown(Key(EKeys::X), nullptr));
    EXPECT_TRUE(Box->IsChecked());
    EXPECT_EQ(DynamicCalls(), 1);

    // Only both together are left to the terminal's hotkeys: Ctrl or Alt alone still toggles.
    EXPECT_TRUE(Box->ReceiveKeyDown(Key(EKeys::SpaceBar, true, false), nullptr)) << "Ctrl+Space";
    EXPECT_FALSE(Box->IsChecked());
    EXPECT_TRUE(Box->ReceiveKeyDown(Key(EKeys::SpaceBar, false, true), nullptr)) << "Alt+Space";
    EXPECT_TRUE(Box->IsChecked());
}

TEST_F(FCheckBoxTest, OnlyTheMarkIsInvertedWhileFocused)
{
    Box->SetLabel(TEXT("ok"));
    Frame();
    EXPECT_EQ(Grid(6, 1), TEXT("[ ] ok|"));
    const FLinearColor PlainBackground = CellAt(0, 0).BGColor;

    ASSERT_TRUE(Box->Focus());
    Frame();
    EXPECT_EQ(Grid(6, 1), TEXT("[ ] ok|"));
    for (int32 X = 0; X < 3; ++X)
    {
        EXPECT_NE(CellAt(X, 0).BGColor, PlainBackground) << "mark cell " << X;
    }
    for (int32 X = 3; X < 6; ++X)
    {
        EXPECT_EQ(CellAt(X, 0).BGColor, PlainBackground) << "label cell " << X;
    }

    // The inversion goes with the focus, and survives a change of state while focused.
    Box->ToggleChecked();
    Frame();
    EXPECT_NE(CellAt(1, 0).BGColor, PlainBackground);
    Widget->FocusScreenObject(Listener);
    Frame();
    EXPECT_EQ(CellAt(1, 0).BGColor, PlainBackground);
    EXPECT_EQ(Grid(6, 1), TEXT("[x] ok|"));
}
