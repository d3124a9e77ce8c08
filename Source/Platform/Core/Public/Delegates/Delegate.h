/*
 * Turns the engine's delegate declaration macros into types built on TDelegate,
 * TMulticastDelegate, TDynamicDelegate and TDynamicMulticastDelegate. Single-cast and multicast
 * macros expand to typedefs, so two declarations with the same signature name the same type and
 * are interchangeable. Each dynamic macro instead defines a new empty class that derives publicly
 * from its base template, so every such declaration is a type of its own. Parameters go into the
 * function signature in the order given, and a RetVal macro takes the return type before the name.
 * Dynamic macros take each parameter as a type and name pair, and only the type reaches the
 * signature.
 */
#pragma once

// Delegates with the engine's declaration macros. Single-cast (TDelegate), multicast
// (TMulticastDelegate) and dynamic ones; see the headers included below for their behaviour.
//
//   DECLARE_DELEGATE_TwoParams(FOnPair, int32, float)           -> TDelegate<void(int32, float)>
//   DECLARE_DELEGATE_RetVal_OneParam(bool, FFilter, int32)      -> TDelegate<bool(int32)>
//   DECLARE_MULTICAST_DELEGATE_OneParam(FOnChanged, int32)      -> TMulticastDelegate<void(int32)>
//   DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FOnX, int32, Value)   (type, name pairs)

#include "CoreTypes.h"
#include "Delegates/IDelegateInstance.h"
#include "Delegates/DelegateSignatureImpl.h"
#include "Delegates/MulticastDelegate.h"
#include "Delegates/DynamicDelegates.h"

// UObject bindings hold the object through this weak pointer, defined by CoreUObject.
template <typename T> class TWeakObjectPtr;

// Each expansion is a whole typedef that ends in its own semicolon, so DECLARE_DELEGATE(FOnDone)
// needs none after it; FOnDone becomes TDelegate<void()>.
#define DECLARE_DELEGATE(Name) typedef TDelegate<void()> Name;
#define DECLARE_DELEGATE_OneParam(Name, P1) typedef TDelegate<void(P1)> Name;
#define DECLARE_DELEGATE_TwoParams(Name, P1, P2) typedef TDelegate<void(P1, P2)> Name;
#define DECLARE_DELEGATE_ThreeParams(Name, P1, P2, P3) typedef TDelegate<void(P1, P2, P3)> Name;
#define DECLARE_DELEGATE_FourParams(Name, P1, P2, P3, P4) typedef TDelegate<void(P1, P2, P3, P4)> Name;
#define DECLARE_DELEGATE_FiveParams(Name, P1, P2, P3, P4, P5) typedef TDelegate<void(P1, P2, P3, P4, P5)> Name;
#define DECLARE_DELEGATE_SixParams(Name, P1, P2, P3, P4, P5, P6) typedef TDelegate<void(P1, P2, P3, P4, P5, P6)> Name;

// The return type comes first, then the name: DECLARE_DELEGATE_RetVal_TwoParams(int32, FSum,
// int32, int32) gives TDelegate<int32(int32, int32)>.
#define DECLARE_DELEGATE_RetVal(Ret, Name) typedef TDelegate<Ret()> Name;
#define DECLARE_DELEGATE_RetVal_OneParam(Ret, Name, P1) typedef TDelegate<Ret(P1)> Name;
#define DECLARE_DELEGATE_RetVal_TwoParams(Ret, Name, P1, P2) typedef TDelegate<Ret(P1, P2)> Name;
#define DECLARE_DELEGATE_RetVal_ThreeParams(Ret, Name, P1, P2, P3) typedef TDelegate<Ret(P1, P2, P3)> Name;
#define DECLARE_DELEGATE_RetVal_FourParams(Ret, Name, P1, P2, P3, P4) typedef TDelegate<Ret(P1, P2, P3, P4)> Name;

// These take the same parameter forms as the single-cast macros, always with a void return:
// DECLARE_MULTICAST_DELEGATE_TwoParams(FOnMoved, float, float) gives
// TMulticastDelegate<void(float, float)>.
#define DECLARE_MULTICAST_DELEGATE(Name) typedef TMulticastDelegate<void()> Name;
#define DECLARE_MULTICAST_DELEGATE_OneParam(Name, P1) typedef TMulticastDelegate<void(P1)> Name;
#define DECLARE_MULTICAST_DELEGATE_TwoParams(Name, P1, P2) typedef TMulticastDelegate<void(P1, P2)> Name;
#define DECLARE_MULTICAST_DELEGATE_ThreeParams(Name, P1, P2, P3) typedef TMulticastDelegate<void(P1, P2, P3)> Name;
#define DECLARE_MULTICAST_DELEGATE_FourParams(Name, P1, P2, P3, P4) typedef TMulticastDelegate<void(P1, P2, P3, P4)> Name;
#define DECLARE_MULTICAST_DELEGATE_FiveParams(Name, P1, P2, P3, P4, P5) typedef TMulticastDelegate<void(P1, P2, P3, P4, P5)> Name;
#define DECLARE_MULTICAST_DELEGATE_SixParams(Name, P1, P2, P3, P4, P5, P6) typedef TMulticastDelegate<void(P1, P2, P3, P4, P5, P6)> Name;

// Dynamic delegates are distinct classes, one per declaration, as the reflection code expects.
#define QV_DECLARE_DYNAMIC_DELEGATE_CLASS(Base, Name, Signature) \
    class Name : public Base<Signature> {};

