#pragma once

#include "CoreMinimal.h"

/** Highest z-index first; equal z-indices keep their order. Small arrays, no allocation. */
template <typename T>
void SortByZIndexDescending(TArray<T>& Items)
{
    for (int32 I = 1; I < Items.Num(); ++I)
    {
        if (Items[I - 1].ZIndex >= Items[I].ZIndex)
        {
            continue;
        }
        T Moving = MoveTemp(Items[I]);
        int32 J = I;
        while (J > 0 && Items[J - 1].ZIndex < Moving.ZIndex)
        {
            Items[J] = MoveTemp(Items[J - 1]);
            --J;
        }
        Items[J] = MoveTemp(Moving);
    }
}
