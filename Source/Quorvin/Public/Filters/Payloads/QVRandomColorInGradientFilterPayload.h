#pragma once

#include "CoreMinimal.h"
#include "Filters/QVFilterEnums.h"
#include "Filters/QVFilterPayload.h"
#include "QuorvinEnums.h"
#include "QVRandomColorInGradientFilterPayload.generated.h"

/**
 * Each cell and fast rectangle gets a colour at a random place of the gradient, with optional
 * random opacity and (cells) brightness. Random numbers are drawn on the worker thread.
 */
USTRUCT()
struct QUORVIN_API FQVRandomColorInGradientFilterPayload : public FQVFilterPayload
{
    GENERATED_BODY()

public:
    virtual void FilterRectangle(FQuorvinCellBuffer* Buffer, FQVIntRect& Rect, FLinearColor& FGColor, FLinearColor& BGColor) override;
    virtual void FilterCell(FQuorvinCellBuffer* Buffer, FQuorvinCell& Cell, const FQVCoord& Coord) override;

    EQuorvinColorGradient GradientType = EQuorvinColorGradient::BlendColors;
    FLinearColor StartColor = FLinearColor(1.0f, 0.0f, 0.0f, 1.0f);
    FLinearColor EndColor = FLinearColor(0.0f, 0.0f, 1.0f, 1.0f);
    EQuorvinGroundPlane GroundPlane = EQuorvinGroundPlane::BackgroundAndForeground;
    EQuorvinColorOperation Operation = EQuorvinColorOperation::Replace;
    EQuorvinColorChannel ColorChannel = EQuorvinColorChannel::RGBA;
    bool bRandomOpacity = false;
    float RandOpacityMin = 0.0f;
    float RandOpacityMax = 1.0f;
    bool bRandomBrightness = false;
    float RandBrightnessMin = 0.0f;
    float RandBrightnessMax = 1.0f;

private:
    /** A random gradient colour, with a random alpha when asked. */
    FLinearColor RandomColor() const;
    void Apply(const FLinearColor& Color, FLinearColor& FGColor, FLinearColor& BGColor) const;
};
