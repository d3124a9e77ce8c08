/*
 * Drives user widgets through the viewport fixture's live Slate application and game viewport. The
 * tests check when native construct and destruct run relative to the Slate widgets they build, and
 * how garbage collection and Slate widget lifetime hold each other. They also cover how viewport
 * widgets are ordered, ticked, hit and given the cursor, how keyboard focus reaches them, and how
 * viewport size, scale and mouse positions are reported. Frame runs one Slate tick followed by one
 * engine tick.
 */
#include "Blueprint/SlateBlueprintLibrary.h"
#include "Blueprint/WidgetLayoutLibrary.h"
#include "Logging/LogCapture.h"
#include "Async/TaskGraphInterfaces.h"
#include "Support/LifecycleTestWidget.h"
#include "Support/SlateHolderObject.h"
#include "UMGTestFixture.h"

namespace
{
FKeyEvent Key(const FKey& InKey)
{
    // No modifiers, user 0, not a repeat, and zero character and key codes.
    return FKeyEvent(InKey, FModifierKeysState(), 0, false, 0, 0);
}

FPointerEvent MouseAt(double X, double Y)
{
    // Pointer 0 with the same current and last screen position, no buttons held, and the left
    // button as the button that changed.
    return FPointerEvent(0, FVector2D(X, Y), FVector2D(X, Y), TSet<FKey>(), EKeys::LeftMouseButton, 0.0f, FModifierKeysState());
}
} // namespace

TEST_F(UMGViewportTest, TakeWidgetBuildsOnceAndEachNewSlateWidgetIsConstructedAndDestructedOnce)
{
    UQvLifecycleTestWidget* Widget = CreateWidget<UQvLifecycleTestWidget>(World);
    ASSERT_NE(Widget, nullptr);
    // No Slate widget exists until TakeWidget first builds one.
    EXPECT_FALSE(Widget->GetCachedWidget().IsValid());
    TSharedPtr<SWidget> First = Widget->TakeWidget();
    TSharedPtr<SWidget> Again = Widget->TakeWidget();
    // The second TakeWidget returns the cached widget instead of rebuilding.
    EXPECT_TRUE(First == Again);
    EXPECT_EQ(Widget->Rebuilds, 1);
    EXPECT_EQ(Widget->Constructs, 1);

    First = nullptr;
    Again = nullptr;
    // Dropping the last shared references destroys the Slate widget, and that alone brings the
    // destruct.
    EXPECT_EQ(Widget->Destructs, 1) << "the Slate widget is gone";
    TSharedPtr<SWidget> Second = Widget->TakeWidget();
    EXPECT_EQ(Widget->Rebuilds, 2);
    EXPECT_EQ(Widget->Constructs, 2);

    // Released while someone still holds the old Slate widget: the owed destruct comes before the
    // next construct, and the old widget going later does not destruct the new one.
    Widget->ReleaseSlateResources(true);
    TSharedPtr<SWidget> Third = Widget->TakeWidget();
    // Second still holds the old widget here, yet its destruct is counted before Constructs
    // reaches 3.
    EXPECT_EQ(Widget->Destructs, 2);
    EXPECT_EQ(Widget->Constructs, 3);
    Second = nullptr;
    // Freeing the old widget afterwards adds no second destruct.
    EXPECT_EQ(Widget->Destructs, 2);
    EXPECT_TRUE(Widget->GetCachedWidget() == Third);
}

TEST_F(UMGViewportTest, TheSlateWidgetKeepsItsUserWidgetAliveAndNoLonger)
{
    UQvLifecycleTestWidget* Widget = CreateWidget<UQvLifecycleTestWidget>(World);
    TWeakObjectPtr<UQvLifecycleTestWidget> Weak(Widget);
    TSharedPtr<SWidget> Slate = Widget->TakeWidget();
    // While a shared reference to the Slate widget lives, the collection must not free the user
    // widget.
    CollectGarbage();
    ASSERT_TRUE(Weak.IsValid());
    Slate = nullptr;
    // Releasing the last reference destructs at once, outside any collection.
    EXPECT_EQ(Widget->Destructs, 1);
    CollectGarbage();
    EXPECT_FALSE(Weak.IsValid());
}

