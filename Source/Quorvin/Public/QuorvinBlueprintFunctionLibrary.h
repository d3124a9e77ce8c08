#pragma once

// UQuorvinBPFL: the static functions game code and Blueprint graphs use around a terminal:
// camera and mesh arithmetic for putting a terminal mesh in front of the player's camera,
// render-target creation and size fitting, colour helpers, frame-rate and vertical-sync console
// commands, key and character tests, and the debug switches.

#include "CoreMinimal.h"
#include "Engine/HitResult.h"
#include "Engine/TextureDefines.h"
#include "ID/QuorvinID.h"
#include "InputCoreTypes.h"
#include "Input/Events.h"
#include "Kismet/BlueprintFunctionLibrary.h"
#include "Layout/Geometry.h"
#include "QuorvinEnums.h"
#include "QuorvinBlueprintFunctionLibrary.generated.h"

class APawn;
class APlayerController;
class UStaticMeshComponent;
class UTextureRenderTarget2D;
class UWorld;

UCLASS(meta = (ToolTip = "Quorvin BlueprintFunction Library."))
class QUORVIN_API UQuorvinBPFL : public UBlueprintFunctionLibrary
{
    GENERATED_BODY()

public:
    // ---------------------------------------------------------------- colours
    UFUNCTION(BlueprintPure, Category = "Quorvin|Color Utils",
              meta = (ToolTip = "Alpha is [0 .. 1], where 0 is fully ColorA and 1 is fully ColorB"))
    static FLinearColor BlendColors(FLinearColor ColorA, FLinearColor ColorB, float Alpha);

    /** 1 - R, 1 - G, 1 - B; alpha kept. */
    UFUNCTION(BlueprintPure, Category = "Quorvin|Color Utils")
    static FLinearColor InvertColor(FLinearColor Color);

    UFUNCTION(BlueprintPure, Category = "Quorvin|Color Utils")
    static FLinearColor LerpColorWheel(FLinearColor Start, FLinearColor End, float Alpha, bool bClockwise = true);

    UFUNCTION(BlueprintCallable, Category = "Quorvin|Color Utils")
    static FLinearColor MakeRandomColor();

