#pragma once

// The one place where objects are allocated and constructed (NewObject, class default objects,
// reflection objects) and where their memory is released again (the garbage collector).

#include "UObject/ObjectInitializer.h"

namespace EConstructFlags
{
    enum Type : uint32
    {
        None = 0,
        AllowAbstract = 1u << 0, // class default objects of abstract classes
        AllowNullOuter = 1u << 1, // packages and reflection objects
    };
}

// Logs and returns null when the class cannot be made (abstract, no constructor, name taken).
UObject* ConstructObjectInternal(UClass* Class, UObject* Outer, FName Name, EObjectFlags Flags,
                                 uint32 ConstructFlags = EConstructFlags::None);

// Allocation for objects made before their class object exists (the classes of CoreUObject).
void* AllocateObjectMemory(SIZE_T Size, SIZE_T Alignment);
void FreeObjectMemory(void* Memory, SIZE_T Alignment);

// Pushes an initializer for the constructor that runs inside this scope.
class FObjectConstructionScope
{
public:
    explicit FObjectConstructionScope(FObjectInitializer& Initializer);
    ~FObjectConstructionScope();
    FObjectConstructionScope(const FObjectConstructionScope&) = delete;
    FObjectConstructionScope& operator=(const FObjectConstructionScope&) = delete;
};
