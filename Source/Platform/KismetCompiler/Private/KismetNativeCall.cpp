/*
 * Keeps the registered typed calls in one list and finds the call whose owner class and function
 * name match a reflected function.
 */
#include "KismetNativeCall.h"

namespace
{
    TArray<FKismetNativeCall>& Registry()
    {
        // A function-local static, so the list exists before any static registrar in another file
        // adds to it.
        static TArray<FKismetNativeCall> Calls;
        return Calls;
    }
}

void FKismetNativeCalls::Register(const FKismetNativeCall& Call)
{
    Registry().Add(Call);
}

const FKismetNativeCall* FKismetNativeCalls::Find(const UFunction* Function)
{
    if (Function == nullptr)
    {
        return nullptr;
    }
    // Linear search, where the first registration of a class and name wins.
    for (const FKismetNativeCall& Call : Registry())
    {
        if (Function->GetOwnerClass() == Call.OwnerClass() && Function->GetFName() == FName(Call.FunctionName))
        {
            return &Call;
        }
    }
    return nullptr;
}
