/*
 * Tests single-cast, return-value, multicast and dynamic delegates. Bindings cover shared
 * pointers, raw pointers, static functions and lambdas, with payloads, and the tests check how
 * each behaves once its target is gone. The multicast tests check broadcast order and what happens
 * when bindings are added, removed or cleared while a broadcast runs, a nested broadcast included.
 * Receivers record calls in vectors so each test can compare the exact call sequence. GStaticTotal
 * is shared by the static bindings and is reset before each test that reads it.
 */
#include "Containers/UnrealString.h"
#include "Delegates/Delegate.h"
#include "Templates/SharedPointer.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // Derives from TSharedFromThis so BindSP can also take a raw pointer to it and reach the
    // owning shared reference through AsShared.
    class FListener : public TSharedFromThis<FListener>
    {
    public:
        std::vector<int32> Received;
        void OnValue(int32 Value) { Received.push_back(Value); }
        // Packs both arguments into one number: Value 3 with Payload 7 records 307.
        void OnValueWithPayload(int32 Value, int32 Payload) { Received.push_back(Value * 100 + Payload); }
        int32 Doubled(int32 Value) const { return Value * 2; }
    };

    int32 GStaticTotal = 0;
    void StaticAdd(int32 Value) { GStaticTotal += Value; }
    int32 StaticTriple(int32 Value) { return Value * 3; }

    DECLARE_DELEGATE_OneParam(FOnValue, int32);
    DECLARE_DELEGATE_TwoParams(FOnPair, int32, int32);
    // This local FTransform is a delegate type taking and returning int32, used by the
    // return-value test.
    DECLARE_DELEGATE_RetVal_OneParam(int32, FTransform, int32);
    DECLARE_MULTICAST_DELEGATE_OneParam(FOnValueMulti, int32);
    DECLARE_MULTICAST_DELEGATE(FOnPing);
}

TEST(DelegateTest, SingleCastBindings)
{
    TSharedRef<FListener> Listener = MakeShared<FListener>();
    FOnValue Delegate;
    EXPECT_FALSE(Delegate.IsBound());
    EXPECT_FALSE(Delegate.ExecuteIfBound(1));

    // Each later Bind replaces the previous binding instead of adding to it, so Received gets
    // exactly one entry per call.
    Delegate.BindSP(Listener, &FListener::OnValue);
    EXPECT_TRUE(Delegate.ExecuteIfBound(1));
    Delegate.BindRaw(&Listener.Get(), &FListener::OnValue);
    Delegate.Execute(2);
    // The payload comes after the call's own argument: Execute(3) calls OnValueWithPayload(3, 7),
    // which records 307.
    Delegate.BindSP(&Listener.Get(), &FListener::OnValueWithPayload, 7); // through AsShared, with a payload
    Delegate.Execute(3);
    EXPECT_EQ(Listener->Received, (std::vector<int32>{1, 2, 307}));
    EXPECT_TRUE(Delegate.IsBoundToObject(&Listener.Get()));

    GStaticTotal = 0;
    Delegate.BindStatic(&StaticAdd);
    Delegate.Execute(5);
    EXPECT_EQ(GStaticTotal, 5);
    EXPECT_FALSE(Delegate.IsBoundToObject(&Listener.Get()));

    int32 Seen = 0;
    // The payload 10 follows the call's argument, so Execute(1) sets Seen to 1 + 10 = 11.
    Delegate.BindLambda([&Seen](int32 Value, int32 Extra) { Seen = Value + Extra; }, 10);
    Delegate.Execute(1);
    EXPECT_EQ(Seen, 11);
    EXPECT_EQ(Delegate.GetUObject(), nullptr);

    Delegate.Unbind();
    EXPECT_FALSE(Delegate.IsBound());
    // Execute on an unbound delegate is fatal, whereas ExecuteIfBound above returns false.
    EXPECT_DEATH(Delegate.Execute(1), "unbound delegate");
}

