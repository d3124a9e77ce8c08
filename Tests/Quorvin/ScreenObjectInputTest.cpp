// Input of screen objects: keys and mouse events bubbling to the root with their handled flags,
// hooks and delegates; hit tests; hovered cells resolved by the screen worker; focus with an
// alternate target.

#include "ScreenObjectSceneFixture.h"

#include <functional>

namespace
{
using FInputTest = FQVSceneTest;
}

TEST_F(FInputTest, KeysBubbleToTheRootAndTheFirstHandlerIsNamedAbove)
{
    UQVRecordingScreenObject* Grand = AddChild(Screen, TEXT("G"));
    UQVRecordingScreenObject* Parent = AddChild(Grand, TEXT("P"));
    UQVRecordingScreenObject* Focused = AddChild(Parent, TEXT("F"));
    const FQVKeyEvent Key;
    Log.Clear();

    EXPECT_FALSE(Focused->ReceiveKeyDown(Key, nullptr));
    EXPECT_EQ(Log.EventsWithoutDirtyMarks(), Strings({TEXT("F.OnKeyDown"), TEXT("P.OnKeyDown"), TEXT("G.OnKeyDown")}));

    Parent->bHandlesKeys = true;
    Log.Clear();
    EXPECT_TRUE(Focused->ReceiveKeyDown(Key, nullptr));
    EXPECT_EQ(Log.EventsWithoutDirtyMarks(),
              Strings({TEXT("F.OnKeyDown"), TEXT("P.OnKeyDown"), TEXT("G.OnChildHandledKeyDown(P)")}));

    Log.Clear();
    EXPECT_TRUE(Focused->ReceiveKeyUp(Key, false));
    EXPECT_EQ(Log.EventsWithoutDirtyMarks(), Strings({TEXT("F.OnKeyUp"), TEXT("P.OnKeyUp"), TEXT("G.OnChildHandledKeyUp")}));
    Log.Clear();
    EXPECT_TRUE(Focused->ReceiveKeyUp(Key, true)) << "entered as handled";
    EXPECT_EQ(Log.EventsWithoutDirtyMarks(), Strings({TEXT("F.OnChildHandledKeyUp"), TEXT("P.OnChildHandledKeyUp"),
                                                      TEXT("G.OnChildHandledKeyUp")}));
}

