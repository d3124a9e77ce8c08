#pragma once

// FReferenceCollector: how code that the reflection cannot see reports the objects it holds
// (UObject::AddReferencedObjects overrides and FGCObject). A reported reference keeps its object
// alive; if the object was marked as garbage (and is not rooted), the reference is set to null.

#include "UObject/ObjectBase.h"
#include "UObject/ObjectPtr.h"

#include <type_traits>

namespace QvReferenceCollectorPrivate
{
    // Object pointers (raw or TObjectPtr), as container elements the collector reports.
    template <typename T>
    inline constexpr bool IsObjectReference = std::is_pointer_v<T>;
    template <typename T>
    inline constexpr bool IsObjectReference<TObjectPtr<T>> = true;
} // namespace QvReferenceCollectorPrivate

class COREUOBJECT_API FReferenceCollector
{
public:
    virtual ~FReferenceCollector() = default;

    // The one primitive: keeps Object alive or nulls it.
    virtual void HandleObjectReference(UObject*& Object, const UObject* ReferencingObject) = 0;
    // Walks a struct instance's reflected references, as the collector does for objects.
    virtual void AddPropertyReferences(const UStruct* Struct, void* Instance, const UObject* ReferencingObject = nullptr) = 0;

    template <typename T>
    void AddReferencedObject(T*& Object, const UObject* ReferencingObject = nullptr)
    {
        static_assert(std::is_base_of_v<UObject, std::remove_cv_t<T>>, "AddReferencedObject takes object pointers");
        UObject* Reference = const_cast<std::remove_cv_t<T>*>(Object);
        HandleObjectReference(Reference, ReferencingObject);
        if (Reference == nullptr) { Object = nullptr; }
    }
    template <typename T>
    void AddReferencedObject(TObjectPtr<T>& Object, const UObject* ReferencingObject = nullptr)
    {
        T* Raw = Object.Get();
        AddReferencedObject(Raw, ReferencingObject);
        Object = Raw;
    }
    template <typename T>
    void AddReferencedObjects(TArray<T*>& Objects, const UObject* ReferencingObject = nullptr)
    {
        for (T*& Object : Objects) { AddReferencedObject(Object, ReferencingObject); }
    }
    template <typename T>
    void AddReferencedObjects(TArray<TObjectPtr<T>>& Objects, const UObject* ReferencingObject = nullptr)
    {
        for (TObjectPtr<T>& Object : Objects) { AddReferencedObject(Object, ReferencingObject); }
    }

    // Sets and maps: elements, keys and values that are object pointers are reported. A nulled
    // element or key hashes differently, so the container is rebuilt afterwards (as the collector
    // does for reflected containers); several nulled elements of a set become one null element.
    template <typename T>
        requires(QvReferenceCollectorPrivate::IsObjectReference<T>)
    void AddReferencedObjects(TSet<T>& Objects, const UObject* ReferencingObject = nullptr)
    {
        bool bNulled = false;
        for (T& Object : Objects)
        {
            AddReferencedObject(Object, ReferencingObject);
            bNulled |= Object == nullptr;
        }
        if (bNulled) { RebuildHashed(Objects); }
    }
    template <typename KeyType, typename ValueType>
        requires(QvReferenceCollectorPrivate::IsObjectReference<KeyType> || QvReferenceCollectorPrivate::IsObjectReference<ValueType>)
    void AddReferencedObjects(TMap<KeyType, ValueType>& Map, const UObject* ReferencingObject = nullptr)
    {
        bool bKeyNulled = false;
        for (auto& Pair : Map)
        {
            if constexpr (QvReferenceCollectorPrivate::IsObjectReference<KeyType>)
            {
                KeyType& Key = const_cast<KeyType&>(Pair.Key);
                AddReferencedObject(Key, ReferencingObject);
                bKeyNulled |= Key == nullptr;
            }
            if constexpr (QvReferenceCollectorPrivate::IsObjectReference<ValueType>)
            {
                AddReferencedObject(Pair.Value, ReferencingObject);
            }
        }
        if (bKeyNulled) { RebuildHashed(Map); }
    }

private:

    template <typename ContainerType>
    static void RebuildHashed(ContainerType& Container)
    {
        ContainerType Old = std::move(Container);
        Container.Empty();
        for (auto& Element : Old) { Container.Add(std::move(Element)); }
    }
};
