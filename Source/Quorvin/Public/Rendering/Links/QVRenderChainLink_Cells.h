/*
 * A render chain link, tooltip-named the cells link, that overrides the base link's ExtraInit and
 * Render; Render answers with an EQuorvinRenderChainLinkReply.
 */
#pragma once

#include "CoreMinimal.h"
#include "Rendering/QVRenderChainLink.h"
#include "QVRenderChainLink_Cells.generated.h"

UCLASS(meta = (ToolTip = "RENDER CHAIN LINK: CELLS"))
class QUORVIN_API UQVRenderChainLink_Cells : public UQVRenderChainLink
{
    GENERATED_BODY()

public:
    void ExtraInit() override;
    EQuorvinRenderChainLinkReply Render() override;
};
