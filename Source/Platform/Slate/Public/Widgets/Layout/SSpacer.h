/*
 * A childless widget whose desired size is whatever Size was given at construction or through
 * SetSize, zero by zero by default.
 */
#pragma once

// SSpacer: takes space and draws nothing.

#include "SlateExport.h"
#include "Widgets/SWidget.h"

class SLATE_API SSpacer : public SWidget
{
public:
    SLATE_BEGIN_ARGS(SSpacer) : _Size(FVector2D(0.0, 0.0)) {}
    SLATE_ARGUMENT(FVector2D, Size)
    SLATE_END_ARGS()

    void Construct(const FArguments& InArgs) { SpacerSize = InArgs._Size; }

    FName GetType() const override { return FName(TEXT("SSpacer")); }
    void SetSize(const FVector2D& InSize) { SpacerSize = InSize; }
    FVector2D GetSize() const { return SpacerSize; }

protected:
    // The multiplier is ignored, so the size is used as given, in slate units.
    FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override { return SpacerSize; }

private:
    FVector2D SpacerSize = FVector2D(0.0, 0.0);
};
