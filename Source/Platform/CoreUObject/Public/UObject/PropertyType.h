#pragma once

// FPropertyType: what a reflected property holds, worked out by the compiler from the member's
// declared type (TPropertyTypeOf<decltype(UFoo::Member)>), never by the header tool. It carries
// what a generic reader or writer needs: the kind, size and alignment, construct/destroy/copy of
// one value, the inner types of containers with type-erased container operations, and the
// class, struct or enum of object, struct and enum values (found at run time through the type,
// so that a pointer to a class that is only forward-declared works).
//
// Every descriptor is a constant, made once per C++ type.

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtrTemplates.h"

#include <new>
#include <type_traits>
#include <typeinfo>

template <typename T> class TSubclassOf;
struct FColor;
struct FLinearColor;
struct FIntPoint;
struct FIntVector;
struct FIntVector4;
struct FIntRect;
struct FTimespan;

enum class EPropertyKind : uint8
{
    Bool,
    Int8, Int16, Int32, Int64,
    UInt8, UInt16, UInt32, UInt64,
    Float, Double,
    String, Name, Text,
    Enum,        // a reflected or plain enum; the UEnum when it is reflected
    Struct,      // a reflected struct, with its UScriptStruct
    Object,      // T* or TObjectPtr<T>: a strong reference the collector follows
    WeakObject,  // TWeakObjectPtr<T>
    Class,       // TSubclassOf<T>: a UClass* limited to T and its children
    Array,       // TArray<Inner>
    Set,         // TSet<Inner>
    Map,         // TMap<Inner (key), Value>
    Delegate,    // single, multicast or dynamic delegate; not readable generically
    Opaque,      // anything else: copied and destroyed, but not looked into
};

COREUOBJECT_API const TCHAR* LexToString(EPropertyKind Kind);

// Operations on a TArray of the inner type.
struct FArrayOps
{
    int32 (*Num)(const void* Array);
    // Adds default-constructed elements or removes from the end; null when the element type
    // cannot be default-constructed.
    void (*Resize)(void* Array, int32 NewNum);
    void* (*GetData)(void* Array);
};

using FElementVisitor = void (*)(void* Element, void* Context);
using FPairVisitor = void (*)(void* Key, void* Value, void* Context);

// Operations on a TSet of the inner type.
struct FSetOps
{
    int32 (*Num)(const void* Set);
    void (*ForEach)(void* Set, FElementVisitor Visit, void* Context);
    // Copies Element in (replacing an equal one).
    void (*Add)(void* Set, const void* Element);
    void (*Empty)(void* Set);
    // Re-inserts every element; needed after elements were changed in place (hashes moved).
    void (*Rehash)(void* Set);
};

// Operations on a TMap of the key (Inner) and value types.
struct FMapOps
{
    int32 (*Num)(const void* Map);
    void (*ForEach)(void* Map, FPairVisitor Visit, void* Context);
    // The value stored under Key, added default-constructed when missing.
    void* (*FindOrAdd)(void* Map, const void* Key);
    void* (*Find)(void* Map, const void* Key);
    void (*Empty)(void* Map);
    void (*Rehash)(void* Map);
};

struct COREUOBJECT_API FPropertyType
{
    EPropertyKind Kind;
    uint32 Size;
    uint32 Alignment;
    bool bIsSigned;  // integers and enums
    void (*Construct)(void* Value);               // value-initialises; null if impossible
    void (*Destruct)(void* Value);
    void (*Copy)(void* Dest, const void* Source); // assignment; null for non-copyable types
    const FPropertyType* Inner;                   // array and set element, map key
    const FPropertyType* ValueType;               // map value
    // The run-time key of the class, enum or struct: typeid(T*) for object, weak object and
    // subclass-of references (the pointee may be incomplete), typeid(E) for enums, typeid(S)
    // for structs.
    const std::type_info* TypeKey;
    UScriptStruct* (*StaticStruct)();             // reflected structs
    const FArrayOps* ArrayOps;
    const FSetOps* SetOps;
    const FMapOps* MapOps;

