#pragma once

#include "CoreMinimal.h"
#include "ScreenObjects/Apps/QVHillLayer.h"
#include "ScreenObjects/Apps/QuorvinApp.h"
#include "QVHillsApp.generated.h"

/** Parallax hills: three layers of half ellipses and a layer of clouds, each scrolling at its own speed. */
UCLASS()
class QUORVIN_API UQVHillsApp : public UQuorvinApp
{
    GENERATED_BODY()

public:
    UQVHillsApp();

    /** Scroll speed of the front layer in cells per second (negative: the hills move left). */
    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|ScreenObject", meta = (ExposeOnSpawn = true))
    float BaseSpeed = -100.0f;

    const TArray<FQVHillLayer>& GetLayers() const { return Layers; }

protected:
    virtual void ExtraScreenObjectInit_Implementation() override;
    virtual bool OnTickStart_Implementation(float DeltaTime) override;
    virtual void OnRender_Implementation() override;

private:
    /** The width and height left inside the margins. */
    FIntPoint GetAvailableArea() const;

    TArray<FQVHillLayer> Layers;
};
