/*
 * Tests TFunction, TUniqueFunction and TFunctionRef. It covers how each holds a callable: copied
 * state, plain and member function pointers, return-type conversion, the empty state and the fatal
 * call on it, move-only captures, and borrowing without ownership.
 */
#include "Templates/Function.h"
#include "Templates/UniquePtr.h"

#include <gtest/gtest.h>

namespace
{
    int32 AddOne(int32 Value) { return Value + 1; }

    struct FCounter
    {
        int32 Total = 0;
        int32 Calls = 0;
        int32 Add(int32 Amount) { ++Calls; return Total += Amount; }
    };
}

TEST(FunctionTest, TFunctionCopiesItsCallable)
{
    TFunction<int32()> Counter = [Count = 0]() mutable { return ++Count; };
    EXPECT_EQ(Counter(), 1);
    TFunction<int32()> Copy = Counter; // copies the state as it is now
    EXPECT_EQ(Counter(), 2);
    // Copy took Count at 1, so both it and Counter now go on from 2 independently.
    EXPECT_EQ(Copy(), 2);
    EXPECT_EQ(Copy(), 3);
    EXPECT_EQ(Counter(), 3);

    TFunction<int32(int32)> Plain = &AddOne;
    EXPECT_EQ(Plain(4), 5);
    // With a member function pointer, the first parameter is the object, passed by reference.
    TFunction<int32(FCounter&, int32)> Member = &FCounter::Add;
    FCounter Target;
    EXPECT_EQ(Member(Target, 3), 3);
    EXPECT_EQ(Target.Calls, 1); // called on Target itself, not a copy

    // A result is converted to the declared return type, or dropped for void.
    TFunction<double(int32)> Widened = [](int32 Value) { return Value * 2; };
    EXPECT_DOUBLE_EQ(Widened(3), 6.0);
    int32 Calls = 0;
    TFunction<void(int32)> Dropped = [&Calls](int32 Value) { ++Calls; return Value; };
    Dropped(1);
    EXPECT_EQ(Calls, 1);
}

TEST(FunctionTest, EmptyFunctionsReportItAndAreFatalToCall)
{
    TFunction<void()> Empty;
    EXPECT_FALSE(Empty);
    EXPECT_FALSE(Empty.IsSet());
    int32 (*NullFunction)(int32) = nullptr;
    TFunction<int32(int32)> FromNull = NullFunction;
    EXPECT_FALSE(FromNull.IsSet());
    // Converting an empty TFunction gives an empty TUniqueFunction, so IsSet is false.
    TUniqueFunction<void()> FromEmpty = Empty;
    EXPECT_FALSE(FromEmpty.IsSet());

    // EXPECT_DEATH runs the call in a child process and matches the given text against its error
    // output.
    EXPECT_DEATH(Empty(), "unbound TFunction");
    EXPECT_DEATH(FromEmpty(), "unbound TFunction");

    TFunction<void()> Set = [] {};
    EXPECT_TRUE(Set);
    Set.Reset();
    EXPECT_FALSE(Set);
    Set = [] {};
    Set = nullptr;
    EXPECT_FALSE(Set);
}

TEST(FunctionTest, TUniqueFunctionTakesMoveOnlyCallables)
{
    TUniquePtr<int32> Owned = MakeUnique<int32>(41);
    // The capture owns a TUniquePtr, which makes the lambda itself move-only.
    TUniqueFunction<int32()> Function = [Owned = MoveTemp(Owned)]() { return *Owned + 1; };
    EXPECT_EQ(Function(), 42);
    TUniqueFunction<int32()> Moved = MoveTemp(Function);
    // After the move the source reports unset, while Moved still owns the pointer.
    EXPECT_FALSE(Function.IsSet());
    EXPECT_EQ(Moved(), 42);

    // A copyable TFunction can be handed over as well.
    TFunction<int32()> Copyable = [] { return 7; };
    // Conversion copies the callable, so Copyable stays usable on the next lines.
    TUniqueFunction<int32()> FromCopyable = Copyable;
    EXPECT_EQ(FromCopyable(), 7);
    EXPECT_EQ(Copyable(), 7);
}

TEST(FunctionTest, TFunctionRefCallsWithoutOwning)
{
    int32 Sum = 0;
    auto Accumulate = [&Sum](int32 Value) { Sum += Value; return Sum; };
    // The result of the first call is discarded. With Accumulate, Sum goes 0→2→5 and 5 is
    // returned.
    auto CallTwice = [](TFunctionRef<int32(int32)> Callback) { Callback(2); return Callback(3); };
    EXPECT_EQ(CallTwice(Accumulate), 5);
    EXPECT_EQ(Sum, 5);
    // AddOne(3) is 4, and a function name and its address are both accepted.
    EXPECT_EQ(CallTwice(&AddOne), 4);
    EXPECT_EQ(CallTwice(AddOne), 4);

    TFunction<int32(int32)> Owner = [](int32 Value) { return Value * 10; };
    EXPECT_EQ(CallTwice(Owner), 30);
}