TEST(DelegateTest, RetValDelegatesReturnTheResult)
{
    TSharedRef<FListener> Listener = MakeShared<FListener>();
    const FTransform Cases[] = {
        FTransform::CreateSP(Listener, &FListener::Doubled),
        FTransform::CreateRaw(&Listener.Get(), &FListener::Doubled),
        FTransform::CreateStatic(&StaticTriple),
        FTransform::CreateLambda([](int32 Value) { return Value - 1; }),
    };
    // 4 doubled is 8 for both member bindings, tripled it is 12, and the lambda gives 4 − 1 = 3.
    const int32 Expected[] = {8, 8, 12, 3};
    for (int32 Index = 0; Index < 4; ++Index)
    {
        EXPECT_EQ(Cases[Index].Execute(4), Expected[Index]);
    }
}

TEST(DelegateTest, WeakSharedPointerBindingIsNotCalledAfterReset)
{
    TSharedPtr<FListener> Listener = MakeShared<FListener>();
    FOnValue Method = FOnValue::CreateSP(Listener.ToSharedRef(), &FListener::OnValue);
    int32 LambdaCalls = 0;
    FOnValue WeakLambda;
    WeakLambda.BindWeakLambda(Listener, [&LambdaCalls](int32) { ++LambdaCalls; });
    FOnValueMulti Multi;
    Multi.AddSP(Listener.ToSharedRef(), &FListener::OnValue);
    Multi.AddWeakLambda(Listener.Get(), [&LambdaCalls](int32) { ++LambdaCalls; });

    EXPECT_TRUE(Method.ExecuteIfBound(1));
    EXPECT_TRUE(WeakLambda.ExecuteIfBound(1));
    Multi.Broadcast(2);
    // Each weak lambda ran once, and the listener recorded 1 from Method and 2 from the broadcast.
    EXPECT_EQ(LambdaCalls, 2);
    EXPECT_EQ(Listener->Received, (std::vector<int32>{1, 2}));

    // The bindings do not keep the listener alive.
    TWeakPtr<FListener> Watch = Listener;
    Listener.Reset();
    EXPECT_FALSE(Watch.IsValid());

    // With the listener destroyed every binding reports unbound, and the broadcast skips both
    // entries, so LambdaCalls stays 2.
    EXPECT_FALSE(Method.IsBound());
    EXPECT_FALSE(Method.ExecuteIfBound(3));
    EXPECT_FALSE(WeakLambda.IsBound());
    EXPECT_FALSE(WeakLambda.ExecuteIfBound(3));
    EXPECT_FALSE(Multi.IsBound());
    Multi.Broadcast(3);
    EXPECT_EQ(LambdaCalls, 2);
}

TEST(DelegateTest, CopiesAreIndependent)
{
    int32 Total = 0;
    // Calls is a mutable capture that counts runs inside the lambda. If the copy shared the
    // original's lambda, its run would be the second and add 2, making Total 3.
    FOnValue Original = FOnValue::CreateLambda([&Total, Calls = 0](int32 Value) mutable { Total += Value * ++Calls; });
    FOnValue Copy = Original;
    Original.Execute(1); // Calls 1 in the original
    Copy.Execute(1);     // Calls 1 in the copy too: the lambda state was copied
    EXPECT_EQ(Total, 2);
    Original.Unbind();
    EXPECT_TRUE(Copy.IsBound());
}

