#pragma once

#include "CoreMinimal.h"

struct FQuorvinCell;

/** What one terminal position shows, composited front to back through the layer tree. */
struct QUORVIN_API FQVCellComposite
{
    /** The stored cell whose glyph the position shows; not owned. */
    const FQuorvinCell* GlyphCell = nullptr;
    /** The colour the glyph is drawn in. */
    FLinearColor FGColor = FLinearColor::Transparent;
    /** Compositing stops once its alpha reaches 1. */
    FLinearColor BGColor = FLinearColor::Transparent;
    /** Product of the brightness of every contributing cell, rectangle and layer. */
    float Brightness = 1.0f;
    /** An opaque entry of the glyph's own layer lies above the glyph, which is not drawn. */
    bool bGlyphCovered = false;

    bool IsOpaque() const { return BGColor.A >= 1.0f; }
};

/** One cell or fast rectangle of one layer at one position, as compositing sees it. */
struct QUORVIN_API FQVCompositeEntry
{
    int32 ZIndex = 0;
    FLinearColor FGColor = FLinearColor::Transparent;
    FLinearColor BGColor = FLinearColor::Transparent;
    float Brightness = 1.0f;
};
