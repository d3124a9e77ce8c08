// A terminal actor's use where it is easily broken: lerps of no time, a widget, pawn or actor that
// goes away during a use, a second use on another screen of the actor, an end during the glide in,
// and screen meshes at hostile scales.

#include "ActorTestFixture.h"
#include "QuorvinBlueprintFunctionLibrary.h"

#include <limits>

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

// A stop whose lerps take no time leaves "Brightness", "Opacity" and the pawn as they were; the
// getters, and the next lerp's start, read those unchanged values rather than 0.
TEST_F(ActorUseEdgeTest, ALerpOfNoTimeLeavesItsParameterAndTheNextLerpStartsFromIt)
{
    struct FScreenParameter
    {
        const TCHAR* Name;
        const char* Label;
        float Resting;  // set before the use: neither the default 1 nor 0
        float Midway;   // half a second into the next stop's lerp from Resting
        float (AQuorvinActor::*Get)(UQuorvinWidget*) const;
    };
    const FScreenParameter Parameters[] = {
        {TEXT("Brightness"), "brightness", 0.8f, 0.55f, &AQuorvinActor::GetScreenBrightness},
        {TEXT("Opacity"), "opacity", 0.6f, 0.5f, &AQuorvinActor::GetScreenOpacity},
    };
    FQuorvinActorSettings Settings = Moving();
    FQuorvinActorZoomTransform NoTime;
    NoTime.ScreenBrightness = 0.5f;
    NoTime.ScreenBrightnessLerpTime = 0.0f;
    NoTime.ScreenOpacity = 0.2f;
    NoTime.ScreenOpacityLerpTime = 0.0f;
    NoTime.PawnLerpTime = 0.0f;
    FQuorvinActorZoomTransform Next;  // one-second lerps
    Next.ScreenBrightness = 0.3f;
    Next.ScreenOpacity = 0.4f;
    Settings.ZoomTransforms = {NoTime, Next};
    UQVActorTestWidget* Widget = AddTerminal(Settings);
    UMaterialInstanceDynamic* Material = Actor->MaterialOf(Widget);
    Actor->SetScreenBrightness(Widget, Parameters[0].Resting);
    Actor->SetScreenOpacity(Widget, Parameters[1].Resting);
    const auto ExpectUnchanged = [&](const char* When)
    {
        for (const FScreenParameter& Parameter : Parameters)
        {
            EXPECT_FLOAT_EQ(Scalar(Material, Parameter.Name), Parameter.Resting) << When << ", " << Parameter.Label << ": not set";
            EXPECT_FLOAT_EQ((Actor->*Parameter.Get)(Widget), Parameter.Resting) << When << ", " << Parameter.Label << ": the getter";
        }
    };

    Actor->Use(Player, HitOnGlass());
    Frames(3);
    ExpectUnchanged("in use");
    EXPECT_NEAR(PawnShareOfTheWay(), 0.0f, 1e-4) << "a pawn lerp of no time moves nothing";
    EXPECT_TRUE(Pawn->GetActorRotation().Equals(FRotator(0, 180, 0), 1e-3));

    // The end at a stop of no time is done at once and sets nothing either.
    Actor->EndUse();
    Frames(2);
    EXPECT_EQ(Actor->NumOnEndUse, 1);
    ExpectUnchanged("after the end");

    // Used again, the next stop's lerps run from the unchanged values.
    Actor->Use(Player, HitOnGlass());
    Frames(1);
    ExpectUnchanged("used again");
    ASSERT_TRUE(Actor->Zoom(Player, true));
    Frames(5);
    for (const FScreenParameter& Parameter : Parameters)
    {
        EXPECT_NEAR(Scalar(Material, Parameter.Name), Parameter.Midway, 1e-4) << Parameter.Label << " halfway to the next stop";
        EXPECT_FLOAT_EQ((Actor->*Parameter.Get)(Widget), Parameter.Resting) << Parameter.Label << ": the lerp began there";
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

namespace
{
// A screen mesh scaled to nothing, to no number, mirrored or beyond any sensible size: the use
// still runs to its end and the pawn, never sent to a place that is not a number, ends where it
// started.
TEST_F(ActorUseEdgeTest, HostileScreenScalesStillReturnThePawnToItsStart)
{
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    const FVector Scales[] = {FVector(1, 0, 0), FVector(1, NaN, 1), FVector(1, -1, 1), FVector(1, 1e30, 1e30), FVector(1e-30, 1e-30, 1e-30)};
    FQuorvinActorSettings Settings = Moving();
    FQuorvinActorZoomTransform Stop = StretchAndFadeActor();
    Stop.bFadeToViewport = true;
    Settings.ZoomTransforms.Add(Stop);
    for (const FVector& Scale : Scales)
    {
        SCOPED_TRACE(Scale.ToString().ToUTF8());
        Respawn();
        ASSERT_NE(AddTerminal(Settings), nullptr);
        Pawn->SetActorLocationAndRotation(PawnStart, FRotator(0, 180, 0));
        const FHitResult Hit = HitOnGlass();
        Actor->Screen->SetWorldScale3D(Scale);
        Actor->Use(Player, Hit);
        Frames(20);
        EXPECT_FALSE(Pawn->GetActorLocation().ContainsNaN());
        Actor->EndUse();
        Frames(40);
        EXPECT_EQ(Actor->NumOnEndUse, 1);
        EXPECT_TRUE(Pawn->GetActorLocation().Equals(PawnStart, 1e-3)) << Pawn->GetActorLocation().ToString().ToUTF8();
        // Scales are kept at least 0.0001 across (a flat screen ends that thin), but keep their sign.
        EXPECT_TRUE(Actor->Screen->GetComponentScale().Equals(Scale, 1e-4) || Scale.ContainsNaN())
            << Actor->Screen->GetComponentScale().ToString().ToUTF8();
    }
}
} // namespace
