/*
 * Builds and looks up the runtime reflection objects for classes, structs, enums and functions.
 * FReflectionBuilder turns generated parameter tables into UClass, UScriptStruct and UFunction
 * objects, attaching properties, specifier and metadata slices, parameters and interface getters.
 * It then records each class and struct in a mutex-guarded map keyed by C++ type_info, which
 * FindByTypeKey and FindByType read later. Struct instances are built, copied and destroyed
 * through the struct's Ops table at stride Ops->Size. Reference properties are found by one scan
 * per struct and cached, with a per-thread list of structs in progress to cut recursion.
 */
#include "UObject/Class.h"

#include "ObjectConstruction.h"
#include "ReflectionBuilder.h"
#include "UObjectArray.h"
#include "UObject/UObjectIterator.h"

#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace
{
    // C++ types to their reflection objects: typeid(UFoo*) to classes (so that pointers to
    // forward-declared classes resolve), typeid(FBar) to structs, typeid(EBaz) to enums.
    struct FTypeRegistry
    {
        std::mutex Mutex;
        std::unordered_map<std::type_index, UObject*> Objects;

        void Add(const std::type_info& Type, UObject* Object)
        {
            std::lock_guard<std::mutex> Lock(Mutex);
            // A later Add for the same type replaces the earlier entry, so the last registration
            // wins.
            Objects[std::type_index(Type)] = Object;
        }
        UObject* Find(const std::type_info& Type)
        {
            // Add and Find take the same lock, so a lookup sees either the old entry or the new
            // one.
            std::lock_guard<std::mutex> Lock(Mutex);
            auto Found = Objects.find(std::type_index(Type));
            // Unknown types return null without inserting an empty entry, as operator[] would.
            return Found != Objects.end() ? Found->second : nullptr;
        }
    };

    // Allocated with new and never freed, so each registry exists on first use from any static
    // initializer and stays valid during static destruction.
    FTypeRegistry& ClassTypes() { static FTypeRegistry* Registry = new FTypeRegistry(); return *Registry; }
    FTypeRegistry& StructTypes() { static FTypeRegistry* Registry = new FTypeRegistry(); return *Registry; }
    FTypeRegistry& EnumTypes() { static FTypeRegistry* Registry = new FTypeRegistry(); return *Registry; }

    bool TypeMayHoldReferences(const FPropertyType* Type);

    bool StructMayHoldReferences(const UScriptStruct* Struct)
    {
        // A null struct counts as holding references; otherwise the answer comes from the cached
        // list, which may trigger the scan.
        return Struct == nullptr || Struct->GetReferenceProperties().Num() > 0;
    }

    bool TypeMayHoldReferences(const FPropertyType* Type)
    {
        // For example TArray<int32> gives false, while TMap<FName, UObject*> gives true through
        // ValueType.
        switch (Type->Kind)
        {
        case EPropertyKind::Object:
        case EPropertyKind::Class:
            return true;
        case EPropertyKind::Struct:
            return StructMayHoldReferences(Type->GetStruct());
        case EPropertyKind::Array:
        case EPropertyKind::Set:
            return TypeMayHoldReferences(Type->Inner);
        case EPropertyKind::Map:
            return TypeMayHoldReferences(Type->Inner) || TypeMayHoldReferences(Type->ValueType);
        default:
            return false;
        }
    }

    // Structs whose reference properties are being worked out; a struct that reaches itself
    // (through a container) counts as holding references, which is the safe answer.
    thread_local TArray<const UStruct*> GStructsInProgress;
}

// --- reflection metadata ---

void FReflectionMetaData::Add(FName Key, const FString& Value, bool bHasValue)
{
    // Duplicate keys are kept; Find returns the first match, so the earliest addition wins.
    Entries.Add(FReflectionMetaDataEntry{Key, Value, bHasValue});
}

const FReflectionMetaDataEntry* FReflectionMetaData::Find(FName Key) const
{
    for (const FReflectionMetaDataEntry& Entry : Entries)
    {
        if (Entry.Key == Key)
        {
            return &Entry;
        }
    }
    return nullptr;
}

const FString& FReflectionMetaData::Get(FName Key) const
{
    // A static is returned because the result is a reference; a missing key and an empty value
    // look the same here, so use Find to tell them apart.
    static const FString Empty;
    const FReflectionMetaDataEntry* Entry = Find(Key);
    return Entry ? Entry->Value : Empty;
}

