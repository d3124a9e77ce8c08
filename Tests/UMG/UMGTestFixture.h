#pragma once

// UMGWorldTest: a bare game world, destroyed and collected after each test.
// UMGViewportTest: an engine with a game viewport shown in a 200 x 100 window, and a game world with one player.

#include "Engine/Engine.h"
#include "Engine/GameViewportClient.h"
#include "Engine/World.h"
#include "EngineLoop.h"
#include "Framework/Application/SlateApplication.h"
#include "GameFramework/PlayerController.h"
#include "Slate/SGameViewport.h"

#include <gtest/gtest.h>

class UMGWorldTest : public ::testing::Test
{
protected:
    void SetUp() override { World = UWorld::CreateWorld(EWorldType::Game); }
    void TearDown() override
    {
        World->DestroyWorld();
        CollectGarbage();
    }

    UWorld* World = nullptr;
};

class UMGViewportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(Loop.PreInit(), 0);
        ASSERT_EQ(Loop.Init(), 0);
        FSlateApplication::Create();
        World = UWorld::CreateWorld(EWorldType::Game);
        ViewportClient = NewObject<UGameViewportClient>(GEngine);
        ViewportClient->Init(World);
        GEngine->GameViewport = ViewportClient;
        Player = World->SpawnActor<APlayerController>();
        Viewport = MakeShared<SGameViewport>();
        Viewport->Construct(SGameViewport::FArguments(), ViewportClient);
        Window = SNew(SWindow).ClientSize(FVector2D(200.0, 100.0));
        Window->SetContent(Viewport.ToSharedRef());
        FSlateApplication::Get().AddWindow(Window.ToSharedRef());
        FSlateApplication::Get().RegisterGameViewport(Viewport.ToSharedRef());
    }

    void TearDown() override
    {
        ViewportClient->RemoveAllViewportWidgets();
        Window = nullptr;
        Viewport = nullptr;
        FSlateApplication::Shutdown();
        GEngine->GameViewport = nullptr;
        World->DestroyWorld();
        Loop.Exit();
    }

    /** One host frame: Slate tick, then the engine's (tasks, garbage collection). */
    void Frame(float DeltaTime = 1.0f / 60.0f)
    {
        FSlateApplication::Get().Tick(DeltaTime);
        Loop.Tick(DeltaTime);
    }

    FEngineLoop Loop;
    UGameViewportClient* ViewportClient = nullptr;
    UWorld* World = nullptr;
    APlayerController* Player = nullptr;
    TSharedPtr<SGameViewport> Viewport;
    TSharedPtr<SWindow> Window;
};
