#pragma once

#include "CoreMinimal.h"

/**
 * When a program's output may be taken, given the screen worker's backlog: while the worker has
 * more than a frame's drawing left to take, more output would only pile up as drawing, so it waits
 * in the reader's bounded queue instead. A frame's drawing is the payload recorded for it plus
 * those handed over early during its intake (a flood's pieces), so the payloads the last intake
 * handed over early are allowed on top of MaxAwaiting.
 */
class FQVOutputBacklogRule
{
public:
    explicit FQVOutputBacklogRule(int64 InMaxAwaiting) : MaxAwaiting(InMaxAwaiting) {}

    /** Whether a tick may take output while QueuedPayloads wait for the worker. */
    bool MayTake(int64 QueuedPayloads) const { return QueuedPayloads <= MaxAwaiting + HandedEarly; }
    /** After a tick that took output: the payloads it handed the worker before its frame's render. */
    void NoteTaken(int64 NumHandedEarly) { HandedEarly = NumHandedEarly; }

private:
    int64 MaxAwaiting;
    /** Payloads the last tick that took output handed over early. */
    int64 HandedEarly = 0;
};
