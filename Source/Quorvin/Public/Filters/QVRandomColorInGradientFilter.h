/*
 * Declares a filter that colours the selected ground planes from a StartColor-to-EndColor
 * gradient, with optional random opacity and brightness between a minimum and a maximum. Its
 * OnTick drives the rerolls. FilterTick calls it at most once per engine frame, and a true result
 * makes the owner rebuild its stack, which takes a fresh snapshot from GetPayload. So a
 * ContinuousRate at or below zero means at most one rebuild request per frame. With bContinuous
 * false, new snapshots come only from rebuilds the owner makes for other reasons.
 */
#pragma once

#include "CoreMinimal.h"
#include "Filters/QVFilterEnums.h"
#include "Filters/QuorvinFilter.h"
#include "QuorvinEnums.h"
#include "QVRandomColorInGradientFilter.generated.h"

/** Gives cells and rectangles random colours from a gradient, again at a set rate or on each redraw. */
UCLASS(BlueprintType, Blueprintable, meta = (ToolTip = "Colors cells and rectangles with random colors from a gradient."))
class QUORVIN_API UQVRandomColorInGradientFilter : public UQuorvinFilter
{
    GENERATED_BODY()

public:
    UQVRandomColorInGradientFilter();

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true", ToolTip = "If true the colors will be randomized at ContinuousRate, otherwise only when the ScreenObject redraws itself."))
    bool bContinuous = true;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true", ToolTip = "Set to <= 0 to randomize every frame."))
    float ContinuousRate = 0.1f;

    /* Uses the same gradient enum as the sweep and static gradient filters.
       QVFilterMath::GradientColor treats BlendColors and any out-of-range value as a perceptual
       blend. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    EQuorvinColorGradient GradientType = EQuorvinColorGradient::BlendColors;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    FLinearColor StartColor = FLinearColor(1.0f, 0.0f, 0.0f, 1.0f);

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    FLinearColor EndColor = FLinearColor(0.0f, 0.0f, 1.0f, 1.0f);

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    EQuorvinGroundPlane GroundPlane = EQuorvinGroundPlane::BackgroundAndForeground;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    EQuorvinColorOperation Operation = EQuorvinColorOperation::Replace;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    EQuorvinColorChannel ColorChannel = EQuorvinColorChannel::RGBA;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    bool bRandomOpacity = false;

    /* Nothing here keeps RandOpacityMin below RandOpacityMax, or the brightness pair in order. The
       defaults of both pairs span 0 to 1, the range QVFilterMath::RandomUnit returns. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    float RandOpacityMin = 0.0f;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    float RandOpacityMax = 1.0f;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    bool bRandomBrightness = false;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    float RandBrightnessMin = 0.0f;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    float RandBrightnessMax = 1.0f;

    virtual TSharedPtr<FQVFilterPayload> GetPayload() const override;

protected:
    /** With bContinuous, reports a change each time ContinuousRate has passed. */
    virtual bool OnTick(float DeltaTime) override;

    /* Time gathered towards the next ContinuousRate step. It belongs to each filter instance and
       starts at 0. It is not a UPROPERTY, so it is neither saved nor editable. */
    float ContinuousTimer = 0.0f;
};
