#pragma once

#include "CoreMinimal.h"
#include "CellBuffer/Payloads/QVCellBufferPayload.h"
#include "QuorvinEnums.h"

/**
 * An image of Width x Height cells made from a row-major pixel array: two pixel rows per cell
 * row in SquarePixel style (a lower-half block over the top pixel), one pixel per cell otherwise.
 * Nearly black or fully transparent pixels are left out.
 */
class QUORVIN_API FQVImagePayload : public FQVCellBufferPayload
{
public:
    static constexpr int32 LowerHalfBlock = 0x2584;

    FQVImagePayload() = default;
    FQVImagePayload(const FQVImagePayload& Other) = default;

    virtual void OnDispatch(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer) override;
    /** Width * Height. */
    virtual int32 GetCost() const override { return SaturateToInt32(static_cast<int64>(Width) * Height); }
    virtual TSharedPtr<FQVCellBufferPayload> Clone() const override;

    /** Alpha 0, or red, green and blue all below the threshold's; the threshold's alpha is not used. */
    bool IsTransparent(const FColor& Pixel) const;

    int32 Width = 0;
    int32 Height = 0;
    EQuorvinImageStyle ImageStyle = EQuorvinImageStyle::SquarePixel;
    TArray<FColor> Pixels;
    /** The glyph of SingleChar images. */
    int32 PixelChar = 64;
    FColor TransparencyThreshold = FColor(5, 5, 5, 5);

private:
    /** The pixel at Index, or null outside the array. */
    const FColor* FindPixel(int64 Index) const;
};
