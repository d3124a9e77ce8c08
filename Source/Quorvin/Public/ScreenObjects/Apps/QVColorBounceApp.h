/*
 * Declares an app that owns one colour bouncer and reacts to keys and mouse clicks through the
 * base app's native event hooks, with a private helper for adding blocks. Every setting is an
 * editable, spawn-exposed property, so a spawner or Blueprint can set it when the app is created.
 */
#pragma once

#include "CoreMinimal.h"
#include "ScreenObjects/Apps/QuorvinApp.h"
#include "ScreenObjects/QVColorBouncer.h"
#include "QVColorBounceApp.generated.h"

/** Bouncing colour blocks: three at start, one more per click; Up and Down change the pace. */
UCLASS()
class QUORVIN_API UQVColorBounceApp : public UQuorvinApp
{
    GENERATED_BODY()

public:
    UQVColorBounceApp();

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ColorBounce", meta = (ExposeOnSpawn = true))
    bool bRandomBouncer = true;
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ColorBounce", meta = (ExposeOnSpawn = true))
    bool bKillBouncerOnClick = false;
    /* Defaults to 6 by 3, X first and Y second. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ColorBounce", meta = (ExposeOnSpawn = true))
    FIntPoint Size = FIntPoint(6, 3);
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ColorBounce", meta = (ExposeOnSpawn = true))
    int32 TailLength = 64;
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ColorBounce", meta = (ExposeOnSpawn = true))
    FIntPoint InitialVelocity = FIntPoint(2, 1);
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ColorBounce", meta = (ExposeOnSpawn = true))
    int32 NumColors = 120;
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ColorBounce", meta = (ExposeOnSpawn = true))
    float BaseOpacity = 1.0f;
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ColorBounce", meta = (ExposeOnSpawn = true))
    EQuorvinColorGradient GradientType = EQuorvinColorGradient::ColorWheel_Clockwise;
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ColorBounce", meta = (ExposeOnSpawn = true))
    FLinearColor StartColor = FLinearColor(0.0f, 0.0f, 1.0f, 1.0f);
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ColorBounce", meta = (ExposeOnSpawn = true))
    FLinearColor EndColor = FLinearColor(0.0f, 0.5f, 0.5f, 1.0f);

    /* Null until something assigns the bouncer, because the pointer starts empty. */
    UQVColorBouncer* GetColorBouncer() const { return ColorBouncer; }

protected:
    virtual void ExtraScreenObjectInit_Implementation() override;
    virtual bool OnKeyDown_Implementation(const FQVKeyEvent& KeyEvent) override;
    virtual bool OnMouseButtonDown_Implementation(FIntPoint Location, const FKey& Button) override;

    /* As a UPROPERTY the bouncer counts as a reference for garbage collection; Transient keeps it
       out of saved data. */
    UPROPERTY(Transient)
    TObjectPtr<UQVColorBouncer> ColorBouncer;

private:
    void MakeBouncer();
};
