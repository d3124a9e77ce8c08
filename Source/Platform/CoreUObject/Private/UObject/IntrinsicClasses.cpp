// The classes of CoreUObject itself. They cannot come from the header tool: the class of
// classes has to exist before any class object can be made, so these are made together, by
// hand, and their own class is filled in once UClass's class exists.

#include "ObjectConstruction.h"
#include "ReflectionBuilder.h"

namespace
{
    // Stored as a class's constructor: builds a T in the memory the initializer carries, and T's
    // default constructor reaches UObject::UObject(), which takes its identity from the current
    // initializer.
    template <typename T>
    void ConstructIntrinsic(const FObjectInitializer& Initializer)
    {
        new (Initializer.GetObj()) T();
    }

    // Everything Make needs for one hand-made class; TypeKey is the typeid of T*, under which the
    // class is registered for its C++ type.
    struct FIntrinsicClassInfo
    {
        const TCHAR* Name;
        const TCHAR* CppName;
        SIZE_T Size;
        SIZE_T Alignment;
        void (*Constructor)(const FObjectInitializer&);
        EClassFlags Flags;
        const std::type_info* TypeKey;
    };

    // Size, alignment and constructor all come from T, so an entry cannot disagree with the type
    // it names.
    template <typename T>
    FIntrinsicClassInfo Info(const TCHAR* Name, const TCHAR* CppName, EClassFlags Flags = CLASS_None)
    {
        return FIntrinsicClassInfo{Name, CppName, sizeof(T), alignof(T), &ConstructIntrinsic<T>, Flags, &typeid(T*)};
    }
}

FReflectionBuilder::FIntrinsicClasses FReflectionBuilder::MakeIntrinsicClasses()
{
    TArray<UClass*> Made;
    // Builds one class object with a null class and outer; RF_MarkAsRootSet puts it in the root
    // set during construction, so the collector keeps it while it stays rooted.
    auto Make = [&Made](const FIntrinsicClassInfo& Info, UClass* Super) -> UClass*
    {
        void* Memory = AllocateObjectMemory(sizeof(UClass), alignof(UClass));
        FObjectInitializer Initializer(static_cast<UObject*>(Memory), nullptr, nullptr, FName(Info.Name),
                                       RF_Public | RF_MarkAsRootSet);
        {
            // The scope spans only the constructor: the initializer must be current while
            // UObject() consumes it, and the fields below are set once the object is filed.
            FObjectConstructionScope Scope(Initializer);
            new (Memory) UClass();
        }
        UClass* Class = static_cast<UClass*>(Memory);
        Class->SuperStruct = Super;
        Class->PropertiesSize = static_cast<int32>(Info.Size);
        Class->MinAlignment = static_cast<int32>(Info.Alignment);
        Class->CppName = FString(Info.CppName);
        Class->ClassFlags = Info.Flags | CLASS_Native | CLASS_Intrinsic;
        Class->ClassConstructor = Info.Constructor;
        // The collector calls this for every object of the class after visiting its reflected
        // properties.
        Class->ClassAddReferencedObjects = &UObject::AddReferencedObjects;
        RegisterClassType(*Info.TypeKey, Class);
        Made.Add(Class);
        return Class;
    };

    // Each super is made before the classes under it: Object, then Field, then Struct before
    // ScriptStruct and Class.
    FIntrinsicClasses Classes{};
    Classes.Object = Make(Info<UObject>(TEXT("Object"), TEXT("UObject")), nullptr);
    Classes.Field = Make(Info<UField>(TEXT("Field"), TEXT("UField"), CLASS_Abstract), Classes.Object);
    Classes.Struct = Make(Info<UStruct>(TEXT("Struct"), TEXT("UStruct")), Classes.Field);
    Classes.ScriptStruct = Make(Info<UScriptStruct>(TEXT("ScriptStruct"), TEXT("UScriptStruct")), Classes.Struct);
    Classes.Class = Make(Info<UClass>(TEXT("Class"), TEXT("UClass")), Classes.Struct);
    Classes.Function = Make(Info<UFunction>(TEXT("Function"), TEXT("UFunction")), Classes.Field);
    Classes.Enum = Make(Info<UEnum>(TEXT("Enum"), TEXT("UEnum")), Classes.Field);
    Classes.Package = Make(Info<UPackage>(TEXT("Package"), TEXT("UPackage")), Classes.Object);
    Classes.Interface = Make(Info<UInterface>(TEXT("Interface"), TEXT("UInterface"), CLASS_Abstract | CLASS_Interface),
                             Classes.Object);
    // Until here ClassPrivate is null, since the class of classes exists only from Classes.Class
    // on; meanwhile IsA returns false for these and GetFullName names their class None.
    for (UClass* Class : Made)
    {
        Class->ClassPrivate = Classes.Class;
    }
    return Classes;
}

const FReflectionBuilder::FIntrinsicClasses& FReflectionBuilder::GetIntrinsicClasses()
{
    // Made on the first call from any StaticClass; C++ runs this initialization once even if
    // threads race.
    static const FIntrinsicClasses Classes = MakeIntrinsicClasses();
    return Classes;
}

UClass* UObject::StaticClass() { return FReflectionBuilder::GetIntrinsicClasses().Object; }
UClass* UField::StaticClass() { return FReflectionBuilder::GetIntrinsicClasses().Field; }
UClass* UStruct::StaticClass() { return FReflectionBuilder::GetIntrinsicClasses().Struct; }
UClass* UScriptStruct::StaticClass() { return FReflectionBuilder::GetIntrinsicClasses().ScriptStruct; }
UClass* UClass::StaticClass() { return FReflectionBuilder::GetIntrinsicClasses().Class; }
UClass* UFunction::StaticClass() { return FReflectionBuilder::GetIntrinsicClasses().Function; }
UClass* UEnum::StaticClass() { return FReflectionBuilder::GetIntrinsicClasses().Enum; }
UClass* UPackage::StaticClass() { return FReflectionBuilder::GetIntrinsicClasses().Package; }
UClass* UInterface::StaticClass() { return FReflectionBuilder::GetIntrinsicClasses().Interface; }

UPackage* GetTransientPackage()
{
    // Made on the first call; every later call returns the same package.
    static UPackage* Package = static_cast<UPackage*>(FReflectionBuilder::CreateReflectionObject(
        UPackage::StaticClass(), TEXT("/Engine/Transient")));
    return Package;
}

// Every class of this module exists once the library is loaded, so class iteration sees them.
static const FRegisterCompiledInClass GRegisterIntrinsicClasses(&UObject::StaticClass);
