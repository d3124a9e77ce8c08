#pragma once

// A stand-in for the renderer that owns render chains: it hands them a screen, a theme, effect
// objects and the shared afterimage, and keeps the shared font-atlas textures.

#include "CoreMinimal.h"
#include "Effects/QVEffectHost.h"
#include "Rendering/QVRenderChainHost.h"
#include "Themes/QuorvinTheme.h"
#include "UObject/Object.h"
#include "QVTestRenderHost.generated.h"

class UQuorvinEffect;
class UTexture2D;
class UTextureRenderTarget2D;

UCLASS()
class UQVTestRenderHost : public UObject, public IQVRenderChainHost, public IQVEffectHost
{
    GENERATED_BODY()

public:
    UObject* GetRenderScreen() const override { return Screen; }
    const FQuorvinTheme& GetRenderTheme() const override { return Theme; }
    const FQuorvinTheme& GetTermTheme() const override { return Theme; }
    UQuorvinEffect* GetActiveScreenEffect(EQuorvinScreenEffect Type) const override;
    bool IsReverseVideoActive() const override { return bReverseVideo; }
    UTextureRenderTarget2D* GetLastAfterimageTexture(bool bForeground) const override
    {
        return bForeground ? LastAfterimageFG : LastAfterimageBG;
    }
    void SetLastAfterimageTexture(bool bForeground, UTextureRenderTarget2D* Texture) override
    {
        (bForeground ? LastAfterimageFG : LastAfterimageBG) = Texture;
    }

    /** Makes the effect object of Type active (initialised with this host as its screen); null removes it. */
    UQuorvinEffect* ActivateEffect(EQuorvinScreenEffect Type);
    void DeactivateEffect(EQuorvinScreenEffect Type) { Effects.Remove(Type); }

    /** What GetRenderScreen reports; the host itself unless a test takes it away. */
    UPROPERTY()
    UObject* Screen = nullptr;

    UPROPERTY()
    FQuorvinTheme Theme;

    UPROPERTY()
    TMap<EQuorvinScreenEffect, UQuorvinEffect*> Effects;

    bool bReverseVideo = false;

    UPROPERTY()
    UTextureRenderTarget2D* LastAfterimageFG = nullptr;

    UPROPERTY()
    UTextureRenderTarget2D* LastAfterimageBG = nullptr;

    UPROPERTY()
    TArray<UTexture2D*> FontAtlasTextures;
};
