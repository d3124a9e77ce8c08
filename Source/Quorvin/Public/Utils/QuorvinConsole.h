#pragma once

#include "CoreMinimal.h"
#include "HAL/CriticalSection.h"
#include "ID/QuorvinID.h"
#include "String/QuorvinString.h"

class UQuorvinScreenObject;

/**
 * Carries text lines from code without a screen object at hand (the screen worker and its font
 * atlas, on the worker thread) to the screen objects hooked under a terminal's root identifier.
 * Lines are delivered on the game thread, at the next pump of its task queue, never inside the
 * writing call. One hub per process, made on first use.
 *
 * The hub keeps plain pointers: a screen object unhooks itself before it is destroyed.
 */
class QUORVIN_API FQuorvinConsole : public TSharedFromThis<FQuorvinConsole>
{
public:
    /** The process-wide hub; never null. */
    static TSharedPtr<FQuorvinConsole> Get();

    /**
     * Drops the process-wide hub (module shut-down); a later Get makes a new one. Only while no
     * other thread is asking for the hub; holders of a shared reference keep theirs alive.
     */
    static void Shutdown();

    /** Game thread. Nothing for identifier -1 or a null object; an object is hooked at most once. */
    void Hook(const FQuorvinID& ID, UQuorvinScreenObject* Object);
    /** Game thread. Removes every occurrence; the identifier's entry goes with its last object. */
    void Unhook(const FQuorvinID& ID, UQuorvinScreenObject* Object);

    /** Any thread. Dropped for identifier -1, an empty text, or an identifier nobody listens to. */
    void WriteStyledLine(const FQuorvinID& ID, const FQuorvinString& Line);
    /** White on transparent in the default font. */
    void WriteLine(const FQuorvinID& ID, const FString& Text);
    /** Like WriteLine, in ErrorColor. */
    void WriteErrorLine(const FQuorvinID& ID, const FString& Text);

    /** The objects hooked under ID, in the order they were hooked. */
    TArray<UQuorvinScreenObject*> GetHookedObjects(const FQuorvinID& ID) const;

    FLinearColor ErrorColor = FLinearColor::Red;

private:
    void Deliver(const FQuorvinID& ID, const FQuorvinString& Line) const;

    mutable FCriticalSection Lock;
    TMap<FQuorvinID, TArray<UQuorvinScreenObject*>> HookedObjects;
};
