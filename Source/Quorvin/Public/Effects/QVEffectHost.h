#pragma once

#include "CoreMinimal.h"
#include "UObject/Interface.h"
#include "QVEffectHost.generated.h"

struct FQuorvinTheme;

UINTERFACE(MinimalAPI)
class UQVEffectHost : public UInterface
{
    GENERATED_BODY()
};

/**
 * What a screen effect needs of the screen it belongs to: the current theme. The root screen
 * implements it; an effect whose screen does not (or is gone) reads the default theme.
 */
class QUORVIN_API IQVEffectHost
{
    GENERATED_BODY()

public:
    virtual const FQuorvinTheme& GetTermTheme() const = 0;
};
