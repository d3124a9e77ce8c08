#pragma once

// FObjectInitializer: what a constructor is being asked to make (the object's memory, class,
// outer, name and flags). NewObject pushes one before it runs the class's constructor; both
// UObject constructors read it, so classes may have either a default constructor or one taking
// `const FObjectInitializer&`.

#include "UObject/ObjectBase.h"

class COREUOBJECT_API FObjectInitializer
{
public:
    FObjectInitializer(UObject* InObj, UClass* InClass, UObject* InOuter, FName InName, EObjectFlags InFlags)
        : Obj(InObj), Class(InClass), Outer(InOuter), Name(InName), Flags(InFlags) {}
    FObjectInitializer(const FObjectInitializer&) = delete;
    FObjectInitializer& operator=(const FObjectInitializer&) = delete;

    UObject* GetObj() const { return Obj; }
    UClass* GetClass() const { return Class; }
    UObject* GetOuter() const { return Outer; }
    FName GetName() const { return Name; }
    EObjectFlags GetFlags() const { return Flags; }
    // The UObject constructor has run for this initializer.
    bool HasConstructedObject() const { return bConsumed; }

    // The initializer of the innermost object under construction on this thread; fatal if none.
    static FObjectInitializer& Get();
    static FObjectInitializer* GetCurrent();

    template <typename T>
    T* CreateDefaultSubobject(UObject* SubobjectOuter, FName SubobjectName, bool bTransient = false) const
    {
        return SubobjectOuter->CreateDefaultSubobject<T>(SubobjectName, bTransient);
    }

private:
    friend class UObject;
    friend class FObjectConstructionScope;
    UObject* Obj;
    UClass* Class;
    UObject* Outer;
    FName Name;
    EObjectFlags Flags;
    bool bConsumed = false;
};
