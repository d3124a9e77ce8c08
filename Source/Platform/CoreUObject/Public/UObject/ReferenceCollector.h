#pragma once

// FReferenceCollector: how code that the reflection cannot see reports the objects it holds
// (UObject::AddReferencedObjects overrides and FGCObject). A reported reference keeps its object
// alive; if the object was marked as garbage (and is not rooted), the reference is set to null.

#include "UObject/ObjectBase.h"
#include "UObject/ObjectPtr.h"

#include <type_traits>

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
};
