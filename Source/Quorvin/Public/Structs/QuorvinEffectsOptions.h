#pragma once

#include "CoreMinimal.h"
#include "Curves/CurveFloat.h"
#include "QuorvinEffectsOptions.generated.h"

/** The settings of the eight screen effects; each effect's fields after its enable flag tune it. */
USTRUCT(BlueprintType, meta = (ToolTip = "QUORVIN EFFECTS OPTIONS"))
struct QUORVIN_API FQuorvinEffectsOptions
{
    GENERATED_BODY()

public:
    /** Static noise overlay ("television snow"). */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Static")
    bool bEnableStaticEffect = false;

    /** 0.0 = transparent, 1.0 = fully opaque. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Static", meta = (EditCondition = "bEnableStaticEffect", ClampMin = "0.0", ClampMax = "1.0"))
    float StaticStrength = 0.3f;

    /** Size of one static pixel; 1.0 = one screen pixel. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Static", meta = (EditCondition = "bEnableStaticEffect", ClampMin = "1.0", ClampMax = "100.0"))
    float StaticPixelScale = 1.0f;

    /** Colour of the noise. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Static", meta = (EditCondition = "bEnableStaticEffect"))
    FLinearColor StaticColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);

    /** Bloom glow (fairly performance intensive). */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Glow")
    bool bEnableGlowEffect = false;

