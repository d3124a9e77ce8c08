#pragma once

// The world mode's input: while no terminal is in use the keyboard and mouse drive the player
// (the spectator pawn's key mappings through the player input, look while a mouse button is held,
// and the Use key uses the terminal under the crosshair); while one is in use everything goes to
// the Slate application, where the terminal holds the keyboard focus (its Escape ends the use).

#include "CoreMinimal.h"
#include "HostEvents.h"
#include "Templates/Function.h"

class APlayerController;

class FHostWorldInput
{
public:
    /** The key that uses the terminal under the crosshair. */
    static const FKey& UseKey();
    /** Look input per pixel the mouse moves while a button is held. */
    static constexpr float MouseSensitivity = 0.07f;

    FHostWorldInput(APlayerController* InPlayer, TFunction<bool()> InIsTerminalInUse, TFunction<void()> InUseTerminal);

    /** Hands one event on (see above); bOutQuit is set by a quit request. */
    void Route(const FHostEvent& Event, bool& bOutQuit);
    /**
     * After the engine frame: keys pressed and released within the frame (a tap, or a scripted key)
     * are released now, so that each still moved the player for one frame; the mouse axes fall back
     * to rest.
     */
    void EndFrame();

private:
    void RouteToPlayer(const FHostEvent& Event);
    void SetKey(const FKey& Key, float Value);

    APlayerController* Player = nullptr;
    TFunction<bool()> IsTerminalInUse;
    TFunction<void()> UseTerminal;
    /** Keys held for the player, and those among them released within this frame. */
    TSet<FKey> Held;
    TSet<FKey> ReleaseAfterFrame;
    /** The Use key's own character and release follow its press: they are not typed into the terminal. */
    bool bSwallowUseKey = false;
    bool bLooking = false;
    FVector2D LookDelta = FVector2D(0.0, 0.0);
};