TEST_F(UMGViewportTest, ASlateWidgetFreedDuringACollectionDestructsItsUserWidgetAtTheNextPump)
{
    UQvLifecycleTestWidget* Widget = CreateWidget<UQvLifecycleTestWidget>(World);
    TWeakObjectPtr<UQvLifecycleTestWidget> Weak(Widget);
    UQvSlateHolderObject* Holder = NewObject<UQvSlateHolderObject>();
    Holder->Held = Widget->TakeWidget();
    // The holder is unreferenced: the collection frees it, and with it the user widget's Slate widget.
    CollectGarbage();
    EXPECT_EQ(Widget->Destructs, 0) << "no user code runs inside the collection";
    // Pumping the game thread's task queue runs the destruct that was deferred from the
    // collection.
    FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
    EXPECT_EQ(Widget->Destructs, 1);
    CollectGarbage();
    // Only after the deferred destruct does a collection free the user widget.
    EXPECT_FALSE(Weak.IsValid());
}

TEST_F(UMGViewportTest, ViewportWidgetsAreOrderedByZTickedWithTheViewportGeometryAndRemovable)
{
    UQvLifecycleTestWidget* Front = CreateWidget<UQvLifecycleTestWidget>(Player);
    UQvLifecycleTestWidget* Back = CreateWidget<UQvLifecycleTestWidget>(Player);
    Front->AddToViewport(5);
    Back->AddToViewport(-2);
    ASSERT_EQ(ViewportClient->GetViewportWidgets().Num(), 2);
    // The widget added at Z -2 comes first in the list even though it was added second.
    EXPECT_TRUE(ViewportClient->GetViewportWidgets()[0].Widget == Back->GetCachedWidget().ToSharedRef());
    EXPECT_TRUE(Front->IsInViewport());

    Window->SetDPIScaleFactor(2.0f);
    Frame();
    EXPECT_EQ(Front->Ticks, 1);
    EXPECT_EQ(Back->Ticks, 1);
    // A 200 x 100 window at DPI scale 2 gives 100 x 50 local units with geometry scale 2.
    EXPECT_EQ(Front->TickGeometry.GetLocalSize(), FVector2D(100.0, 50.0));
    EXPECT_EQ(Front->GetCachedGeometry().Scale, 2.0f);
    // The front widget is hit first, and its cursor is the one shown.
    FSlateApplication::Get().ProcessMouseButtonDownEvent(MouseAt(10.0, 10.0));
    EXPECT_TRUE(Front->Events.Contains(TEXT("MouseDown")));
    // Although the front widget returns unhandled, the back widget still records no mouse-down.
    EXPECT_FALSE(Back->Events.Contains(TEXT("MouseDown")));
    Back->SetCursor(EMouseCursor::Hand);
    Front->SetCursor(EMouseCursor::None);
    // The move and the frame after it are what update the platform cursor.
    FSlateApplication::Get().ProcessMouseMoveEvent(MouseAt(10.0, 10.0));
    Frame();
    EXPECT_EQ(FSlateApplication::Get().GetPlatformCursor()->GetType(), EMouseCursor::None);
    Front->ResetCursor();
    Frame();
    EXPECT_EQ(FSlateApplication::Get().GetPlatformCursor()->GetType(), EMouseCursor::Default) << "the front widget names none";

    TWeakObjectPtr<UQvLifecycleTestWidget> WeakFront(Front);
    // Removing it drops the viewport's entry, leaving one.
    Front->RemoveFromParent();
    EXPECT_FALSE(Front->IsInViewport());
    EXPECT_EQ(ViewportClient->GetViewportWidgets().Num(), 1);
    const int32 BackTicks = Back->Ticks;
    Frame();
    EXPECT_EQ(Back->Ticks, BackTicks + 1);
    // The engine loop collects on its schedule, not every frame: a collection now shows that
    // nothing holds the widget.
    CollectGarbage();
    EXPECT_FALSE(WeakFront.IsValid()) << "nothing holds it once it left the viewport";

    Back->SetVisibility(ESlateVisibility::Collapsed);
    Frame();
    // The count stays at its value from before this frame.
    EXPECT_EQ(Back->Ticks, BackTicks + 1) << "collapsed widgets are not ticked";
}

TEST_F(UMGViewportTest, AddToViewportWithoutAGameViewportLogsAndLeavesTheWidgetOut)
{
    // A second world that the game viewport does not show, so a widget in it has no viewport to
    // join.
    UWorld* OtherWorld = UWorld::CreateWorld(EWorldType::Game);
    UQvLifecycleTestWidget* Widget = CreateWidget<UQvLifecycleTestWidget>(OtherWorld);
    FLogCapture Capture;
    Widget->AddToViewport(0);
    EXPECT_FALSE(Widget->IsInViewport());
    EXPECT_EQ(Capture.Count(TEXT("AddToViewport:")), 1);
    // AddToPlayerScreen reports failure by returning false.
    EXPECT_FALSE(Widget->AddToPlayerScreen(0)) << "the viewport shows another world";
    OtherWorld->DestroyWorld();
}

