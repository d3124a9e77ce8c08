#pragma once

#include "CoreMinimal.h"
#include "QuorvinEnums.h"
#include "UObject/Interface.h"
#include "QVRenderChainHost.generated.h"

class UQuorvinEffect;
class UTextureRenderTarget2D;
struct FQuorvinTheme;

UINTERFACE(MinimalAPI)
class UQVRenderChainHost : public UInterface
{
    GENERATED_BODY()
};

/**
 * What render chains and their links need of the renderer that owns them: the root screen they
 * draw for (its theme, effect objects and reverse-video flag) and the afterimage carried from
 * chain to chain. The renderer implements it; a chain's or link's `Renderer` is an object that
 * does.
 */
class QUORVIN_API IQVRenderChainHost
{
    GENERATED_BODY()

public:
    /** The root screen the renderer draws for; null once it is gone. */
    virtual UObject* GetRenderScreen() const = 0;
    /** The root screen's current theme. */
    virtual const FQuorvinTheme& GetRenderTheme() const = 0;
    /** The root screen's effect object of Type while that effect is active, else null. */
    virtual UQuorvinEffect* GetActiveScreenEffect(EQuorvinScreenEffect Type) const = 0;
    /** The root screen shows reverse video. */
    virtual bool IsReverseVideoActive() const = 0;
    /** The newest foreground (or background) afterimage of whichever chain drew last. */
    virtual UTextureRenderTarget2D* GetLastAfterimageTexture(bool bForeground) const = 0;
    virtual void SetLastAfterimageTexture(bool bForeground, UTextureRenderTarget2D* Texture) = 0;
};

namespace QVRenderChainHost
{
/** Object as a render chain host; null when it is null, gone or not one. */
QUORVIN_API IQVRenderChainHost* Get(UObject* Object);
} // namespace QVRenderChainHost
