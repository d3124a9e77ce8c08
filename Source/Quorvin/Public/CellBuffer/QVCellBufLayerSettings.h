#pragma once

#include "CoreMinimal.h"
#include "QuorvinEnums.h"
#include "Structs/QVIntRect.h"

/** The layer state every draw-command payload carries; its target layer takes it over before drawing. */
struct QUORVIN_API FQVCellBufLayerSettings
{
    /** Hides the layer and, for a multi-layer, everything below it. */
    bool bHidden = false;
    /** Hides the layer's own cells and rectangles but not its sub-layers. */
    bool bSoftHidden = false;
    /** Clamped to 0..1 when taken over. */
    float MasterOpacity = 1.0f;
    /** Negative values become 0 when taken over. */
    float MasterBrightness = 1.0f;
    /** Selects the layer kind and the per-frame clearing. */
    EQuorvinLayerWriteMode LayerWriteMode = EQuorvinLayerWriteMode::ClearEveryFrame;
    /** Used when the layer reports its cell positions. */
    EQuorvinOverflowMode OverflowMode = EQuorvinOverflowMode::Hidden;
    /** The drawing object's draw rect. */
    FQVIntRect DrawRect;
    /** The draw rect clipped by the object's overflow clip rect. */
    FQVIntRect ClippedDrawRect;
    /** The layer's own content is composited only inside ClippedDrawRect. */
    bool bClipToDrawRect = true;
    /** Multi-layers only: how a glyph's colour mixes with an entry of the same z-index. */
    bool bBlendForegroundColors = false;
};