void AddReflectionPairs(FReflectionMetaData& Target, const FReflectionPair* Pairs, int32 First, int32 Count)
{
    // Pairs is shared by many fields, and each call reads its own slice [First, First + Count). A
    // null Value is stored as an empty string with bHasValue false, so a bare key stays
    // distinguishable.
    for (int32 Index = First; Index < First + Count; ++Index)
    {
        const FReflectionPair& Pair = Pairs[Index];
        Target.Add(FName(Pair.Key), Pair.Value ? FString(Pair.Value) : FString(), Pair.Value != nullptr);
    }
}

// --- UField ---

FText UField::GetDisplayNameText() const
{
    const FString& DisplayName = GetMetaData(FName(TEXT("DisplayName")));
    // Falls back to the object name when DisplayName is absent or empty.
    return FText::FromString(DisplayName.IsEmpty() ? GetName() : DisplayName);
}

// --- UStruct ---

UStruct::~UStruct()
{
    for (FProperty* Property : Properties)
    {
        // UStruct owns its properties, created with new in AddProperties.
        delete Property;
    }
}

bool UStruct::IsChildOf(const UStruct* SomeBase) const
{
    // Starts at this, so a struct is a child of itself; a null SomeBase gives false, as the loop
    // stops before comparing null.
    for (const UStruct* Struct = this; Struct != nullptr; Struct = Struct->SuperStruct)
    {
        if (Struct == SomeBase)
        {
            return true;
        }
    }
    return false;
}

FProperty* UStruct::FindPropertyByName(FName Name) const
{
    // Own properties are searched before inherited ones, so a derived property hides one of the
    // same name higher up.
    for (const UStruct* Struct = this; Struct != nullptr; Struct = Struct->SuperStruct)
    {
        for (FProperty* Property : Struct->Properties)
        {
            if (Property->GetFName() == Name)
            {
                return Property;
            }
        }
    }
    return nullptr;
}

const TArray<const FProperty*>& UStruct::GetReferenceProperties() const
{
    if (bReferencePropertiesReady)
    {
        return ReferenceProperties;
    }
    // Its single null entry is not a property; it only makes Num() non-zero.
    static const TArray<const FProperty*> Unknown{nullptr};
    // Reached when a struct holds itself through a container: scanning FNode with TArray<FNode>
    // Children reaches FNode again, gets this list, and so keeps Children.
    if (GStructsInProgress.Contains(this))
    {
        return Unknown; // non-empty: "may hold references"
    }
    // Registering before the loop is what stops that recursion; it is removed again before
    // caching.
    GStructsInProgress.Add(this);
    TArray<const FProperty*> Found;
    for (TFieldIterator<FProperty> It(this); It; ++It)
    {
        if (TypeMayHoldReferences(It->GetType()))
        {
            Found.Add(*It);
        }
    }
    GStructsInProgress.Remove(this);
    // Only the outermost scan fills the cache; nested calls for a struct in progress return
    // Unknown without touching it.
    ReferenceProperties = std::move(Found);
    bReferencePropertiesReady = true;
    return ReferenceProperties;
}

// --- UScriptStruct ---

UScriptStruct* UScriptStruct::CreateFromParams(const FStructParams& Params)
{
    return FReflectionBuilder::CreateStruct(Params);
}

UScriptStruct* UScriptStruct::FindByType(const std::type_info& Type)
{
    // Null when no struct was registered for Type.
    return static_cast<UScriptStruct*>(StructTypes().Find(Type));
}

void UScriptStruct::InitializeStruct(void* Dest, int32 ArrayDim) const
{
    for (int32 Index = 0; Index < ArrayDim; ++Index)
    {
        // Elements sit back to back at stride Ops->Size: with ArrayDim 3 and Size 16 the
        // constructors run at offsets 0, 16 and 32.
        Ops->Construct(static_cast<uint8*>(Dest) + Index * Ops->Size);
    }
}

void UScriptStruct::DestroyStruct(void* Dest, int32 ArrayDim) const
{
    for (int32 Index = 0; Index < ArrayDim; ++Index)
    {
        Ops->Destruct(static_cast<uint8*>(Dest) + Index * Ops->Size);
    }
}

