/*
 * Checks TOptional: the set and unset states, the fallback read with Get, comparison with
 * optionals and plain values, and how long the held value lives through emplace, copy, move,
 * assignment and reset. FCounted keeps a process-wide count of live instances, so the lifetime
 * test sees exactly when a value is made and destroyed.
 */
#include "Containers/UnrealString.h"
#include "Misc/Optional.h"

#include <gtest/gtest.h>

namespace
{
/** Counts the values alive, so that a test sees each one made is destroyed exactly once. */
struct FCounted
{
    // Shared by all instances; the lifetime test expects it to return to 0 when its scope ends.
    static inline int32 Alive = 0;
    int32 Value = 0;

    explicit FCounted(int32 InValue) : Value(InValue) { ++Alive; }
    FCounted(const FCounted& Other) : Value(Other.Value) { ++Alive; }
    // Moving marks the source with -1 but still counts it as alive until it is destroyed.
    FCounted(FCounted&& Other) noexcept : Value(Other.Value) { Other.Value = -1; ++Alive; }
    FCounted& operator=(const FCounted&) = default;
    FCounted& operator=(FCounted&&) = default;
    ~FCounted() { --Alive; }
};
} // namespace

TEST(OptionalTest, HoldsAValueOrNone)
{
    TOptional<int32> Optional;
    EXPECT_FALSE(Optional.IsSet());
    EXPECT_FALSE(static_cast<bool>(Optional));
    // Get returns the fallback while nothing is set.
    EXPECT_EQ(Optional.Get(7), 7);

    Optional = 0;
    EXPECT_TRUE(Optional.IsSet());
    EXPECT_EQ(Optional.GetValue(), 0);
    EXPECT_EQ(Optional.Get(7), 0) << "a value that happens to be zero is still a value";
    Optional.GetValue() = 5;
    EXPECT_EQ(Optional.Get(7), 5);

    Optional.Reset();
    EXPECT_FALSE(Optional.IsSet());
    EXPECT_EQ(TOptional<FString>(FString(TEXT("x"))).Get(FString()), FString(TEXT("x")));
}

TEST(OptionalTest, ComparesWithOptionalsAndValues)
{
    const TOptional<int32> None;
    const TOptional<int32> Zero(0);
    const TOptional<int32> Three(3);
    EXPECT_TRUE(None == TOptional<int32>());
    EXPECT_FALSE(None == Zero) << "none is not the value 0";
    EXPECT_FALSE(None == 0);
    EXPECT_TRUE(Zero == 0);
    EXPECT_TRUE(Three == TOptional<int32>(3));
    EXPECT_TRUE(Three != 4);
    EXPECT_TRUE(Three != Zero);
    EXPECT_TRUE(3 == Three);
}

TEST(OptionalTest, MakesAndDestroysItsValueExactlyOnce)
{
    {
        TOptional<FCounted> Optional;
        EXPECT_EQ(FCounted::Alive, 0) << "an empty optional makes no value";
        Optional.Emplace(1);
        EXPECT_EQ(FCounted::Alive, 1);
        Optional.Emplace(2);
        EXPECT_EQ(FCounted::Alive, 1) << "emplacing replaces the value held";
        EXPECT_EQ(Optional.GetValue().Value, 2);

        TOptional<FCounted> Copy(Optional);
        TOptional<FCounted> Moved(std::move(Copy));
        EXPECT_EQ(Moved.GetValue().Value, 2);
        // The three live values are those of Optional, the moved-from Copy and Moved.
        EXPECT_EQ(FCounted::Alive, 3) << "a moved-from optional keeps its (moved-from) value";

        Moved = TOptional<FCounted>();
        EXPECT_FALSE(Moved.IsSet());
        // Assigning an empty optional destroyed the value Moved held.
        EXPECT_EQ(FCounted::Alive, 2);
        Moved = Optional;
        EXPECT_EQ(Moved.GetValue().Value, 2);
        // The temporary made here is destroyed at the end of the statement, so the count stays 3.
        Moved = FCounted(4);
        EXPECT_EQ(Moved.GetValue().Value, 4);
        EXPECT_EQ(Optional.GetValue().Value, 2) << "copies are independent";
        const TOptional<FCounted>& Same = Optional;
        // Assigning an optional to itself keeps its value.
        Optional = Same;
        EXPECT_EQ(Optional.GetValue().Value, 2);
        Optional.Reset();
        // A second reset of an empty optional does nothing.
        Optional.Reset();
        // The two left are the moved-from Copy and Moved.
        EXPECT_EQ(FCounted::Alive, 2);
    }
    EXPECT_EQ(FCounted::Alive, 0);
}

TEST(OptionalDeathTest, ReadingTheValueOfAnEmptyOptionalIsFatal)
{
    const TOptional<int32> None;
    // The call must stop the process with a message matching "holds no value".
    EXPECT_DEATH(static_cast<void>(None.GetValue()), "holds no value");
}