    bool IsInteger() const { return Kind >= EPropertyKind::Int8 && Kind <= EPropertyKind::UInt64; }
    bool IsFloatingPoint() const { return Kind == EPropertyKind::Float || Kind == EPropertyKind::Double; }
    bool IsContainer() const
    {
        return Kind == EPropertyKind::Array || Kind == EPropertyKind::Set || Kind == EPropertyKind::Map;
    }

    // The class of Object and WeakObject references, the meta class of Class (TSubclassOf)
    // references; null when that class is not reflected.
    UClass* GetPropertyClass() const;
    // The UEnum of an Enum value; null for an enum that is not reflected.
    UEnum* GetEnum() const;
    UScriptStruct* GetStruct() const { return StaticStruct ? StaticStruct() : nullptr; }

    // Integers, enums and bools as numbers; floats and doubles as double.
    int64 GetIntegerValue(const void* Value) const;
    void SetIntegerValue(void* Value, int64 NewValue) const;
    double GetFloatingPointValue(const void* Value) const;
    void SetFloatingPointValue(void* Value, double NewValue) const;
    // The object of an Object (T*, TObjectPtr), WeakObject (null once collected) or Class value.
    UObject* GetObjectValue(const void* Value) const;
    void SetObjectValue(void* Value, UObject* Object) const;

    // Container helpers that take any callable.
    template <typename FuncType>
    void ForEachSetElement(void* Set, FuncType&& Func) const
    {
        SetOps->ForEach(Set, [](void* Element, void* Context) { (*static_cast<FuncType*>(Context))(Element); }, &Func);
    }
    template <typename FuncType>
    void ForEachMapPair(void* Map, FuncType&& Func) const
    {
        MapOps->ForEach(Map, [](void* Key, void* Value, void* Context) { (*static_cast<FuncType*>(Context))(Key, Value); }, &Func);
    }
    void* GetArrayElement(void* Array, int32 Index) const
    {
        return static_cast<uint8*>(ArrayOps->GetData(Array)) + static_cast<SIZE_T>(Index) * Inner->Size;
    }
};

template <typename T> struct TPropertyTypeOf;

namespace QvPropertyTypePrivate
{
    template <typename T>
    void Construct(void* Value) { new (Value) T(); }
    template <typename T>
    void Destruct(void* Value) { static_cast<T*>(Value)->~T(); }
    template <typename T>
    void Copy(void* Dest, const void* Source) { *static_cast<T*>(Dest) = *static_cast<const T*>(Source); }

    template <typename T>
    constexpr FPropertyType Make(EPropertyKind Kind, const std::type_info* TypeKey = nullptr,
                                 const FPropertyType* Inner = nullptr, const FPropertyType* ValueType = nullptr)
    {
        FPropertyType Type{};
        Type.Kind = Kind;
        Type.Size = sizeof(T);
        Type.Alignment = alignof(T);
        if constexpr (std::is_enum_v<T>) { Type.bIsSigned = std::is_signed_v<std::underlying_type_t<T>>; }
        else { Type.bIsSigned = std::is_signed_v<T>; }
        if constexpr (std::is_default_constructible_v<T>) { Type.Construct = &Construct<T>; }
        Type.Destruct = &Destruct<T>;
        if constexpr (std::is_copy_assignable_v<T>) { Type.Copy = &Copy<T>; }
        Type.TypeKey = TypeKey;
        Type.Inner = Inner;
        Type.ValueType = ValueType;
        return Type;
    }

    template <typename T>
    concept CReflectedStruct = requires { { T::StaticStruct() } -> std::convertible_to<UScriptStruct*>; };

    template <typename S> std::true_type IsDynamicDelegate(const TDynamicDelegate<S>*);
    template <typename S> std::true_type IsDynamicDelegate(const TDynamicMulticastDelegate<S>*);
    std::false_type IsDynamicDelegate(...);

