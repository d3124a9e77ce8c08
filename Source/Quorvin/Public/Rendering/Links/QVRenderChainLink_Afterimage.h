/*
 * A render chain link, tooltip-named the afterimage link, that overrides the base link's ExtraInit
 * and Render; Render answers with an EQuorvinRenderChainLinkReply.
 */
#pragma once

#include "CoreMinimal.h"
#include "Rendering/QVRenderChainLink.h"
#include "QVRenderChainLink_Afterimage.generated.h"

UCLASS(meta = (ToolTip = "RENDER CHAIN LINK: AFTERIMAGE"))
class QUORVIN_API UQVRenderChainLink_Afterimage : public UQVRenderChainLink
{
    GENERATED_BODY()

public:
    void ExtraInit() override;
    EQuorvinRenderChainLinkReply Render() override;
};
