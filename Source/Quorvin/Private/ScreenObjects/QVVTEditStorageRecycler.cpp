#include "ScreenObjects/QVVTEditStorageRecycler.h"

#include "ScreenObjects/QVVTEmulatorPayload.h"

void FQVVTEditStorageRecycler::Give(TArray<FQVVTEmulatorEdit>&& Edits)
{
    if (Edits.Max() == 0 || Edits.Max() > MaxKeptEdits)
    {
        return;
    }
    TArray<FQVVTEmulatorEdit> Emptied = MoveTemp(Edits);
    Emptied.Reset();
    std::lock_guard Lock(Mutex);
    if (Kept.Num() < MaxKept)
    {
        Kept.Add(MoveTemp(Emptied));
        return;
    }
    // The largest arrays stay: a payload recorded into one of them never regrows.
    int32 Smallest = 0;
    for (int32 Index = 1; Index < Kept.Num(); ++Index)
    {
        Smallest = Kept[Index].Max() < Kept[Smallest].Max() ? Index : Smallest;
    }
    if (Kept[Smallest].Max() < Emptied.Max())
    {
        Swap(Kept[Smallest], Emptied);
    }
    // Emptied, the smaller of the two, is freed here, outside the lock.
}

bool FQVVTEditStorageRecycler::Take(TArray<FQVVTEmulatorEdit>& Out)
{
    std::lock_guard Lock(Mutex);
    if (Kept.IsEmpty())
    {
        return false;
    }
    int32 Largest = 0;
    for (int32 Index = 1; Index < Kept.Num(); ++Index)
    {
        Largest = Kept[Index].Max() > Kept[Largest].Max() ? Index : Largest;
    }
    Out = MoveTemp(Kept[Largest]);
    Kept.RemoveAtSwap(Largest, 1, false);
    return true;
}

int32 FQVVTEditStorageRecycler::NumKept() const
{
    std::lock_guard Lock(Mutex);
    return Kept.Num();
}
