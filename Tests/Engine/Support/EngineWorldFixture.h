#pragma once

// A game world for each test, destroyed and collected afterwards (a test that destroys the world
// itself sets World to null).

#include "Engine/World.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

class FEngineWorldFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        World = UWorld::CreateWorld(EWorldType::Game, FName(TEXT("TestWorld")));
        ASSERT_NE(World, nullptr);
    }
    void TearDown() override
    {
        if (World != nullptr && !World->IsGarbage())
        {
            World->DestroyWorld();
        }
        CollectGarbage();
    }

    UWorld* World = nullptr;
};