TEST(DelegateTest, MulticastAddRemoveAndBroadcastOrder)
{
    TSharedRef<FListener> Listener = MakeShared<FListener>();
    FOnValueMulti Multi;
    std::vector<int32> Order;
    const FDelegateHandle First = Multi.AddLambda([&Order](int32 Value) { Order.push_back(Value); });
    Multi.AddRaw(&Listener.Get(), &FListener::OnValue);
    Multi.AddSP(Listener, &FListener::OnValueWithPayload, 1);
    GStaticTotal = 0;
    Multi.AddStatic(&StaticAdd);
    const FDelegateHandle Last = Multi.AddLambda([&Order](int32 Value) { Order.push_back(-Value); });
    // Add takes a ready-made delegate and returns a handle to it, like the Add helpers above.
    const FDelegateHandle FromDelegate = Multi.Add(FOnValue::CreateStatic(&StaticAdd));
    EXPECT_TRUE(First.IsValid());
    EXPECT_FALSE(First == Last);

    // Bindings run in the order added. The lambdas record 4 and -4, the listener gets 4 and 4 ×
    // 100 + 1 = 401, and the two static bindings add 4 each, so GStaticTotal is 8.
    Multi.Broadcast(4);
    EXPECT_EQ(Order, (std::vector<int32>{4, -4}));
    EXPECT_EQ(Listener->Received, (std::vector<int32>{4, 401}));
    EXPECT_EQ(GStaticTotal, 8);

    EXPECT_TRUE(Multi.IsBoundToObject(&Listener.Get()));
    // RemoveAll drops both the raw and the shared-pointer binding to the listener, so the count is
    // 2.
    EXPECT_EQ(Multi.RemoveAll(&Listener.Get()), 2);
    EXPECT_FALSE(Multi.IsBoundToObject(&Listener.Get()));
    EXPECT_TRUE(Multi.Remove(Last));
    // A handle already removed is not found again.
    EXPECT_FALSE(Multi.Remove(Last));
    EXPECT_TRUE(Multi.Remove(FromDelegate));
    // Only the first lambda and the AddStatic binding remain, so Order gains 5 and GStaticTotal
    // goes from 8 to 13.
    Multi.Broadcast(5);
    EXPECT_EQ(Order, (std::vector<int32>{4, -4, 5}));
    EXPECT_EQ(Listener->Received.size(), 2u);
    EXPECT_EQ(GStaticTotal, 13);

    Multi.Clear();
    EXPECT_FALSE(Multi.IsBound());
    EXPECT_FALSE(Multi.Add(FOnValue()).IsValid()); // an unbound delegate adds nothing
}

TEST(DelegateTest, RemovalDuringBroadcastStopsLaterCalls)
{
    FOnPing Ping;
    std::vector<int32> Calls;
    FDelegateHandle Second, Self;
    // The first binding removes the second before its turn, so the second never runs, in this
    // broadcast or any later one.
    Ping.AddLambda([&] { Calls.push_back(1); Ping.Remove(Second); });
    Second = Ping.AddLambda([&] { Calls.push_back(2); });
    // Removes itself while running, then touches its own captures, which must still be alive.
    Self = Ping.AddLambda([&Calls, &Ping, &Self, Tag = std::vector<int32>{3}] { Ping.Remove(Self); Calls.push_back(Tag[0]); });
    Ping.AddLambda([&] { Calls.push_back(4); });

    Ping.Broadcast();
    // The first broadcast records 1, then 3 from the self-removing lambda, then 4; the second runs
    // only the two bindings left.
    EXPECT_EQ(Calls, (std::vector<int32>{1, 3, 4}));
    Ping.Broadcast();
    EXPECT_EQ(Calls, (std::vector<int32>{1, 3, 4, 1, 4}));
}

TEST(DelegateTest, AddingAndClearingDuringBroadcastIsSafe)
{
    FOnPing Ping;
    int32 Added = 0;
    int32 Outer = 0;
    Ping.AddLambda([&] {
        ++Outer;
        // Many additions force the binding list to grow while it is being walked.
        for (int32 I = 0; I < 50; ++I) { Ping.AddLambda([&Added] { ++Added; }); }
    });
    Ping.Broadcast();
    EXPECT_EQ(Outer, 1);
    EXPECT_EQ(Added, 0); // new bindings wait for the next broadcast
    Ping.Broadcast();
    EXPECT_EQ(Outer, 2);
    EXPECT_EQ(Added, 50);

    FOnPing Clearing;
    int32 AfterClear = 0;
    Clearing.AddLambda([&Clearing] { Clearing.Clear(); });
    Clearing.AddLambda([&AfterClear] { ++AfterClear; });
    Clearing.Broadcast();
    // Clearing from the first binding stops the second in the same broadcast.
    EXPECT_EQ(AfterClear, 0);
    EXPECT_FALSE(Clearing.IsBound());
}

TEST(DelegateTest, NestedBroadcastsSeeRemovals)
{
    FOnValueMulti Multi;
    std::vector<int32> Calls;
    FDelegateHandle Tail;
    Multi.AddLambda([&](int32 Depth) {
        Calls.push_back(Depth);
        // The nested broadcast runs before Tail is removed, so it still calls Tail (11). The outer
        // broadcast then skips Tail because it was removed in the meantime. The result is 0, 1,
        // 11, with no 10.
        if (Depth == 0) { Multi.Broadcast(1); Multi.Remove(Tail); }
    });
    Tail = Multi.AddLambda([&](int32 Depth) { Calls.push_back(10 + Depth); });
    Multi.Broadcast(0);
    EXPECT_EQ(Calls, (std::vector<int32>{0, 1, 11}));
    EXPECT_TRUE(Multi.IsBound());
}

