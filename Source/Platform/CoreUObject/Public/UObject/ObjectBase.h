#pragma once

// The UObject class itself; include UObject/Object.h, which brings the rest of the object system.
// Objects are made with NewObject, live in the global object array (which gives weak pointers
// their index and serial number) and are freed only by garbage collection.

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"

class UWorld;

COREUOBJECT_API DECLARE_LOG_CATEGORY_EXTERN(LogUObjectGlobals, Log, All)
COREUOBJECT_API DECLARE_LOG_CATEGORY_EXTERN(LogGarbage, Log, All)

class COREUOBJECT_API UObject
{
public:
    using ThisClass = UObject;
    static UClass* StaticClass();

    // Both constructors take their class, outer, name and flags from the NewObject call that
    // is running; a UObject made any other way is a fatal error.
    UObject();
    explicit UObject(const FObjectInitializer& ObjectInitializer);
    virtual ~UObject();

    UObject(const UObject&) = delete;
    UObject& operator=(const UObject&) = delete;

    // --- identity ---
    FName GetFName() const { return NamePrivate; }
    FString GetName() const { return NamePrivate.ToString(); }
    UClass* GetClass() const { return ClassPrivate; }
    UObject* GetOuter() const { return OuterPrivate; }
    UPackage* GetOutermost() const;
    UPackage* GetPackage() const { return GetOutermost(); }
    // "/Package.Outer.Name" (":" after the first object below the package, as the engine does).
    FString GetPathName(const UObject* StopOuter = nullptr) const;
    // "ClassName PathName".
    FString GetFullName() const;
    // The index of the object in the object array; unique among living objects.
    int32 GetUniqueID() const { return InternalIndex; }

    UObject* GetTypedOuter(const UClass* Target) const;
    template <typename T>
    T* GetTypedOuter() const { return static_cast<T*>(GetTypedOuter(T::StaticClass())); }
    bool IsIn(const UObject* SomeOuter) const;

    bool IsA(const UClass* SomeBase) const;
    template <typename T>
    bool IsA() const { return IsA(T::StaticClass()); }
    // The class implements the UINTERFACE InterfaceType (its U- or I-class).
    template <typename InterfaceType>
    bool Implements() const;

    // --- flags and lifetime ---
    EObjectFlags GetFlags() const { return ObjectFlags; }
    bool HasAnyFlags(EObjectFlags Flags) const { return (ObjectFlags & Flags) != 0; }
    bool HasAllFlags(EObjectFlags Flags) const { return (ObjectFlags & Flags) == Flags; }
    void SetFlags(EObjectFlags Flags);
    void ClearFlags(EObjectFlags Flags);
    // The class default object or an archetype.
    bool IsTemplate() const { return HasAnyFlags(RF_ClassDefaultObject | RF_ArchetypeObject); }

    // The root set keeps an object (and all it references) from garbage collection.
    void AddToRoot();
    void RemoveFromRoot();
    bool IsRooted() const;

    // A garbage object is freed by the next collection unless it is rooted; the collection also
    // nulls the reflected references to it. IsValid() is false for it from now on.
    void MarkAsGarbage();
    void ClearGarbage();
    bool IsGarbage() const;
    // Collected by the last collection's mark phase? Only meaningful inside a collection.
    bool IsUnreachable() const;

    // The pointer really is a living object in the object array.
    bool IsValidLowLevel() const;
    bool IsValidLowLevelFast(bool bRecursive = true) const { return IsValidLowLevel(); }

    virtual UWorld* GetWorld() const { return nullptr; }
    // After the constructor, once the object is fully made.
    virtual void PostInitProperties() {}
    // The collection's first call on an object it frees; release what is held here.
    virtual void BeginDestroy();
    virtual bool IsReadyForFinishDestroy() { return true; }
    // The last call before the destructor.
    virtual void FinishDestroy();
    bool HasBegunDestroy() const { return HasAnyFlags(RF_BeginDestroyed); }

    // Reports references the reflection cannot see. A class that declares its own must call
    // Super::AddReferencedObjects.
    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector) {}

    // Calls a reflected function of this object's class by name: "Name Arg1 "Arg 2" ...", the
    // arguments as text (see UFunction::Invoke). Only UFUNCTIONs can be called, and nothing is
    // called unless the name is known and every argument parses; false and a message in
    // OutError (logged when OutError is null) otherwise.
    bool CallFunctionByNameWithArguments(const TCHAR* Command, FString* OutError = nullptr);

    // A subobject made in a constructor (or later), outered to this object.
    template <typename T>
    T* CreateDefaultSubobject(FName SubobjectName, bool bTransient = false);

private:
    friend class FUObjectArray;
    friend class FGarbageCollector;
    friend class FObjectInitializer;
    friend struct FReflectionBuilder;

    void InitFromPendingInitializer();

    EObjectFlags ObjectFlags = RF_NoFlags;
    int32 InternalIndex = INDEX_NONE;
    UClass* ClassPrivate = nullptr;
    FName NamePrivate;
    UObject* OuterPrivate = nullptr;
};

// False for null and for objects marked as garbage (or already being destroyed). Game thread
// only (checked): on another thread the object could be collected during or right after the
// call; use a TWeakObjectPtr there, or a TStrongObjectPtr to keep the object.
COREUOBJECT_API bool IsValid(const UObject* Test);
