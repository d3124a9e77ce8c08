/*
 * Plain data that a screen object's layout reads: its place inside the rectangle its parent gives
 * it, the cells around and inside it, and how its width and height are chosen. A
 * default-constructed value fills its parent on both axes, centred, with a zero offset.
 */
#pragma once

#include "CoreMinimal.h"
#include "QuorvinEnums.h"
#include "Structs/QVIntMargin.h"
#include "QuorvinScreenObjectLayoutOptions.generated.h"

/** How a screen object places itself inside the screen rectangle its parent gives it. */
USTRUCT(BlueprintType, meta = (ToolTip = "QUORVIN SCREEN OBJECT LAYOUT OPTIONS"))
struct QUORVIN_API FQuorvinScreenObjectLayoutOptions
{
    GENERATED_BODY()

public:
    /* Offset, Margin and Padding are counted in terminal cells. FIntPoint is signed, so an offset
       may be negative. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|LayoutOptions", meta = (ToolTip = "Element's offset in the term screen in term cells"))
    FIntPoint Offset = FIntPoint(0, 0);

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|LayoutOptions", meta = (ToolTip = "Margin outside of the element in term cells"))
    FQVIntMargin Margin;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|LayoutOptions", meta = (ToolTip = "Padding inside of the element in term cells"))
    FQVIntMargin Padding;

    /* Its tooltip says it is read only under the Fixed mode. Both modes below start at Fill, so
       the 1 by 1 default matters only once a mode is changed. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|LayoutOptions", meta = (ToolTip = "Fixed size when sizing modes are set to Fixed"))
    FIntPoint FixedSize = FIntPoint(1, 1);

    /* Each axis has its own mode, so one can be Fixed while the other fills. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|LayoutOptions", meta = (ToolTip = "The sizing mode to use to calculate the element's horizontal size on the screen"))
    EQuorvinSizingMode HorizontalSizingMode = EQuorvinSizingMode::Fill;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|LayoutOptions", meta = (ToolTip = "The sizing mode to use to calculate the element's vertical size on the screen"))
    EQuorvinSizingMode VerticalSizingMode = EQuorvinSizingMode::Fill;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|LayoutOptions", meta = (ToolTip = "The horizontal alignment of the element on the screen"))
    EQuorvinHorizontalAlign HorizontalAlign = EQuorvinHorizontalAlign::Center;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|LayoutOptions", meta = (ToolTip = "The vertical alignment of the element on the screen"))
    EQuorvinVerticalAlign VerticalAlign = EQuorvinVerticalAlign::Center;
};