void UScriptStruct::CopyScriptStruct(void* Dest, const void* Source, int32 ArrayDim) const
{
    // Copy is optional in Ops; a struct without it stops here instead of being copied byte by
    // byte.
    checkf(Ops->Copy != nullptr, TEXT("Struct %s cannot be copied"), *GetName());
    for (int32 Index = 0; Index < ArrayDim; ++Index)
    {
        Ops->Copy(static_cast<uint8*>(Dest) + Index * Ops->Size, static_cast<const uint8*>(Source) + Index * Ops->Size);
    }
}

void* UScriptStruct::AllocateStruct() const
{
    // Uses aligned operator new with the struct's own alignment; release the memory only through
    // FreeStruct, which uses the matching aligned delete.
    void* Memory = ::operator new(Ops->Size, std::align_val_t(Ops->Alignment));
    Ops->Construct(Memory);
    return Memory;
}

void UScriptStruct::FreeStruct(void* Instance) const
{
    // Null is accepted and does nothing.
    if (Instance != nullptr)
    {
        Ops->Destruct(Instance);
        ::operator delete(Instance, std::align_val_t(Ops->Alignment));
    }
}

// --- UFunction ---

UClass* UFunction::GetOwnerClass() const
{
    // CreateClass makes each function with its class as Outer, which is what this cast relies on.
    return static_cast<UClass*>(GetOuter());
}

const FFunctionParameterInfo* UFunction::FindParameter(FName Name) const
{
    for (const FFunctionParameterInfo& Parameter : Parameters)
    {
        if (Parameter.Name == Name)
        {
            return &Parameter;
        }
    }
    return nullptr;
}

bool IsDynamicBindingAllowed(const UObject* Object, const TCHAR* FunctionName)
{
    // A null FunctionName is treated as empty; the name is cut to its last part after ':' and a
    // leading '&', so "&AMyActor::OnHit" and " OnHit " both look for OnHit.
    FString Name(FunctionName != nullptr ? FunctionName : TEXT(""));
    int32 Separator = INDEX_NONE;
    if (Name.FindLastChar(TCHAR(':'), Separator))
    {
        Name.RightChopInline(Separator + 1);
    }
    Name.TrimStartAndEndInline();
    if (Name.StartsWith(TEXT("&")))
    {
        Name.RightChopInline(1);
    }
    if (Object == nullptr)
    {
        UE_LOG(LogUObjectGlobals, Error, TEXT("Unable to bind delegate to '%s': no object"), *Name);
        return false;
    }
    // FNAME_Find keeps unknown names out of the name table; they look up as NAME_None.
    if (Object->GetClass()->FindFunctionByName(FName(*Name, FNAME_Find)) == nullptr)
    {
        UE_LOG(LogUObjectGlobals, Error, TEXT("Unable to bind delegate to '%s': it is not a UFUNCTION of %s"), *Name,
               *Object->GetClass()->GetName());
        return false;
    }
    return true;
}

// --- UClass ---

UClass* UClass::CreateFromParams(const FClassParams& Params)
{
    return FReflectionBuilder::CreateClass(Params);
}

UClass* UClass::FindByTypeKey(const std::type_info& PointerType)
{
    return static_cast<UClass*>(ClassTypes().Find(PointerType));
}

UObject* UClass::GetDefaultObject(bool bCreateIfNeeded) const
{
    // Made on first request, and only for classes with a constructor; CreateClass clears the
    // constructor of abstract classes, so they get null.
    if (ClassDefaultObject == nullptr && bCreateIfNeeded && ClassConstructor != nullptr)
    {
        // For a class named MyActor the object is Default__MyActor, inside the transient package.
        FString Name(TEXT("Default__"));
        Name += GetName();
        ClassDefaultObject = ConstructObjectInternal(const_cast<UClass*>(this), GetTransientPackage(), FName(*Name),
                                                     RF_Public | RF_ClassDefaultObject | RF_ArchetypeObject,
                                                     EConstructFlags::AllowAbstract);
    }
    return ClassDefaultObject;
}

UFunction* UClass::FindFunctionByName(FName Name, bool bIncludeSuper) const
{
    // With bIncludeSuper false the loop runs once; otherwise a derived class's function hides
    // same-named ones in its super classes.
    for (const UClass* Class = this; Class != nullptr; Class = bIncludeSuper ? Class->GetSuperClass() : nullptr)
    {
        for (UFunction* Function : Class->Functions)
        {
            if (Function->GetFName() == Name)
            {
                return Function;
            }
        }
    }
    return nullptr;
}

