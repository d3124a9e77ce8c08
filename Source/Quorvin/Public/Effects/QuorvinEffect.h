#pragma once

#include "CoreMinimal.h"
#include "QuorvinEnums.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "QuorvinEffect.generated.h"

class UCurveFloat;
struct FQuorvinTheme;

/**
 * A screen effect on a root screen. The effect objects keep the state of the animated effects
 * (roll and flicker) and tell the renderer each frame whether the image must be drawn again
 * although the terminal's contents did not change; the passes draw the effects from the theme's
 * effects options.
 */
UCLASS(Abstract, BlueprintType, meta = (HideDropdown))
class QUORVIN_API UQuorvinEffect : public UObject
{
    GENERATED_BODY()

public:
    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|Effect")
    EQuorvinScreenEffect Type = EQuorvinScreenEffect::Static;

    /**
     * The screen the effect belongs to. The theme is read through the screen's IQVEffectHost
     * interface.
     */
    UPROPERTY()
    TWeakObjectPtr<UObject> ParentScreen;

    /** Advances the effect by one frame; true when the image must be drawn again. */
    virtual bool TickEffect(float DeltaSeconds) { return false; }
    virtual void OnDeactivate() {}
    virtual void ExtraInit() {}

    /** Stores the screen, then runs ExtraInit. */
    void Init(UObject* Screen);
    EQuorvinScreenEffect GetType() const { return Type; }
    /** The screen's current theme, or a default theme when there is no screen (or it has none). */
    const FQuorvinTheme& GetTermTheme() const;
};

UCLASS(meta = (ToolTip = "STATIC EFFECT"))
class QUORVIN_API UQVStaticEffect : public UQuorvinEffect
{
    GENERATED_BODY()

public:
    void ExtraInit() override { Type = EQuorvinScreenEffect::Static; }
    bool TickEffect(float DeltaSeconds) override { return true; }
};

UCLASS(meta = (ToolTip = "GLOW EFFECT"))
class QUORVIN_API UQVGlowEffect : public UQuorvinEffect
{
    GENERATED_BODY()

public:
    void ExtraInit() override { Type = EQuorvinScreenEffect::Glow; }
    bool TickEffect(float DeltaSeconds) override { return false; }
};

UCLASS(meta = (ToolTip = "AFTERIMAGE EFFECT"))
class QUORVIN_API UQVAfterimageEffect : public UQuorvinEffect
{
    GENERATED_BODY()

public:
    void ExtraInit() override { Type = EQuorvinScreenEffect::Afterimage; }
    bool TickEffect(float DeltaSeconds) override { return true; }
};

UCLASS(meta = (ToolTip = "JITTER EFFECT"))
class QUORVIN_API UQVJitterEffect : public UQuorvinEffect
{
    GENERATED_BODY()

public:
    void ExtraInit() override { Type = EQuorvinScreenEffect::Jitter; }
    bool TickEffect(float DeltaSeconds) override { return true; }
};

UCLASS(meta = (ToolTip = "SCANLINES EFFECT"))
class QUORVIN_API UQVScanLinesEffect : public UQuorvinEffect
{
    GENERATED_BODY()

public:
    void ExtraInit() override { Type = EQuorvinScreenEffect::Scanlines; }
    bool TickEffect(float DeltaSeconds) override { return false; }
};

UCLASS(meta = (ToolTip = "BARREL DISTORTION EFFECT"))
class QUORVIN_API UQVBarrelDistortionEffect : public UQuorvinEffect
{
    GENERATED_BODY()

public:
    void ExtraInit() override { Type = EQuorvinScreenEffect::BarrelDistortion; }
    bool TickEffect(float DeltaSeconds) override { return false; }
};

/**
 * Rolls the picture: each axis moves at its constant speed or along its speed curves; when a
 * curve brings the speed to (almost) zero, the axis eases on to the next whole roll and rests.
 */
UCLASS(meta = (ToolTip = "ROLL EFFECT"))
class QUORVIN_API UQVRollEffect : public UQuorvinEffect
{
    GENERATED_BODY()

public:
    void ExtraInit() override;
    /** True every frame while the effect has a screen. */
    bool TickEffect(float DeltaSeconds) override;

    float GetRollSpeedX() const { return RollSpeedX; }
    float GetRollSpeedY() const { return RollSpeedY; }
    float GetRollTimeX() const { return RollTimeX; }
    float GetRollTimeY() const { return RollTimeY; }

    /** Rolls per second used in the last tick. */
    float RollSpeedX = 0.0f;
    float RollSpeedY = 0.0f;
    /** Accumulated rolls (not wrapped). */
    float RollTimeX = 0.0f;
    float RollTimeY = 0.0f;
    /** Seconds into the current speed curve. */
    float CurveTimeX = 0.0f;
    float CurveTimeY = 0.0f;
    bool bEasingX = false;
    bool bEasingY = false;
    float EaseProgressX = 0.0f;
    float EaseProgressY = 0.0f;
    float EaseFromX = 0.0f;
    float EaseToX = 0.0f;
    float EaseFromY = 0.0f;
    float EaseToY = 0.0f;
    /** Index into the speed-curve arrays. */
    int32 CurveIndexX = 0;
    int32 CurveIndexY = 0;
};

/** Dims the screen now and then: in and out phases of random lengths, counted in ticks. */
UCLASS(meta = (ToolTip = "FLICKER EFFECT"))
class QUORVIN_API UQVFlickerEffect : public UQuorvinEffect
{
    GENERATED_BODY()

public:
    void ExtraInit() override;
    /** True on each phase switch. */
    bool TickEffect(float DeltaSeconds) override;

    float GetFlickerOpacity() const { return FlickerOpacity; }

    /** Frames left in the current phase. */
    int16 FramesLeft = 0;
    /** The phase that starts at the next switch is an out phase. */
    bool bOutPhaseNext = false;
    float FlickerOpacity = 0.0f;
};
