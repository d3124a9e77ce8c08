#pragma once

// A stand-in screen that hands a theme to the effects it owns.

#include "CoreMinimal.h"
#include "Effects/QVEffectHost.h"
#include "Themes/QuorvinTheme.h"
#include "UObject/Object.h"
#include "QVTestEffectHost.generated.h"

UCLASS()
class UQVTestEffectHost : public UObject, public IQVEffectHost
{
    GENERATED_BODY()

public:
    const FQuorvinTheme& GetTermTheme() const override { return Theme; }

    FQuorvinTheme Theme;
};
