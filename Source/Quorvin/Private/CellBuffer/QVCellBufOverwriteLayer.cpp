/*
 * An overwrite-mode multi-layer whose offset includes the top-left corner of its draw rectangle.
 * When the draw rectangle or the clipped one changes, UpdateSettings calls Mark while the layer is
 * visible before the change and again after it, then returns false. ApplyLayerSettings calls
 * MarkChanged only when the layer was visible before and after and the update returned true.
 */
#include "CellBuffer/QVCellBufOverwriteLayer.h"

#include "CellBuffer/QuorvinCellBuffer.h"

FQVCellBufOverwriteLayer::FQVCellBufOverwriteLayer(FQuorvinCellBuffer* InOwnerBuffer,
                                                   const FQVLayerKeyChain& InLayerKeyChain, int32 InWidth,
                                                   int32 InHeight)
    : FQVCellBufMultiLayer(InOwnerBuffer, InLayerKeyChain, InWidth, InHeight)
{
    WriteMode = EQuorvinLayerWriteMode::Overwrite;
}

// An Offset of (2, 0) with a draw rectangle starting at (10, 5) gives (12, 5).
FIntPoint FQVCellBufOverwriteLayer::GetOffset() const { return Offset + FIntPoint(DrawRect.X0, DrawRect.Y0); }

bool FQVCellBufOverwriteLayer::UpdateSettings(const FQVCellBufLayerSettings& Settings)
{
    // The blend flag is not taken: an overwrite layer composites with the plain rule.
    if (Settings.DrawRect == DrawRect && Settings.ClippedDrawRect == ClippedDrawRect)
    {
        return FQVCellBufLayerBase::UpdateSettings(Settings);
    }
    if (IsVisible(true))
    {
        Mark();
    }
    FQVCellBufLayerBase::UpdateSettings(Settings);
    if (IsVisible(true))
    {
        Mark();
    }
    return false;
}

void FQVCellBufOverwriteLayer::ApplyLayerSettings(const FQVCellBufLayerSettings& Settings, uint64 FrameNumber,
                                                  bool bAllowClear)
{
    const bool bWasVisible = IsVisible(true);
    const bool bChanged = UpdateSettings(Settings);
    // A rectangle change makes UpdateSettings return false after it has already marked, so
    // MarkChanged runs only for other setting changes.
    if (bWasVisible && bChanged && IsVisible(true))
    {
        MarkChanged(true);
    }
}
