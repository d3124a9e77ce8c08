#pragma once

// Making, finding and collecting objects.

#include "UObject/Class.h"
#include "UObject/Package.h"
#include "UObject/ObjectInitializer.h"

// Makes an object of Class (which must not be abstract) and runs its constructor and
// PostInitProperties. Game thread only (a fatal error elsewhere). Without a name, the object is named "<Class>_<n>". Logs an error and
// returns null when it cannot.
COREUOBJECT_API UObject* StaticConstructObject_Internal(UClass* Class, UObject* Outer, FName Name, EObjectFlags Flags);

// NewObject<T>(Outer, Class, Name, Flags): Class must be T or a child of T and not abstract;
// otherwise an error is logged and the result is null.
template <typename T>
T* NewObject(UObject* Outer = GetTransientPackage(), UClass* Class = T::StaticClass(),
             FName Name = NAME_None, EObjectFlags Flags = RF_NoFlags)
{
    if (Class == nullptr || !Class->IsChildOf(T::StaticClass()))
    {
        UE_LOG(LogUObjectGlobals, Error, TEXT("NewObject: class %s is not a child of %s"),
               Class ? *Class->GetName() : TEXT("None"), *T::StaticClass()->GetName());
        return nullptr;
    }
    return static_cast<T*>(StaticConstructObject_Internal(Class, Outer, Name, Flags));
}

template <typename T>
T* NewObject(UObject* Outer, FName Name, EObjectFlags Flags = RF_NoFlags)
{
    return NewObject<T>(Outer, T::StaticClass(), Name, Flags);
}

template <typename T>
const T* GetDefault()
{
    return static_cast<const T*>(T::StaticClass()->GetDefaultObject());
}

template <typename T>
T* GetMutableDefault()
{
    return static_cast<T*>(T::StaticClass()->GetDefaultObject());
}

// The object named Name directly inside Outer (any outer when Outer is null) that is a Class,
// or null. Name may also be a path name "/Package.Outer.Name".
COREUOBJECT_API UObject* StaticFindObject(UClass* Class, UObject* Outer, const TCHAR* Name, bool bExactClass = false);

template <typename T>
T* FindObject(UObject* Outer, const TCHAR* Name, bool bExactClass = false)
{
    return static_cast<T*>(StaticFindObject(T::StaticClass(), Outer, Name, bExactClass));
}

// The first object of class T (or a child) with this name, in any outer.
template <typename T>
T* FindFirstObject(const TCHAR* Name)
{
    return static_cast<T*>(StaticFindObject(T::StaticClass(), nullptr, Name, false));
}

// Frees every object that cannot be reached from the root set, the class default objects and
// the external referencers (FGCObject), following reflected references; references to objects
// marked as garbage are set to null. Runs on the game thread only, at the point of the call.
COREUOBJECT_API void CollectGarbage(EObjectFlags KeepFlags = RF_NoFlags, bool bPerformFullPurge = true);
// Any thread.
COREUOBJECT_API bool IsGarbageCollecting();
// How many collections have run (for tests and statistics).
COREUOBJECT_API int32 GetNumCollections();
// Objects alive in the object array, metadata included.
COREUOBJECT_API int32 GetNumLiveObjects();
