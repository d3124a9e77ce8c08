#include "ObjectConstruction.h"

#include "ObjectHash.h"
#include "UObject/Object.h"

#include "CoreGlobals.h"

#include <cstring>
#include <new>
#include <vector>

namespace
{
    // The initializers of the objects under construction on this thread, innermost last.
    thread_local std::vector<FObjectInitializer*> GInitializerStack;

    FName MakeUniqueObjectName(UObject* Outer, UClass* Class)
    {
        const FName BaseName = Class->GetFName();
        for (;;)
        {
            const FName Candidate(BaseName, NAME_EXTERNAL_TO_INTERNAL(Class->ClassUnique++));
            if (ObjectHash::Find(Outer, Candidate) == nullptr)
            {
                return Candidate;
            }
        }
    }
}

FObjectConstructionScope::FObjectConstructionScope(FObjectInitializer& Initializer)
{
    GInitializerStack.push_back(&Initializer);
}

FObjectConstructionScope::~FObjectConstructionScope()
{
    GInitializerStack.pop_back();
}

FObjectInitializer* FObjectInitializer::GetCurrent()
{
    return GInitializerStack.empty() ? nullptr : GInitializerStack.back();
}

FObjectInitializer& FObjectInitializer::Get()
{
    FObjectInitializer* Current = GetCurrent();
    checkf(Current != nullptr, TEXT("FObjectInitializer::Get: no object is being constructed"));
    return *Current;
}

void* AllocateObjectMemory(SIZE_T Size, SIZE_T Alignment)
{
    void* Memory = ::operator new(Size, std::align_val_t(Alignment));
    // Members a constructor leaves alone start at zero, as the engine's objects do.
    std::memset(Memory, 0, Size);
    return Memory;
}

void FreeObjectMemory(void* Memory, SIZE_T Alignment)
{
    ::operator delete(Memory, std::align_val_t(Alignment));
}

UObject* ConstructObjectInternal(UClass* Class, UObject* Outer, FName Name, EObjectFlags Flags, uint32 ConstructFlags)
{
    // The collector runs on the game thread and does not lock out construction: an object made
    // elsewhere could be swept half-made, or its outer (the transient package) swept under it.
    checkf(IsInGameThread(), TEXT("NewObject: objects can only be made on the game thread (class %s)"),
           Class ? *Class->GetName() : TEXT("None"));
    // Nor during a collection (from a BeginDestroy or an AddReferencedObjects): an object filed
    // where the mark has already been would be freed by the same sweep.
    checkf(!IsGarbageCollecting(), TEXT("NewObject: objects cannot be made during a garbage collection (class %s)"),
           Class ? *Class->GetName() : TEXT("None"));
    if (Class == nullptr)
    {
        UE_LOG(LogUObjectGlobals, Error, TEXT("NewObject: no class given"));
        return nullptr;
    }
    if (Class->HasAnyClassFlags(CLASS_Abstract) && !(ConstructFlags & EConstructFlags::AllowAbstract))
    {
        UE_LOG(LogUObjectGlobals, Error, TEXT("NewObject: class %s is abstract and cannot be instantiated"),
               *Class->GetName());
        return nullptr;
    }
    if (Class->ClassConstructor == nullptr)
    {
        UE_LOG(LogUObjectGlobals, Error, TEXT("NewObject: class %s has no constructor (its C++ type is abstract)"),
               *Class->GetName());
        return nullptr;
    }
    if (Outer == nullptr && !(ConstructFlags & EConstructFlags::AllowNullOuter))
    {
        UE_LOG(LogUObjectGlobals, Error, TEXT("NewObject: an object of class %s needs an outer"), *Class->GetName());
        return nullptr;
    }
    if (Name.IsNone())
    {
        Name = MakeUniqueObjectName(Outer, Class);
    }
    else if (ObjectHash::Find(Outer, Name) != nullptr)
    {
        UE_LOG(LogUObjectGlobals, Error, TEXT("NewObject: an object named %s already exists in %s"),
               *Name.ToString(), Outer ? *Outer->GetPathName() : TEXT("None"));
        return nullptr;
    }

    void* Memory = AllocateObjectMemory(static_cast<SIZE_T>(Class->GetPropertiesSize()),
                                        static_cast<SIZE_T>(Class->GetMinAlignment()));
    UObject* Object = static_cast<UObject*>(Memory);
    FObjectInitializer Initializer(Object, Class, Outer, Name, Flags);
    {
        FObjectConstructionScope Scope(Initializer);
        Class->ClassConstructor(Initializer);
    }
    checkf(Initializer.HasConstructedObject(), TEXT("The constructor of %s did not construct a UObject"), *Class->GetName());
    Object->PostInitProperties();
    return Object;
}

UObject* StaticConstructObject_Internal(UClass* Class, UObject* Outer, FName Name, EObjectFlags Flags)
{
    // The default-object flag is the class's own business.
    return ConstructObjectInternal(Class, Outer, Name, Flags & ~RF_ClassDefaultObject);
}