    template <typename T>
    constexpr EPropertyKind KindOfValue()
    {
        if constexpr (std::is_same_v<T, bool>) { return EPropertyKind::Bool; }
        else if constexpr (std::is_same_v<T, int8>) { return EPropertyKind::Int8; }
        else if constexpr (std::is_same_v<T, int16>) { return EPropertyKind::Int16; }
        else if constexpr (std::is_same_v<T, int32>) { return EPropertyKind::Int32; }
        else if constexpr (std::is_same_v<T, int64>) { return EPropertyKind::Int64; }
        else if constexpr (std::is_same_v<T, uint8>) { return EPropertyKind::UInt8; }
        else if constexpr (std::is_same_v<T, uint16>) { return EPropertyKind::UInt16; }
        else if constexpr (std::is_same_v<T, uint32>) { return EPropertyKind::UInt32; }
        else if constexpr (std::is_same_v<T, uint64>) { return EPropertyKind::UInt64; }
        else if constexpr (std::is_same_v<T, float>) { return EPropertyKind::Float; }
        else if constexpr (std::is_same_v<T, double>) { return EPropertyKind::Double; }
        else if constexpr (std::is_same_v<T, FString>) { return EPropertyKind::String; }
        else if constexpr (std::is_same_v<T, FName>) { return EPropertyKind::Name; }
        else if constexpr (std::is_same_v<T, FText>) { return EPropertyKind::Text; }
        else if constexpr (std::is_enum_v<T>) { return EPropertyKind::Enum; }
        else if constexpr (CReflectedStruct<T>) { return EPropertyKind::Struct; }
        else if constexpr (decltype(IsDynamicDelegate(static_cast<const T*>(nullptr)))::value) { return EPropertyKind::Delegate; }
        else { return EPropertyKind::Opaque; }
    }

    template <typename T>
    constexpr FPropertyType MakeValue()
    {
        constexpr EPropertyKind Kind = KindOfValue<T>();
        if constexpr (Kind == EPropertyKind::Enum) { return Make<T>(Kind, &typeid(T)); }
        else if constexpr (Kind == EPropertyKind::Struct)
        {
            FPropertyType Type = Make<T>(Kind, &typeid(T));
            Type.StaticStruct = &T::StaticStruct;
            return Type;
        }
        else { return Make<T>(Kind); }
    }

    // A pointer member of a reflected type is an object reference. Where the pointee is
    // complete, make sure it is an object.
    template <typename T>
    constexpr void CheckObjectPointee()
    {
        if constexpr (requires { sizeof(T); })
        {
            static_assert(std::is_base_of_v<UObject, std::remove_cv_t<T>>,
                          "a reflected pointer property must point to a UObject class");
        }
    }

    template <typename T>
    struct TArrayOpsOf
    {
        static int32 Num(const void* Array) { return static_cast<const TArray<T>*>(Array)->Num(); }
        static void Resize(void* Array, int32 NewNum) { static_cast<TArray<T>*>(Array)->SetNum(NewNum); }
        static void* GetData(void* Array) { return static_cast<TArray<T>*>(Array)->GetData(); }
        static constexpr FArrayOps Ops{&Num, std::is_default_constructible_v<T> ? &Resize : nullptr, &GetData};
    };

    template <typename T>
    struct TSetOpsOf
    {
        using SetType = TSet<T>;
        static int32 Num(const void* Set) { return static_cast<const SetType*>(Set)->Num(); }
        static void ForEach(void* Set, FElementVisitor Visit, void* Context)
        {
            for (T& Element : *static_cast<SetType*>(Set)) { Visit(&Element, Context); }
        }
        static void Add(void* Set, const void* Element) { static_cast<SetType*>(Set)->Add(*static_cast<const T*>(Element)); }
        static void Empty(void* Set) { static_cast<SetType*>(Set)->Empty(); }
        static void Rehash(void* Set)
        {
            SetType Old = std::move(*static_cast<SetType*>(Set));
            SetType& Target = *static_cast<SetType*>(Set);
            Target.Empty();
            for (T& Element : Old) { Target.Add(std::move(Element)); }
        }
        static constexpr FSetOps Ops{&Num, &ForEach, &Add, &Empty, &Rehash};
    };

