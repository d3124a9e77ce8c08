// A terminal actor's use where it is easily broken: lerps of no time, a widget, pawn or actor that
// goes away during a use, a second use on another screen of the actor, and an end during the glide in.

#include "ActorTestFixture.h"
#include "QuorvinBlueprintFunctionLibrary.h"

#include <functional>

namespace
{
class ActorUseEdgeTest : public FQVActorTest
{
protected:
    // Cases spawn actors of their own: the meshes and their material outlive the first actor.
    void SetUp() override
    {
        FQVActorTest::SetUp();
        for (UObject* Kept : {static_cast<UObject*>(AQVTestQuorvinActor::NextFrameMesh),
                              static_cast<UObject*>(AQVTestQuorvinActor::NextScreenMesh), static_cast<UObject*>(BodyMaterial)})
        {
            Kept->AddToRoot();
        }
    }

    void TearDown() override
    {
        for (UObject* Kept : {static_cast<UObject*>(AQVTestQuorvinActor::NextFrameMesh),
                              static_cast<UObject*>(AQVTestQuorvinActor::NextScreenMesh), static_cast<UObject*>(BodyMaterial)})
        {
            Kept->RemoveFromRoot();
        }
        FQVActorTest::TearDown();
    }

    /** A fresh actor in place of the test's one. */
    void Respawn()
    {
        Actor->Destroy();
        Actor = World->SpawnActor<AQVTestQuorvinActor>();
    }

    static FQuorvinActorSettings Moving()
    {
        FQuorvinActorSettings Settings;
        Settings.bMovePawnToViewScreen = true;
        return Settings;
    }

    /** The share of the way from the pawn's start to where the screen fills the viewport. */
    float PawnShareOfTheWay() const
    {
        FVector Target = PawnStart;
        FRotator Rotation(0, 180, 0);
        UQuorvinBPFL::CalcCameraLocAndRotToFillViewportWithMesh(Pawn, Actor->Screen, EQuorvinSide::Front, INDEX_NONE, Target, Rotation);
        return static_cast<float>(FVector::Dist(Pawn->GetActorLocation(), PawnStart) / FVector::Dist(Target, PawnStart));
    }

    /** A stop that stretches the screen to the viewport and fades the rest of the actor out. */
    static FQuorvinActorZoomTransform StretchAndFadeActor()
    {
        FQuorvinActorZoomTransform Stop;
        Stop.bScaleScreenToFitViewport = true;
        Stop.bLerpOpacityOfActor = true;
        Stop.ActorOpacity = 0.0f;
        return Stop;
    }

    /** The pawn, the screen mesh and the rest of the actor are as they were before the use. */
    void ExpectAllBack() const
    {
        EXPECT_NEAR(PawnShareOfTheWay(), 0.0f, 1e-4);
        EXPECT_TRUE(Pawn->GetActorRotation().Equals(FRotator(0, 180, 0), 1e-3));
        EXPECT_NEAR(UQuorvinBPFL::GetAbsoluteMeshSize(Actor->Screen, -1).Y, 100.0, 1e-3);
        EXPECT_FLOAT_EQ(BodyOpacity(), 1.0f);
    }

    float BodyOpacity() const { return Scalar(Cast<UMaterialInstanceDynamic>(Actor->Frame->GetMaterial(0)), TEXT("Opacity")); }

