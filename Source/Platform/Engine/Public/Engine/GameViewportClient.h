#pragma once

// UGameViewportClient: the game's view on the host's window: which world it shows and how big
// it is in pixels. The host sets the size; an offscreen host picks one.

#include "CoreMinimal.h"
#include "Engine/World.h"
#include "UObject/Object.h"
#include "GameViewportClient.generated.h"

UCLASS()
class ENGINE_API UGameViewportClient : public UObject
{
    GENERATED_BODY()

public:
    /** Shows World from now on. */
    void Init(UWorld* InWorld) { World = InWorld; }
    UWorld* GetWorld() const override;

    /** The size in pixels. */
    void GetViewportSize(FVector2D& OutSize) const { OutSize = FVector2D(ViewportSize.X, ViewportSize.Y); }
    /** Called by the host when its window (or offscreen image) changes size; negative sides count as 0. */
    void SetViewportSize(const FIntPoint& NewSize)
    {
        ViewportSize = FIntPoint(FMath::Max(NewSize.X, 0), FMath::Max(NewSize.Y, 0));
    }

private:
    /** Weak: the world is kept by its own root reference and ends with DestroyWorld. */
    UPROPERTY()
    TWeakObjectPtr<UWorld> World;

    FIntPoint ViewportSize = FIntPoint(0, 0);
};
