#pragma once

#include "CoreMinimal.h"

struct FQuorvinCell;
class FQVCellBufMultiLayer;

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

/**
 * One step of the walk CompositeCell takes through the visible layers, front to back: entering a
 * layer, its own cells and rectangles, leaving it. A flatten takes the walk once and then
 * composites whole rows step by step, instead of walking the tree again for every position.
 */
struct QUORVIN_API FQVCompositeStep
{
    enum class EKind : uint8
    {
        Enter,
        Own,
        Exit,
    };
    EKind Kind = EKind::Enter;
    /** Depth of the step's layer below the layer the walk started at. */
    int32 Depth = 0;
    const FQVCellBufMultiLayer* Layer = nullptr;
    /** Own: the layer's opacity times its ancestors'. Exit: the layer's brightness. */
    float Value = 1.0f;
    /** Own: the layer's offset (a stored coordinate plus Offset is the terminal coordinate). */
    FIntPoint Offset = FIntPoint(0, 0);
};

/**
 * The composites of up to 64 neighbouring positions of one terminal row in progress, from X0 on.
 * Bit I of a mask stands for position X0 + I.
 */
struct QUORVIN_API FQVCompositeSpan
{
    static constexpr int32 NumPositions = 64;

    /** Gets ready for a walk MaxDepth deep; keeps its memory when it fits. */
    void Init(int32 MaxDepth) { Contributed.SetNumZeroed(MaxDepth + 1, false); }
    /** Whether the walk's first layer contributed to position X0 + I (what its CompositeCell returns). */
    bool IsShown(int32 I) const { return (Contributed[0] >> I) & 1; }

    FQVCellComposite Composites[NumPositions];
    int32 X0 = 0;
    int32 Y = 0;
    /** Positions still compositing: asked for and not opaque yet. */
    uint64 Open = 0;
    /** Per depth, the positions the layer entered last at that depth contributed to. */
    TArray<uint64> Contributed;
    /**
     * Positions known to show a glyph already (a composite's glyph, once shown, stays): a layer
     * below tests the bit instead of reading the glyph cell, which is mostly out of the cache by
     * then. A position may show a glyph without its bit.
     */
    uint64 GlyphShown = 0;
    /**
     * The cache lines of the next layer's cells still to be asked for, addresses PrefetchLine ..
     * PrefetchEnd: a layer asks for one as it composites each position, so the requests go out
     * spread over its work rather than all at once.
     */
    UPTRINT PrefetchLine = 0;
    UPTRINT PrefetchEnd = 0;
    /**
     * The span composited next by the same thread, its positions NextOpen from (NextX0, NextY);
     * its first layer's cells are asked for while this span's last layer composites. None when
     * NextOpen is 0.
     */
    int32 NextX0 = 0;
    int32 NextY = 0;
    uint64 NextOpen = 0;
};
