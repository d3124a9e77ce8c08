/*
 * Registers the object with the FQuorvinConsole singleton under its RootID and, while
 * bHookedIntoConsole is set, moves that entry whenever the root identifier changes.
 */
#include "ScreenObjects/QuorvinScreenObject.h"

#include "Utils/QuorvinConsole.h"

UQuorvinScreenObject::~UQuorvinScreenObject()
{
    UnhookFromConsole();
}

void UQuorvinScreenObject::HookIntoConsole()
{
    bHookedIntoConsole = true;
    FQuorvinConsole::Get()->Hook(RootID, this);
}

void UQuorvinScreenObject::UnhookFromConsole()
{
    bHookedIntoConsole = false;
    FQuorvinConsole::Get()->Unhook(RootID, this);
}

void UQuorvinScreenObject::SetRootID(const FQuorvinID& NewRootID)
{
    if (NewRootID == RootID)
    {
        return;
    }
    // Unhook runs before RootID is overwritten so it still gets the old key; when the object is
    // not hooked, only the stored identifier changes.
    if (bHookedIntoConsole)
    {
        TSharedPtr<FQuorvinConsole> Console = FQuorvinConsole::Get();
        Console->Unhook(RootID, this);
        Console->Hook(NewRootID, this);
    }
    RootID = NewRootID;
}
