/*
 * Splits host events between the terminal and the player controller's keys and look axes. While
 * the terminal is in use, and for every non-input event, events go to DispatchHostEvent.
 * Otherwise, key presses become held player keys, and their releases wait for EndFrame. Mouse
 * moves feed the look axes only while a button is held. Pressing the use key opens the terminal
 * instead, and its character and release are then swallowed. EndFrame has to run once per frame,
 * after the world has read its input.
 */
#include "HostWorldInput.h"

#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerInput.h"
#include "HostSession.h"

const FKey& FHostWorldInput::UseKey()
{
    return EKeys::E;
}

FHostWorldInput::FHostWorldInput(APlayerController* InPlayer, TFunction<bool()> InIsTerminalInUse, TFunction<void()> InUseTerminal)
    : Player(InPlayer), IsTerminalInUse(MoveTemp(InIsTerminalInUse)), UseTerminal(MoveTemp(InUseTerminal))
{
}

void FHostWorldInput::SetKey(const FKey& Key, float Value)
{
    if (IsValid(Player) && Player->PlayerInput != nullptr)
    {
        Player->PlayerInput->InputKey(Key, Value);
    }
}

void FHostWorldInput::Route(const FHostEvent& Event, bool& bOutQuit)
{
    const bool bInput = Event.Type == EHostEventType::KeyDown || Event.Type == EHostEventType::KeyUp ||
                        Event.Type == EHostEventType::Char || Event.Type == EHostEventType::MouseMove ||
                        Event.Type == EHostEventType::MouseButtonDown || Event.Type == EHostEventType::MouseButtonUp;
    // Once the use key has opened the terminal, every character event is dropped until that key is
    // released, and its key-up is dropped too. Other keys' releases still pass through.
    if (bSwallowUseKey && (Event.Type == EHostEventType::Char || Event.Type == EHostEventType::KeyUp))
    {
        if (Event.Type == EHostEventType::KeyUp && Event.Key.GetKey() == UseKey())
        {
            bSwallowUseKey = false;
        }
        if (Event.Type == EHostEventType::Char || Event.Key.GetKey() == UseKey())
        {
            return;
        }
    }
    if (!bInput || IsTerminalInUse())
    {
        // Only the first input event after the terminal takes over flushes, because Held is empty
        // afterwards.
        if (bInput && Held.Num() > 0)
        {
            // The terminal takes the keyboard: nothing stays held for the player.
            Held.Reset();
            ReleaseAfterFrame.Reset();
            if (IsValid(Player) && Player->PlayerInput != nullptr)
            {
                Player->PlayerInput->FlushPressedKeys();
            }
        }
        DispatchHostEvent(Event, bOutQuit);
        return;
    }
    RouteToPlayer(Event);
}

void FHostWorldInput::RouteToPlayer(const FHostEvent& Event)
{
    switch (Event.Type)
    {
    case EHostEventType::KeyDown:
        if (Event.Key.GetKey() == UseKey())
        {
            bSwallowUseKey = true;
            UseTerminal();
            return;
        }
        Held.Add(Event.Key.GetKey());
        // A key pressed again in the same frame it was released is no longer let go by EndFrame.
        ReleaseAfterFrame.Remove(Event.Key.GetKey());
        SetKey(Event.Key.GetKey(), 1.0f);
        break;
    case EHostEventType::KeyUp:
        if (Held.Contains(Event.Key.GetKey()))
        {
            // The release waits for EndFrame, so a press and a release within one frame still show
            // the key down for that frame.
            ReleaseAfterFrame.Add(Event.Key.GetKey());
        }
        break;
    case EHostEventType::MouseButtonDown: bLooking = true; break;
    // Looking continues while any other button stays pressed.
    case EHostEventType::MouseButtonUp: bLooking = Event.Pointer.GetPressedButtons().Num() > 0; break;
    case EHostEventType::MouseMove:
        if (bLooking)
        {
            // The moves of one frame add up; screen Y grows downward, the look axis upward.
            LookDelta += Event.Pointer.GetCursorDelta();
            // For example, moves of (3, 2) and (1, -1) in one frame give a LookDelta of (4, 1).
            // That sets MouseX to 4 times the sensitivity and MouseY to -1 times it.
            SetKey(EKeys::MouseX, static_cast<float>(LookDelta.X) * MouseSensitivity);
            SetKey(EKeys::MouseY, static_cast<float>(-LookDelta.Y) * MouseSensitivity);
        }
        break;
    default: break;
    }
}

void FHostWorldInput::EndFrame()
{
    for (const FKey& Key : ReleaseAfterFrame)
    {
        Held.Remove(Key);
        SetKey(Key, 0.0f);
    }
    ReleaseAfterFrame.Reset();
    // Both axes return to zero, so looking stops in frames without mouse movement.
    LookDelta = FVector2D(0.0, 0.0);
    SetKey(EKeys::MouseX, 0.0f);
    SetKey(EKeys::MouseY, 0.0f);
}
