#include "CellBuffer/Payloads/QVDrawBlocksPayload.h"

void FQVDrawBlocksPayload::OnDispatch(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer)
{
    // Blocks have no word mode: every wrap mode other than None wraps by character.
    DrawGlyphRun(Layer, true);
}

TSharedPtr<FQVCellBufferPayload> FQVDrawBlocksPayload::Clone() const
{
    return MakeShared<FQVDrawBlocksPayload>(*this);
}
