// Level events typed at a terminal: only the events a level script declares are called, by name,
// with their arguments parsed from the text; everything else is refused.

#include "Engine/Level.h"
#include "Engine/World.h"
#include "ScreenObjectTestFixture.h"
#include "Support/QVTestLevelScript.h"

namespace
{
// Builds a game world with a rooted widget, a root screen object initialised with that widget and
// a Terminal child, so Terminal->GetWorld() reaches the world.
class FLevelEventTest : public FQVScreenObjectTest
{
protected:
    virtual void SetUp() override
    {
        FQVScreenObjectTest::SetUp();
        World = UWorld::CreateWorld(EWorldType::Game);
        WorldWidget = CreateWidget<UQuorvinWidget>(World, UQuorvinWidget::StaticClass());
        ASSERT_NE(WorldWidget, nullptr);
        WorldWidget->AddToRoot();
        WorldRoot = Make(TEXT("WR"));
        WorldRoot->AddToRoot();
        Rooted.Add(WorldRoot);
        WorldRoot->MakeRoot();
        WorldRoot->ScreenObjectInit(WorldWidget);
        Terminal = AddChild(WorldRoot, TEXT("T"));
    }

    virtual void TearDown() override
    {
        // Unroots the widget and destroys the world before the base teardown runs.
        WorldWidget->RemoveFromRoot();
        World->DestroyWorld();
        FQVScreenObjectTest::TearDown();
    }

    // Spawns the script actor into the given level and installs it as that level's level script
    // actor.
    AQVTestLevelScript* AddScript(ULevel* Level)
    {
        FActorSpawnParameters Parameters;
        Parameters.OverrideLevel = Level;
        AQVTestLevelScript* Script = World->SpawnActor<AQVTestLevelScript>(Parameters);
        Level->LevelScriptActor = Script;
        return Script;
    }

    UWorld* World = nullptr;
    UQuorvinWidget* WorldWidget = nullptr;
    UQVRecordingScreenObject* WorldRoot = nullptr;
    UQVRecordingScreenObject* Terminal = nullptr;
};
}

TEST_F(FLevelEventTest, DeclaredEventsAreCalledWithTheirArgumentsInEveryLevel)
{
    AQVTestLevelScript* Persistent = AddScript(World->PersistentLevel);
    AQVTestLevelScript* Streamed = AddScript(World->AddLevel());
    // A third level gets no script; the call still succeeds, and both scripted levels record it.
    World->AddLevel();
    ASSERT_EQ(Terminal->GetWorld(), World);

    // The quoted text stays one argument and arrives without its quotes.
    EXPECT_TRUE(Terminal->CallLevelEvent(TEXT("OpenDoor 3 \"the player\"")));
    EXPECT_EQ(Persistent->Calls, Strings({TEXT("OpenDoor(3,the player)")}));
    EXPECT_EQ(Streamed->Calls, Strings({TEXT("OpenDoor(3,the player)")}));
}

TEST_F(FLevelEventTest, AnythingButADeclaredEventIsRefused)
{
    AQVTestLevelScript* Script = AddScript(World->PersistentLevel);
    // Refused in turn: undeclared names, a quoted event name, text where the number belongs, an
    // extra argument, and blank text.
    for (const TCHAR* Command : {TEXT("SelfDestruct"), TEXT("NoSuchEvent 1"), TEXT("\"OpenDoor\" 1 x"), TEXT("OpenDoor x y"),
                                 TEXT("OpenDoor 1 a b"), TEXT("   ")})
    {
        EXPECT_FALSE(Terminal->CallLevelEvent(Command)) << FString(Command).ToUTF8();
    }
    EXPECT_TRUE(Script->Calls.IsEmpty());
    EXPECT_FALSE(Terminal->CallLevelEvent(TEXT("")));
}

TEST_F(FLevelEventTest, WithoutAWorldOrScriptNothingIsCalled)
{
    // No script is installed in this test, and the detached object has no world; this world also
    // has no player controller.
    EXPECT_FALSE(Terminal->CallLevelEvent(TEXT("OpenDoor 1 x")));
    UQVRecordingScreenObject* Detached = Make(TEXT("D"));
    EXPECT_FALSE(Detached->CallLevelEvent(TEXT("OpenDoor 1 x")));
    EXPECT_EQ(Terminal->GetPlayerController(), nullptr);
}
