#pragma once

#include "CoreMinimal.h"
#include "CellBuffer/Payloads/QVCellBufferPayload.h"

/**
 * A filled ellipse around CenterLocation, one row at a time: fast rectangles, or cells of one
 * glyph (or random printable glyphs). Width and Height are the full sizes; the dispatch halves
 * them into radii and keeps the radii in them.
 */
class QUORVIN_API FQVEllipsePayload : public FQVCellBufferPayload
{
public:
    /** Radii are held to this, which keeps the row test's products inside 64 bits. */
    static constexpr int32 MaxRadius = 32767;

    FQVEllipsePayload() = default;
    FQVEllipsePayload(const FQVEllipsePayload& Other) = default;

    virtual void OnDispatch(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer) override;
    /** The area of the ellipse of full sizes Width and Height, Width * pi * Height. */
    virtual int32 GetCost() const override;
    virtual TSharedPtr<FQVCellBufferPayload> Clone() const override;

    bool bFastEllipse = true;
    FQVCoord CenterLocation;
    int32 Width = 0;
    int32 Height = 0;
    FLinearColor FGColor = FLinearColor::Transparent;
    FLinearColor BGColor = FLinearColor::White;
    int32 GlyphCode = 0;
    /** Each cell gets a fresh random printable glyph instead of GlyphCode. */
    bool bRandomGlyph = false;
    /** Leaves out the single-cell tips at the top, bottom, left and right. */
    bool bRemovePointy = false;

private:
    /**
     * The rows Y above and below the centre (the middle row alone for Y 0), columns
     * Center.X - HalfWidth to Center.X + HalfWidth: fast rectangles, or cells column by column
     * within Reach.
     */
    void DrawRows(FQVCellBufLayerBase* Layer, const FIntPoint& Center, const FQVCellSpan& Reach, int64 Y,
                  int64 HalfWidth) const;
    /** GlyphCode, or a fresh random printable glyph, in the ellipse's colours. */
    FQuorvinCell MakeEllipseCell() const;
};