    /** A colour at a random place between StartColor and EndColor, blended or along the colour wheel. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Color Utils")
    static FLinearColor MakeRandomColorInGradient(FLinearColor StartColor, FLinearColor EndColor,
                                                  EQuorvinColorGradient GradientType);

    // ---------------------------------------------------------------- camera
    /**
     * The camera place and rotation from which MeshSide of Mesh (or of its instance InstanceIndex)
     * fills the viewport of Pawn's camera. RotOffset turns the camera in its own frame; LocOffset
     * then moves it in that frame. OutLoc and OutRot are left untouched when Pawn, Mesh or a
     * world is missing.
     */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Camera Utils",
              meta = (ToolTip = "Works best with rectangular prisms and planes."))
    static void CalcCameraLocAndRotToFillViewportWithMesh(APawn* Pawn, UStaticMeshComponent* Mesh, EQuorvinSide MeshSide,
                                                          int32 InstanceIndex, FVector& OutLoc, FRotator& OutRot,
                                                          FVector LocOffset = FVector(0, 0, 0),
                                                          FRotator RotOffset = FRotator(0, 0, 0));

    /** The camera location of that player's controller; (0, 0, 0) when there is none. */
    UFUNCTION(BlueprintPure, Category = "Quorvin|Camera Utils")
    static FVector GetCameraLocation(UWorld* World, int32 PlayerIndex = 0);

    UFUNCTION(BlueprintPure, Category = "Quorvin|Camera Utils", meta = (ToolTip = "Gets the rotation to look at the given side."))
    static FRotator GetLookAtRotationOfSide(EQuorvinSide Side);

    UFUNCTION(BlueprintPure, Category = "Quorvin|Camera Utils",
              meta = (ToolTip = "does not update if changed until after engine restart"))
    static float GetNearClipPlane();

    /** The horizontal field of view of the pawn's player camera in degrees; 0 without one. */
    UFUNCTION(BlueprintPure, Category = "Quorvin|Camera Utils")
    static float GetPawnFOV(APawn* Pawn);

    /** The vertical field of view in degrees for the game viewport's shape; 0 when it cannot be known. */
    UFUNCTION(BlueprintPure, Category = "Quorvin|Camera Utils")
    static float GetPawnVerticalFOV(APawn* Pawn);

    // ---------------------------------------------------------------- meshes
    /** The mesh scale at which MeshSide fills the viewport seen from the pawn's camera; (1, 1, 1) when it cannot be known. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Mesh Utils",
              meta = (ToolTip = "ScaleMultiplier multiplies only to the components of the mesh scale that get scaled."))
    static FVector CalcMeshScaleToFillViewport(APawn* Pawn, UStaticMeshComponent* Mesh, EQuorvinSide MeshSide,
                                               int32 InstanceIndex, FVector ScaleMultiplier, bool bMakeSquare = false);

    /** The mesh's size in world units (its bounding box scaled by the component's or the instance's world scale). */
    UFUNCTION(BlueprintPure, Category = "Quorvin|Mesh Utils")
    static FVector GetAbsoluteMeshSize(UStaticMeshComponent* Mesh, int32 InstanceIndex = -1);

    /** The side of the mesh nearest the hit; Front without a mesh. */
    UFUNCTION(BlueprintPure, Category = "Quorvin|Mesh Utils")
    static EQuorvinSide GetSideHitOnMesh(UStaticMeshComponent* Mesh, const FHitResult& Hit);

    // ---------------------------------------------------------------- render targets
    UFUNCTION(BlueprintPure, Category = "Quorvin|Render Target Utils")
    static FIntPoint ClampAndMaintainAspectRatio(int32 Width, int32 Height, int32 ClampXMax, int32 ClampYMax);

    UFUNCTION(BlueprintPure, Category = "Quorvin|Render Target Utils")
    static FIntPoint ConstrainedScaleAndClamp(int32 Width, int32 Height, float ScaleFactor, int32 ClampXMax, int32 ClampYMax);

    /** A new half-float render target inside Parent; null for a null Parent or a side outside 1 .. the largest texture side. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Render Target Utils")
    static UTextureRenderTarget2D* CreateRenderTarget(UObject* Parent, int32 Width = 256, int32 Height = 256,
                                                      TextureAddress TextureAddressX = TA_Clamp,
                                                      TextureAddress TextureAddressY = TA_Clamp);

    // ---------------------------------------------------------------- widgets and input
    UFUNCTION(BlueprintPure, Category = "Quorvin|Widget Utils")
    static FVector2D GetAbsolutePosition(const FGeometry& Geometry);

    /** The typed character as a one-character string; empty for control characters. */
    UFUNCTION(BlueprintPure, Category = "Quorvin|Widget Utils")
    static FString GetCharacter(const FCharacterEvent& CharacterEvent);

    UFUNCTION(BlueprintPure, Category = "Quorvin|Widget Utils")
    static bool IsLeftMouseButton(const FKey& Key);

    UFUNCTION(BlueprintPure, Category = "Quorvin|Widget Utils")
    static bool IsMiddleMouseButton(const FKey& Key);

    UFUNCTION(BlueprintPure, Category = "Quorvin|Widget Utils")
    static bool IsRightMouseButton(const FKey& Key);

    UFUNCTION(BlueprintPure, Category = "Quorvin|Controller Utils", meta = (WorldContext = "WorldContextObject"))
    static APlayerController* GetFirstPlayerController(const UObject* WorldContextObject);

    // ---------------------------------------------------------------- misc
    UFUNCTION(BlueprintPure, Category = "Quorvin")
    static FString GetQuorvinVersion();

    UFUNCTION(BlueprintPure, Category = "Quorvin|QuorvinID")
    static bool IsEqual(const FQuorvinID& A, const FQuorvinID& B);

    /** True when every character is white space (and for an empty string). */
    UFUNCTION(BlueprintPure, Category = "Quorvin|Glyph Utils")
    static bool IsWhitespace(const FString& String);

    /** One character with a random code in RangeStart .. RangeEnd; RangeStart when RangeEnd is below it. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Glyph Utils")
    static FString MakeRandomGlyph(int32 RangeStart, int32 RangeEnd);

    // ---------------------------------------------------------------- display (console commands)
    /** Caps the frame rate at the display's highest refresh rate (at least 60). */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Display Utils")
    static void LimitGameFrameRateToMaxDisplayRefreshRate(APlayerController* PlayerCont);

    UFUNCTION(BlueprintCallable, Category = "Quorvin|Display Utils")
    static void SetMaxFPS(APlayerController* PlayerCont, int32 MaxFPS);

    UFUNCTION(BlueprintCallable, Category = "Quorvin|Display Utils")
    static void SetVSyncEnabled(APlayerController* PlayerCont, bool bEnabled);

    UFUNCTION(BlueprintCallable, Category = "Quorvin|Display Utils")
    static void UncapGameFrameRate(APlayerController* PlayerCont);

    // ---------------------------------------------------------------- vectors
    /** Width x Depth x Height points Spacing apart around CenterPoint, Z outermost, X innermost. */
    UFUNCTION(BlueprintPure, Category = "Quorvin|Vector Utils")
    static TArray<FVector> Make3DVectorField(int32 Width, int32 Depth, int32 Height, FVector Spacing = FVector(1, 1, 1),
                                             FVector CenterPoint = FVector(0, 0, 0));

    // ---------------------------------------------------------------- debug switches
    UFUNCTION(BlueprintPure, Category = "Quorvin|DedugUtils")
    static bool Quorvin_DEBUG_FOO();

    UFUNCTION(BlueprintPure, Category = "Quorvin|DedugUtils")
    static bool Quorvin_DEBUG_BAR();

    UFUNCTION(BlueprintPure, Category = "Quorvin|DedugUtils")
    static bool Quorvin_DEBUG_BAZ();

    /** The game viewport's size in pixels for the context object's world; (0, 0) without one. */
    static FVector2D GetViewportSize(const UObject* WorldContextObject);
};
