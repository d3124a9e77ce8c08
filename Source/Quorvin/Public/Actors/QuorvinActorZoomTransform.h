#pragma once

#include "CoreMinimal.h"
#include "QuorvinActorZoomTransform.generated.h"

/** One zoom stop of a terminal use: where the camera goes, and what the screen, overlay and actor do there. */
USTRUCT(BlueprintType)
struct QUORVIN_API FQuorvinActorZoomTransform
{
    GENERATED_BODY()

    /** Offset of the camera from the placement where the screen fills the viewport. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ActorZoomTransform")
    FVector Loc = FVector::ZeroVector;

    /** Rotation offset of that placement. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ActorZoomTransform")
    FRotator Rot = FRotator::ZeroRotator;

    /** Seconds of the pawn move, the screen scaling and the actor opacity lerp. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ActorZoomTransform")
    float PawnLerpTime = 1.0f;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ActorZoomTransform")
    float ScreenBrightness = 1.0f;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ActorZoomTransform")
    float ScreenBrightnessLerpTime = 1.0f;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ActorZoomTransform")
    float ScreenOpacity = 1.0f;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ActorZoomTransform")
    float ScreenOpacityLerpTime = 1.0f;

    /** Scale the screen mesh to the viewport's aspect ratio. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ActorZoomTransform")
    bool bScaleScreenToFitViewport = false;

    /** Once the pawn has arrived, fade the terminal's image in over the viewport. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ActorZoomTransform")
    bool bFadeToViewport = false;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ActorZoomTransform")
    float FadeToViewportLerpTime = 0.5f;

    /** Lerp "Opacity" of every non-screen mesh material of the actor to ActorOpacity. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ActorZoomTransform")
    bool bLerpOpacityOfActor = false;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ActorZoomTransform")
    float ActorOpacity = 0.0f;
};
