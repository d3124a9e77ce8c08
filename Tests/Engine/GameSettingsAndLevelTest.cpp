// The game user settings' vertical sync and the "open <level>" console command, run through a
// player controller as game code runs them.

#include "Engine/Engine.h"
#include "Engine/World.h"
#include "EngineLoop.h"
#include "GameFramework/GameUserSettings.h"
#include "GameFramework/PlayerController.h"
#include "HAL/IConsoleManager.h"
#include "Logging/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
// Gives each test an initialised engine loop, a game world and a player controller spawned in that
// world; TearDown removes them in reverse order.
class GameSettingsAndLevelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(Loop.PreInit(), 0);
        ASSERT_EQ(Loop.Init(), 0);
        World = UWorld::CreateWorld(EWorldType::Game);
        Player = World->SpawnActor<APlayerController>();
        ASSERT_NE(Player, nullptr);
    }
    void TearDown() override
    {
        // r.VSync is global and outlives the loop, so it is set back to 0 to make later tests
        // start with vsync off.
        VSyncVariable()->Set(0);
        World->DestroyWorld();
        Loop.Exit();
    }
    static IConsoleVariable* VSyncVariable() { return IConsoleManager::Get().FindConsoleVariable(TEXT("r.VSync")); }

    FEngineLoop Loop;
    UWorld* World = nullptr;
    APlayerController* Player = nullptr;
};
} // namespace

TEST_F(GameSettingsAndLevelTest, VerticalSyncTakesEffectOnlyWhenApplied)
{
    // Set before the settings object is first fetched, so the settings read vsync on from the
    // running engine.
    VSyncVariable()->Set(1);
    UGameUserSettings* Settings = UGameUserSettings::GetGameUserSettings();
    ASSERT_NE(Settings, nullptr);
    EXPECT_EQ(Settings, UGameUserSettings::GetGameUserSettings()) << "one settings object per engine";
    EXPECT_TRUE(Settings->IsVSyncEnabled()) << "loaded from the running engine";

    Settings->SetVSyncEnabled(false);
    // SetVSyncEnabled only records the choice; ApplySettings writes it into r.VSync, and the
    // loop's own flag picks it up only on the next Tick.
    EXPECT_EQ(VSyncVariable()->GetInt(), 1) << "a setting alone changes nothing";
    Settings->ApplySettings(false);
    EXPECT_EQ(VSyncVariable()->GetInt(), 0);
    Loop.Tick();
    EXPECT_FALSE(Loop.IsVSyncEnabled()) << "the engine loop's frames follow the applied setting";

    Settings->SetVSyncEnabled(true);
    Settings->ApplySettings(false);
    Loop.Tick();
    EXPECT_TRUE(Loop.IsVSyncEnabled());
}

TEST_F(GameSettingsAndLevelTest, OpenRenamesTheWorldsLevelAndLogsIt)
{
    FLogCapture Capture;
    // On success, open returns an empty reply, renames the world's map and logs both the command
    // and the new level name.
    EXPECT_EQ(Player->ConsoleCommand(TEXT("open Quorvin_1702Monitor"), true), FString());
    EXPECT_EQ(World->GetMapName(), FString(TEXT("Quorvin_1702Monitor")));
    EXPECT_TRUE(Capture.Contains(TEXT("Cmd: open Quorvin_1702Monitor")));
    EXPECT_TRUE(Capture.Contains(TEXT("Level is now Quorvin_1702Monitor")));

    // Without a name, the reply carries an error and the map keeps its previous name.
    const FString Reply = Player->ConsoleCommand(TEXT("open"), true);
    EXPECT_TRUE(Reply.Contains(TEXT("no level name"))) << Reply.ToUTF8();
    EXPECT_EQ(World->GetMapName(), FString(TEXT("Quorvin_1702Monitor"))) << "a bare open changes nothing";
}