    template <typename K, typename V>
    struct TMapOpsOf
    {
        using MapType = TMap<K, V>;
        static int32 Num(const void* Map) { return static_cast<const MapType*>(Map)->Num(); }
        static void ForEach(void* Map, FPairVisitor Visit, void* Context)
        {
            for (auto& Pair : *static_cast<MapType*>(Map)) { Visit(const_cast<K*>(&Pair.Key), &Pair.Value, Context); }
        }
        static void* FindOrAdd(void* Map, const void* Key) { return &static_cast<MapType*>(Map)->FindOrAdd(*static_cast<const K*>(Key)); }
        static void* Find(void* Map, const void* Key) { return static_cast<MapType*>(Map)->Find(*static_cast<const K*>(Key)); }
        static void Empty(void* Map) { static_cast<MapType*>(Map)->Empty(); }
        static void Rehash(void* Map)
        {
            MapType Old = std::move(*static_cast<MapType*>(Map));
            MapType& Target = *static_cast<MapType*>(Map);
            Target.Empty();
            for (auto& Pair : Old) { Target.Add(std::move(Pair.Key), std::move(Pair.Value)); }
        }
        static constexpr FMapOps Ops{&Num, &ForEach, std::is_default_constructible_v<V> ? &FindOrAdd : nullptr,
                                     &Find, &Empty, &Rehash};
    };
}

// The descriptor of any type: scalars, strings, names, texts, enums, reflected structs,
// delegates and (as opaque) everything else.
template <typename T>
struct TPropertyTypeOf
{
    static constexpr FPropertyType Type = QvPropertyTypePrivate::MakeValue<T>();
};

template <typename T>
struct TPropertyTypeOf<T*>
{
    static constexpr FPropertyType Make()
    {
        if constexpr (std::is_class_v<T> || !std::is_object_v<T>)
        {
            QvPropertyTypePrivate::CheckObjectPointee<T>();
            return QvPropertyTypePrivate::Make<T*>(EPropertyKind::Object, &typeid(std::remove_cv_t<T>*));
        }
        else
        {
            return QvPropertyTypePrivate::Make<T*>(EPropertyKind::Opaque);
        }
    }
    static constexpr FPropertyType Type = Make();
};

template <typename T>
struct TPropertyTypeOf<TObjectPtr<T>>
{
    static constexpr FPropertyType Type =
        QvPropertyTypePrivate::Make<TObjectPtr<T>>(EPropertyKind::Object, &typeid(std::remove_cv_t<T>*));
};

template <typename T>
struct TPropertyTypeOf<TWeakObjectPtr<T>>
{
    static constexpr FPropertyType Type =
        QvPropertyTypePrivate::Make<TWeakObjectPtr<T>>(EPropertyKind::WeakObject, &typeid(std::remove_cv_t<T>*));
};

template <typename T>
struct TPropertyTypeOf<TSubclassOf<T>>
{
    static constexpr FPropertyType Type =
        QvPropertyTypePrivate::Make<TSubclassOf<T>>(EPropertyKind::Class, &typeid(std::remove_cv_t<T>*));
};

template <typename T>
struct TPropertyTypeOf<TArray<T>>
{
    static constexpr FPropertyType Make()
    {
        FPropertyType Type = QvPropertyTypePrivate::Make<TArray<T>>(EPropertyKind::Array, nullptr, &TPropertyTypeOf<T>::Type);
        Type.ArrayOps = &QvPropertyTypePrivate::TArrayOpsOf<T>::Ops;
        return Type;
    }
    static constexpr FPropertyType Type = Make();
};

template <typename T>
struct TPropertyTypeOf<TSet<T>>
{
    static constexpr FPropertyType Make()
    {
        FPropertyType Type = QvPropertyTypePrivate::Make<TSet<T>>(EPropertyKind::Set, nullptr, &TPropertyTypeOf<T>::Type);
        Type.SetOps = &QvPropertyTypePrivate::TSetOpsOf<T>::Ops;
        return Type;
    }
    static constexpr FPropertyType Type = Make();
};

