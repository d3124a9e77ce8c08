#pragma once

// A running engine loop with a game world shown by the engine's game viewport (1920 x 1080 unless
// the test sets another size).

#include "Engine/Engine.h"
#include "Engine/GameViewportClient.h"
#include "Engine/World.h"
#include "Support/QVEngineFixture.h"

class FQVWorldViewportTest : public FQVEngineFixture
{
protected:
    void SetUp() override
    {
        FQVEngineFixture::SetUp();
        World = UWorld::CreateWorld(EWorldType::Game);
        Viewport = NewObject<UGameViewportClient>(GEngine);
        Viewport->Init(World);
        Viewport->SetViewportSize(FIntPoint(1920, 1080));
        GEngine->GameViewport = Viewport;
    }
    void TearDown() override
    {
        GEngine->GameViewport = nullptr;
        World->DestroyWorld();
        FQVEngineFixture::TearDown();
    }

    UWorld* World = nullptr;
    UGameViewportClient* Viewport = nullptr;
};
