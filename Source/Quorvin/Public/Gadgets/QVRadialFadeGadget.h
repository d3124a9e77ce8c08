#pragma once

#include "CoreMinimal.h"
#include "Gadgets/QVRadialFadeCell.h"
#include "Gadgets/QuorvinGadget.h"
#include "QuorvinEnums.h"
#include "Structs/QVIntRect.h"
#include "QVRadialFadeGadget.generated.h"

/**
 * A box of Dimensions cells centred on StartLocation is reached from the centre outwards over
 * ExpansionSpeed seconds; each cell, when reached, fades out over its own random duration in the
 * gradient colour of that moment. Meant for small boxes: it draws one payload per cell.
 */
UCLASS(BlueprintType, Blueprintable)
class QUORVIN_API UQVRadialFadeGadget : public UQuorvinGadget
{
    GENERATED_BODY()

public:
    /** The centre, relative to the owner. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|RadialFadeGadget", meta = (ExposeOnSpawn = "true"))
    FIntPoint StartLocation = FIntPoint(0, 0);

    /** Seconds from the centre to the edges. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|RadialFadeGadget", meta = (ExposeOnSpawn = "true"))
    float ExpansionSpeed = 3.0f;

    /** Shortest and longest fade of one cell, in seconds. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|RadialFadeGadget", meta = (ExposeOnSpawn = "true"))
    FVector2D CellDurationRange = FVector2D(0.25, 0.5);

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|RadialFadeGadget", meta = (ExposeOnSpawn = "true"))
    FIntPoint Dimensions = FIntPoint(8, 4);

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|RadialFadeGadget", meta = (ExposeOnSpawn = "true"))
    float StartDelay = 0.0f;

    /** The colour at the centre. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|RadialFadeGadget", meta = (ExposeOnSpawn = "true"))
    FLinearColor StartColor = FLinearColor(1.0f, 0.0f, 0.0f, 1.0f);

    /** The colour at the edges. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|RadialFadeGadget", meta = (ExposeOnSpawn = "true"))
    FLinearColor EndColor = FLinearColor(0.0f, 0.0f, 1.0f, 1.0f);

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|RadialFadeGadget", meta = (ExposeOnSpawn = "true"))
    EQuorvinColorGradient ColorMode = EQuorvinColorGradient::BlendColors;

    /** Covers the whole box in OccludeColor until each cell's fade starts. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|RadialFadeGadget", meta = (ExposeOnSpawn = "true"))
    bool bOccludeBeforeFade = false;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|RadialFadeGadget", meta = (ExposeOnSpawn = "true"))
    FLinearColor OccludeColor = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|RadialFadeGadget", meta = (ExposeOnSpawn = "true"))
    bool bLoop = false;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|RadialFadeGadget", meta = (ExposeOnSpawn = "true"))
    float LoopDelay = 0.0f;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|RadialFadeGadget", meta = (ExposeOnSpawn = "true"))
    int32 ZIndex = 0;

    /** The cells the expansion has reached at Progress in [0, 1], relative to the owner. */
    FQVIntRect GetBoxAt(float Progress) const;

    const TArray<FQVRadialFadeCell>& GetFadeCells() const { return FadeCells; }
    const TSet<FQVCoord>& GetOccludedCells() const { return OccludedCells; }
    bool IsExpansionDone() const { return bExpansionDone; }

protected:
    /** Restarts the timer and, with bOccludeBeforeFade, covers the whole box. */
    virtual void ExtraInit_Implementation() override;
    /** Reaches the cells of the box at this moment's progress and ages the fading ones. */
    virtual bool OnTick_Implementation(float DeltaTime) override;
    /** Draws the fading cells (dropping those that finished) and the still covered ones. */
    virtual void OnRender_Implementation() override;
    virtual void OnDone_Implementation() override { EndOnOwner(); }

private:
    /** One cell without a glyph at Coord relative to the owner, on the gadget's z-index. */
    void DrawCell(UQuorvinScreenObject& Owner, const FQVCoord& Coord, const FLinearColor& Foreground,
                  const FLinearColor& Background) const;
    bool IsReached(const FQVCoord& Coord) const;

    float Timer = 0.0f;
    bool bExpansionDone = false;
    /** The boxes reached so far; few, so a list serves as the set. */
    TArray<FQVIntRect> ReachedRects;
    TArray<FQVRadialFadeCell> FadeCells;
    TSet<FQVCoord> OccludedCells;
};
