#include "HostWorldLevel.h"

#include "Components/SceneCaptureComponent2D.h"
#include "Engine/World.h"
#include "HostMediaLibrary.h"
#include "HostMeshBuilder.h"
#include "HostWorldTerminal.h"
#include "Materials/Material.h"

const FVector FHostWorldLevel::PlayerStart(-450.0, 0.0, 170.0);
const FRotator FHostWorldLevel::PlayerStartRotation(0.0, 0.0, 0.0);
const FLinearColor FHostWorldLevel::SkyColor(0.05f, 0.06f, 0.09f, 1.0f);

namespace
{
/** A surface of one lit colour. */
UMaterial* MakeColor(const FLinearColor& Color)
{
    UMaterial* Material = NewObject<UMaterial>(GetTransientPackage());
    Material->SetDefaultVector(TEXT("BaseColor"), Color);
    return Material;
}

/** One terminal of the level: its place, the parts of its body, its screen and how it looks. */
struct FTerminalPlacement
{
    FVector Location;
    /** Turned toward the player's start: -1 to the left, 0 straight ahead, 1 to the right. */
    double Turn;
    TArray<TPair<FVector, FVector>> BodyBoxes;
    FVector ScreenCenter;
    FVector2D ScreenSize;
    float PixelsPerUnit;
    const TCHAR* Theme;
    FLinearColor BodyColor;
};

TArray<FTerminalPlacement> TerminalPlacements()
{
    return {
        // A monitor on a desk, to the left.
        {FVector(0, -280, 0), -1.0, {{FVector(0, 0, 37.5), FVector(40, 70, 37.5)}, {FVector(5, 0, 85), FVector(8, 8, 10)},
                                     {FVector(0, 0, 135), FVector(22, 52, 42)}},
         FVector(-22.5, 0, 137), FVector2D(88, 66), 8.0f, TEXT("GreenPhosphor"), FLinearColor(0.55f, 0.52f, 0.45f, 1.0f)},
        // A wide flat panel on legs, ahead.
        {FVector(150, 0, 0), 0.0, {{FVector(0, -80, 60), FVector(4, 4, 60)}, {FVector(0, 80, 60), FVector(4, 4, 60)},
                                   {FVector(0, 0, 175), FVector(3, 110, 64)}},
         FVector(-3.5, 0, 175), FVector2D(208, 117), 5.0f, TEXT("Default"), FLinearColor(0.12f, 0.12f, 0.14f, 1.0f)},
        // A kiosk cabinet, to the right.
        {FVector(0, 280, 0), 1.0, {{FVector(0, 0, 90), FVector(35, 45, 90)}, {FVector(0, 0, 190), FVector(40, 48, 10)}},
         FVector(-35.5, 0, 130), FVector2D(72, 54), 9.0f, TEXT("AmberPhosphor"), FLinearColor(0.45f, 0.12f, 0.08f, 1.0f)},
    };
}

void AddScenery(UWorld* World)
{
    AActor* Room = World->SpawnActor<AActor>();
    UStaticMeshComponent* Mesh = NewObject<UStaticMeshComponent>(Room);
    Room->SetRootComponent(Mesh);
    FHostMeshBuilder Builder;
    Builder.AddBox(FVector(0, 0, -10), FVector(1500, 1500, 10), 0);
    Builder.AddBox(FVector(600, 0, 250), FVector(10, 1500, 250), 1);
    Mesh->SetStaticMesh(Builder.Build(Mesh, {TEXT("Floor"), TEXT("Wall")}));
    Mesh->SetMaterial(0, MakeColor(FLinearColor(0.22f, 0.26f, 0.22f, 1.0f)));
    Mesh->SetMaterial(1, MakeColor(FLinearColor(0.30f, 0.28f, 0.34f, 1.0f)));
}

AQuorvinHostWorldTerminal* AddTerminal(UWorld* World, const FTerminalPlacement& Placement, double PlayerStartX)
{
    // The side terminals face the player's start.
    const double Yaw = Placement.Turn * FMath::RadiansToDegrees(FMath::Atan2(FMath::Abs(Placement.Location.Y), Placement.Location.X - PlayerStartX));
    AQuorvinHostWorldTerminal* Actor = World->SpawnActor<AQuorvinHostWorldTerminal>(Placement.Location, FRotator(0.0, Yaw, 0.0));
    if (Actor == nullptr)
    {
        return nullptr;
    }
    FHostMeshBuilder Body;
    for (const auto& Box : Placement.BodyBoxes)
    {
        Body.AddBox(Box.Key, Box.Value, 0);
    }
    // The bezel around the glass.
    Body.AddScreen(Placement.ScreenCenter + FVector(0.2, 0.0, 0.0), Placement.ScreenSize.X + 8.0, Placement.ScreenSize.Y + 8.0, 1);
    Actor->Body->SetStaticMesh(Body.Build(Actor->Body, {TEXT("Body"), TEXT("Bezel")}));
    Actor->Body->SetMaterial(0, MakeColor(Placement.BodyColor));
    Actor->Body->SetMaterial(1, MakeColor(FLinearColor(0.03f, 0.03f, 0.03f, 1.0f)));

    FHostMeshBuilder Glass;
    Glass.AddScreen(FVector::ZeroVector, Placement.ScreenSize.X, Placement.ScreenSize.Y, 0);
    Actor->Screen->SetStaticMesh(Glass.Build(Actor->Screen, {TEXT("Screen")}));
    Actor->Screen->SetRelativeLocation(Placement.ScreenCenter);

    FQuorvinActorSettings Settings;
    Settings.DefaultThemeName = Placement.Theme;
    Settings.PixelsPerUnrealUnit = Placement.PixelsPerUnit;
    // A use glides the player in front of the screen, then lays the terminal's own image over the view.
    Settings.bMovePawnToViewScreen = true;
    FQuorvinActorZoomTransform Stop;
    Stop.PawnLerpTime = 0.75f;
    Stop.bFadeToViewport = true;
    Stop.FadeToViewportLerpTime = 0.35f;
    Settings.ZoomTransforms.Add(Stop);
    UQuorvinWidget* Terminal = Actor->AddTerminalToMesh_SlotName(Actor->Screen, TEXT("Screen"), Settings);
    if (Terminal == nullptr)
    {
        return nullptr;
    }
    GiveHostMediaLibrary(*Terminal);
    return Actor;
}

/** The camera: a small dark box with the scene capture at its front face, aimed at Target. */
USceneCaptureComponent2D* AddCamera(UWorld* World, const FVector& Location, const FVector& Target)
{
    AActor* Camera = World->SpawnActor<AActor>();
    UStaticMeshComponent* Body = NewObject<UStaticMeshComponent>(Camera);
    Camera->SetRootComponent(Body);
    Camera->SetActorLocationAndRotation(Location, (Target - Location).Rotation());
    FHostMeshBuilder Builder;
    // Behind the lens, so that the capture does not see its own body.
    Builder.AddBox(FVector(-14.0, 0.0, 0.0), FVector(12.0, 7.0, 7.0), 0);
    Body->SetStaticMesh(Builder.Build(Body, {TEXT("Body")}));
    Body->SetMaterial(0, MakeColor(FLinearColor(0.08f, 0.08f, 0.09f, 1.0f)));
    USceneCaptureComponent2D* Capture = NewObject<USceneCaptureComponent2D>(Camera);
    Capture->SetupAttachment(Body);
    Capture->FOVAngle = 75.0f;
    return Capture;
}
} // namespace

bool FHostWorldLevel::Build(UWorld* World, TArray<AQuorvinHostWorldTerminal*>& OutTerminals, USceneCaptureComponent2D*& OutCamera,
                            FString& OutError)
{
    AddScenery(World);
    // Above the player's start, ahead of it (+X) and to its left (-Y), looking down at the flat panel.
    OutCamera = AddCamera(World, FVector(-300.0, -180.0, 320.0), FVector(100.0, 0.0, 110.0));
    for (const FTerminalPlacement& Placement : TerminalPlacements())
    {
        AQuorvinHostWorldTerminal* Terminal = AddTerminal(World, Placement, PlayerStart.X);
        if (Terminal == nullptr)
        {
            OutError = TEXT("a terminal actor could not make its terminal");
            return false;
        }
        OutTerminals.Add(Terminal);
    }
    return true;
}
