/*
 * Starts a real engine loop for each test, failing at once if PreInit or Init returns nonzero,
 * clears leftover on-screen messages, and exits the loop afterwards.
 */
#include "QVEngineFixture.h"

#include "Engine/Engine.h"

void FQVEngineFixture::SetUp()
{
    ASSERT_EQ(Loop.PreInit(), 0);
    ASSERT_EQ(Loop.Init(), 0);
    GEngine->ClearOnScreenDebugMessages();
}

void FQVEngineFixture::TearDown()
{
    Loop.Exit();
}

TArray<FString> FQVEngineFixture::ScreenMessageTexts()
{
    TArray<FString> Texts;
    for (const FScreenMessageString& Message : GEngine->GetOnScreenDebugMessages())
    {
        Texts.Add(Message.ScreenMessage);
    }
    return Texts;
}
