#pragma once

#include "CoreMinimal.h"
#include "Filters/QVFilterEnums.h"
#include "Filters/QuorvinFilter.h"
#include "QuorvinEnums.h"
#include "QVColorSweepFilter.generated.h"

struct FQVColorSweepFilterPayload;

/** Moves a gradient band across its cells, one cell at a time. */
UCLASS(BlueprintType, Blueprintable, meta = (ToolTip = "Sweep a color gradient across cells.\nDoes not work with FastRectangles."))
class QUORVIN_API UQVColorSweepFilter : public UQuorvinFilter
{
    GENERATED_BODY()

public:
    UQVColorSweepFilter();

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    EQuorvinDirection Direction = EQuorvinDirection::Right;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    float CellsPerSecond = 32.0f;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    EQuorvinGroundPlane GroundPlane = EQuorvinGroundPlane::Background;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    EQuorvinColorGradient GradientType = EQuorvinColorGradient::BlendColors;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    FLinearColor StartColor = FLinearColor(1.0f, 0.0f, 0.0f, 1.0f);

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    FLinearColor EndColor = FLinearColor(0.0f, 0.0f, 1.0f, 1.0f);

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    EQuorvinColorOperation Operation = EQuorvinColorOperation::Replace;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    EQuorvinColorChannel ColorChannel = EQuorvinColorChannel::RGBA;

    /** The sweep spans CustomSize instead of the owner's draw rect, so only part of the gradient shows at a time. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    bool bUseCustomSize = false;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    FIntPoint CustomSize = FIntPoint(1, 1);

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    float StartBrightness = 1.0f;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    float EndBrightness = 1.0f;

    virtual TSharedPtr<FQVFilterPayload> GetPayload() const override;

    int32 GetSweepStep() const { return SweepStep; }

protected:
    /** Advances the sweep; reports a change only when it moved on by a whole cell. */
    virtual bool OnTick(float DeltaTime) override;
    /** Copies the fields shared by the sweep and the streak into a snapshot. */
    void CopySweep(FQVColorSweepFilterPayload& Payload) const;

    double SweepPosition = 0.0;
    int32 SweepStep = 0;
};