TEST_F(FInputTest, MouseEventsBubbleWithTheirDelegatesUntilOneHandlesThem)
{
    UQVRecordingScreenObject* Parent = AddChild(Screen, TEXT("P"));
    UQVRecordingScreenObject* Entered = AddChild(Parent, TEXT("E"));
    const FIntPoint At(2, 3);
    const FKey Button = EKeys::LeftMouseButton;
    const FPointerEvent Wheel;

    struct FCase
    {
        const TCHAR* Hook;
        FSimpleDelegate UQuorvinScreenObject::*Native;
        FQVDynamicDelegate UQuorvinScreenObject::*Dynamic;
        bool bDelegatesHandle;
        std::function<bool(UQuorvinScreenObject*, bool)> Receive;
    };
    const FCase Cases[] = {
        {TEXT("MouseMove"), &UQuorvinScreenObject::MouseMoveDelegate, &UQuorvinScreenObject::_MouseMoveDelegate, true,
         [&](UQuorvinScreenObject* O, bool bH) { return O->ReceiveMouseMove(At, bH); }},
        {TEXT("MouseHover"), &UQuorvinScreenObject::MouseHoverDelegate, &UQuorvinScreenObject::_MouseHoverDelegate, true,
         [&](UQuorvinScreenObject* O, bool bH) { return O->ReceiveMouseHover(At, bH); }},
        {TEXT("MouseUnhover"), &UQuorvinScreenObject::MouseUnhoverDelegate, &UQuorvinScreenObject::_MouseUnhoverDelegate,
         false, [&](UQuorvinScreenObject* O, bool bH) { return O->ReceiveMouseUnhover(At, bH); }},
        {TEXT("MouseButtonDown"), &UQuorvinScreenObject::MouseButtonDownDelegate,
         &UQuorvinScreenObject::_MouseButtonDownDelegate, true,
         [&](UQuorvinScreenObject* O, bool bH) { return O->ReceiveMouseButtonDown(At, Button, bH); }},
        {TEXT("MouseButtonUp"), &UQuorvinScreenObject::MouseButtonUpDelegate, &UQuorvinScreenObject::_MouseButtonUpDelegate,
         true, [&](UQuorvinScreenObject* O, bool bH) { return O->ReceiveMouseButtonUp(At, Button, bH); }},
        {TEXT("MouseWheel"), nullptr, nullptr, false,
         [&](UQuorvinScreenObject* O, bool bH) { return O->ReceiveMouseWheel(At, Wheel, bH); }},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(FString(Case.Hook).ToUTF8());
        const FString Own = FString::Printf(TEXT("On%s(2,3)"), Case.Hook);
        const FString Child = FString::Printf(TEXT("OnChildHandled%s(2,3)"), Case.Hook);

        // Nobody handles it: every object gets its own hook, the result is false; only the root
        // screen takes a mouse move itself (for its worker's hovered cell).
        Log.Clear();
        EXPECT_EQ(Case.Receive(Entered, false), FString(Case.Hook) == TEXT("MouseMove"));
        EXPECT_EQ(Log.Events, TArray<FString>({TEXT("E.") + Own, TEXT("P.") + Own}));

        // Handled at the entry: the parent gets the child-handled hook.
        Entered->bHandlesMouse = true;
        Log.Clear();
        EXPECT_TRUE(Case.Receive(Entered, false));
        EXPECT_EQ(Log.Events, TArray<FString>({TEXT("E.") + Own, TEXT("P.") + Child}));
        Entered->bHandlesMouse = false;
        if (Case.Native == nullptr)
        {
            continue;
        }

        // Bound delegates fire before the hook; they count as handling except for the unhover. Once
        // handled, the parent's delegates stay silent.
        int32 NativeCalls = 0;
        (Entered->*Case.Native).BindLambda([&NativeCalls] { ++NativeCalls; });
        (Entered->*Case.Dynamic).BindDynamic(Entered, &UQVRecordingScreenObject::OnDelegate);
        (Parent->*Case.Dynamic).BindDynamic(Parent, &UQVRecordingScreenObject::OnDelegate);
        Log.Clear();
        EXPECT_EQ(Case.Receive(Entered, false), Case.bDelegatesHandle);
        EXPECT_EQ(NativeCalls, 1);
        if (Case.bDelegatesHandle)
        {
            EXPECT_EQ(Log.Events, TArray<FString>({TEXT("E.Delegate"), TEXT("E.") + Own, TEXT("P.") + Child}));
        }
        else
        {
            EXPECT_EQ(Log.Events,
                      TArray<FString>({TEXT("E.Delegate"), TEXT("E.") + Own, TEXT("P.Delegate"), TEXT("P.") + Own}));
        }
        (Entered->*Case.Native).Unbind();
        (Entered->*Case.Dynamic).Clear();
        (Parent->*Case.Dynamic).Clear();
    }
}

TEST_F(FInputTest, HitTestsFindTheFrontmostVisibleObjectInRenderOrder)
{
    UQVRecordingScreenObject* Parent = AddChild(Screen, TEXT("P"));
    Place(Parent, 2, 2, 6, 4);
    Parent->SetOverflowMode(EQuorvinOverflowMode::Visible);
    UQVRecordingScreenObject* Front = AddChild(Parent, TEXT("F"), 0);
    Place(Front, 0, 0, 2, 2);
    UQVRecordingScreenObject* Behind = AddChild(Parent, TEXT("B"), -1);
    Place(Behind, 4, 0, 4, 2);
    Walk();

    const auto Hit = [&](int32 X, int32 Y) { return UQVRecordingScreenObject::NameOf(Screen->GetTopmostScreenObjectContainingPoint(FQVCoord(X, Y))); };
    EXPECT_EQ(Hit(2, 2), TEXT("F")) << "a child with key 0 lies in front of its parent";
    EXPECT_EQ(Hit(6, 2), TEXT("P")) << "a child with a negative key lies behind it";
    EXPECT_EQ(Hit(9, 2), TEXT("B")) << "outside the parent, the child behind it is hit";
    EXPECT_EQ(Hit(2, 5), TEXT("P"));
    EXPECT_EQ(Hit(0, 0), Screen->GetName());
    Front->SetMasterOpacity(0.0f);
    EXPECT_EQ(Hit(2, 2), TEXT("P")) << "transparent objects are never hit";
    Parent->Hide();
    EXPECT_EQ(Hit(9, 2), Screen->GetName()) << "nor anything below a hidden object";
    Parent->Show();

    // Among the descendants by draw rectangle, within the object's own absolute rectangle only.
    EXPECT_EQ(UQVRecordingScreenObject::NameOf(Parent->GetTopmostChildScreenObjectAtCoords(FIntPoint(2, 2))), TEXT("F"));
    EXPECT_EQ(Parent->GetTopmostChildScreenObjectAtCoords(FIntPoint(9, 2)), nullptr) << "B reaches there, P does not";
    EXPECT_EQ(Parent->GetTopmostChildScreenObjectAtCoords(FIntPoint(5, 5)), nullptr);
    EXPECT_TRUE(Parent->AbsoluteRectContainsPoint(FIntPoint(7, 5)));
    EXPECT_FALSE(Parent->AbsoluteRectContainsPoint(FIntPoint(8, 5)));
    EXPECT_EQ(Make(TEXT("O"))->GetAbsoluteMouseLocInTermScreen(), FIntPoint(-1, -1));

    // Below a Hidden parent, the part of a child outside the parent's child bounds is clipped
    // away and hits nothing of it.
    Parent->SetOverflowMode(EQuorvinOverflowMode::Hidden);
    Walk();
    EXPECT_EQ(Hit(9, 2), Screen->GetName());
}

