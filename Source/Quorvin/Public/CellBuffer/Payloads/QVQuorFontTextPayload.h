#pragma once

#include "CoreMinimal.h"
#include "CellBuffer/Payloads/QVCellBufferPayload.h"
#include "QuorvinEnums.h"
#include "String/QVGlyphString.h"

/** Text in the built-in block-letter font: each glyph is 15 columns by 12 rows of cells. */
class QUORVIN_API FQVQuorFontTextPayload : public FQVCellBufferPayload
{
public:
    static constexpr int32 LetterWidth = 15;
    static constexpr int32 LetterHeight = 12;

    FQVQuorFontTextPayload() = default;
    FQVQuorFontTextPayload(const FQVQuorFontTextPayload& Other) = default;

    virtual void OnDispatch(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer) override;
    /** The number of glyphs. */
    virtual int32 GetCost() const override { return GlyphString.Glyphs.Num(); }
    virtual TSharedPtr<FQVCellBufferPayload> Clone() const override;

    /** Kept for the drawing object; the built-in font is the only one drawn. */
    FName QuorFontName;
    FQVCoord Location;
    FQVGlyphString GlyphString;
    EQuorvinTextWrapMode WrapMode = EQuorvinTextWrapMode::None;

private:
    /** The art of one letter with its top-left corner at (X, Y), cut at the bottom limit. */
    void DrawLetter(FQVCellBufLayerBase* Layer, const FString& Art, int64 X, int64 Y, int64 BottomLimit) const;
};