TEST_F(UMGViewportTest, KeyboardFocusAndKeysReachTheUserWidget)
{
    UQvLifecycleTestWidget* Widget = CreateWidget<UQvLifecycleTestWidget>(Player);
    Widget->AddToViewport(0);
    EXPECT_FALSE(FSlateApplication::Get().ProcessKeyDownEvent(Key(EKeys::A))) << "nothing focused yet";
    Widget->SetKeyboardFocus();
    EXPECT_TRUE(Widget->HasKeyboardFocus());
    // The key and char calls return true because the widget's handlers return Handled.
    EXPECT_TRUE(FSlateApplication::Get().ProcessKeyDownEvent(Key(EKeys::A)));
    EXPECT_TRUE(FSlateApplication::Get().ProcessKeyCharEvent(FCharacterEvent(TEXT('a'), FModifierKeysState(), 0, false)));
    // Moving focus to the game viewport takes it from the widget, which records FocusChanging and
    // then FocusLost.
    FSlateApplication::Get().SetAllUserFocusToGameViewport();
    EXPECT_FALSE(Widget->HasKeyboardFocus());
    EXPECT_TRUE(FSlateApplication::Get().GetKeyboardFocusedWidget() == Viewport);
    EXPECT_EQ(FString::Join(Widget->Events, TEXT(" ")), TEXT("FocusChanging FocusReceived KeyDown:A Char FocusChanging FocusLost"));

    // Overrides the focusable default set in the widget's constructor.
    Widget->SetIsFocusable(false);
    Widget->SetKeyboardFocus();
    EXPECT_FALSE(Widget->HasKeyboardFocus()) << "a widget that is not focusable is refused";
}

TEST_F(UMGViewportTest, TheViewportFollowsTheWindowAndConvertsMousePositionsByItsScale)
{
    int32 Resizes = 0;
    // The lambda captures a local by reference, so the handle is removed before the test returns.
    const FDelegateHandle Handle = FViewport::ViewportResizedEvent.AddLambda([&Resizes](FViewport*, uint32) { ++Resizes; });
    Window->SetDPIScaleFactor(2.0f);
    Frame();
    Frame();
    EXPECT_EQ(Resizes, 1) << "once for the first size, not again while it stays";
    // Size is in pixels (the window's 200 x 100), while scale is the DPI factor 2.
    EXPECT_EQ(UWidgetLayoutLibrary::GetViewportSize(World), FVector2D(200.0, 100.0));
    EXPECT_EQ(UWidgetLayoutLibrary::GetViewportScale(World), 2.0f);
    Window->Resize(FVector2D(300.0, 120.0));
    Frame();
    EXPECT_EQ(Resizes, 2);
    EXPECT_EQ(UWidgetLayoutLibrary::GetViewportSize(World), FVector2D(300.0, 120.0));

    FSlateApplication::Get().ProcessMouseMoveEvent(MouseAt(50.0, 20.0));
    // The mouse at pixel (50, 20) divided by scale 2 gives (25, 10) in viewport units.
    EXPECT_EQ(UWidgetLayoutLibrary::GetMousePositionOnViewport(World), FVector2D(25.0, 10.0));
    FVector2D Pixel, ViewportPosition;
    USlateBlueprintLibrary::AbsoluteToViewport(World, FVector2D(40.0, 8.0), Pixel, ViewportPosition);
    EXPECT_EQ(Pixel, FVector2D(40.0, 8.0));
    // Here the pixel position equals the absolute position, and the viewport position is that
    // divided by 2.
    EXPECT_EQ(ViewportPosition, FVector2D(20.0, 4.0));
    FViewport::ViewportResizedEvent.Remove(Handle);

    UWorld* OtherWorld = UWorld::CreateWorld(EWorldType::Game);
    EXPECT_EQ(UWidgetLayoutLibrary::GetViewportSize(OtherWorld), FVector2D(0.0, 0.0)) << "no game viewport shows it";
    // Scale falls back to 1 for a world that no game viewport shows.
    EXPECT_EQ(UWidgetLayoutLibrary::GetViewportScale(OtherWorld), 1.0f);
    OtherWorld->DestroyWorld();
}