bool UClass::ImplementsInterface(const UClass* SomeInterface) const
{
    for (const UClass* Class = this; Class != nullptr; Class = Class->GetSuperClass())
    {
        // Interfaces are stored as getters and called at query time; a null result is skipped, and
        // an interface deriving from SomeInterface also counts.
        for (UClass* (*Getter)() : Class->InterfaceGetters)
        {
            const UClass* Interface = Getter();
            if (Interface != nullptr && Interface->IsChildOf(SomeInterface))
            {
                return true;
            }
        }
    }
    return false;
}

void GetDerivedClasses(const UClass* Base, TArray<UClass*>& OutDerived, bool bRecursive)
{
    // Scans every UClass, so the cost grows with the class count; Base itself is skipped and
    // OutDerived is appended to, not cleared.
    for (TObjectIterator<UClass> It; It; ++It)
    {
        UClass* Class = *It;
        if (Class == Base)
        {
            continue;
        }
        // Recursive mode accepts any descendant; otherwise only classes whose direct super is
        // Base.
        if (bRecursive ? Class->IsChildOf(Base) : Class->GetSuperClass() == Base)
        {
            OutDerived.Add(Class);
        }
    }
}

// --- building from the generated tables ---

void FReflectionBuilder::RegisterClassType(const std::type_info& Type, UClass* Class) { ClassTypes().Add(Type, Class); }
void FReflectionBuilder::RegisterStructType(const std::type_info& Type, UScriptStruct* Struct) { StructTypes().Add(Type, Struct); }
void FReflectionBuilder::RegisterEnumType(const std::type_info& Type, UEnum* Enum) { EnumTypes().Add(Type, Enum); }

UEnum* UEnum::FindByType(const std::type_info& Type)
{
    return static_cast<UEnum*>(EnumTypes().Find(Type));
}

UObject* FReflectionBuilder::CreateReflectionObject(UClass* Class, const TCHAR* Name, UObject* Outer)
{
    // Reflection objects are public and flagged RF_MarkAsRootSet; a null Outer is allowed for
    // top-level classes and structs.
    UObject* Object = ConstructObjectInternal(Class, Outer, FName(Name), RF_Public | RF_MarkAsRootSet,
                                              EConstructFlags::AllowNullOuter);
    // A null object stops registration here rather than leaving a half-built type.
    checkf(Object != nullptr, TEXT("Two reflected types share the name %s"), Name);
    return Object;
}

void FReflectionBuilder::AddSpecifiers(UField* Field, const FReflectionPair* Pairs, int32 SpecifierFirst,
                                       int32 SpecifierCount, int32 MetaDataFirst, int32 MetaDataCount)
{
    // Specifiers and metadata are separate slices of the same pair table.
    AddReflectionPairs(Field->Specifiers, Pairs, SpecifierFirst, SpecifierCount);
    AddReflectionPairs(Field->MetaData, Pairs, MetaDataFirst, MetaDataCount);
}

void FReflectionBuilder::AddProperties(UStruct* Owner, const FPropertyParams* Properties, int32 Count,
                                       const FReflectionPair* Pairs)
{
    for (int32 Index = 0; Index < Count; ++Index)
    {
        const FPropertyParams& Params = Properties[Index];
        FProperty* Property = new FProperty(Owner, FName(Params.Name), FString(Params.CppType), Params.Type,
                                            static_cast<int32>(Params.Offset), Params.ArrayDim, Params.Flags);
        AddReflectionPairs(Property->Specifiers, Pairs, Params.SpecifierFirst, Params.SpecifierCount);
        AddReflectionPairs(Property->MetaData, Pairs, Params.MetaDataFirst, Params.MetaDataCount);
        // Without a table default, DefaultValueText keeps its own default.
        if (Params.DefaultValue != nullptr)
        {
            Property->DefaultValueText = FString(Params.DefaultValue);
        }
        // Properties keep table order, which FindPropertyByName follows.
        Owner->Properties.Add(Property);
    }
}