    /** Opacity of the glow. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Glow", meta = (EditCondition = "bEnableGlowEffect", ClampMin = "0.0", ClampMax = "1.0"))
    float GlowOpacity = 0.5f;

    /** Added to the glow opacity. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Glow", meta = (EditCondition = "bEnableGlowEffect", ClampMin = "0.0", ClampMax = "1.0"))
    float GlowOpacityBoost = 0.5f;

    /** Scale of the bloom layer; higher is cheaper and reaches further. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Glow", meta = (EditCondition = "bEnableGlowEffect", ClampMin = "0.0", ClampMax = "1.0"))
    float GlowScale = 0.5f;

    /** Gaussian blur passes over the bloom layer. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Glow", meta = (EditCondition = "bEnableGlowEffect", ClampMin = "1", ClampMax = "10"))
    int32 GlowIterations = 3;

    /** Fading afterimage. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Afterimage")
    bool bEnableAfterimageEffect = false;

    /** Opacity of fading pixels when they start to fade. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Afterimage", meta = (EditCondition = "bEnableAfterimageEffect"))
    float AfterimageOpacity = 0.333f;

    /** Fade speed. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Afterimage", meta = (EditCondition = "bEnableAfterimageEffect"))
    float AfterimageFadeSpeed = 0.5f;

    /** Screen jitter. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Jitter")
    bool bEnableJitterEffect = false;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Jitter", meta = (EditCondition = "bEnableJitterEffect", ClampMin = "1.0", ClampMax = "100.0"))
    float JitterSpeed = 75.0f;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Jitter", meta = (EditCondition = "bEnableJitterEffect", ClampMin = "1.0", ClampMax = "100.0"))
    float JitterAmplitude = 65.0f;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Jitter", meta = (EditCondition = "bEnableJitterEffect", ClampMin = "1.0", ClampMax = "100.0"))
    float JitterPeriod = 50.0f;

    /** Scan lines. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "ScanLines")
    bool bEnableScanLinesEffect = false;

    /** Pixels between scan lines; 1 = every second line. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "ScanLines", meta = (EditCondition = "bEnableScanLinesEffect", ClampMin = "1", ClampMax = "10"))
    int32 ScanLinesGap = 1;

    /** Pixels per scan line, at most the gap. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "ScanLines", meta = (EditCondition = "bEnableScanLinesEffect", ClampMin = "1", ClampMax = "10"))
    int32 ScanLinesThickness = 1;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "ScanLines", meta = (EditCondition = "bEnableScanLinesEffect", ClampMin = "0.0", ClampMax = "1.0"))
    float ScanLinesOpacity = 1.0f;

    /** Barrel distortion. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "BarrelDistortion")
    bool bEnableBarrelDistortionEffect = false;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "BarrelDistortion", meta = (EditCondition = "bEnableBarrelDistortionEffect", ClampMin = "0.0", ClampMax = "1.0"))
    float BarrelDistortionStrength = 0.1f;

    /** Screen roll. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Roll")
    bool bEnableRollEffect = false;

    /** Roll horizontally at a constant speed instead of following the speed curves. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Roll", meta = (EditCondition = "bEnableRollEffect"))
    bool bUseConstantRollSpeedX = true;

    /** Roll vertically at a constant speed instead of following the speed curves. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Roll", meta = (EditCondition = "bEnableRollEffect"))
    bool bUseConstantRollSpeedY = true;

    /** Screen rolls per second, positive to the right. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Roll", meta = (EditCondition = "bEnableRollEffect", ClampMin = "-100.0", ClampMax = "100.0"))
    float RollSpeedConstantX = 0.0f;

    /** Screen rolls per second, positive upwards. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Roll", meta = (EditCondition = "bEnableRollEffect", ClampMin = "-100.0", ClampMax = "100.0"))
    float RollSpeedConstantY = 0.3f;

    /** Pick the next X speed curve at random instead of in order. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Roll", meta = (EditCondition = "bEnableRollEffect"))
    bool bUseRandomSpeedCurveX = false;

    /** Roll rate per second over time; time below 0 is ignored. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Roll", meta = (EditCondition = "bEnableRollEffect"))
    TArray<UCurveFloat*> RollSpeedCurvesX;

    /** Pick the next Y speed curve at random instead of in order. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Roll", meta = (EditCondition = "bEnableRollEffect"))
    bool bUseRandomSpeedCurveY = false;

    /** Roll rate per second over time; time below 0 is ignored. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Roll", meta = (EditCondition = "bEnableRollEffect"))
    TArray<UCurveFloat*> RollSpeedCurvesY;

    /** Screen flicker. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Flicker")
    bool bEnableFlickerEffect = false;

    /** Fewest frames flickered out. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Flicker", meta = (EditCondition = "bEnableFlickerEffect", ClampMin = "1", ClampMax = "60"))
    int32 MinFlickerOutFrames = 1;

    /** Most frames flickered out. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Flicker", meta = (EditCondition = "bEnableFlickerEffect", ClampMin = "1", ClampMax = "60"))
    int32 MaxFlickerOutFrames = 3;

    /** Fewest frames shown between flickers. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Flicker", meta = (EditCondition = "bEnableFlickerEffect", ClampMin = "1", ClampMax = "60"))
    int32 MinFlickerInFrames = 6;

    /** Most frames shown between flickers. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Flicker", meta = (EditCondition = "bEnableFlickerEffect", ClampMin = "1", ClampMax = "60"))
    int32 MaxFlickerInFrames = 10;

    /** Chance of a flicker at each interval. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Flicker", meta = (EditCondition = "bEnableFlickerEffect", ClampMin = "0.0", ClampMax = "1.0"))
    float ChanceToFlicker = 0.3f;

    /** Lowest screen opacity when flickered out. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Flicker", meta = (EditCondition = "bEnableFlickerEffect", ClampMin = "0.0", ClampMax = "1.0"))
    float MinFlickerOpacity = 0.8f;

    /** Highest screen opacity when flickered out. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Flicker", meta = (EditCondition = "bEnableFlickerEffect", ClampMin = "0.0", ClampMax = "1.0"))
    float MaxFlickerOpacity = 0.95f;

    FQuorvinEffectsOptions() = default;
    FQuorvinEffectsOptions(const FQuorvinEffectsOptions& Other) = default;
    FQuorvinEffectsOptions(FQuorvinEffectsOptions&& Other) = default;
    FQuorvinEffectsOptions& operator=(const FQuorvinEffectsOptions& Other) = default;

    /**
     * Copies the plain fields and moves the two curve arrays, leaving Other's empty. Moving an
     * object onto itself keeps everything.
     */
    FQuorvinEffectsOptions& operator=(FQuorvinEffectsOptions&& Other);
};
