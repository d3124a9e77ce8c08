#pragma once

#include "Actors/QuorvinActorZoomTransform.h"
#include "CoreMinimal.h"
#include "Materials/Material.h"
#include "QuorvinEnums.h"
#include "QuorvinActorSettings.generated.h"

/** The configuration of one terminal on a terminal actor. */
USTRUCT(BlueprintType)
struct QUORVIN_API FQuorvinActorSettings
{
    GENERATED_BODY()

    /** Material of the screen; none uses the plugin's default opaque actor screen material. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ActorSettings")
    TObjectPtr<UMaterial> ScreenMaterial;

    /** Theme loaded on init; None keeps the widget's own default theme. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ActorSettings")
    FName DefaultThemeName;

    /** Command lines of applets opened at start ("[app cmd] [arg 0] [arg 1] [arg 2] ..."); empty keeps the widget's own list. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ActorSettings")
    TArray<FString> StartupApps;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ActorSettings")
    bool bEnableMouse = false;

    /** "Brightness" of the screen material when not in use. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ActorSettings")
    float DefaultScreenBrightness = 1.0f;

    /** "Opacity" of the screen material when not in use. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ActorSettings")
    float DefaultScreenOpacity = 1.0f;

    /** Feed the cells opacity mask to the material, so that empty cells become fully transparent (masked or translucent materials only). */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ActorSettings")
    bool bUseScreenOpacityMask = false;

    /** A use moves the pawn in front of the screen. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ActorSettings")
    bool bMovePawnToViewScreen = false;

    /** The zoom stops of a use. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ActorSettings")
    TArray<FQuorvinActorZoomTransform> ZoomTransforms;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ActorSettings")
    EQuorvinActorScreenResolutionMode ScreenResolutionMode = EQuorvinActorScreenResolutionMode::FromMeshSize;

    /** Render size in pixels in Fixed mode. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ActorSettings")
    FIntPoint FixedScreenSize = FIntPoint(512, 512);

    /** Pixels per world unit in FromMeshSize mode. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ActorSettings")
    float PixelsPerUnrealUnit = 10.0f;

    /** Which two mesh axes give the screen's width and height. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ActorSettings")
    EQuorvinAxisPair SizeAxisPair = EQuorvinAxisPair::YZ;
};
