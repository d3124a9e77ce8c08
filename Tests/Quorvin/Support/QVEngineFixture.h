#pragma once

// A running engine loop for tests that need GEngine's on-screen messages or real frames.

#include "CoreMinimal.h"
#include "EngineLoop.h"

#include <gtest/gtest.h>

class FQVEngineFixture : public ::testing::Test
{
protected:
    virtual void SetUp() override;
    virtual void TearDown() override;

    /** The texts of the engine's on-screen messages, in display order. */
    static TArray<FString> ScreenMessageTexts();

    FEngineLoop Loop;
};
