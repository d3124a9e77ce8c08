// A player using a terminal of a terminal actor over simulated frames: the pawn's glide to the
// placement where the screen fills the view and back, the shorter way round, zoom stops and the
// calls refused, the screen's brightness and opacity lerps, the overlay's fade waiting for the
// pawn, lerp times of 0, the screen stretched to the viewport, and the end of use.

#include "ActorTestFixture.h"
#include "QuorvinBlueprintFunctionLibrary.h"

namespace
{
// Each test adds a terminal to the fixture's actor and drives it with Frames(n). The expected
// values imply that each frame advances 0.1 seconds: a 1-second lerp is half done after 5 frames
// and complete after 10.
class ActorUseTest : public FQVActorTest
{
protected:
    /** Where the pawn sees the screen fill the viewport (no offsets). */
    void FillPlacement(FVector& OutLocation, FRotator& OutRotation) const
    {
        // The outputs are seeded with the pawn's start and a yaw of 180 first. If the library call
        // returns without writing, the test then still has a defined placement, because the
        // library leaves its outputs untouched on missing inputs.
        OutLocation = PawnStart;
        OutRotation = FRotator(0, 180, 0);
        UQuorvinBPFL::CalcCameraLocAndRotToFillViewportWithMesh(Pawn, Actor->Screen, EQuorvinSide::Front, INDEX_NONE, OutLocation,
                                                                OutRotation);
    }

    // Only bMovePawnToViewScreen is set, so the zoom stops and lerp times keep their defaults.
    // With these settings the glide is half done after 5 frames and finished by frame 11.
    static FQuorvinActorSettings Moving()
    {
        FQuorvinActorSettings Settings;
        Settings.bMovePawnToViewScreen = true;
        return Settings;
    }