// The parameter names are dropped. DECLARE_DYNAMIC_DELEGATE_TwoParams(FOnHit, int32, Damage, bool,
// bCritical) becomes class FOnHit : public TDynamicDelegate<void(int32, bool)> {};. A second
// declaration with the same signature is therefore a different type that shares only the base.
#define DECLARE_DYNAMIC_DELEGATE(Name) QV_DECLARE_DYNAMIC_DELEGATE_CLASS(TDynamicDelegate, Name, void())
#define DECLARE_DYNAMIC_DELEGATE_OneParam(Name, T1, N1) QV_DECLARE_DYNAMIC_DELEGATE_CLASS(TDynamicDelegate, Name, void(T1))
#define DECLARE_DYNAMIC_DELEGATE_TwoParams(Name, T1, N1, T2, N2) QV_DECLARE_DYNAMIC_DELEGATE_CLASS(TDynamicDelegate, Name, void(T1, T2))
#define DECLARE_DYNAMIC_DELEGATE_ThreeParams(Name, T1, N1, T2, N2, T3, N3) QV_DECLARE_DYNAMIC_DELEGATE_CLASS(TDynamicDelegate, Name, void(T1, T2, T3))
#define DECLARE_DYNAMIC_DELEGATE_FourParams(Name, T1, N1, T2, N2, T3, N3, T4, N4) QV_DECLARE_DYNAMIC_DELEGATE_CLASS(TDynamicDelegate, Name, void(T1, T2, T3, T4))
#define DECLARE_DYNAMIC_DELEGATE_FiveParams(Name, T1, N1, T2, N2, T3, N3, T4, N4, T5, N5) QV_DECLARE_DYNAMIC_DELEGATE_CLASS(TDynamicDelegate, Name, void(T1, T2, T3, T4, T5))
#define DECLARE_DYNAMIC_DELEGATE_SixParams(Name, T1, N1, T2, N2, T3, N3, T4, N4, T5, N5, T6, N6) QV_DECLARE_DYNAMIC_DELEGATE_CLASS(TDynamicDelegate, Name, void(T1, T2, T3, T4, T5, T6))

// Ret comes before Name, and the type, name pairs follow it as in the void forms.
#define DECLARE_DYNAMIC_DELEGATE_RetVal(Ret, Name) QV_DECLARE_DYNAMIC_DELEGATE_CLASS(TDynamicDelegate, Name, Ret())
#define DECLARE_DYNAMIC_DELEGATE_RetVal_OneParam(Ret, Name, T1, N1) QV_DECLARE_DYNAMIC_DELEGATE_CLASS(TDynamicDelegate, Name, Ret(T1))
#define DECLARE_DYNAMIC_DELEGATE_RetVal_TwoParams(Ret, Name, T1, N1, T2, N2) QV_DECLARE_DYNAMIC_DELEGATE_CLASS(TDynamicDelegate, Name, Ret(T1, T2))
#define DECLARE_DYNAMIC_DELEGATE_RetVal_ThreeParams(Ret, Name, T1, N1, T2, N2, T3, N3) QV_DECLARE_DYNAMIC_DELEGATE_CLASS(TDynamicDelegate, Name, Ret(T1, T2, T3))
#define DECLARE_DYNAMIC_DELEGATE_RetVal_FourParams(Ret, Name, T1, N1, T2, N2, T3, N3, T4, N4) QV_DECLARE_DYNAMIC_DELEGATE_CLASS(TDynamicDelegate, Name, Ret(T1, T2, T3, T4))

// These work like the dynamic single-cast forms, but derive from TDynamicMulticastDelegate and
// always return void.
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE(Name) QV_DECLARE_DYNAMIC_DELEGATE_CLASS(TDynamicMulticastDelegate, Name, void())
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(Name, T1, N1) QV_DECLARE_DYNAMIC_DELEGATE_CLASS(TDynamicMulticastDelegate, Name, void(T1))
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(Name, T1, N1, T2, N2) QV_DECLARE_DYNAMIC_DELEGATE_CLASS(TDynamicMulticastDelegate, Name, void(T1, T2))
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_ThreeParams(Name, T1, N1, T2, N2, T3, N3) QV_DECLARE_DYNAMIC_DELEGATE_CLASS(TDynamicMulticastDelegate, Name, void(T1, T2, T3))
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_FourParams(Name, T1, N1, T2, N2, T3, N3, T4, N4) QV_DECLARE_DYNAMIC_DELEGATE_CLASS(TDynamicMulticastDelegate, Name, void(T1, T2, T3, T4))
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_FiveParams(Name, T1, N1, T2, N2, T3, N3, T4, N4, T5, N5) QV_DECLARE_DYNAMIC_DELEGATE_CLASS(TDynamicMulticastDelegate, Name, void(T1, T2, T3, T4, T5))
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_SixParams(Name, T1, N1, T2, N2, T3, N3, T4, N4, T5, N5, T6, N6) QV_DECLARE_DYNAMIC_DELEGATE_CLASS(TDynamicMulticastDelegate, Name, void(T1, T2, T3, T4, T5, T6))

// These are plain typedefs of the same types that DECLARE_DELEGATE and DECLARE_MULTICAST_DELEGATE
// produce, so an FSimpleDelegate can be assigned to or from any delegate declared that way.
typedef TDelegate<void()> FSimpleDelegate;
typedef TMulticastDelegate<void()> FSimpleMulticastDelegate;
