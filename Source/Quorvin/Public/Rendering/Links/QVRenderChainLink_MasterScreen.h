/*
 * A render chain link, tooltip-named the master screen link, that overrides the base link's
 * ExtraInit and Render; Render answers with an EQuorvinRenderChainLinkReply.
 */
#pragma once

#include "CoreMinimal.h"
#include "Rendering/QVRenderChainLink.h"
#include "QVRenderChainLink_MasterScreen.generated.h"

UCLASS(meta = (ToolTip = "RENDER CHAIN LINK: MASTER SCREEN"))
class QUORVIN_API UQVRenderChainLink_MasterScreen : public UQVRenderChainLink
{
    GENERATED_BODY()

public:
    void ExtraInit() override;
    EQuorvinRenderChainLinkReply Render() override;
};
