/*
 * A render chain link, tooltip-named the cells opacity mask link, that overrides the base link's
 * ExtraInit and Render; Render answers with an EQuorvinRenderChainLinkReply.
 */
#pragma once

#include "CoreMinimal.h"
#include "Rendering/QVRenderChainLink.h"
#include "QVRenderChainLink_CellsOpacityMask.generated.h"

UCLASS(meta = (ToolTip = "RENDER CHAIN LINK: CELLS OPACITY MASK"))
class QUORVIN_API UQVRenderChainLink_CellsOpacityMask : public UQVRenderChainLink
{
    GENERATED_BODY()

public:
    void ExtraInit() override;
    EQuorvinRenderChainLinkReply Render() override;
};
