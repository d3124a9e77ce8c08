#pragma once

#include "CoreMinimal.h"
#include "Structs/QVCachedInputModeAndFocus.h"

class APlayerController;
class UUserWidget;
enum class EMouseCaptureMode : uint8;

/**
 * Giving a user widget the player's keyboard focus in Game-and-UI input mode, and giving the
 * player back the focus, input mode and cursor they had before. Shared by the terminal widget,
 * the window-manager widget and the player controller. Game thread only.
 */
namespace QVInputUtils
{
/**
 * Nothing unless Widget is given and PlayerController is valid. Gives Widget the player's focus,
 * sets Widget's cursor (the default one when bShowMouseCursor, none otherwise), switches the
 * controller to Game-and-UI input with the default settings and sets its show-cursor flag.
 * Cache is not touched: it is taken so that a caller picks this or FocusWidgetAndCachePrevious
 * with the same arguments.
 */
QUORVIN_API void FocusWidget(FQVCachedInputModeAndFocus& Cache, UUserWidget* Widget, bool bShowMouseCursor,
                             TWeakObjectPtr<APlayerController> PlayerController);

/**
 * As FocusWidget, after recording in Cache the state to give back: the Slate widget that has the
 * keyboard focus now, the controller's show-cursor flag and the input mode read from the game
 * viewport's mouse-capture mode. Nothing when Widget is missing or has no world, the controller is
 * invalid, or Widget already has the keyboard focus (the earlier record stays). A controller that
 * keeps its own copy (IQVInputModeAndFocusKeeper, as the plugin's controller does) is given the
 * new record.
 */
QUORVIN_API void FocusWidgetAndCachePrevious(FQVCachedInputModeAndFocus& Cache, UUserWidget* Widget, bool bShowMouseCursor,
                                             TWeakObjectPtr<APlayerController> PlayerController);

/**
 * Gives back what Cache recorded: the keyboard focus (to the game viewport when the recorded
 * widget is gone), then the controller's show-cursor flag and input mode. Nothing unless the
 * record is valid; the record stays valid, so giving back twice does the same twice.
 */
QUORVIN_API void RevertInputModeAndFocus(const FQVCachedInputModeAndFocus& Cache);

/** The input mode a game viewport's mouse-capture mode stands for; Current where it tells nothing. */
QUORVIN_API EQVCachedInputMode InputModeFromCaptureMode(EMouseCaptureMode CaptureMode, EQVCachedInputMode Current);
} // namespace QVInputUtils
