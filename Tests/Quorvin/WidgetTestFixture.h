#pragma once

// A terminal widget in a game world with a running engine loop. Its root screen is the test root
// screen, whose worker only runs when a frame steps it, and its themes table is the root-screen
// tests' table. Frame() is one host frame: the engine's frame, then the widget's tick, then one
// worker iteration.

#include "Engine/World.h"
#include "RenderingThread.h"
#include "RootScreenTestFixture.h"
#include "Support/QVEngineFixture.h"
#include "Support/QVTestTerminalWidget.h"

class FQVWidgetTest : public FQVEngineFixture
{
protected:
    void SetUp() override
    {
        FQVEngineFixture::SetUp();
        World = UWorld::CreateWorld(EWorldType::Game);
        Widget = MakeWidget();
    }

    void TearDown() override
    {
        FlushRenderingCommands();
        for (UQVTestTerminalWidget* Made : Widgets)
        {
            if (UQuorvinScreen* Screen = Made->GetRootScreen())
            {
                Screen->ReleaseResources(true);
            }
            Made->RemoveFromRoot();
        }
        World->DestroyWorld();
        FQVEngineFixture::TearDown();
    }

    /** A widget of the test class in the world, with no start-up applets. */
    UQVTestTerminalWidget* MakeWidget()
    {
        UQVTestTerminalWidget* Made = NewObject<UQVTestTerminalWidget>(World);
        Made->AddToRoot();
        Made->TermThemesDataTable = QVRootScreenTest::MakeThemesTable();
        Made->SetScreenClass(UQVTestRootScreen::StaticClass());
        Made->SetStartupAppList({});
        Widgets.Add(Made);
        return Made;
    }

    /** The next engine frame, then the widget's tick and a worker iteration. */
    void Frame(float DeltaTime = 1.0f / 60.0f)
    {
        Loop.Tick(DeltaTime);
        Widget->TermTick(DeltaTime);
        StepWorker();
    }

    /**
     * Frames until the widget's start-up applets opened, which they do once the terminal has its
     * size (the host's size, then the worker's font); false when they still wait after a few.
     */
    bool FramesUntilStartupAppsOpen()
    {
        if (!Widget->IsInitialized())
        {
            Frame();
        }
        for (int32 Step = 0; Step < 8 && Widget->AreStartupAppsWaiting(); ++Step)
        {
            Frame();
        }
        return !Widget->AreStartupAppsWaiting();
    }

    void StepWorker()
    {
        if (UQuorvinScreen* Screen = Widget->GetRootScreen())
        {
            if (TSharedPtr<FQVScreenWorker> Worker = Screen->GetWorker())
            {
                Worker->Step();
            }
        }
    }

    UWorld* World = nullptr;
    UQVTestTerminalWidget* Widget = nullptr;
    TArray<UQVTestTerminalWidget*> Widgets;
};
