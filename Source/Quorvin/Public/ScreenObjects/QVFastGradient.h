/*
 * Fills its draw rectangle with a colour gradient built from one-cell-wide strips of fast
 * rectangles. Its settings mirror FQVFastGradientPayload's, and that payload lays the strips
 * across Direction with StartColor at the edge the direction starts from.
 */
#pragma once

#include "CoreMinimal.h"
#include "Filters/QVFilterEnums.h"
#include "QuorvinEnums.h"
#include "ScreenObjects/QuorvinScreenObject.h"
#include "QVFastGradient.generated.h"

/** Fills its draw rectangle with a colour gradient of one-cell-wide strips of fast rectangles. */
UCLASS(meta = (ToolTip = "FAST GRADIENT\n\nDraws a gradient using fast rectangles."))
class QUORVIN_API UQVFastGradient : public UQuorvinScreenObject
{
    GENERATED_BODY()

public:
    UQVFastGradient();

    /* The properties below are BlueprintReadOnly and set on spawn. After spawn, these setters are
       the only Blueprint route to change the gradient. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|App")
    void SetGradientType(EQuorvinColorGradient _GradientType);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|App")
    void SetDirection(EQuorvinDirection _Direction);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|App")
    void SetStartColor(FLinearColor _StartColor);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|App")
    void SetEndColor(FLinearColor _EndColor);

protected:
    virtual void OnRender_Implementation() override;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|FastGradient", meta = (ExposeOnSpawn = true))
    EQuorvinColorGradient GradientType = EQuorvinColorGradient::ColorWheel_Clockwise;
    /* With the default Right, the gradient starts from the left edge, so StartColor sits at the
       left and EndColor at the right. */
    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|FastGradient", meta = (ExposeOnSpawn = true, ToolTip = "Gradient direction"))
    EQuorvinDirection Direction = EQuorvinDirection::Right;
    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|FastGradient", meta = (ExposeOnSpawn = true))
    FLinearColor StartColor = FLinearColor(1.0f, 0.0f, 0.0f, 1.0f);
    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|FastGradient", meta = (ExposeOnSpawn = true))
    FLinearColor EndColor = FLinearColor(0.0f, 0.0f, 1.0f, 1.0f);
};