template <typename K, typename V>
struct TPropertyTypeOf<TMap<K, V>>
{
    static constexpr FPropertyType Make()
    {
        FPropertyType Type = QvPropertyTypePrivate::Make<TMap<K, V>>(EPropertyKind::Map, nullptr,
                                                                      &TPropertyTypeOf<K>::Type, &TPropertyTypeOf<V>::Type);
        Type.MapOps = &QvPropertyTypePrivate::TMapOpsOf<K, V>::Ops;
        return Type;
    }
    static constexpr FPropertyType Type = Make();
};

template <typename S>
struct TPropertyTypeOf<TDelegate<S>>
{
    static constexpr FPropertyType Type = QvPropertyTypePrivate::Make<TDelegate<S>>(EPropertyKind::Delegate);
};

template <typename S>
struct TPropertyTypeOf<TMulticastDelegate<S>>
{
    static constexpr FPropertyType Type = QvPropertyTypePrivate::Make<TMulticastDelegate<S>>(EPropertyKind::Delegate);
};

// Value types of Core that hold no object references (math and colour structs): a property of
// one of these is copied as a whole and needs no tracing.
template <typename T> struct TIsPlainPropertyValue : std::false_type {};
template <typename T> struct TIsPlainPropertyValue<UE::Math::TVector<T>> : std::true_type {};
template <typename T> struct TIsPlainPropertyValue<UE::Math::TVector2<T>> : std::true_type {};
template <typename T> struct TIsPlainPropertyValue<UE::Math::TVector4<T>> : std::true_type {};
template <typename T> struct TIsPlainPropertyValue<UE::Math::TRotator<T>> : std::true_type {};
template <typename T> struct TIsPlainPropertyValue<UE::Math::TQuat<T>> : std::true_type {};
template <typename T> struct TIsPlainPropertyValue<UE::Math::TTransform<T>> : std::true_type {};
template <> struct TIsPlainPropertyValue<FColor> : std::true_type {};
template <> struct TIsPlainPropertyValue<FLinearColor> : std::true_type {};
template <> struct TIsPlainPropertyValue<FIntPoint> : std::true_type {};
template <> struct TIsPlainPropertyValue<FIntVector> : std::true_type {};
template <> struct TIsPlainPropertyValue<FIntVector4> : std::true_type {};
template <> struct TIsPlainPropertyValue<FIntRect> : std::true_type {};
template <> struct TIsPlainPropertyValue<FTimespan> : std::true_type {};

// Whether a UPROPERTY of type T is something the reflection understands well enough for the
// garbage collector: basic values, strings, names, texts, enums, reflected structs, the math
// and colour structs above, object references (T*, TObjectPtr, TWeakObjectPtr, TSubclassOf),
// dynamic delegates, and TArray/TSet/TMap of those. Anything else (TFunction, TPair, shared or
// unique pointers, std containers, a plain struct, a native TDelegate/TMulticastDelegate whose
// lambdas and payloads may hold objects) would be an opaque block whose object pointers the
// collector never sees; the generated code refuses such a property with a static_assert.
template <typename T>
struct TIsReflectableProperty
    : std::bool_constant<QvPropertyTypePrivate::KindOfValue<T>() != EPropertyKind::Opaque || TIsPlainPropertyValue<T>::value>
{
};
template <typename T> struct TIsReflectableProperty<T*> : std::bool_constant<std::is_class_v<T>> {};
template <typename T> struct TIsReflectableProperty<TObjectPtr<T>> : std::true_type {};
template <typename T> struct TIsReflectableProperty<TWeakObjectPtr<T>> : std::true_type {};
template <typename T> struct TIsReflectableProperty<TSubclassOf<T>> : std::true_type {};
template <typename T> struct TIsReflectableProperty<TArray<T>> : TIsReflectableProperty<T> {};
template <typename T> struct TIsReflectableProperty<TSet<T>> : TIsReflectableProperty<T> {};
template <typename K, typename V>
struct TIsReflectableProperty<TMap<K, V>>
    : std::bool_constant<TIsReflectableProperty<K>::value && TIsReflectableProperty<V>::value>
{
};
