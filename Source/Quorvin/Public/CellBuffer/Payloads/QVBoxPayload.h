#pragma once

#include "CoreMinimal.h"
#include "CellBuffer/Payloads/QVCellBufferPayload.h"
#include "Structs/QuorvinBoxElementOptions.h"

/** A box: an optional fill and a border of fast rectangles or glyph cells, by the box style. */
class QUORVIN_API FQVBoxPayload : public FQVCellBufferPayload
{
public:
    enum EBorderGlyph
    {
        TopLeft,
        TopRight,
        Top,
        BottomLeft,
        BottomRight,
        Bottom,
        Left,
        Right,
        NumBorderGlyphs
    };

    FQVBoxPayload() = default;
    FQVBoxPayload(const FQVBoxPayload& Other) = default;

    virtual void OnDispatch(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer) override;
    /** The area of the draw rectangle. */
    virtual int32 GetCost() const override { return SaturateToInt32(DrawRect.Area64()); }
    virtual TSharedPtr<FQVCellBufferPayload> Clone() const override;

    /** The border glyphs of Style, in EBorderGlyph order; all 0 for the styles without glyphs. */
    static void GetBorderGlyphs(EQuorvinBoxStyle Style, int32 (&OutGlyphs)[NumBorderGlyphs]);

    FQVIntRect Rect;
    FQuorvinBoxElementOptions BoxOptions;
    /** Kept for the drawing object; the options' background is what the box fills with. */
    FLinearColor BackgroundColor = FLinearColor::Transparent;
    FLinearColor ForegroundColor = FLinearColor::Transparent;
    /** Rebuilt from the box style by every dispatch. */
    int32 BorderGlyphs[NumBorderGlyphs] = {};

private:
    void DrawFill(FQVCellBufLayerBase* Layer, const FQVIntRect& Box) const;
    void DrawSolidFastBorder(FQVCellBufLayerBase* Layer, const FQVIntRect& Box) const;
    void DrawCellBorder(FQVCellBufLayerBase* Layer, const FQVIntRect& Box) const;
};
