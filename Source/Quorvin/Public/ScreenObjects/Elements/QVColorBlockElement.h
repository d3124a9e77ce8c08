#pragma once

#include "CoreMinimal.h"
#include "ScreenObjects/Elements/QuorvinElement.h"
#include "QVColorBlockElement.generated.h"

/** Fills its draw rectangle with one colour, as one fast rectangle or cell by cell. */
UCLASS(BlueprintType, Blueprintable, meta = (ToolTip = "COLOR BLOCK ELEMENT"))
class QUORVIN_API UQVColorBlockElement : public UQuorvinElement
{
    GENERATED_BODY()

public:
    UQVColorBlockElement();

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ColorBlock", meta = (ExposeOnSpawn = "true"))
    bool bFastRectangle = true;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ColorBlock", meta = (ExposeOnSpawn = "true"))
    FLinearColor BlockColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);

protected:
    virtual void OnRender_Implementation() override;
};
