#pragma once

#include "CoreMinimal.h"
#include "ScreenObjects/Elements/QuorvinElement.h"
#include "QVTextElementBase.generated.h"

/**
 * The base of every element that shows text: it holds the wrap mode and sizes and places the
 * element from the length and line structure of its text. Subclasses answer the measuring
 * questions; the base answers them for an element without text.
 */
UCLASS(Abstract, BlueprintType)
class QUORVIN_API UQVTextElementBase : public UQuorvinElement
{
    GENERATED_BODY()

protected:
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Elements|TextElementBase", meta = (ExposeOnSpawn = "true"))
    EQuorvinTextWrapMode WrapMode = EQuorvinTextWrapMode::Character;

public:
    UFUNCTION(BlueprintPure, Category = "Quorvin|Elements|TextElementBase",
              meta = (ToolTip = "Returns all of the text in this text element as an FString.\n\nWarning: not every glyph fits an FString."))
    virtual FString GetTextAsString() const { return FString(); }
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Elements|TextElementBase", meta = (ToolTip = "Toggles invert cell style."))
    virtual void Invert() {}
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Elements|TextElementBase", meta = (ToolTip = "Set inverted colors on or off."))
    virtual void SetInvert(bool bSet) {}
    virtual int32 GetLongestLineLen() const { return 0; }
    virtual int32 CalcCharacterWrappedHeight(int32 Width) const { return 1; }
    virtual int32 CalcWordWrappedHeight(int32 Width) const { return 1; }
    virtual int32 CalcUnwrappedHeight() const { return 1; }

    UFUNCTION(BlueprintPure, Category = "Quorvin|Elements|TextElementBase")
    EQuorvinTextWrapMode GetWrapMode() const { return WrapMode; }
    /** Stores a changed mode, drops the measured heights and marks the element for redraw. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Elements|TextElementBase", meta = (ToolTip = "Set wether or not to wrap text"))
    void SetWrapMode(EQuorvinTextWrapMode Mode);

    /** The text's size with the margins: as wide as its longest line (at most the screen rect), as high as it wraps. */
    FIntPoint GetWrappedTextSize() const;

    virtual FIntPoint GetAbsoluteSize() const override;
    virtual FIntPoint GetAbsoluteOffset() const override;

protected:
    /** Drops cached measurements; called when the wrap mode changes. */
    virtual void InvalidateCachedHeights() {}

private:
    /** The text rows at Width for the current wrap mode. */
    int32 CalcHeightForWrapMode(int32 Width) const;
};
