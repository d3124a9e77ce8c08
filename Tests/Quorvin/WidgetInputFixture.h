#pragma once

// A terminal widget shown in the game viewport of a 200 x 100 window, with a player, a root screen
// whose worker is stepped (cells forced to 10 x 20, so 20 x 5 cells) and recording objects below
// it. Input goes through the Slate application as the host delivers it.

#include "../UMG/UMGTestFixture.h"
#include "Debug/QVLogUtils.h"
#include "HAL/PlatformApplicationMisc.h"
#include "RootScreenTestFixture.h"
#include "ScreenObjectTestFixture.h"
#include "Support/QVInputTestWidget.h"

class FQVWidgetInputTest : public UMGViewportTest
{
protected:
    void SetUp() override
    {
        UMGViewportTest::SetUp();
        GEngine->ClearOnScreenDebugMessages();
        Widget = CreateWidget<UQVInputTestWidget>(World);
        ASSERT_NE(Widget, nullptr);
        Widget->AddToRoot();
        Widget->SetIsFocusable(true);
        Widget->TermThemesDataTable = QVRootScreenTest::MakeThemesTable();
        // Constructing the Slate widget initialises the terminal with its root screen; the widget
        // then sleeps, so the root screen ticks only when a test frame says so.
        Widget->AddToViewport();
        Screen = Cast<UQVTestRootScreen>(Widget->GetRootScreen());
        ASSERT_NE(Screen, nullptr);
        Worker = Screen->GetWorker();
        Widget->Sleep();
        for (int32 Index = 0; Index < 3; ++Index)
        {
            TermFrame();
        }
        ASSERT_EQ(Screen->GetCellSize(), FIntPoint(10, 20));
        ASSERT_EQ(Screen->GetTermSize(), FIntPoint(20, 5));
        Widget->SetFocus();
    }

    void TearDown() override
    {
        QVLogUtils::bFoo = false;
        QVLogUtils::bBar = false;
        QVLogUtils::bBaz = false;
        QVLogUtils::bShowOnScreenMessages = true;
        FPlatformApplicationMisc::ClipboardCopy(TEXT(""));
        Worker.Reset();
        Widget->ReleaseRootScreen();
        Widget->RemoveFromRoot();
        UMGViewportTest::TearDown();
    }

    /** One terminal frame: the Slate tick (layout), the next engine frame, RootTick, one worker iteration. */
    void TermFrame()
    {
        FSlateApplication::Get().Tick(1.0f / 60.0f);
        GFrameCounter.fetch_add(1);
        Screen->RootTick(1.0f / 60.0f, FIntPoint(QVRootScreenTest::Width, QVRootScreenTest::Height),
                         EQuorvinFontScalingMode::Fixed);
        if (Worker.IsValid())
        {
            ASSERT_TRUE(Worker->Step());
        }
    }

    /** A recording child of Parent at (X, Y), W x H cells, in the screen's log. */
    template <typename ObjectT = UQVRecordingScreenObject>
    ObjectT* AddObject(UQuorvinScreenObject* Parent, const FString& Label, int32 X, int32 Y, int32 W, int32 H,
                       bool bFocusable = true)
    {
        ObjectT* Object = NewObject<ObjectT>();
        Object->Log = &Log;
        Object->Label = Label;
        Object->SetCanReceiveFocus(bFocusable);
        QVPlaceObject(Object, X, Y, W, H);
        EXPECT_TRUE(Parent->AddScreenObject(Object, 0));
        return Object;
    }

    static FModifierKeysState Mods(bool bCtrl, bool bAlt, bool bShift, bool bRightSide = false)
    {
        return FModifierKeysState(bShift && !bRightSide, bShift && bRightSide, bCtrl && !bRightSide, bCtrl && bRightSide,
                                  bAlt && !bRightSide, bAlt && bRightSide, false, false, false);
    }

    bool KeyDown(const FKey& Key, const FModifierKeysState& Modifiers = FModifierKeysState())
    {
        return FSlateApplication::Get().ProcessKeyDownEvent(FKeyEvent(Key, Modifiers, 0, false, 0, 0));
    }
    bool KeyUp(const FKey& Key, const FModifierKeysState& Modifiers = FModifierKeysState())
    {
        return FSlateApplication::Get().ProcessKeyUpEvent(FKeyEvent(Key, Modifiers, 0, false, 0, 0));
    }
    bool Char(TCHAR Character)
    {
        return FSlateApplication::Get().ProcessKeyCharEvent(FCharacterEvent(Character, FModifierKeysState(), 0, false));
    }

    static FPointerEvent Mouse(const FVector2D& Position, const FKey& Button = EKeys::LeftMouseButton, float Wheel = 0.0f)
    {
        return FPointerEvent(0, Position, Position, TSet<FKey>(), Button, Wheel, FModifierKeysState());
    }
    bool MoveTo(double X, double Y) { return FSlateApplication::Get().ProcessMouseMoveEvent(Mouse(FVector2D(X, Y), FKey())); }
    bool Press(double X, double Y)
    {
        MoveTo(X, Y);
        return FSlateApplication::Get().ProcessMouseButtonDownEvent(Mouse(FVector2D(X, Y)));
    }
    bool Release(double X, double Y)
    {
        MoveTo(X, Y);
        return FSlateApplication::Get().ProcessMouseButtonUpEvent(Mouse(FVector2D(X, Y)));
    }

    TArray<FString> EventsWith(const FString& Hook) const { return Log.EventsWith(Hook); }

    static TArray<FString> ScreenMessages()
    {
        TArray<FString> Texts;
        for (const FScreenMessageString& Message : GEngine->GetOnScreenDebugMessages())
        {
            Texts.Add(Message.ScreenMessage);
        }
        return Texts;
    }

    UQVInputTestWidget* Widget = nullptr;
    UQVTestRootScreen* Screen = nullptr;
    TSharedPtr<FQVScreenWorker> Worker;
    FQVScreenObjectLog Log;
};
