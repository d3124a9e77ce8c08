#include "CellBuffer/Payloads/QVCellSnapshotPayload.h"

#include "CellBuffer/QuorvinCellBuffer.h"

FQVCellSnapshotPayload::FQVCellSnapshotPayload(TSharedPtr<FQVCellSnapshot> InSnapshot, const FLinearColor& InThemeBackground)
    : Snapshot(MoveTemp(InSnapshot))
    , ThemeBackground(InThemeBackground)
{
    // Never dropped as late, and never makes a layer: the empty key chain names none.
    bDiscardIfLate = false;
    bCreateLayer = false;
}

void FQVCellSnapshotPayload::OnLayerMissing(FQuorvinCellBuffer& Buffer)
{
    if (Snapshot.IsValid())
    {
        Buffer.Flatten();
        Snapshot->Fill(Buffer, ThemeBackground);
        // The worker publishes a frame result only when its own flatten at the end of the
        // iteration finds work: the changes this flatten composited must still reach the image,
        // and a terminal that never drew gets an image of what the cells read hold. The buffer
        // is left to be composited again.
        Buffer.MarkAllDirty();
    }
}

TSharedPtr<FQVCellBufferPayload> FQVCellSnapshotPayload::Clone() const
{
    return MakeShared<FQVCellSnapshotPayload>(*this);
}
