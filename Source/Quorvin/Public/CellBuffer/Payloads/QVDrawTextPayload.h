#pragma once

#include "CoreMinimal.h"
#include "CellBuffer/Payloads/QVCellBufferPayload.h"
#include "QuorvinEnums.h"
#include "String/QVGlyphString.h"

/**
 * Styled text, one glyph per cell, from Location on: line feeds start a new row, and with a wrap
 * mode the text continues on the next row at the draw rectangle's right edge.
 */
class QUORVIN_API FQVDrawTextPayload : public FQVCellBufferPayload
{
public:
    FQVDrawTextPayload() = default;
    FQVDrawTextPayload(const FQVDrawTextPayload& Other) = default;

    virtual void OnDispatch(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer) override;
    /** The number of glyphs. */
    virtual int32 GetCost() const override { return GlyphString.Glyphs.Num(); }
    virtual TSharedPtr<FQVCellBufferPayload> Clone() const override;

    FQVCoord Location;
    FQVGlyphString GlyphString;
    EQuorvinTextWrapMode WrapMode = EQuorvinTextWrapMode::None;

protected:
    /**
     * The glyph-by-glyph walk shared with the colour blocks. Blocks leave spaces undrawn, draw
     * every other glyph as a coloured block and wrap one column later than text.
     */
    void DrawGlyphRun(FQVCellBufLayerBase* Layer, bool bAsBlocks);

private:
    void DrawWordWrapped(FQVCellBufLayerBase* Layer);
    FQuorvinCell MakeTextCell(int32 Glyph) const;
};