TEST(DelegateTest, MultiParameterDelegates)
{
    DECLARE_DELEGATE_SixParams(FSix, int32, int32, int32, int32, int32, int32);
    DECLARE_MULTICAST_DELEGATE_ThreeParams(FThree, int32, float, int32&);
    DECLARE_DELEGATE_RetVal_FourParams(int32, FSum4, int32, int32, int32, int32);

    int32 Sum = 0;
    FSix Six = FSix::CreateLambda([&Sum](int32 A, int32 B, int32 C, int32 D, int32 E, int32 F) { Sum = A + B + C + D + E + F; });
    Six.Execute(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(Sum, 21);

    FThree Three;
    Three.AddLambda([](int32 A, float B, int32& Out) { Out += A + static_cast<int32>(B); });
    Three.AddLambda([](int32 A, float, int32& Out) { Out *= A; });
    int32 Out = 1;
    Three.Broadcast(2, 3.0f, Out);
    // The first binding sets Out to 1 + 2 + 3 = 6, and the second multiplies it by 2. The 12 shows
    // both the order and that both bindings got the same reference.
    EXPECT_EQ(Out, 12); // reference parameters reach every binding

    EXPECT_EQ(FSum4::CreateLambda([](int32 A, int32 B, int32 C, int32 D) { return A * B * C * D; }).Execute(1, 2, 3, 4), 24);

    FOnPair Pair;
    Pair.BindSP(MakeShared<FListener>(), &FListener::OnValueWithPayload);
    EXPECT_FALSE(Pair.IsBound()); // the only reference was the temporary
}

// Core tests do not link the object system, so UObject and its weak pointer are stood in for
// here by the least the delegates use: a weak pointer whose Get() turns null once the object
// is marked gone, and a binding check that allows every name except those starting "Hidden" and
// records the names the binding macros pass.
class UObject
{
public:
    virtual ~UObject() = default;
    // Set by a test to mark the object collected; TWeakObjectPtr::Get checks it.
    bool bGone = false;
};
std::vector<FString> GCheckedBindings;
// Records every name it is given. The expected strings in the test show that the binding macros
// pass the member-pointer expression text, ampersand included.
bool IsDynamicBindingAllowed(const UObject*, const TCHAR* FunctionName)
{
    GCheckedBindings.push_back(FunctionName);
    return !FString(FunctionName).Contains(TEXT("Hidden"));
}
template <typename T>
class TWeakObjectPtr
{
public:
    TWeakObjectPtr(T* InObject) : Object(InObject) {}
    // Returns null once bGone is set, which is how the delegates here see an object as collected.
    T* Get() const { return Object != nullptr && !Object->bGone ? Object : nullptr; }
    bool IsValid() const { return Get() != nullptr; }

private:
    T* Object;
};

namespace
{
    class UTestReceiver : public UObject
    {
    public:
        std::vector<int32> Received;
        void OnValue(int32 Value) { Received.push_back(Value); }
        void OnOther(int32 Value) { Received.push_back(-Value); }
        void HiddenValue(int32 Value) { Received.push_back(Value * 1000); }
    };

    DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FOnDynamicValue, int32, Value);
    DECLARE_DYNAMIC_DELEGATE_OneParam(FOnDynamicSingle, int32, Value);
    DECLARE_DYNAMIC_DELEGATE_RetVal_TwoParams(int32, FDynamicSum, int32, A, int32, B);
}

