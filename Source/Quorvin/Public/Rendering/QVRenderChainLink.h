#pragma once

#include "CoreMinimal.h"
#include "Rendering/QVRenderTypes.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "QVRenderChainLink.generated.h"

class IQVRenderChainHost;
class UMaterialInterface;
class UQVRenderChain;
class UQVRenderTexture;
struct FQuorvinTheme;

/**
 * One material pass of a render chain: it draws into the targets of RenderTexSet and reads the
 * targets of OptionalTexSet when the chain has them. Made with the chain as outer object.
 */
UCLASS(meta = (ToolTip = "RENDER CHAIN LINK"))
class QUORVIN_API UQVRenderChainLink : public UObject
{
    GENERATED_BODY()

public:
    /** The renderer (an IQVRenderChainHost). */
    TWeakObjectPtr<UObject> Renderer;
    TWeakObjectPtr<UQVRenderChain> Chain;

    /** Fills the two sets; empty in the base. */
    virtual void ExtraInit() {}
    /** Draws the pass; the base alerts and breaks the chain. */
    virtual EQuorvinRenderChainLinkReply Render();

    /** A new link of Product's class in Chain; null, with a warning, for END or beyond. */
    static UQVRenderChainLink* Create(EQVRenderProduct Product, UQVRenderChain* InChain);
    /** Stores both, then (when valid) fills the sets and adds the chain's targets of RenderTexSet. */
    void Init(UObject* InRenderer, UQVRenderChain* InChain);
    /** The renderer, its screen, the chain and the chain's data textures all exist (the first missing is logged). */
    bool IsValid() const;
    /** Valid, its targets exist and are ready, and no optional input the chain has is still undrawn. */
    bool IsReadyToRender();
    /** Shows and logs a broken-chain alert with Reason. */
    void AlertBrokenChain(const FString& Reason) const;
    /** When the link is not valid, alerts that its chain is broken and returns true. */
    bool AlertIfInvalid() const;

    const TSet<EQVTexName>& GetRenderTexSet() const { return RenderTexSet; }
    const TSet<EQVTexName>& GetOptionalTexSet() const { return OptionalTexSet; }
    /** The first name of RenderTexSet the chain has no render texture for; END when none is missing. */
    EQVTexName FindMissingTarget() const;

    /** The material a target of Name is drawn with: Theme's override, else the plugin's asset; null for other names. */
    static UMaterialInterface* GetMaterialFor(EQVTexName Name, const FQuorvinTheme& Theme);

protected:
    IQVRenderChainHost* GetHost() const;

    TSet<EQVTexName> RenderTexSet;
    TSet<EQVTexName> OptionalTexSet;
};
