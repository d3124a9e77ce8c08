#pragma once

// A terminal actor in a game world shown by a 1920 x 1080 game viewport, with a player whose pawn
// stands 400 units in front of the actor's screen, looking at it. The actor's frame is a box (half
// size 5 x 60 x 40, slot "Body"); its screen, 6 units in front (+X), a thin box 100 wide (Y) and
// 50 high (Z) with the slots "Bezel" (0) and "Glass" (1), the glass being its front face.

#include "CellBuffer/QVTextureUtils.h"
#include "Engine/Engine.h"
#include "Engine/GameViewportClient.h"
#include "Engine/HitResult.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "Materials/Material.h"
#include "RenderingThread.h"
#include "Support/QVWorldViewportFixture.h"
#include "Support/QVTestQuorvinActor.h"

class FQVActorTest : public FQVWorldViewportTest
{
protected:
    void SetUp() override
    {
        FQVWorldViewportTest::SetUp();
        Player = World->SpawnActor<APlayerController>();
        Pawn = World->SpawnActor<APawn>();
        Pawn->SetRootComponent(NewObject<USceneComponent>(Pawn));
        Pawn->BaseEyeHeight = 0.0f;
        Pawn->SetActorLocationAndRotation(PawnStart, FRotator(0, 180, 0));
        Player->Possess(Pawn);

        BodyMaterial = NewObject<UMaterial>(GetTransientPackage());
        AQVTestQuorvinActor::NextFrameMesh = MakeMesh(FVector(5, 60, 40), {TEXT("Body")});
        AQVTestQuorvinActor::NextScreenMesh = MakeMesh(FVector(0.5, 50, 25), {TEXT("Bezel"), TEXT("Glass")});
        AQVTestQuorvinActor::NextScreenMesh->SetTriangleMaterialIndex(2, 1);
        AQVTestQuorvinActor::NextScreenMesh->SetTriangleMaterialIndex(3, 1);
        Actor = World->SpawnActor<AQVTestQuorvinActor>();
        World->Tick(0.0f);
    }

    void TearDown() override
    {
        FlushRenderingCommands();
        TextureUtils::SetMaxTextureDimension(16384);
        AQVTestQuorvinActor::NextFrameMesh = nullptr;
        AQVTestQuorvinActor::NextScreenMesh = nullptr;
        FQVWorldViewportTest::TearDown();
    }

    /** A box mesh of half size Extent with one slot per name, each drawn with the body material. */
    UStaticMesh* MakeMesh(const FVector& Extent, const TArray<FName>& Slots)
    {
        UStaticMesh* Mesh = UStaticMesh::MakeBox(GetTransientPackage(), FVector::ZeroVector, Extent);
        for (const FName& Slot : Slots)
        {
            Mesh->AddMaterialSlot(Slot, BodyMaterial);
        }
        return Mesh;
    }

    /** A terminal on the screen's glass, with render metrics as a 640 x 400 render of 80 x 25 cells gives. */
    UQVActorTestWidget* AddTerminal(const FQuorvinActorSettings& Settings = FQuorvinActorSettings())
    {
        auto* Widget = Cast<UQVActorTestWidget>(Actor->AddTerminalToMesh_SlotName(Actor->Screen, TEXT("Glass"), Settings));
        if (Widget != nullptr)
        {
            SetValidMetrics(Widget);
        }
        return Widget;
    }

    static void SetValidMetrics(UQVActorTestWidget* Widget)
    {
        FQVTermMetrics Metrics;
        Metrics.CellSize = FIntPoint(8, 16);
        Metrics.TermSize = FIntPoint(80, 25);
        Metrics.SizeInPixels = FIntPoint(640, 400);
        Widget->GetTestScreen()->SetRenderMetricsForTest(Metrics);
    }

    /** The pawn's line of sight onto the screen's glass. */
    FHitResult HitOnGlass() const
    {
        FHitResult Hit;
        World->LineTraceSingleByChannel(Hit, Pawn->GetActorLocation() + FVector(0, 10, 5), FVector(-100, 10, 5), ECC_Visibility);
        return Hit;
    }

    /** Engine frames of DeltaTime seconds each. */
    void Frames(int32 Count, float DeltaTime = 0.1f)
    {
        for (int32 Index = 0; Index < Count; ++Index)
        {
            Loop.Tick(DeltaTime);
        }
    }

    static float Scalar(UMaterialInstanceDynamic* Material, const TCHAR* Name)
    {
        float Value = -1.0f;
        return Material != nullptr && Material->GetScalarParameterValue(Name, Value) ? Value : -1.0f;
    }

    const FVector PawnStart = FVector(400, 0, 0);
    APlayerController* Player = nullptr;
    APawn* Pawn = nullptr;
    UMaterial* BodyMaterial = nullptr;
    AQVTestQuorvinActor* Actor = nullptr;
};