TEST(DelegateTest, DynamicMulticastBindsObjectMembers)
{
    UTestReceiver Receiver;
    UTestReceiver Other;
    FOnDynamicValue OnValue;
    OnValue.AddDynamic(&Receiver, &UTestReceiver::OnValue);
    // AddUniqueDynamic checks for the same object and function first, and OnValue on Receiver is
    // already bound, so nothing is added.
    OnValue.AddUniqueDynamic(&Receiver, &UTestReceiver::OnValue); // already there: not added again
    OnValue.AddUniqueDynamic(&Receiver, &UTestReceiver::OnOther);
    OnValue.AddDynamic(&Other, &UTestReceiver::OnValue);
    // The binding macros hand the function's name to the object system, which may refuse it.
    GCheckedBindings.clear();
    OnValue.AddDynamic(&Other, &UTestReceiver::HiddenValue);
    OnValue.AddUniqueDynamic(&Other, &UTestReceiver::HiddenValue);
    // IsDynamicBindingAllowed refused both calls, so neither added a binding, as the
    // IsAlreadyBound check below confirms.
    EXPECT_EQ(GCheckedBindings, (std::vector<FString>{TEXT("&UTestReceiver::HiddenValue"), TEXT("&UTestReceiver::HiddenValue")}));
    EXPECT_FALSE(OnValue.IsAlreadyBound(&Other, &UTestReceiver::HiddenValue));
    EXPECT_TRUE(OnValue.IsAlreadyBound(&Receiver, &UTestReceiver::OnValue));
    EXPECT_FALSE(OnValue.IsAlreadyBound(&Other, &UTestReceiver::OnOther));

    OnValue.Broadcast(3);
    // Receiver's two bindings run in order: OnValue records 3, then OnOther records -3.
    EXPECT_EQ(Receiver.Received, (std::vector<int32>{3, -3}));
    EXPECT_EQ(Other.Received, (std::vector<int32>{3}));

    OnValue.RemoveDynamic(&Receiver, &UTestReceiver::OnOther);
    EXPECT_FALSE(OnValue.IsAlreadyBound(&Receiver, &UTestReceiver::OnOther));
    Other.bGone = true; // collected: no longer called
    OnValue.Broadcast(4);
    EXPECT_EQ(Receiver.Received, (std::vector<int32>{3, -3, 4}));
    EXPECT_EQ(Other.Received, (std::vector<int32>{3}));

    OnValue.Clear();
    EXPECT_FALSE(OnValue.IsBound());
}

TEST(DelegateTest, DynamicSingleCastFollowsItsObject)
{
    UTestReceiver Receiver;
    FOnDynamicSingle Single;
    EXPECT_FALSE(Single.ExecuteIfBound(1));
    // The refused HiddenValue leaves the delegate unbound, so the binding that follows is the
    // first to take.
    Single.BindDynamic(&Receiver, &UTestReceiver::HiddenValue);
    EXPECT_FALSE(Single.IsBound());
    Single.BindDynamic(&Receiver, &UTestReceiver::OnValue);
    EXPECT_TRUE(Single.IsAlreadyBound(&Receiver, &UTestReceiver::OnValue));
    EXPECT_FALSE(Single.IsAlreadyBound(&Receiver, &UTestReceiver::OnOther));
    EXPECT_EQ(Single.GetUObject(), &Receiver);
    EXPECT_TRUE(Single.ExecuteIfBound(5));
    Receiver.bGone = true;
    EXPECT_FALSE(Single.IsBound());
    EXPECT_FALSE(Single.ExecuteIfBound(6));
    EXPECT_EQ(Receiver.Received, (std::vector<int32>{5}));

    // UObject bindings made on a plain delegate behave alike, weak lambdas included.
    UTestReceiver Owner;
    int32 Calls = 0;
    FOnValue Weak = FOnValue::CreateWeakLambda(&Owner, [&Calls](int32) { ++Calls; });
    FOnValue Method = FOnValue::CreateUObject(&Owner, &UTestReceiver::OnValue);
    Weak.Execute(1);
    Method.Execute(1);
    Owner.bGone = true;
    EXPECT_FALSE(Weak.ExecuteIfBound(2));
    EXPECT_FALSE(Method.ExecuteIfBound(2));
    EXPECT_EQ(Calls, 1);

    // The dynamic return-value delegate hands back the bound member's result: 2 + 3 = 5.
    FDynamicSum Sum;
    struct UAdder : UObject
    {
        int32 Add(int32 A, int32 B) { return A + B; }
    } Adder;
    Sum.BindDynamic(&Adder, &UAdder::Add);
    EXPECT_EQ(Sum.Execute(2, 3), 5);
}