    /** The player has move and look input and the game-only input mode. */
    ::testing::AssertionResult InputGivenBack() const
    {
        if (Player->IsMoveInputIgnored() || Player->IsLookInputIgnored())
        {
            return ::testing::AssertionFailure() << "move or look input still ignored";
        }
        if (Viewport->GetMouseCaptureMode() != EMouseCaptureMode::CapturePermanently_IncludingInitialMouseDown)
        {
            return ::testing::AssertionFailure() << "the input mode was not given back";
        }
        return ::testing::AssertionSuccess();
    }
};

struct FZeroTimeCase
{
    const char* Name;
    bool bMovePawn;
    std::function<void(FQuorvinActorZoomTransform&)> Setup;
    std::function<float()> Probe;
    float InUse;
    float AfterEnd;
};

// A lerp of no time puts its quantity at the target at once, at the use and at its end.
TEST_F(ActorUseEdgeTest, ALerpOfNoTimePutsEachQuantityAtItsTargetAtOnce)
{
    const auto Material = [this](const TCHAR* Name) { return Scalar(Actor->MaterialOf(Actor->GetQuorvinWidget()), Name); };
    const FZeroTimeCase Cases[] = {
        {"brightness", false, [](FQuorvinActorZoomTransform& Z) { Z.ScreenBrightness = 0.5f; Z.ScreenBrightnessLerpTime = 0.0f; },
         [&]() { return Material(TEXT("Brightness")); }, 0.5f, 1.0f},
        {"opacity", false, [](FQuorvinActorZoomTransform& Z) { Z.ScreenOpacity = 0.2f; Z.ScreenOpacityLerpTime = 0.0f; },
         [&]() { return Material(TEXT("Opacity")); }, 0.2f, 1.0f},
        {"pawn", true, [](FQuorvinActorZoomTransform& Z) { Z.PawnLerpTime = 0.0f; },
         [this]() { return PawnShareOfTheWay(); }, 1.0f, 0.0f},
        {"screen", true, [](FQuorvinActorZoomTransform& Z) { Z.PawnLerpTime = 0.0f; Z.bScaleScreenToFitViewport = true; },
         [this]() { return static_cast<float>(UQuorvinBPFL::GetAbsoluteMeshSize(Actor->Screen, -1).Y); }, 177.78f,
         100.0f},
        {"actor", true, [](FQuorvinActorZoomTransform& Z) { Z.PawnLerpTime = 0.0f; Z.bLerpOpacityOfActor = true; Z.ActorOpacity = 0.0f; },
         [this]() { return BodyOpacity(); }, 0.0f, 1.0f},
        {"overlay", true,
         [](FQuorvinActorZoomTransform& Z) { Z.PawnLerpTime = 0.0f; Z.bFadeToViewport = true; Z.FadeToViewportLerpTime = 0.0f; },
         [this]() { return Actor->GetOverlayOpacity(); }, 1.0f, 0.0f},
    };
    for (const FZeroTimeCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Respawn();
        FQuorvinActorSettings Settings;
        Settings.bMovePawnToViewScreen = Case.bMovePawn;
        FQuorvinActorZoomTransform Stop;
        Case.Setup(Stop);
        Settings.ZoomTransforms.Add(Stop);
        UQVActorTestWidget* Widget = AddTerminal(Settings);
        ASSERT_NE(Widget, nullptr);

        Actor->Use(Player, HitOnGlass());
        Frames(3);
        EXPECT_NEAR(Case.Probe(), Case.InUse, 0.01f) << "in use";
        Actor->EndUse();
        Frames(3);
        EXPECT_NEAR(Case.Probe(), Case.AfterEnd, 0.01f) << "after the end";
        Frames(11);
        EXPECT_EQ(Actor->NumOnEndUse, 1) << "the lerps of one second end the use";
        EXPECT_NEAR(Case.Probe(), Case.AfterEnd, 0.01f);
        // The value at which the last lerp began: the stop's, not 0.
        EXPECT_FLOAT_EQ(Actor->GetScreenBrightness(Widget), Stop.ScreenBrightness);
        EXPECT_FLOAT_EQ(Actor->GetScreenOpacity(Widget), Stop.ScreenOpacity);
    }
}

// The widget is collected while the pawn glides in, and while it glides back: the use ends
// anyway, with everything the use changed put back, and the collected widget is not touched.
TEST_F(ActorUseEdgeTest, AUseWhoseWidgetIsCollectedStillEnds)
{
    for (const bool bEnding : {false, true})
    {
        SCOPED_TRACE(bEnding ? "while ending" : "while moving in");
        Respawn();
        FQuorvinActorSettings Settings = Moving();
        Settings.ZoomTransforms.Add(StretchAndFadeActor());
        UQVActorTestWidget* Widget = AddTerminal(Settings);
        Actor->Use(Player, HitOnGlass());
        Frames(bEnding ? 12 : 4);
        if (bEnding)
        {
            Actor->EndUse();
            Frames(3);
        }
        ASSERT_GT(PawnShareOfTheWay(), 0.1f) << "the pawn is on its way";

        Widget->MarkAsGarbage();
        Frames(2);
        EXPECT_FALSE(Actor->IsInUse());
        EXPECT_EQ(Actor->NumOnEndUse, 1);
        EXPECT_EQ(Actor->GetUsingWidget(), nullptr);
        EXPECT_EQ(Actor->GetUsingPawn(), nullptr);
        EXPECT_TRUE(InputGivenBack());
        ExpectAllBack();
        EXPECT_FALSE(Actor->IsOverlayInViewport());

        // Nothing is left running: a later end and later frames change nothing.
        Actor->EndUse();
        Frames(2);
        EXPECT_EQ(Actor->NumOnEndUse, 1);
    }
}

// A second use on another screen of the actor: the screen left goes back to its resting look, and
// the end gives back the input the player had before the first use.
TEST_F(ActorUseEdgeTest, ASecondUseOnAnotherScreenLeavesTheFirstAsItWasBefore)
{
    FQuorvinActorSettings Dimmed = Moving();
    FQuorvinActorZoomTransform Stop;
    Stop.ScreenBrightness = 0.5f;
    Stop.ScreenOpacity = 0.2f;
    Dimmed.ZoomTransforms.Add(Stop);
    UQuorvinWidget* Glass = AddTerminal(Dimmed);
    UQuorvinWidget* Bezel = Actor->AddTerminalToMesh_SlotName(Actor->Screen, TEXT("Bezel"), Moving());
    SetValidMetrics(Cast<UQVActorTestWidget>(Bezel));
    Actor->Use(Player, HitOnGlass());
    Frames(5);
    ASSERT_LT(Scalar(Actor->MaterialOf(Glass), TEXT("Brightness")), 0.9f) << "the first screen dims";
    FHitResult OnBezel = HitOnGlass();
    OnBezel.FaceIndex = 0;
    Actor->Use(Player, OnBezel);
    ASSERT_EQ(Actor->GetUsingWidget(), Bezel);
    Frames(2);
    EXPECT_FLOAT_EQ(Scalar(Actor->MaterialOf(Glass), TEXT("Brightness")), 1.0f);
    EXPECT_FLOAT_EQ(Scalar(Actor->MaterialOf(Glass), TEXT("Opacity")), 1.0f);
    EXPECT_FLOAT_EQ(Actor->GetScreenBrightness(Glass), 1.0f);

    Actor->EndUse();
    EXPECT_FALSE(Glass->HasKeyboardFocus()) << "the first screen got the focus back";
    Frames(12);
    EXPECT_EQ(Actor->NumOnEndUse, 1);
    EXPECT_TRUE(InputGivenBack());

    // Used again, the first screen dims from its resting look.
    Actor->Use(Player, HitOnGlass());
    Frames(5);
    EXPECT_NEAR(Scalar(Actor->MaterialOf(Glass), TEXT("Brightness")), 0.75f, 1e-4);
}

TEST_F(ActorUseEdgeTest, ThePlayerGetsTheInputBackWhenThePawnOrTheActorGoesAway)
{
    AddTerminal(Moving());
    Actor->Use(Player, HitOnGlass());
    Frames(3);
    Respawn();
    Frames(2);
    EXPECT_TRUE(InputGivenBack()) << "the actor went away";

    AddTerminal(Moving());
    Actor->Use(Player, HitOnGlass());
    Frames(3);
    Pawn->Destroy();
    Actor->EndUse();
    Frames(12);
    EXPECT_EQ(Actor->NumOnEndUse, 1);
    EXPECT_TRUE(InputGivenBack()) << "the pawn went away";
}

// Another player takes over the terminal in use: the first player gets the move and look input
// back at once, the second at the end of the use.
TEST_F(ActorUseEdgeTest, AUseTakenOverByAnotherPlayerGivesTheFirstItsInputBack)
{
    AddTerminal(Moving());
    APlayerController* Second = World->SpawnActor<APlayerController>();
    APawn* SecondPawn = World->SpawnActor<APawn>();
    SecondPawn->SetRootComponent(NewObject<USceneComponent>(SecondPawn));
    SecondPawn->SetActorLocationAndRotation(PawnStart + FVector(0, 20, 0), FRotator(0, 180, 0));
    Second->Possess(SecondPawn);
    Actor->Use(Player, HitOnGlass());
    Frames(3);
    Actor->Use(Second, HitOnGlass());
    ASSERT_EQ(Actor->GetUsingPawn(), SecondPawn);
    EXPECT_FALSE(Player->IsMoveInputIgnored() || Player->IsLookInputIgnored());
    EXPECT_TRUE(Second->IsMoveInputIgnored() && Second->IsLookInputIgnored());
    Actor->EndUse();
    Frames(12);
    EXPECT_EQ(Actor->NumOnEndUse, 1);
    EXPECT_FALSE(Second->IsMoveInputIgnored() || Second->IsLookInputIgnored());
    EXPECT_FALSE(Player->IsMoveInputIgnored() || Player->IsLookInputIgnored());
}

// Zooming between two stops that both show the overlay, with other fade times (one of none): the
// overlay stays shown.
TEST_F(ActorUseEdgeTest, AZoomToAnotherFadeTimeKeepsTheOverlayShown)
{
    for (const float FirstFadeTime : {0.5f, 0.0f})
    {
        SCOPED_TRACE(FirstFadeTime);
        Respawn();
        FQuorvinActorSettings Settings = Moving();
        FQuorvinActorZoomTransform Stop;
        Stop.bFadeToViewport = true;
        Stop.FadeToViewportLerpTime = FirstFadeTime;
        Settings.ZoomTransforms = {Stop, Stop};
        Settings.ZoomTransforms[1].FadeToViewportLerpTime = 1.0f;
        AddTerminal(Settings);
        Actor->Use(Player, HitOnGlass());
        Frames(17);
        ASSERT_FLOAT_EQ(Actor->GetOverlayOpacity(), 1.0f);
        ASSERT_TRUE(Actor->Zoom(Player, true));
        for (int32 Frame = 0; Frame < 3; ++Frame)
        {
            Frames(1);
            EXPECT_FLOAT_EQ(Actor->GetOverlayOpacity(), 1.0f) << "frame " << Frame;
        }
    }
}

// An end of use (or a zoom, then an end) while the pawn still glides in and the screen stretches:
// everything goes back from where it is.
TEST_F(ActorUseEdgeTest, AnEndDuringTheGlideInPutsEverythingBack)
{
    for (const bool bZoomFirst : {false, true})
    {
        SCOPED_TRACE(bZoomFirst ? "zoom, then end" : "end");
        Respawn();
        FQuorvinActorSettings Settings = Moving();
        Settings.ZoomTransforms = {StretchAndFadeActor(), StretchAndFadeActor()};
        Settings.ZoomTransforms[1].Loc = FVector(-50, 0, 0);
        AddTerminal(Settings);
        Actor->Use(Player, HitOnGlass());
        Frames(3);
        if (bZoomFirst)
        {
            ASSERT_TRUE(Actor->Zoom(Player, true));
            Frames(2);
        }
        Actor->EndUse();
        Frames(1);
        EXPECT_GT(PawnShareOfTheWay(), 0.05f) << "the pawn turns back from where it was";
        Frames(12);
        EXPECT_EQ(Actor->NumOnEndUse, 1);
        ExpectAllBack();
        EXPECT_TRUE(InputGivenBack());
    }
}
} // namespace
