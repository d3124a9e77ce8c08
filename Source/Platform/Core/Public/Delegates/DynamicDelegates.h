#pragma once

// Dynamic delegates: the kind declared with DECLARE_DYNAMIC_[MULTICAST_]DELEGATE*, bound only to
// UObject member functions through the BindDynamic / AddDynamic / RemoveDynamic macros. With no
// script machine here, a binding holds the member function pointer itself (and the object weakly)
// rather than a function name looked up at call time.
//
// As in the engine, only UFUNCTIONs may be bound: the macros pass the function's name along, and
// binding asks the object system (IsDynamicBindingAllowed, found through the object's type, so
// CoreUObject provides it) whether the object's class has a reflected function of that name. A
// binding that is refused is logged as an error and not made.

#include "CoreTypes.h"
#include "Delegates/MulticastDelegate.h"

template <typename FuncType> class TDynamicDelegate;
template <typename FuncType> class TDynamicMulticastDelegate;

template <typename R, typename... ArgsT>
class TDynamicDelegate<R(ArgsT...)> : private TDelegate<R(ArgsT...)>
{
    using Super = TDelegate<R(ArgsT...)>;

public:
    using Super::Execute;
    using Super::ExecuteIfBound;
    using Super::IsBound;
    using Super::IsBoundToObject;
    using Super::GetUObject;
    using Super::Unbind;

    void Clear() { Super::Unbind(); }

    template <typename UserClass, typename MethodType>
    void Internal_BindDynamic(UserClass* Object, MethodType Method, const TCHAR* FunctionName)
    {
        if (IsDynamicBindingAllowed(Object, FunctionName)) { Super::BindUObject(Object, Method); }
    }
    template <typename UserClass, typename MethodType>
    bool Internal_IsAlreadyBound(const UserClass* Object, MethodType Method) const { return Super::IsBoundToMethod(Object, Method); }
};

template <typename... ArgsT>
class TDynamicMulticastDelegate<void(ArgsT...)> : private TMulticastDelegate<void(ArgsT...)>
{
    using Super = TMulticastDelegate<void(ArgsT...)>;

public:
    using Super::Broadcast;
    using Super::Clear;
    using Super::IsBound;
    using Super::IsBoundToObject;
    using Super::RemoveAll;

    template <typename UserClass, typename MethodType>
    void Internal_AddDynamic(UserClass* Object, MethodType Method, const TCHAR* FunctionName)
    {
        if (IsDynamicBindingAllowed(Object, FunctionName)) { Super::AddUObject(Object, Method); }
    }
    // Adds the binding unless this object's method is already bound.
    template <typename UserClass, typename MethodType>
    void Internal_AddUniqueDynamic(UserClass* Object, MethodType Method, const TCHAR* FunctionName)
    {
        if (!Super::ContainsMethod(Object, Method) && IsDynamicBindingAllowed(Object, FunctionName))
        {
            Super::AddUObject(Object, Method);
        }
    }
    template <typename UserClass, typename MethodType>
    void Internal_RemoveDynamic(UserClass* Object, MethodType Method) { Super::RemoveMethod(Object, Method); }
    template <typename UserClass, typename MethodType>
    bool Internal_IsAlreadyBound(const UserClass* Object, MethodType Method) const { return Super::ContainsMethod(Object, Method); }
    template <typename UserClass, typename MethodType>
    bool Contains(const UserClass* Object, MethodType Method) const { return Super::ContainsMethod(Object, Method); }
};

#define BindDynamic(UserObject, FuncName) Internal_BindDynamic(UserObject, FuncName, TEXT(#FuncName))
#define AddDynamic(UserObject, FuncName) Internal_AddDynamic(UserObject, FuncName, TEXT(#FuncName))
#define AddUniqueDynamic(UserObject, FuncName) Internal_AddUniqueDynamic(UserObject, FuncName, TEXT(#FuncName))
#define RemoveDynamic(UserObject, FuncName) Internal_RemoveDynamic(UserObject, FuncName)
#define IsAlreadyBound(UserObject, FuncName) Internal_IsAlreadyBound(UserObject, FuncName)
