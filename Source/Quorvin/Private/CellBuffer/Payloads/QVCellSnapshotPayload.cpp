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
    }
}

TSharedPtr<FQVCellBufferPayload> FQVCellSnapshotPayload::Clone() const
{
    return MakeShared<FQVCellSnapshotPayload>(*this);
}
