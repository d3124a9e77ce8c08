#pragma once

// A root-screen terminal inside a running engine with a game world and a player who owns the
// widget, for applets that switch themes, run console commands or play sounds.

#include "Engine/Engine.h"
#include "Engine/World.h"
#include "EngineLoop.h"
#include "GameFramework/PlayerController.h"
#include "HAL/IConsoleManager.h"
#include "RootScreenTestFixture.h"
#include "ScreenObjects/Apps/QuorvinApp.h"

class FQVAppletTest : public FQVRootScreenTest
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(Loop.PreInit(), 0);
        ASSERT_EQ(Loop.Init(), 0);
        World = UWorld::CreateWorld(EWorldType::Game);
        Player = World->SpawnActor<APlayerController>();
        WidgetOuter = World;
        FQVRootScreenTest::SetUp();
        Widget->SetOwningPlayer(Player);
    }

    void TearDown() override
    {
        FQVRootScreenTest::TearDown();
        IConsoleManager::Get().FindConsoleVariable(TEXT("t.MaxFPS"))->Set(0.0f);
        IConsoleManager::Get().FindConsoleVariable(TEXT("r.VSync"))->Set(0);
        World->DestroyWorld();
        Loop.Exit();
    }

    /** Opens CommandLine from the widget's registry and adds the applet to the screen with focus. */
    template <typename T>
    T* OpenApp(const TCHAR* CommandLine)
    {
        UQuorvinApp* App = UQuorvinApp::Open(TWeakObjectPtr<UQuorvinWidget>(Widget), FString(CommandLine));
        EXPECT_NE(App, nullptr) << TCHAR_TO_UTF8(CommandLine);
        if (App == nullptr)
        {
            return nullptr;
        }
        EXPECT_TRUE(Screen->AddScreenObject(App, 0, true));
        return Cast<T>(App);
    }

    static FQVKeyEvent Key(const FKey& InKey, bool bCtrl = false, bool bAlt = false)
    {
        FQVKeyEvent Event;
        Event.Key = InKey;
        Event.bAnyCtrl = bCtrl;
        Event.bLeftCtrl = bCtrl;
        Event.bAnyAlt = bAlt;
        Event.bLeftAlt = bAlt;
        return Event;
    }

    FEngineLoop Loop;
    UWorld* World = nullptr;
    APlayerController* Player = nullptr;
};
