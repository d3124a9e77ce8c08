#pragma once

#include "CoreMinimal.h"
#include "UObject/WeakObjectPtrTemplates.h"
#include "QVCachedInputModeAndFocus.generated.h"

class APlayerController;
class SWidget;

/** The player's input mode as it was before a widget took the focus. */
UENUM(BlueprintType)
enum class EQVCachedInputMode : int32
{
    UIOnly = 0,
    GameAndUI = 1,
    GameOnly = 2,
};

/**
 * A player's input state before a widget took the keyboard focus, so that it can be given back:
 * whether it was recorded, the show-mouse-cursor flag, the input mode, the Slate widget that had
 * the keyboard focus and the player controller.
 */
USTRUCT(BlueprintType)
struct QUORVIN_API FQVCachedInputModeAndFocus
{
    GENERATED_BODY()

public:
    /** Set when the record was filled; never cleared, so the state can be given back again. */
    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|Input")
    bool bValid = false;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|Input")
    bool bShowMouseCursor = false;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|Input")
    EQVCachedInputMode InputMode = EQVCachedInputMode::GameOnly;

    TWeakPtr<SWidget> FocusedWidget;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|Input")
    TWeakObjectPtr<APlayerController> PlayerController;
};
