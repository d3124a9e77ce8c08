#pragma once

#include "CoreMinimal.h"
#include "ScreenObjects/Apps/QVRainState.h"
#include "ScreenObjects/Apps/QuorvinApp.h"
#include "Utils/QVLockedObjectRef.h"
#include "QVRainApp.generated.h"

/**
 * Columns of glyphs falling down the terminal, computed on the screen worker by the applet's
 * payload: each drop has a bright head and a streak that fades over three quarters of the height.
 * The game thread only counts steps, so an unchanged frame costs one counter increment.
 */
UCLASS(meta = (ToolTip = "UQVRainApp"))
class QUORVIN_API UQVRainApp : public UQuorvinApp
{
    GENERATED_BODY()

public:
    UQVRainApp();
    virtual void BeginDestroy() override;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Rain", meta = (ExposeOnSpawn = true))
    float RainSpeed = 0.06f;
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Rain", meta = (ExposeOnSpawn = true, ToolTip = "Percent of the screen width that is filled with rain streaks, from 0 to 1"))
    float PercentRainDrops = 0.75f;
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Rain", meta = (ExposeOnSpawn = true))
    int32 MaxSpawnPerFrame = 2;
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Rain", meta = (ExposeOnSpawn = true))
    float ChanceRandChar = 0.05f;
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Rain", meta = (ExposeOnSpawn = true))
    FLinearColor RainDropColor = FLinearColor(0.114435f, 0.991102f, 0.947307f, 1.0f);
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Rain", meta = (ExposeOnSpawn = true))
    FLinearColor RainStreakColor = FLinearColor(0.008735f, 1.0f, 0.0f, 1.0f);

    /** The drops; holds the drops' lock while the reference lives. Take it before GetRainChars. */
    Halvex::FLockedObjectRef<TArray<FQVCoord>> GetRainLocs();
    /** The glyphs shown; holds their lock while the reference lives. */
    Halvex::FLockedObjectRef<TMap<FQVCoord, int32>> GetRainChars();
    /** Steps counted and not yet drawn. */
    int32 GetPendingSteps() const { return State->PendingSteps.load(); }

    /** '!' to 'z', katakana or hiragana, one group in three each. */
    static int32 GetRandChar();

protected:
    virtual bool OnTickStart_Implementation(float DeltaTime) override;
    virtual void OnRender_Implementation() override;
    virtual bool OnKeyDown_Implementation(const FQVKeyEvent& KeyEvent) override;

private:
    float StepTimer = 0.0f;
    TSharedPtr<FQVRainState> State;
};
