#pragma once

// TSubclassOf<T>: a UClass* that is T's class or a child of it. Setting a class that is not
// leaves it null.

#include "UObject/Class.h"

template <typename T>
class TSubclassOf
{
public:
    TSubclassOf() = default;
    TSubclassOf(std::nullptr_t) {}
    TSubclassOf(UClass* InClass) { *this = InClass; }
    template <typename U, std::enable_if_t<std::is_base_of_v<T, U>, int> = 0>
    TSubclassOf(const TSubclassOf<U>& Other) : Class(Other.Get()) {}

    TSubclassOf& operator=(UClass* InClass)
    {
        Class = (InClass && InClass->IsChildOf(T::StaticClass())) ? InClass : nullptr;
        return *this;
    }

    UClass* Get() const { return Class; }
    operator UClass*() const { return Class; }
    UClass* operator->() const { return Class; }
    UClass& operator*() const { return *Class; }
    explicit operator bool() const { return Class != nullptr; }
    // The class default object, typed.
    T* GetDefaultObject() const { return Class ? static_cast<T*>(Class->GetDefaultObject()) : nullptr; }

    bool operator==(const TSubclassOf& Other) const { return Class == Other.Class; }
    friend bool operator==(const TSubclassOf& A, const UClass* B) { return A.Class == B; }

private:
    UClass* Class = nullptr;
};

template <typename T>
uint32 GetTypeHash(const TSubclassOf<T>& Class)
{
    return GetTypeHash(static_cast<const void*>(Class.Get()));
}
