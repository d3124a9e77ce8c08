/*
 * The snapshot of the static-gradient filter. It overrides only FilterCell, which gives each cell
 * a gradient colour from its place in the draw rect. Unlike the sweep payload it has no Step, so
 * the gradient has nothing that moves it.
 */
#pragma once

#include "CoreMinimal.h"
#include "Filters/QVFilterEnums.h"
#include "Filters/QVFilterPayload.h"
#include "QuorvinEnums.h"
#include "QVStaticGradientFilterPayload.generated.h"

/** The gradient laid once across the draw rect, from StartColor at the Direction's start. */
USTRUCT()
struct QUORVIN_API FQVStaticGradientFilterPayload : public FQVFilterPayload
{
    GENERATED_BODY()

public:
    virtual void FilterCell(FQuorvinCellBuffer* Buffer, FQuorvinCell& Cell, const FQVCoord& Coord) override;

    /* Picks the edge of the draw rect that holds StartColor; the gradient runs from there towards
       EndColor. */
    EQuorvinDirection Direction = EQuorvinDirection::Right;
    EQuorvinGroundPlane GroundPlane = EQuorvinGroundPlane::Background;
    EQuorvinColorGradient GradientType = EQuorvinColorGradient::BlendColors;
    FLinearColor StartColor = FLinearColor(1.0f, 0.0f, 0.0f, 1.0f);
    FLinearColor EndColor = FLinearColor(0.0f, 0.0f, 1.0f, 1.0f);
    /* How the gradient colour is combined with the cell's own colours, limited to the channels in
       ColorChannel, on the plane GroundPlane selects. */
    EQuorvinColorOperation Operation = EQuorvinColorOperation::Replace;
    EQuorvinColorChannel ColorChannel = EQuorvinColorChannel::RGBA;
};
