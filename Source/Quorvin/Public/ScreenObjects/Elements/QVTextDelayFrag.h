#pragma once

#include "CoreMinimal.h"
#include "Filters/QuorvinDrawDelayData.h"
#include "ScreenObjects/Elements/QVTextFrag.h"
#include "QVTextDelayFrag.generated.h"

/**
 * One piece of typewriter text: its glyphs (tags removed), its timing and how far it has printed.
 * A piece is finished once it has printed whole, no pause is left and its end pause has run.
 */
UCLASS(BlueprintType, HideDropdown)
class QUORVIN_API UQVTextDelayFrag : public UQVTextFrag
{
    GENERATED_BODY()

public:
    FQuorvinDrawDelayData DrawDelay;
    /** Glyphs at the start of the piece that were printed and then cleared; never drawn again. */
    int32 ClearedCount = 0;
    /** Printed share of the piece, 0 to 1. */
    float Progress = 0.0f;
    float EndPauseElapsed = 0.0f;
    /** Seconds since the cursor last toggled. */
    float CursorBlinkTimer = 0.0f;
    bool bCursorVisible = false;
    /** Seconds of pause still to run. */
    float PauseTime = 0.0f;
    /** Tags by printed position (the glyphs before the tag), several per position in text order. */
    TMap<int32, TArray<FName>> TagsByPosition;

    /** Takes the glyphs of InText without their tags, which go to TagsByPosition; the style is not copied. */
    virtual void Init(const FQVGlyphString& InText) override;

    bool DrawComplete() const;
    /** trunc(glyph count x Progress), line feeds included; ClearedCount not subtracted. */
    int32 GetNumCharsDrawn() const;
    /** The glyphs drawn now: the printed ones after the cleared ones, never below 0. */
    int32 GetDrawBudget() const;
    int32 GetNumGlyphs() const { return Text.Glyphs.Num(); }
    FLinearColor GetCursorColor() const;
    /** Back to unprinted, with the cursor hidden; pauses, cleared glyphs and reported tags stay. */
    void ResetDelay();
};