    // The check compares per component within 1e-2 units, and on failure it prints both vectors so
    // a mismatch shows where the pawn actually is.
    static ::testing::AssertionResult Near(const FVector& Actual, const FVector& Expected)
    {
        if (Actual.Equals(Expected, 1e-2))
        {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << Actual.ToString().ToUTF8() << " != " << Expected.ToString().ToUTF8();
    }
};

TEST_F(ActorUseTest, UseGlidesThePawnToTheScreenAndEndUseBringsItBack)
{
    AddTerminal(Moving());
    FVector Target;
    FRotator TargetRotation;
    FillPlacement(Target, TargetRotation);
    // If the fill placement lay on or near the start, the halfway and arrival checks below would
    // pass even without any glide.
    ASSERT_GT(FVector::Dist(Target, PawnStart), 100.0) << "the placement lies elsewhere";

    Actor->Use(Player, HitOnGlass());
    EXPECT_TRUE(Actor->IsInUse());
    EXPECT_EQ(Actor->NumOnUse, 1);
    EXPECT_EQ(Actor->GetUsingPawn(), Pawn);
    EXPECT_EQ(Actor->GetUsingPlayerController(), Player);
    EXPECT_TRUE(Player->IsMoveInputIgnored() && Player->IsLookInputIgnored());
    EXPECT_EQ(Viewport->GetMouseCaptureMode(), EMouseCaptureMode::CaptureDuringMouseDown) << "game-and-UI input";
    EXPECT_TRUE(Actor->IsOverlayInViewport());
    EXPECT_FLOAT_EQ(Actor->GetOverlayOpacity(), 0.0f);

    Frames(5);
    // After 5 of the 10 frames, a linear lerp puts the pawn at start + 0.5 × (target − start).
    EXPECT_TRUE(Near(Pawn->GetActorLocation(), PawnStart + (Target - PawnStart) * 0.5));
    Frames(6);
    EXPECT_TRUE(Near(Pawn->GetActorLocation(), Target));
    EXPECT_TRUE(Pawn->GetActorRotation().Equals(TargetRotation, 1e-3));
    EXPECT_TRUE(Player->GetControlRotation().Equals(TargetRotation, 1e-3));

    // Settled, the pawn follows the screen.
    Actor->SetActorLocation(FVector(0, 30, 0));
    // Once the pawn has arrived, one frame is enough for it to follow the screen by the same 30
    // units along Y.
    Frames(1);
    EXPECT_TRUE(Near(Pawn->GetActorLocation(), Target + FVector(0, 30, 0)));
    // The actor goes back to the origin before EndUse, so the return trip is measured from the
    // original target.
    Actor->SetActorLocation(FVector::ZeroVector);
    Frames(1);

    Actor->EndUse();
    EXPECT_TRUE(Actor->IsEnding());
    // The mouse capture returns to permanent capture as soon as EndUse is called, before the pawn
    // has moved back.
    EXPECT_EQ(Viewport->GetMouseCaptureMode(), EMouseCaptureMode::CapturePermanently_IncludingInitialMouseDown) << "focus given back";
    Frames(5);
    EXPECT_TRUE(Near(Pawn->GetActorLocation(), Target + (PawnStart - Target) * 0.5));
    // OnEndUse has not fired halfway through the return; the check at frame 11 shows it fires only
    // when the pawn is back.
    EXPECT_EQ(Actor->NumOnEndUse, 0);
    Frames(6);
    EXPECT_TRUE(Near(Pawn->GetActorLocation(), PawnStart));
    EXPECT_TRUE(Pawn->GetActorRotation().Equals(FRotator(0, 180, 0), 1e-3));
    EXPECT_EQ(Actor->NumOnEndUse, 1);
    EXPECT_FALSE(Actor->IsInUse());
    EXPECT_FALSE(Player->IsMoveInputIgnored() || Player->IsLookInputIgnored());
    EXPECT_FALSE(Actor->IsOverlayInViewport());
    EXPECT_EQ(Actor->GetUsingPawn(), nullptr);
    EXPECT_EQ(Actor->GetUsingPlayerController(), nullptr);
    EXPECT_EQ(Actor->GetUsingWidget(), nullptr);
}

TEST_F(ActorUseTest, TheTurnTakesTheShorterWayRound)
{
    AddTerminal(Moving());
    FVector Target;
    FRotator TargetRotation;
    FillPlacement(Target, TargetRotation);
    // This pins the target yaw at 180, which is what the shorter-turn arithmetic below relies on.
    ASSERT_NEAR(FRotator::NormalizeAxis(TargetRotation.Yaw), 180.0, 1e-3);
    Pawn->SetActorRotation(FRotator(0, -170, 0));
    Player->SetControlRotation(FRotator(0, -170, 0));
    Actor->Use(Player, HitOnGlass());
    // Half of the 10-degree turn from −170 through −180 gives −175 after 5 frames.
    Frames(5);
    // -170 to 180 is 10 degrees one way and 350 the other.
    EXPECT_NEAR(FRotator::NormalizeAxis(Pawn->GetActorRotation().Yaw), -175.0, 0.05);
    EXPECT_NEAR(FRotator::NormalizeAxis(Player->GetControlRotation().Yaw), -175.0, 0.05);
    // EndUseImmediately, followed by 20 frames, lets the first use finish before the pawn is
    // turned for the second case.
    Actor->EndUseImmediately();
    Frames(20);

    // The other way round: a view wound up to 370 degrees (10) turns 170 degrees up to 180, not
    // 190 degrees down.
    Pawn->SetActorRotation(FRotator(0, 10, 0));
    Player->SetControlRotation(FRotator(0, 370, 0));
    Actor->Use(Player, HitOnGlass());
    Frames(5);
    // The turn is +170 from 10, so 5 frames cover half of it: 10 + 85 = 95.
    EXPECT_NEAR(FRotator::NormalizeAxis(Pawn->GetActorRotation().Yaw), 95.0, 0.05);
    EXPECT_NEAR(FRotator::NormalizeAxis(Player->GetControlRotation().Yaw), 95.0, 0.05);
}

TEST_F(ActorUseTest, ZoomStepsThroughTheStopsAndRefusesWhatItMust)
{
    FQuorvinActorSettings Settings;
    // Default settings have no ZoomTransforms, so both zoom directions are refused while the
    // terminal is in use.
    EXPECT_EQ(AddTerminal(Settings) != nullptr, true);
    Actor->Use(Player, HitOnGlass());
    EXPECT_FALSE(Actor->Zoom(Player, true)) << "no stops";
    EXPECT_FALSE(Actor->Zoom(Player, false));

    AQVTestQuorvinActor* Three = World->SpawnActor<AQVTestQuorvinActor>();
    // SetNum(3) gives three default stops, indices 0 to 2, so two zoom-ins reach the last stop.
    Settings.ZoomTransforms.SetNum(3);
    UQVActorTestWidget* Widget = Cast<UQVActorTestWidget>(Three->AddTerminalToMesh_SlotName(Three->Screen, TEXT("Glass"), Settings));
    SetValidMetrics(Widget);
    FHitResult Hit;
    Hit.Component = Three->Screen.Get();
    // The hit names the Three actor's screen component and face 2, so Use on that actor is given a
    // hit on its own screen.
    Hit.FaceIndex = 2;
    EXPECT_FALSE(Three->Zoom(Player, true)) << "not in use";
    Three->Use(Player, Hit);
    EXPECT_FALSE(Three->Zoom(Player, false)) << "at the first stop";
    EXPECT_TRUE(Three->Zoom(Player, true));
    EXPECT_TRUE(Three->Zoom(Player, true));
    EXPECT_FALSE(Three->Zoom(Player, true)) << "past the last stop";
    EXPECT_EQ(Three->GetZoomIndex(), 2);

    APlayerController* Stranger = World->SpawnActor<APlayerController>();
    Stranger->Possess(World->SpawnActor<APawn>());
    // A controller whose pawn is not the using pawn is refused, just like a null controller.
    EXPECT_FALSE(Three->Zoom(Stranger, false)) << "another pawn";
    EXPECT_FALSE(Three->Zoom(nullptr, false));
    Three->EndUse();
    // EndUse resets the zoom index to the first stop straight away.
    EXPECT_EQ(Three->GetZoomIndex(), 0);
    EXPECT_FALSE(Three->Zoom(Player, true)) << "while ending";
    Three->Use(Player, Hit);
    EXPECT_FALSE(Three->IsEnding()) << "a use cancels the end";
    // After a use that cancels the end, zooming works again from stop 0.
    EXPECT_TRUE(Three->Zoom(Player, true));
}

TEST_F(ActorUseTest, BrightnessAndOpacityLerpToTheStopAndBackWhileLerpTimeZeroLeavesThemAlone)
{
    FQuorvinActorSettings Settings = Moving();
    FQuorvinActorZoomTransform Stop;
    Stop.ScreenBrightness = 0.5f;
    Stop.ScreenBrightnessLerpTime = 1.0f;
    Stop.ScreenOpacity = 0.2f;
    // An opacity lerp time and a pawn lerp time of 0 mean neither value moves, as the checks at
    // frame 5 show.
    Stop.ScreenOpacityLerpTime = 0.0f;
    Stop.PawnLerpTime = 0.0f;
    Settings.ZoomTransforms.Add(Stop);
    UQVActorTestWidget* Widget = AddTerminal(Settings);
    UMaterialInstanceDynamic* Material = Actor->MaterialOf(Widget);

    Actor->Use(Player, HitOnGlass());
    Frames(5);
    // A 1-second brightness lerp from 1 to 0.5 is at 0.75 after 5 frames.
    EXPECT_NEAR(Scalar(Material, TEXT("Brightness")), 0.75f, 1e-4);
    EXPECT_FLOAT_EQ(Scalar(Material, TEXT("Opacity")), 1.0f) << "an opacity lerp of 0 seconds sets nothing";
    EXPECT_TRUE(Near(Pawn->GetActorLocation(), PawnStart)) << "a pawn lerp of 0 seconds moves nothing";
    Frames(6);
    EXPECT_NEAR(Scalar(Material, TEXT("Brightness")), 0.5f, 1e-4);

    Actor->EndUse();
    Frames(5);
    // The brightness lerps back the same way, 0.5 to 0.75 to 1, and the end completes only after
    // that.
    EXPECT_NEAR(Scalar(Material, TEXT("Brightness")), 0.75f, 1e-4);
    Frames(6);
    EXPECT_NEAR(Scalar(Material, TEXT("Brightness")), 1.0f, 1e-4);
    EXPECT_EQ(Actor->NumOnEndUse, 1);
}

TEST_F(ActorUseTest, NoLerpAdvancesWithoutRenderMetrics)
{
    FQuorvinActorSettings Settings = Moving();
    UQVActorTestWidget* Widget = AddTerminal(Settings);
    // Empty metrics keep every lerp still: the pawn stays at the start, and the end does not
    // complete while they are missing.
    Widget->GetTestScreen()->SetRenderMetricsForTest(FQVTermMetrics());
    Actor->Use(Player, HitOnGlass());
    Frames(12);
    EXPECT_TRUE(Near(Pawn->GetActorLocation(), PawnStart));
    Actor->EndUse();
    Frames(12);
    EXPECT_TRUE(Actor->IsInUse()) << "the end waits for the lerps";
    // Once valid metrics are back, 12 frames are enough for the return lerps to finish and the use
    // to end.
    SetValidMetrics(Widget);
    Frames(12);
    EXPECT_FALSE(Actor->IsInUse());
}

TEST_F(ActorUseTest, TheOverlayFadesInOnceThePawnArrivedAndOutBeforeItLeaves)
{
    FQuorvinActorSettings Settings = Moving();
    FQuorvinActorZoomTransform Stop;
    Stop.bFadeToViewport = true;
    Stop.FadeToViewportLerpTime = 0.5f;
    Settings.ZoomTransforms.Add(Stop);
    AddTerminal(Settings);
    FVector Target;
    FRotator TargetRotation;
    FillPlacement(Target, TargetRotation);

    Actor->Use(Player, HitOnGlass());
    // The pawn arrives in the tenth frame; the fade starts in the next.
    Frames(10);
    EXPECT_FLOAT_EQ(Actor->GetOverlayOpacity(), 0.0f) << "the pawn was still moving";
    EXPECT_TRUE(Near(Pawn->GetActorLocation(), Target));
    Frames(3);
    // The 0.5-second fade begins in frame 11, so frames 11 to 13 give three steps of 0.2, which is
    // 0.6.
    EXPECT_NEAR(Actor->GetOverlayOpacity(), 0.6f, 1e-4);
    Frames(5);
    EXPECT_FLOAT_EQ(Actor->GetOverlayOpacity(), 1.0f);

    Actor->EndUse();
    Frames(3);
    // Three steps of 0.2 down from 1 give 0.4 while the pawn is still at the target.
    EXPECT_NEAR(Actor->GetOverlayOpacity(), 0.4f, 1e-4) << "the fade out starts at once";
    EXPECT_TRUE(Near(Pawn->GetActorLocation(), Target)) << "the pawn waits for the overlay";
    // Five steps of 0.1 leave the float counter a hair above 0; the sixth brings it to 0.
    Frames(3);
    EXPECT_FLOAT_EQ(Actor->GetOverlayOpacity(), 0.0f);
    // Once the opacity reaches 0 the pawn starts back, and 11 more frames bring it to the start.
    EXPECT_FALSE(Near(Pawn->GetActorLocation(), Target)) << "the overlay is gone: the pawn leaves";
    Frames(11);
    EXPECT_TRUE(Near(Pawn->GetActorLocation(), PawnStart));
    EXPECT_EQ(Actor->NumOnEndUse, 1);
}

TEST_F(ActorUseTest, TheUseEndsOnlyOnceTheOverlayHasFadedOut)
{
    // No pawn move, a pawn lerp of no time (so the overlay fades in at once) and a slow fade: the
    // brightness and opacity are back long before the overlay is gone.
    FQuorvinActorSettings Settings;
    FQuorvinActorZoomTransform Stop;
    // With a pawn lerp time of 0 the fade is not kept waiting, even without a pawn move.
    Stop.PawnLerpTime = 0.0f;
    Stop.bFadeToViewport = true;
    Stop.FadeToViewportLerpTime = 2.0f;
    Settings.ZoomTransforms.Add(Stop);
    AddTerminal(Settings);
    Actor->Use(Player, HitOnGlass());
    // A 2-second fade takes 0.05 per frame, so 20 of the 25 frames reach full opacity.
    Frames(25);
    ASSERT_FLOAT_EQ(Actor->GetOverlayOpacity(), 1.0f);

    Actor->EndUse();
    Frames(12);
    // Twelve steps of 0.05 down from 1 give 0.4.
    EXPECT_NEAR(Actor->GetOverlayOpacity(), 0.4f, 1e-4);
    EXPECT_EQ(Actor->NumOnEndUse, 0) << "the overlay is still showing";
    EXPECT_TRUE(Actor->IsOverlayInViewport());
    // The remaining 0.4 needs 8 more frames, so after 10 the overlay has gone and OnEndUse has
    // fired once.
    Frames(10);
    EXPECT_EQ(Actor->NumOnEndUse, 1);
    EXPECT_FALSE(Actor->IsOverlayInViewport());
}

TEST_F(ActorUseTest, WithoutPawnMoveAFadeStopNeverFadesIn)
{
    FQuorvinActorSettings Settings;
    FQuorvinActorZoomTransform Stop;
    Stop.bFadeToViewport = true;
    Settings.ZoomTransforms.Add(Stop);
    AddTerminal(Settings);
    Actor->Use(Player, HitOnGlass());
    // Without bMovePawnToViewScreen the pawn never arrives, so a fade stop never starts its
    // fade-in; 20 frames still leave opacity at 0.
    Frames(20);
    EXPECT_FLOAT_EQ(Actor->GetOverlayOpacity(), 0.0f);
    EXPECT_TRUE(Near(Pawn->GetActorLocation(), PawnStart));
}

TEST_F(ActorUseTest, TheScreenStretchesToTheViewportAndBack)
{
    FQuorvinActorSettings Settings = Moving();
    FQuorvinActorZoomTransform Stop;
    Stop.bScaleScreenToFitViewport = true;
    Settings.ZoomTransforms.Add(Stop);
    AddTerminal(Settings);
    Actor->Use(Player, HitOnGlass());
    // Fourteen frames cover the 10-frame glide with frames to spare, so the stretch is measured
    // after it has settled.
    Frames(14);
    // 100 x 50 on a 1920 x 1080 viewport: the larger side becomes the height, the width that times 16:9.
    const FVector Size = UQuorvinBPFL::GetAbsoluteMeshSize(Actor->Screen, -1);
    // 100 × 16 / 9 = 177.78 across, while the mesh depth X stays at 1.
    EXPECT_NEAR(Size.Y, 177.78, 0.01);
    EXPECT_NEAR(Size.Z, 100.0, 0.01);
    EXPECT_NEAR(Size.X, 1.0, 1e-6);
    Actor->EndUse();
    // Sixteen frames allow for the return glide and the scale lerp back to the original 1 × 100 ×
    // 50.
    Frames(16);
    EXPECT_TRUE(Near(UQuorvinBPFL::GetAbsoluteMeshSize(Actor->Screen, -1), FVector(1, 100, 50)));
    EXPECT_TRUE(Near(Pawn->GetActorLocation(), PawnStart));
    EXPECT_FALSE(Actor->IsInUse());
}

TEST_F(ActorUseTest, TheRestOfTheActorFadesWithThePawnMove)
{
    FQuorvinActorSettings Settings = Moving();
    FQuorvinActorZoomTransform Stop;
    Stop.bLerpOpacityOfActor = true;
    Stop.ActorOpacity = 0.0f;
    Settings.ZoomTransforms.Add(Stop);
    AddTerminal(Settings);
    auto* Body = Cast<UMaterialInstanceDynamic>(Actor->Frame->GetMaterial(0));
    auto* Bezel = Cast<UMaterialInstanceDynamic>(Actor->Screen->GetMaterial(0));
    Actor->Use(Player, HitOnGlass());
    Frames(5);
    // Halfway through the glide the frame mesh's opacity is halfway to the stop's value of 0.
    EXPECT_NEAR(Scalar(Body, TEXT("Opacity")), 0.5f, 1e-4);
    // The screen's material gets no Opacity scalar, so only the rest of the actor fades.
    EXPECT_EQ(Bezel->FindScalar(TEXT("Opacity")), nullptr) << "the screen mesh keeps its look";
    Frames(6);
    EXPECT_NEAR(Actor->GetCurrentActorOpacity(), 0.0f, 1e-6);
    Actor->EndUse();
    Frames(11);
    // The actor's opacity lerps back to 1 over the 11 frames of the return.
    EXPECT_NEAR(Scalar(Body, TEXT("Opacity")), 1.0f, 1e-4);
}

TEST_F(ActorUseTest, EndUseImmediatelyGivesInputBackAndLeavesThePawnWhereItIs)
{
    AddTerminal(Moving());
    Actor->Use(Player, HitOnGlass());
    Frames(11);
    // The pawn has settled at the fill placement. It is then turned to 150 so the test can see the
    // turn back to 180 still happen.
    const FVector Settled = Pawn->GetActorLocation();
    Pawn->SetActorRotation(FRotator(0, 150, 0));
    Actor->EndUseImmediately();
    EXPECT_FALSE(Player->IsMoveInputIgnored() || Player->IsLookInputIgnored());
    Frames(12);
    // EndUseImmediately gives input back at once and leaves the location unchanged, but OnEndUse
    // still fires once within the 12 frames.
    EXPECT_TRUE(Near(Pawn->GetActorLocation(), Settled));
    EXPECT_NEAR(FRotator::NormalizeAxis(Pawn->GetActorRotation().Yaw), 180.0, 1e-3) << "the turn back still plays";
    EXPECT_EQ(Actor->NumOnEndUse, 1);
}

TEST_F(ActorUseTest, AHitOnTheFrameFindsTheScreenByTracingAndBadHitsDoNothing)
{
    // On every slot: the trace from the frame reaches the screen from the side.
    SetValidMetrics(Cast<UQVActorTestWidget>(Actor->AddTerminalToMesh_AllSlots(Actor->Screen, FQuorvinActorSettings())));
    // An empty hit, a null controller and a controller without a pawn are each ignored: none of
    // them starts a use or fires OnUse.
    FHitResult Nothing;
    Actor->Use(Player, Nothing);
    Actor->Use(nullptr, HitOnGlass());
    APlayerController* Pawnless = World->SpawnActor<APlayerController>();
    Actor->Use(Pawnless, HitOnGlass());
    EXPECT_FALSE(Actor->IsInUse());
    EXPECT_EQ(Actor->NumOnUse, 0);

    FHitResult OnFrame;
    // At Y = 55 the ray strikes the frame, not the screen. The asserts make sure the hit really is
    // on the frame before Use is called.
    ASSERT_TRUE(World->LineTraceSingleByChannel(OnFrame, FVector(400, 55, 0), FVector(-100, 55, 0), ECC_Visibility));
    ASSERT_EQ(OnFrame.GetComponent(), Actor->Frame);
    Actor->Use(Player, OnFrame);
    ASSERT_TRUE(Actor->IsInUse());
    EXPECT_EQ(Actor->LastUseHit.GetComponent(), Actor->Screen) << "the using hit is the trace's";
    EXPECT_EQ(Actor->GetUsingWidget(), Actor->GetQuorvinWidget());
}

TEST_F(ActorUseTest, ASecondUseKeepsTheFirstStartAndEscapeEndsTheUse)
{
    AddTerminal(Moving());
    Actor->Use(Player, HitOnGlass());
    Frames(11);
    // A second Use while already in use fires OnUse again, yet the return still ends at PawnStart,
    // the place the first use started from.
    Actor->Use(Player, HitOnGlass());
    Frames(11);
    // The widget's EndUseTerminal starts the same ending as EndUse, and 12 frames bring the pawn
    // back.
    Actor->GetUsingWidget()->EndUseTerminal();
    EXPECT_TRUE(Actor->IsEnding());
    Frames(12);
    EXPECT_TRUE(Near(Pawn->GetActorLocation(), PawnStart));
    EXPECT_EQ(Actor->NumOnUse, 2);
    EXPECT_EQ(Actor->NumOnEndUse, 1);
}
} // namespace
