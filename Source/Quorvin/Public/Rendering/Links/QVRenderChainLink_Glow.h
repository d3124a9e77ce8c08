/*
 * A render chain link, tooltip-named the glow link, that overrides the base link's ExtraInit and
 * Render; Render answers with an EQuorvinRenderChainLinkReply.
 */
#pragma once

#include "CoreMinimal.h"
#include "Rendering/QVRenderChainLink.h"
#include "QVRenderChainLink_Glow.generated.h"

UCLASS(meta = (ToolTip = "RENDER CHAIN LINK: GLOW"))
class QUORVIN_API UQVRenderChainLink_Glow : public UQVRenderChainLink
{
    GENERATED_BODY()

public:
    void ExtraInit() override;
    EQuorvinRenderChainLinkReply Render() override;
};
