#pragma once

#include "CoreMinimal.h"
#include "ScreenObjects/Apps/QuorvinApp.h"
#include "QVBlankScreenApp.generated.h"

/** Shows nothing: the terminal looks empty while it has focus. */
UCLASS()
class QUORVIN_API UQVBlankScreenApp : public UQuorvinApp
{
    GENERATED_BODY()

public:
    UQVBlankScreenApp();
};