TEST_F(FInputTest, TheHoveredCellLeadsToTheObjectThatDrewItAndFocusFallsBackToItsAncestors)
{
    UQVRecordingScreenObject* Window = AddChild(Screen, TEXT("W"));
    Window->SetCanReceiveFocus(true);
    UQVRecordingScreenObject* Label = AddPainter(Window, TEXT("L"), 'l', {FIntPoint(4, 1)});
    Frame();

    // The worker resolves the hovered cell from its buffer.
    Worker->EnqueueHoverPosition(FIntPoint(4, 1));
    ASSERT_TRUE(Worker->Step());
    const FQuorvinCell Hovered = Worker->GetHoveredCell();
    ASSERT_EQ(Hovered.Glyph, 'l');
    EXPECT_EQ(Screen->GetScreenObjectByHoveredCell(FQVCoord(4, 1), Hovered), Label);

    // The label takes no focus itself: its window does.
    Log.Clear();
    EXPECT_TRUE(Screen->FocusScreenObjectByHoveredCell(FQVCoord(4, 1), Hovered));
    EXPECT_TRUE(Window->IsFocused());
    EXPECT_EQ(Log.EventsOf(TEXT("L.OnTryFocus")).Num(), 1);

    // A hidden drawer is not found; a cell nobody drew finds nothing.
    Label->Hide();
    EXPECT_EQ(Screen->GetScreenObjectByHoveredCell(FQVCoord(4, 1), Hovered), nullptr);
    EXPECT_FALSE(Screen->FocusScreenObjectByHoveredCell(FQVCoord(4, 1), Hovered));
    EXPECT_EQ(Screen->GetScreenObjectByHoveredCell(FQVCoord(0, 0), FQuorvinCell()), nullptr);
}

TEST_F(FInputTest, FocusThroughAnAlternateTargetReportsTheRequestAndIsFocusedReportsTheOutcome)
{
    UQVRecordingScreenObject* Box = AddChild(Screen, TEXT("Box"));
    Box->SetCanReceiveFocus(true);
    UQVRecordingScreenObject* Input = Make(TEXT("In"));
    Input->SetCanReceiveFocus(true);
    Box->SetAltFocusTarget(Input);

    // The target is not in a terminal: the request is handed to the widget, which refuses it;
    // Focus reports the request, IsFocused the outcome.
    EXPECT_TRUE(Box->Focus());
    EXPECT_FALSE(Box->IsFocused());
    EXPECT_FALSE(Widget->IsScreenObjectFocused(Input));
    ASSERT_TRUE(Box->AddScreenObject(Input));
    EXPECT_TRUE(Box->Focus());
    EXPECT_TRUE(Box->IsFocused());
    EXPECT_TRUE(Box->Focus()) << "focusing the focused target again still leaves it focused";

    // Not yet in a terminal: OnTryFocus fires, nothing is focused.
    UQVRecordingScreenObject* Loose = Make(TEXT("X"));
    Loose->SetCanReceiveFocus(true);
    Log.Clear();
    EXPECT_FALSE(Loose->Focus());
    EXPECT_EQ(Log.EventsOf(TEXT("X.")), Strings({TEXT("X.OnTryFocus")}));
}
