#pragma once

#include "CoreMinimal.h"
#include "ScreenObjects/Elements/QVTextElementBase.h"
#include "QVDrawBlocksElement.generated.h"

/**
 * A small picture of solid cells drawn from a string: every character that is not a blank colours
 * the background of its cell with the block colour; blanks leave their cells alone. Sized and
 * aligned from the lines of its string like text.
 */
UCLASS(BlueprintType, Blueprintable,
       meta = (ToolTip = "Draws blocks to the screen: Any chars in the BlocksStr that are not a space char get drawn as term cell background color."))
class QUORVIN_API UQVDrawBlocksElement : public UQVTextElementBase
{
    GENERATED_BODY()

public:
    UQVDrawBlocksElement();

protected:
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|DrawBlocks", meta = (ExposeOnSpawn = "true"))
    FString BlocksString;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|DrawBlocks", meta = (ExposeOnSpawn = "true"))
    FLinearColor BlockColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);

    /** The lines of BlocksString, split on demand; empty or the split of the current string. */
    mutable TArray<FString> BlockLines;

public:
    UFUNCTION(BlueprintCallable, Category = "Quorvin|DrawBlocks")
    void SetBlocksString(FString String);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|DrawBlocks")
    void SetBlockColor(FLinearColor Color);

    const FString& GetBlocksString() const { return BlocksString; }
    const FLinearColor& GetBlockColor() const { return BlockColor; }

    virtual int32 GetLongestLineLen() const override;
    virtual int32 CalcCharacterWrappedHeight(int32 Width) const override;
    virtual int32 CalcUnwrappedHeight() const override;

protected:
    virtual void OnRender_Implementation() override;
    /** Splits BlocksString at line feeds, dropping carriage returns; nothing when already split or empty. */
    void ParseBlocksStringIntoLines() const;
};
