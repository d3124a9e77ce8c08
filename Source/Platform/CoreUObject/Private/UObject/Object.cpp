/*
 * Implements the UObject base. A constructor takes class, outer, name and flags from the thread's
 * current initializer, then files the object in the object array and hash, so a construction scope
 * must have pushed that initializer. Root set, garbage and unreachable state live on the object's
 * object-array item, read and set through ItemOf, while garbage is also mirrored into the object's
 * own flags. Path names and outer lookups walk the OuterPrivate chain, and IsValid combines both
 * sets of flags.
 */
#include "UObject/Object.h"

#include "ObjectHash.h"
#include "UObjectArray.h"
#include "UObject/Package.h"

#include "CoreGlobals.h"

DEFINE_LOG_CATEGORY(LogUObjectGlobals)
DEFINE_LOG_CATEGORY(LogGarbage)

namespace
{
    // Fails a check rather than returning null when the object has no slot in the array.
    FUObjectItem& ItemOf(const UObject* Object)
    {
        FUObjectItem* Item = FUObjectArray::Get().GetItem(Object->GetUniqueID());
        checkf(Item != nullptr, TEXT("Object %s is not in the object array"), *Object->GetName());
        return *Item;
    }
}

UObject::UObject()
{
    InitFromPendingInitializer();
}

UObject::UObject(const FObjectInitializer& ObjectInitializer)
{
    // The initializer passed in must be the innermost one on this thread's stack, the same one
    // InitFromPendingInitializer reads.
    checkf(&ObjectInitializer == FObjectInitializer::GetCurrent(),
           TEXT("UObject constructed with an initializer that is not the current one"));
    InitFromPendingInitializer();
}

UObject::~UObject() = default;

void UObject::InitFromPendingInitializer()
{
    FObjectInitializer* Initializer = FObjectInitializer::GetCurrent();
    checkf(Initializer != nullptr && !Initializer->bConsumed && Initializer->Obj == this,
           TEXT("UObjects must be made with NewObject"));
    // Marked consumed so a second initialization from the same initializer fails the check above.
    Initializer->bConsumed = true;
    ClassPrivate = Initializer->Class;
    OuterPrivate = Initializer->Outer;
    NamePrivate = Initializer->Name;
    // RF_MarkAsRootSet is a request, not a stored flag; it is honoured below, after AllocateIndex,
    // because AddToRoot finds the item through ItemOf.
    ObjectFlags = Initializer->Flags & ~RF_MarkAsRootSet;
    InternalIndex = FUObjectArray::Get().AllocateIndex(this);
    ObjectHash::Add(this);
    if (Initializer->Flags & RF_MarkAsRootSet)
    {
        AddToRoot();
    }
}

UPackage* UObject::GetOutermost() const
{
    const UObject* Top = this;
    while (Top->OuterPrivate != nullptr)
    {
        Top = Top->OuterPrivate;
    }
    // Reflection objects may have no package at all.
    return Top->IsA(UPackage::StaticClass()) ? const_cast<UPackage*>(static_cast<const UPackage*>(Top)) : nullptr;
}

// Example: an Actor whose outer is Level, whose outer is the package /Game/Map, gives
// /Game/Map.Level:Actor; a Comp inside Actor follows a '.' again, as Actor's outer is no package.
// With StopOuter the path begins below it.
FString UObject::GetPathName(const UObject* StopOuter) const
{
    if (this == StopOuter)
    {
        return FString(TEXT("None"));
    }
    if (OuterPrivate == nullptr || OuterPrivate == StopOuter)
    {
        return GetName();
    }
    FString Path = OuterPrivate->GetPathName(StopOuter);
    // Objects directly in a package follow a '.', the subobjects of those a ':'.
    const UObject* OuterOuter = OuterPrivate->OuterPrivate;
    const bool bSubobject = !OuterPrivate->IsA(UPackage::StaticClass()) && OuterOuter != nullptr &&
                            OuterOuter != StopOuter && OuterOuter->IsA(UPackage::StaticClass());
    Path += bSubobject ? TEXT(":") : TEXT(".");
    Path += GetName();
    return Path;
}

