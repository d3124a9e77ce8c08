#pragma once

// UObject and everything that goes with it: classes and reflection, NewObject, object pointers,
// weak pointers, TSubclassOf and Cast.

#include "UObject/ObjectBase.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtrTemplates.h"
#include "UObject/Class.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/ReferenceCollector.h"
#include "Templates/SubclassOf.h"
#include "Templates/Casts.h"

template <typename T>
T* UObject::CreateDefaultSubobject(FName SubobjectName, bool bTransient)
{
    const EObjectFlags Flags = RF_DefaultSubObject | (bTransient ? RF_Transient : RF_NoFlags);
    return NewObject<T>(this, T::StaticClass(), SubobjectName, Flags);
}
