#pragma once

// Calls a screen object's own key and mouse hooks directly (they are protected; the tests check
// what each object answers, not what its ancestors do with the event).

#include "ScreenObjects/QuorvinScreenObject.h"

struct FQVHookCaller : UQuorvinScreenObject
{
    static bool Press(UQuorvinScreenObject* Object, const FQVKeyEvent& Event)
    {
        return (Object->*(&FQVHookCaller::OnKeyDown))(Event);
    }
    static void LoseFocus(UQuorvinScreenObject* Object) { (Object->*(&FQVHookCaller::OnLoseFocus))(); }
    static bool Click(UQuorvinScreenObject* Object, FIntPoint Location, const FKey& Button)
    {
        return (Object->*(&FQVHookCaller::OnMouseButtonDown))(Location, Button);
    }
};
