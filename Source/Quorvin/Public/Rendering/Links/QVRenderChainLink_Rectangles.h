/*
 * A render chain link, tooltip-named the rectangles link, that overrides the base link's ExtraInit
 * and Render; Render answers with an EQuorvinRenderChainLinkReply.
 */
#pragma once

#include "CoreMinimal.h"
#include "Rendering/QVRenderChainLink.h"
#include "QVRenderChainLink_Rectangles.generated.h"

UCLASS(meta = (ToolTip = "RENDER CHAIN LINK: RECTANGLES"))
class QUORVIN_API UQVRenderChainLink_Rectangles : public UQVRenderChainLink
{
    GENERATED_BODY()

public:
    void ExtraInit() override;
    EQuorvinRenderChainLinkReply Render() override;
};
