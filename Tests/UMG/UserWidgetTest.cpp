/*
 * Checks on a bare game world that CreateWidget gives a widget its world and owning player,
 * whether created from a world or a player controller and with a given name. It also checks that
 * hosts reach NativeTick through the base class, and that CreateWidget returns null and logs once
 * for each missing owner or unusable class.
 */
#include "Support/TestUserWidget.h"

#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "Logging/LogCapture.h"

#include "UMGTestFixture.h"

#include <gtest/gtest.h>

namespace
{
// A named fixture over the bare world, so each of these tests gets a fresh world.
class UserWidgetTest : public UMGWorldTest
{
};
} // namespace

TEST_F(UserWidgetTest, WidgetsKnowTheirWorldAndOwningPlayer)
{
    UQvTestUserWidget* Unowned = CreateWidget<UQvTestUserWidget>(World);
    ASSERT_NE(Unowned, nullptr);
    EXPECT_EQ(Unowned->GetWorld(), World);
    EXPECT_EQ(Unowned->GetOwningPlayer(), nullptr) << "a world without players";

    APlayerController* Player = World->SpawnActor<APlayerController>();
    // Created from the world after the player spawned, so it picks up that player as its owner.
    UQvTestUserWidget* FromWorld = CreateWidget<UQvTestUserWidget>(World);
    ASSERT_NE(FromWorld, nullptr);
    EXPECT_EQ(FromWorld->GetOwningPlayer(), Player);

    UUserWidget* FromPlayer = CreateWidget(Player, UQvTestUserWidget::StaticClass(), FName(TEXT("Terminal")));
    ASSERT_NE(FromPlayer, nullptr);
    EXPECT_EQ(FromPlayer->GetFName(), FName(TEXT("Terminal")));
    EXPECT_EQ(FromPlayer->GetOwningPlayer(), Player);
    EXPECT_EQ(FromPlayer->GetWorld(), World);

    // Hosts tick widgets through the virtual.
    UUserWidget* AsBase = FromWorld;
    // Called through the base pointer to show that the override runs; this widget ignores the
    // geometry.
    AsBase->NativeTick(FGeometry(FVector2D(8.0, 8.0), FVector2D(0.0, 0.0), 1.0f), 0.25f);
    EXPECT_EQ(FromWorld->TickedTime, 0.25f);

    // A widget made outside a world has none.
    EXPECT_EQ(NewObject<UQvTestUserWidget>()->GetWorld(), nullptr);
}

TEST_F(UserWidgetTest, CreateWidgetRefusesMissingOwnersAndBadClasses)
{
    FLogCapture Capture;
    EXPECT_EQ(CreateWidget(static_cast<UWorld*>(nullptr), UQvTestUserWidget::StaticClass()), nullptr);
    EXPECT_EQ(CreateWidget(static_cast<APlayerController*>(nullptr), UQvTestUserWidget::StaticClass()), nullptr);
    EXPECT_EQ(CreateWidget(World, UUserWidget::StaticClass()), nullptr) << "abstract";
    // A class that is not a user widget at all.
    EXPECT_EQ(CreateWidget(World, AActor::StaticClass()), nullptr);
    EXPECT_EQ(CreateWidget(World, nullptr), nullptr);
    // Five refused calls produce five log entries, one for each failure.
    EXPECT_EQ(Capture.Count(TEXT("CreateWidget:")), 5);
}
