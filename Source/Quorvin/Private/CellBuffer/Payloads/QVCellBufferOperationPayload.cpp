/*
 * Carries a single buffer or layer command through the payload pipeline. Prepare marks InitLayer
 * commands to create their layer. Dispatch and the missing-layer path both run the same command:
 * the first passes the layer it was given, the second passes null. Commands that affect the whole
 * buffer run without a layer lookup. Layer commands look their layer up again from the root
 * through the key chain, and do nothing when it is absent.
 */
#include "CellBuffer/Payloads/QVCellBufferOperationPayload.h"

#include "CellBuffer/QuorvinCellBufferLayer.h"

namespace
{
/** NaN and values at or below 0 become 0, so a bad value can never poison compositing. */
float NonNegativeOrZero(float Value)
{
    return Value > 0.0f ? Value : 0.0f;
}
}

FQVCellBufferOperationPayload::FQVCellBufferOperationPayload()
{
    // By default the command is never dropped as late, never clears a layer and never makes one.
    bDiscardIfLate = false;
    bAllowClear = false;
    bCreateLayer = false;
}

void FQVCellBufferOperationPayload::Prepare(uint64 InFrameNumber)
{
    if (Operation == EQuorvinCellBufferOperation::InitLayer)
    {
        bCreateLayer = true;
    }
}

void FQVCellBufferOperationPayload::OnDispatch(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer)
{
    Run(Buffer, Layer);
}

void FQVCellBufferOperationPayload::OnLayerMissing(FQuorvinCellBuffer& Buffer)
{
    Run(Buffer, nullptr);
}

TSharedPtr<FQVCellBufferPayload> FQVCellBufferOperationPayload::Clone() const
{
    return MakeShared<FQVCellBufferOperationPayload>(*this);
}

FQVCellBufLayerBase* FQVCellBufferOperationPayload::FindLayer(FQuorvinCellBuffer& Buffer) const
{
    FQVCellBufLayerBase* Root = Buffer.GetRootLayer();
    return Root != nullptr ? Root->GetLayer(LayerKeyChain) : nullptr;
}

void FQVCellBufferOperationPayload::Run(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* HandedLayer)
{
    switch (Operation)
    {
    case EQuorvinCellBufferOperation::InitLayer:
        // On the missing-layer path no layer is handed over, so the settings are not applied.
        if (HandedLayer != nullptr)
        {
            HandedLayer->UpdateSettings(LayerSettings);
        }
        return;
    case EQuorvinCellBufferOperation::SetCellBufferMode:
        Buffer.SetMode(CellBufferMode);
        return;
    case EQuorvinCellBufferOperation::MoveLayer:
        Buffer.MoveLayer(LayerKeyChain, TargetKeyChain);
        return;
    case EQuorvinCellBufferOperation::DeleteLayer:
        Buffer.DeleteLayer(LayerKeyChain);
        return;
    case EQuorvinCellBufferOperation::DeleteAllLayers:
        if (FQVCellBufLayerBase* Root = Buffer.GetRootLayer())
        {
            Root->HardReset();
        }
        return;
    case EQuorvinCellBufferOperation::RemoveScreenObject:
        Buffer.RemoveScreenObjectLayers(ScreenObjectID.GetID());
        return;
    default:
        break;
    }

    // Found from the root by key chain rather than taken from HandedLayer, so the missing-layer
    // path reaches these commands too.
    FQVCellBufLayerBase* Layer = FindLayer(Buffer);
    if (Layer == nullptr)
    {
        return;
    }
    switch (Operation)
    {
    case EQuorvinCellBufferOperation::ClearLayer:
        Layer->Clear();
        break;
    case EQuorvinCellBufferOperation::ShowLayer:
        Layer->Show();
        break;
    case EQuorvinCellBufferOperation::HideLayer:
        Layer->Hide();
        break;
    case EQuorvinCellBufferOperation::SoftShowLayer:
        Layer->SoftShow();
        break;
    case EQuorvinCellBufferOperation::SoftHideLayer:
        Layer->SoftHide();
        break;
    case EQuorvinCellBufferOperation::SetLayerOpacity:
        // Opacity is clamped to [0,1]: 1.7 becomes 1, while -0.2 and NaN become 0.
        Layer->SetOpacity(FMath::Min(1.0f, NonNegativeOrZero(Opacity)));
        break;
    case EQuorvinCellBufferOperation::SetLayerBrightness:
        // Brightness has only a lower bound, so 3.0 stays 3.0.
        Layer->SetBrightness(NonNegativeOrZero(Brightness));
        break;
    case EQuorvinCellBufferOperation::ScrollLayer:
        // The scroll is added to the layer's current offset, so repeated scrolls add up.
        Layer->AddOffset(ScrollOffset.ToIntPoint());
        break;
    default:
        break;
    }
}