FString UObject::GetFullName() const
{
    FString Result = ClassPrivate ? ClassPrivate->GetName() : FString(TEXT("None"));
    Result += TEXT(" ");
    Result += GetPathName();
    return Result;
}

UObject* UObject::GetTypedOuter(const UClass* Target) const
{
    for (UObject* Outer = OuterPrivate; Outer != nullptr; Outer = Outer->OuterPrivate)
    {
        if (Outer->IsA(Target))
        {
            return Outer;
        }
    }
    return nullptr;
}

bool UObject::IsIn(const UObject* SomeOuter) const
{
    for (UObject* Outer = OuterPrivate; Outer != nullptr; Outer = Outer->OuterPrivate)
    {
        if (Outer == SomeOuter)
        {
            return true;
        }
    }
    return false;
}

bool UObject::IsA(const UClass* SomeBase) const
{
    return SomeBase != nullptr && ClassPrivate != nullptr && ClassPrivate->IsChildOf(SomeBase);
}

void UObject::SetFlags(EObjectFlags Flags)
{
    ObjectFlags |= Flags;
}

void UObject::ClearFlags(EObjectFlags Flags)
{
    ObjectFlags &= ~Flags;
}

void UObject::AddToRoot()
{
    ItemOf(this).SetFlags(EInternalObjectFlags::RootSet);
}

void UObject::RemoveFromRoot()
{
    ItemOf(this).ClearFlags(EInternalObjectFlags::RootSet);
}

bool UObject::IsRooted() const
{
    return ItemOf(this).HasAnyFlags(EInternalObjectFlags::RootSet);
}

void UObject::MarkAsGarbage()
{
    FUObjectItem& Item = ItemOf(this);
    // Only a new mark counts: the engine loop collects soon after one.
    if ((Item.Flags.fetch_or(EInternalObjectFlags::Garbage, std::memory_order_acq_rel) & EInternalObjectFlags::Garbage) == 0)
    {
        FUObjectArray::Get().NoteGarbageMark();
    }
    ObjectFlags |= RF_MirroredGarbage;
}

void UObject::ClearGarbage()
{
    // The mark counted by MarkAsGarbage is not taken back.
    ItemOf(this).ClearFlags(EInternalObjectFlags::Garbage);
    ObjectFlags &= ~RF_MirroredGarbage;
}

bool UObject::IsGarbage() const
{
    return ItemOf(this).HasAnyFlags(EInternalObjectFlags::Garbage);
}

bool UObject::IsUnreachable() const
{
    return ItemOf(this).HasAnyFlags(EInternalObjectFlags::Unreachable);
}

bool UObject::IsValidLowLevel() const
{
    const FUObjectItem* Item = FUObjectArray::Get().GetItem(InternalIndex);
    // A freed or reused slot no longer holds this pointer, so the check fails for it.
    return Item != nullptr && Item->Object.load(std::memory_order_acquire) == this && ClassPrivate != nullptr;
}

void UObject::BeginDestroy()
{
    // Sweep checks this flag after each BeginDestroy, so overrides must call this one.
    ObjectFlags |= RF_BeginDestroyed;
}

void UObject::FinishDestroy()
{
    ObjectFlags |= RF_FinishDestroyed;
}

bool IsValid(const UObject* Test)
{
    checkfSlow(IsInGameThread(), TEXT("IsValid(object) is for the game thread only; other threads hold a TWeakObjectPtr or a TStrongObjectPtr"));
    // The mirrored flag and RF_BeginDestroyed are read from the object, garbage and unreachable
    // from its item; any one of them makes it invalid.
    return Test != nullptr && !Test->HasAnyFlags(RF_MirroredGarbage | RF_BeginDestroyed) &&
           !Test->IsGarbage() && !Test->IsUnreachable();
}
