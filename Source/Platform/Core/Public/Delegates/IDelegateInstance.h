#pragma once

// FDelegateHandle names one binding of a multicast delegate; IDelegateInstance is what a delegate
// holds for one binding: the target and the call to make on it.

#include "CoreTypes.h"
#include "Templates/TypeHash.h"

#include <atomic>
#include <typeinfo>

class UObject;

class FDelegateHandle
{
public:
    enum EGenerateNewHandleType { GenerateNewHandle };

    FDelegateHandle() = default;
    explicit FDelegateHandle(EGenerateNewHandleType) : ID(GenerateNewID()) {}

    bool IsValid() const { return ID != 0; }
    void Reset() { ID = 0; }
    bool operator==(const FDelegateHandle& Other) const { return ID == Other.ID; }
    friend uint32 GetTypeHash(const FDelegateHandle& Handle) { return GetTypeHash(Handle.ID); }

private:
    static uint64 GenerateNewID()
    {
        static std::atomic<uint64> NextID{1};
        return NextID.fetch_add(1, std::memory_order_relaxed);
    }

    uint64 ID = 0;
};

template <typename R, typename... ArgsT>
class IDelegateInstance
{
public:
    virtual ~IDelegateInstance() = default;

    // False once the bound object (shared pointer or UObject) is gone.
    virtual bool IsSafeToExecute() const = 0;
    // Calls the binding; its object must still be there.
    virtual R Execute(ArgsT... Args) const = 0;
    virtual IDelegateInstance* Clone() const = 0;

    // The object the binding is for (null for lambdas and static functions), as RemoveAll matches it.
    virtual const void* GetObjectForRemoval() const = 0;
    virtual UObject* GetUObject() const = 0;
    // Whether this binds the member function whose pointer is given by type and bytes to Object.
    virtual bool IsBoundToMethod(const void* Object, const std::type_info& MethodType,
                                 const void* MethodBytes) const = 0;

    FDelegateHandle GetHandle() const { return Handle; }

private:
    FDelegateHandle Handle{FDelegateHandle::GenerateNewHandle};
};
