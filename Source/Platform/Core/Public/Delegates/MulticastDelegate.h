#pragma once

// TMulticastDelegate<void(Args...)>: any number of bindings, all called by Broadcast in the order
// they were added. Bindings whose object is gone are skipped (and dropped at the next change).
// During a broadcast a removed binding is not called any more, and bindings may be added; those
// are first called by the next broadcast.

#include "CoreTypes.h"
#include "Delegates/DelegateSignatureImpl.h"

#include <memory>
#include <utility>
#include <vector>

template <typename... ArgsT>
class TMulticastDelegate<void(ArgsT...)>
{
    using InstanceType = IDelegateInstance<void, ArgsT...>;

public:
    using FDelegate = TDelegate<void(ArgsT...)>;

    TMulticastDelegate() = default;
    TMulticastDelegate(const TMulticastDelegate& Other) { CopyFrom(Other); }
    TMulticastDelegate& operator=(const TMulticastDelegate& Other)
    {
        if (this != &Other) { Clear(); CopyFrom(Other); }
        return *this;
    }

    // Adds a binding; returns its handle (invalid if Delegate is unbound).
    FDelegateHandle Add(const FDelegate& Delegate)
    {
        if (Delegate.Instance == nullptr) { return FDelegateHandle(); }
        return AddInstance(std::unique_ptr<InstanceType>(Delegate.Instance->Clone()));
    }
    FDelegateHandle Add(FDelegate&& Delegate)
    {
        if (Delegate.Instance == nullptr) { return FDelegateHandle(); }
        return AddInstance(std::move(Delegate.Instance));
    }
    template <typename... CreateArgsT> FDelegateHandle AddLambda(CreateArgsT&&... Args) { return Add(FDelegate::CreateLambda(std::forward<CreateArgsT>(Args)...)); }
    template <typename... CreateArgsT> FDelegateHandle AddStatic(CreateArgsT&&... Args) { return Add(FDelegate::CreateStatic(std::forward<CreateArgsT>(Args)...)); }
    template <typename... CreateArgsT> FDelegateHandle AddRaw(CreateArgsT&&... Args) { return Add(FDelegate::CreateRaw(std::forward<CreateArgsT>(Args)...)); }
    template <typename... CreateArgsT> FDelegateHandle AddSP(CreateArgsT&&... Args) { return Add(FDelegate::CreateSP(std::forward<CreateArgsT>(Args)...)); }
    template <typename... CreateArgsT> FDelegateHandle AddUObject(CreateArgsT&&... Args) { return Add(FDelegate::CreateUObject(std::forward<CreateArgsT>(Args)...)); }
    template <typename... CreateArgsT> FDelegateHandle AddWeakLambda(CreateArgsT&&... Args) { return Add(FDelegate::CreateWeakLambda(std::forward<CreateArgsT>(Args)...)); }

    // Removes the binding with this handle; returns whether there was one.
    bool Remove(FDelegateHandle Handle)
    {
        return RemoveWhere([Handle](const InstanceType& Instance) { return Instance.GetHandle() == Handle; }, true) > 0;
    }
    // Removes every binding to UserObject; returns how many.
    int32 RemoveAll(const void* UserObject)
    {
        if (UserObject == nullptr) { return 0; }
        return RemoveWhere([UserObject](const InstanceType& Instance) { return Instance.GetObjectForRemoval() == UserObject; }, false);
    }
    void Clear()
    {
        RemoveWhere([](const InstanceType&) { return true; }, false);
    }

    void Broadcast(ArgsT... Args) const
    {
        ++BroadcastDepth;
        // Bindings added by a callee land past Count and wait for the next broadcast. Entries may
        // reallocate meanwhile, so each is looked up afresh; instances themselves never move, and
        // removal during a broadcast only marks them.
        const size_t Count = Entries.size();
        for (size_t Index = 0; Index < Count; ++Index)
        {
            const InstanceType* Instance = Entries[Index].Instance.get();
            if (!Entries[Index].bRemoved && Instance->IsSafeToExecute())
            {
                Instance->Execute(Args...);
            }
        }
        if (--BroadcastDepth == 0) { DropRemoved(); }
    }

    // Whether some binding is there whose object (if any) is still alive.
    bool IsBound() const
    {
        for (const FEntry& Entry : Entries)
        {
            if (!Entry.bRemoved && Entry.Instance->IsSafeToExecute()) { return true; }
        }
        return false;
    }
    bool IsBoundToObject(const void* UserObject) const
    {
        for (const FEntry& Entry : Entries)
        {
            if (!Entry.bRemoved && UserObject != nullptr && Entry.Instance->GetObjectForRemoval() == UserObject) { return true; }
        }
        return false;
    }

protected:
    // Member-function matching, for the dynamic delegates built on this.
    template <typename UserClass, typename MethodType>
    bool ContainsMethod(const UserClass* Object, MethodType Method) const
    {
        for (const FEntry& Entry : Entries)
        {
            if (!Entry.bRemoved && Entry.Instance->IsBoundToMethod(Object, typeid(MethodType), &Method)) { return true; }
        }
        return false;
    }
    template <typename UserClass, typename MethodType>
    int32 RemoveMethod(const UserClass* Object, MethodType Method)
    {
        return RemoveWhere([Object, &Method](const InstanceType& Instance) {
            return Instance.IsBoundToMethod(Object, typeid(MethodType), &Method);
        }, false);
    }

private:
    struct FEntry
    {
        std::unique_ptr<InstanceType> Instance;
        bool bRemoved = false;
    };

    FDelegateHandle AddInstance(std::unique_ptr<InstanceType> Instance)
    {
        DropRemoved();
        const FDelegateHandle Handle = Instance->GetHandle();
        Entries.push_back(FEntry{std::move(Instance), false});
        return Handle;
    }

    template <typename PredicateType>
    int32 RemoveWhere(PredicateType Predicate, bool bOnlyFirst)
    {
        int32 Removed = 0;
        for (FEntry& Entry : Entries)
        {
            if (!Entry.bRemoved && Predicate(*Entry.Instance))
            {
                Entry.bRemoved = true;
                ++Removed;
                if (bOnlyFirst) { break; }
            }
        }
        DropRemoved();
        return Removed;
    }

    // Frees removed bindings and those whose object is gone, unless a broadcast is running (one of
    // them may be the very binding being called).
    void DropRemoved() const
    {
        if (BroadcastDepth > 0) { return; }
        std::erase_if(Entries, [](const FEntry& Entry) { return Entry.bRemoved || !Entry.Instance->IsSafeToExecute(); });
    }

    void CopyFrom(const TMulticastDelegate& Other)
    {
        for (const FEntry& Entry : Other.Entries)
        {
            if (!Entry.bRemoved) { Entries.push_back(FEntry{std::unique_ptr<InstanceType>(Entry.Instance->Clone()), false}); }
        }
    }

    // Mutable so that a broadcast can free what was removed while it ran.
    mutable std::vector<FEntry> Entries;
    mutable int32 BroadcastDepth = 0;
};