UClass* FReflectionBuilder::CreateClass(const FClassParams& Params)
{
    // The super getter runs before this class's object exists and must already be able to return a
    // built class.
    UClass* Super = Params.SuperClass ? Params.SuperClass() : nullptr;
    UClass* Class = static_cast<UClass*>(CreateReflectionObject(UClass::StaticClass(), Params.Name));
    Class->SuperStruct = Super;
    Class->PropertiesSize = static_cast<int32>(Params.Size);
    Class->MinAlignment = static_cast<int32>(Params.Alignment);
    Class->CppName = FString(Params.CppName);
    Class->ClassFlags = Params.Flags;
    Class->bCppAbstract = Params.bCppAbstract;
    // Clearing the constructor for abstract classes is what keeps GetDefaultObject from making
    // one.
    Class->ClassConstructor = Params.bCppAbstract ? nullptr : Params.Constructor;
    Class->ClassAddReferencedObjects = Params.AddReferencedObjects;
    AddSpecifiers(Class, Params.Pairs, Params.SpecifierFirst, Params.SpecifierCount, Params.MetaDataFirst,
                  Params.MetaDataCount);
    AddProperties(Class, Params.Properties, Params.NumProperties, Params.Pairs);
    for (int32 Index = 0; Index < Params.NumFunctions; ++Index)
    {
        const FFunctionParams& FunctionParams = Params.Functions[Index];
        // Created with the class as Outer, which GetOwnerClass relies on.
        UFunction* Function = static_cast<UFunction*>(
            CreateReflectionObject(UFunction::StaticClass(), FunctionParams.Name, Class));
        Function->FunctionFlags = FunctionParams.Flags;
        Function->ReturnType = FString(FunctionParams.ReturnType);
        Function->TextInvoker = FunctionParams.Invoker;
        AddSpecifiers(Function, Params.Pairs, FunctionParams.SpecifierFirst, FunctionParams.SpecifierCount,
                      FunctionParams.MetaDataFirst, FunctionParams.MetaDataCount);
        AddReflectionPairs(Function->ReturnValueMetaData, Params.Pairs, FunctionParams.ReturnMetaDataFirst,
                           FunctionParams.ReturnMetaDataCount);
        for (int32 ParameterIndex = 0; ParameterIndex < FunctionParams.ParameterCount; ++ParameterIndex)
        {
            // Parameters come from one flat table shared by all of the class's functions, indexed
            // from ParameterFirst.
            const FFunctionParameterParams& Parameter = Params.Parameters[FunctionParams.ParameterFirst + ParameterIndex];
            FFunctionParameterInfo Info;
            Info.Name = FName(Parameter.Name);
            Info.CppType = FString(Parameter.CppType);
            Info.bHasDefaultValue = Parameter.DefaultValue != nullptr;
            Info.DefaultValue = Parameter.DefaultValue ? FString(Parameter.DefaultValue) : FString();
            const FString& Type = Info.CppType;
            // "int32&" is an out parameter; "const FString&" and "int32" are not.
            Info.bIsOutParam = Type.EndsWith(TEXT("&")) && !Type.StartsWith(TEXT("const "));
            AddReflectionPairs(Info.MetaData, Params.Pairs, Parameter.MetaDataFirst, Parameter.MetaDataCount);
            Function->Parameters.Add(std::move(Info));
        }
        Class->Functions.Add(Function);
    }
    for (int32 Index = 0; Index < Params.NumInterfaces; ++Index)
    {
        Class->InterfaceGetters.Add(Params.Interfaces[Index]);
    }
    // Registered last, so FindByTypeKey finds the class only after properties, functions and
    // interfaces are attached.
    RegisterClassType(*Params.TypeKey, Class);
    return Class;
}

UScriptStruct* FReflectionBuilder::CreateStruct(const FStructParams& Params)
{
    UScriptStruct* Super = Params.SuperStruct ? Params.SuperStruct() : nullptr;
    UScriptStruct* Struct = static_cast<UScriptStruct*>(CreateReflectionObject(UScriptStruct::StaticClass(), Params.Name));
    Struct->SuperStruct = Super;
    // Size and alignment are taken from Ops, so AllocateStruct and the recorded layout agree.
    Struct->Ops = Params.Ops;
    Struct->PropertiesSize = static_cast<int32>(Params.Ops->Size);
    Struct->MinAlignment = static_cast<int32>(Params.Ops->Alignment);
    Struct->CppName = FString(Params.CppName);
    AddSpecifiers(Struct, Params.Pairs, Params.SpecifierFirst, Params.SpecifierCount, Params.MetaDataFirst,
                  Params.MetaDataCount);
    AddProperties(Struct, Params.Properties, Params.NumProperties, Params.Pairs);
    // Registered last, after its properties are attached.
    RegisterStructType(*Params.TypeKey, Struct);
    return Struct;
}
