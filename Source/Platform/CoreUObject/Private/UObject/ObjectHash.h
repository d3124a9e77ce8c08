#pragma once

// Looks objects up by outer and name. Used by NewObject (names must be unique inside an outer)
// and by FindObject. Game thread only, like object creation.

#include "UObject/ObjectBase.h"

namespace ObjectHash
{
    void Add(UObject* Object);
    void Remove(UObject* Object);
    UObject* Find(const UObject* Outer, FName Name);
}
