/*
 * Combines each filtered cell's colours with those of the cell at the same coordinate in another
 * layer, found by SampleLayerKey under the buffer's root layer. GetPayload copies the key,
 * operation and channel into a payload, and that payload's FilterCell does the sampling, once per
 * cell, foreground with foreground and background with background.
 */
#include "Filters/QVLayerColorSamplerFilter.h"
#include "Filters/Payloads/QVLayerColorSamplerFilterPayload.h"

#include "CellBuffer/QuorvinCellBuffer.h"
#include "CellBuffer/QuorvinCellBufferLayer.h"
#include "Colors/QVColorUtils.h"

UQVLayerColorSamplerFilter::UQVLayerColorSamplerFilter()
{
    ParamName = FName(TEXT("layercolorsample"));
    FilterName = TEXT("Layer Color Sampler");
}

TSharedPtr<FQVFilterPayload> UQVLayerColorSamplerFilter::GetPayload() const
{
    TSharedPtr<FQVLayerColorSamplerFilterPayload> Payload = MakeShared<FQVLayerColorSamplerFilterPayload>();
    Payload->SampleLayerKey = SampleLayerKey;
    Payload->Operation = Operation;
    Payload->ColorChannel = ColorChannel;
    return Payload;
}

void FQVLayerColorSamplerFilterPayload::FilterCell(FQuorvinCellBuffer* Buffer, FQuorvinCell& Cell, const FQVCoord& Coord)
{
    // Each step of the lookup may fail: with no buffer, no root layer, no layer under the key or
    // no cell at this coordinate, the cell is left unchanged.
    FQVCellBufLayerBase* Root = Buffer != nullptr ? Buffer->GetRootLayer() : nullptr;
    FQVCellBufLayerBase* Sampled = Root != nullptr ? Root->GetLayer(SampleLayerKey) : nullptr;
    const FQuorvinCell* Sample = Sampled != nullptr ? Sampled->GetCell(FIntPoint(Coord.X, Coord.Y), false) : nullptr;
    if (Sample == nullptr)
    {
        return;
    }
    // Copied first: the sampled layer may be the one being written.
    const FLinearColor SampleFG = Sample->FGColor;
    const FLinearColor SampleBG = Sample->BGColor;
    QVColorUtils::ColorOperation(Operation, ColorChannel, Cell.FGColor, SampleFG);
    QVColorUtils::ColorOperation(Operation, ColorChannel, Cell.BGColor, SampleBG);
}
