#pragma once

// UPackage: the outermost object of a tree of objects. The transient package is the default
// outer of NewObject and is never collected.

#include "UObject/Class.h"

class COREUOBJECT_API UPackage : public UObject
{
public:
    using Super = UObject;
    using ThisClass = UPackage;
    static UClass* StaticClass();
};

COREUOBJECT_API UPackage* GetTransientPackage();
