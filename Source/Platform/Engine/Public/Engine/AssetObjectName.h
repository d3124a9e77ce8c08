#pragma once

#include "CoreMinimal.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

/**
 * ObjectName, or ObjectName_<n> while an asset loaded earlier under that name (and since forgotten
 * by the loader) still lives: the name an asset factory gives the object it makes.
 */
inline FName FreeAssetObjectName(FName ObjectName)
{
    FString Candidate = ObjectName.ToString();
    for (int32 Suffix = 1; StaticFindObject(UObject::StaticClass(), GetTransientPackage(), *Candidate) != nullptr; ++Suffix)
    {
        Candidate = FString::Printf(TEXT("%s_%d"), *ObjectName.ToString(), Suffix);
    }
    return FName(*Candidate);
}
