// The run applet's output intake: slices handed over until the tick's time budget is spent, the
// rest kept in order for later ticks, and the budget shrunk by frames that ran over their period.

#include "HAL/PlatformTime.h"
#include "Utils/QVTimedOutputIntake.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
constexpr double Period = 1.0 / 60.0;
/** The share of the frame period the intakes below may spend at most, unless a test gives its own. */
constexpr double Share = 0.3;

/** Takes output until the tick's budget is spent, with no other reason to stop. */
int32 TakeWithinBudget(FQVTimedOutputIntake& Intake, FQVTimedOutputIntake::FSource Source, FQVTimedOutputIntake::FSink Sink)
{
    return Intake.Take(Source, Sink, [] { return true; });
}

/** A program's queued output (pieces of given lengths, with running letters) and a clock that a consumer advances. */
class FIntakeBench
{
public:
    explicit FIntakeBench(const TArray<int32>& PieceLengths)
    {
        int32 Letter = 0;
        for (const int32 Length : PieceLengths)
        {
            TArray<uint8> Piece;
            for (int32 Index = 0; Index < Length; ++Index, ++Letter)
            {
                Piece.Add(static_cast<uint8>('a' + Letter % 26));
            }
            All.append(reinterpret_cast<const char*>(Piece.GetData()), Piece.Num());
            Queued.Add(MoveTemp(Piece));
        }
    }

    /** One tick at the clock's time: the bytes it took, with the clock's time when its last slice began. */
    int32 Tick(FQVTimedOutputIntake& Intake, double& OutLastSliceStart)
    {
        Intake.BeginTick(Period, Now);
        return TakeWithinBudget(Intake, [this](TArray<uint8>& OutBytes) { return Next(OutBytes); },
                                [this, &OutLastSliceStart](const uint8* Bytes, int32 Count)
                                {
                                    OutLastSliceStart = Now;
                                    Consume(Bytes, Count);
                                });
    }

    /** The intake's source: the next queued piece. */
    bool Next(TArray<uint8>& OutBytes)
    {
        if (Queued.Num() == 0)
        {
            return false;
        }
        OutBytes = Queued[0];
        Queued.RemoveAt(0);
        return true;
    }

    /** The intake's sink: keeps the slice and spends its time on the clock. */
    void Consume(const uint8* Bytes, int32 Count)
    {
        Consumed.append(reinterpret_cast<const char*>(Bytes), Count);
        Now += Count * SecondsPerByte;
    }

    bool IsDrained() const { return Queued.Num() == 0; }

    /** One tick that begins Seconds after the one before (after the clock's time for the first). */
    int32 TickAfter(FQVTimedOutputIntake& Intake, double Seconds)
    {
        TickStart = (TickStart < 0.0 ? Now : TickStart) + Seconds;
        Now = TickStart;
        double Ignored = 0.0;
        return Tick(Intake, Ignored);
    }

    double Now = 100.0;
    double SecondsPerByte = 1e-6;
    double TickStart = -1.0;
    TArray<TArray<uint8>> Queued;
    std::string All;
    std::string Consumed;
};
} // namespace

TEST(FQVTimedOutputIntakeTest, EachTickStopsOnceItsBudgetIsSpentAndEverythingArrivesInOrder)
{
    struct FCase
    {
        const char* Name;
        double SecondsPerByte;
        TArray<int32> PieceLengths;
    };
    // A slice costs 4.1 ms, 0.4 ms and 41 ms (more than a frame); pieces short, long and uneven.
    const FCase Cases[] = {
        {"slow consumer, long texts", 1e-6, {50000, 30000}},
        {"fast consumer, many short texts", 1e-7, {100, 7000, 1, 4096, 4097, 12000, 3, 65536}},
        {"a slice costs more than the budget", 1e-5, {20000}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FIntakeBench Bench(Case.PieceLengths);
        Bench.SecondsPerByte = Case.SecondsPerByte;
        FScopedTestClock Clock([&Bench]() { return Bench.Now; });
        FQVTimedOutputIntake Intake(Share);
        int32 Ticks = 0;
        while (!Bench.IsDrained() || Intake.HasPending())
        {
            ASSERT_LT(++Ticks, 1000);
            const double Start = Bench.Now;
            double LastSliceStart = Start;
            const int32 Taken = Bench.Tick(Intake, LastSliceStart);
            ASSERT_GT(Taken, 0) << "output waits, so every tick moves some";
            EXPECT_LE(Taken, Intake.GetBudgetSeconds() / Case.SecondsPerByte + FQVTimedOutputIntake::SliceBytes + 1);
            // No slice begins once the budget is spent, and a tick with output left spends it.
            EXPECT_LT(LastSliceStart - Start, FMath::Max(Intake.GetBudgetSeconds(), 1e-12));
            if (!Bench.IsDrained() || Intake.HasPending())
            {
                EXPECT_GE(Bench.Now - Start, Intake.GetBudgetSeconds());
            }
            // Frames on time: the next tick starts one period after this one.
            Bench.Now = Start + Period;
        }
        EXPECT_TRUE(Bench.Consumed == Bench.All) << "the output came whole and in order";
        double Ignored = 0.0;
        EXPECT_EQ(Bench.Tick(Intake, Ignored), 0);
    }
}

TEST(FQVTimedOutputIntakeTest, AnOverrunFrameShrinksTheBudgetAndFramesOnTimeGiveItBack)
{
    // Slices of 4.1 ms: the first tick's budget of 5 ms takes two, 8.2 ms of the intake's own time,
    // and a smaller budget one.
    FIntakeBench Bench({1000000});
    FScopedTestClock Clock([&Bench]() { return Bench.Now; });
    FQVTimedOutputIntake Intake(Share);
    double Ignored = 0.0;
    // Each tick begins Seconds after the one before.
    double TickStart = Bench.Now;
    const auto TickAfter = [&](double Seconds)
    {
        TickStart += Seconds;
        Bench.Now = TickStart;
        return Bench.Tick(Intake, Ignored);
    };
    TickAfter(0.0);
    const double FullBudget = Intake.GetBudgetSeconds();
    EXPECT_NEAR(FullBudget, Share * Period, 1e-12);

    // A frame of 2 ms over its period, which the intake's own time accounts for, shrinks the
    // budget by as much; jitter within the tolerance does not.
    TickAfter(Period + 0.002);
    EXPECT_NEAR(Intake.GetBudgetSeconds(), FullBudget - 0.002, 1e-9);
    TickAfter(Period * 1.05);
    EXPECT_NEAR(Intake.GetBudgetSeconds(), FullBudget - 0.002 + FQVTimedOutputIntake::ShareRecoveryPerFrame * Share * Period, 1e-9);
    // Overruns of nearly all of its 4.1 ms leave the least share, which still moves output.
    TickAfter(Period + 0.004);
    EXPECT_GT(TickAfter(Period + 0.004), 0);
    EXPECT_NEAR(Intake.GetBudgetSeconds(), FQVTimedOutputIntake::MinFrameShare * Period, 1e-9);

    // Frames on time give the share back a step at a time, up to the maximum.
    double Previous = Intake.GetBudgetSeconds();
    for (int32 Frame = 0; Frame < 100; ++Frame)
    {
        TickAfter(Period);
        EXPECT_GE(Intake.GetBudgetSeconds(), Previous);
        Previous = Intake.GetBudgetSeconds();
    }
    EXPECT_NEAR(Intake.GetBudgetSeconds(), FullBudget, 1e-12);

    // A long frame in which no output was taken is not the intake's doing.
    FQVTimedOutputIntake Idle(Share);
    Idle.BeginTick(Period, 0.0);
    Idle.BeginTick(Period, 1.0);
    EXPECT_NEAR(Idle.GetBudgetSeconds(), FullBudget, 1e-12);
    // Uncapped, the budget is a share of a 60 Hz frame.
    Idle.BeginTick(0.0, 1.0 + Period);
    EXPECT_NEAR(Idle.GetBudgetSeconds(), FullBudget, 1e-12);
}

TEST(FQVTimedOutputIntakeTest, BlamedForItsOwnTimeOnlyAnOverrunItAccountsForShrinksTheShare)
{
    // Each slice costs 2 ms: a full budget of 5 ms takes three slices, 6 ms of the intake's own time.
    constexpr double SliceSeconds = 0.002;
    constexpr double OwnSeconds = 3 * SliceSeconds;
    constexpr double Max = Share;
    constexpr double Min = FQVTimedOutputIntake::MinFrameShare;
    struct FCase
    {
        const char* Name;
        /** From the start of the tick that took output to the start of the next. */
        double FrameSeconds;
        double ExpectedShare;
    };
    const FCase Cases[] = {
        {"on time", Period, Max},
        {"late within the tolerance", Period * 1.05, Max},
        {"late by less than its own time gives that much up", Period + 0.002, Max - 0.002 / Period},
        {"late by nearly all of its own time leaves the least share", Period + OwnSeconds - 0.0001, Min},
        {"late by more than its own time: not its doing", Period + OwnSeconds + 0.001, Max},
        {"ten periods long: not its doing", 10 * Period, Max},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FIntakeBench Bench({1000000});
        Bench.SecondsPerByte = SliceSeconds / FQVTimedOutputIntake::SliceBytes;
        FScopedTestClock Clock([&Bench]() { return Bench.Now; });
        FQVTimedOutputIntake Intake(Share);
        const double Start = Bench.Now;
        double Ignored = 0.0;
        EXPECT_EQ(Bench.Tick(Intake, Ignored), 3 * FQVTimedOutputIntake::SliceBytes);
        EXPECT_NEAR(Intake.GetTickSeconds(), OwnSeconds, 1e-9);
        Bench.Now = Start + Case.FrameSeconds;
        Intake.BeginTick(Period, Bench.Now);
        EXPECT_NEAR(Intake.GetFrameShare(), Case.ExpectedShare, 1e-9);
        EXPECT_NEAR(Intake.GetBudgetSeconds(), Case.ExpectedShare * Period, 1e-9);
        EXPECT_EQ(Intake.GetTickSeconds(), 0.0);
    }
}

TEST(FQVTimedOutputIntakeTest, BlamedForItsOwnTimeALateFrameOnTimeWithoutItNeitherShrinksNorRestoresTheShare)
{
    FIntakeBench Bench({1000000});
    // Slices of 2 ms, as above.
    Bench.SecondsPerByte = 0.002 / FQVTimedOutputIntake::SliceBytes;
    FScopedTestClock Clock([&Bench]() { return Bench.Now; });
    FQVTimedOutputIntake Intake(Share);
    const auto TickAfter = [&](double Seconds) { return Bench.TickAfter(Intake, Seconds); };
    TickAfter(0.0);
    // 2 ms over with 6 ms of its own: the share gives up 2 ms and takes two slices (4 ms) next.
    TickAfter(Period + 0.002);
    const double Shrunk = Share - 0.002 / Period;
    EXPECT_NEAR(Intake.GetFrameShare(), Shrunk, 1e-9);
    EXPECT_NEAR(Intake.GetTickSeconds(), 0.004, 1e-9);
    // Rendering makes the next frame 5 ms late: more than the intake's 4 ms, and without them 1 ms
    // late, within the tolerance: the share stays.
    TickAfter(Period + 0.005);
    EXPECT_NEAR(Intake.GetFrameShare(), Shrunk, 1e-9);
    // Frames on time give it back step by step; a tick that took nothing is never blamed.
    TickAfter(Period);
    EXPECT_NEAR(Intake.GetFrameShare(), Shrunk + FQVTimedOutputIntake::ShareRecoveryPerFrame * Share, 1e-9);
    FQVTimedOutputIntake Idle(Share);
    Idle.BeginTick(Period, 0.0);
    Idle.BeginTick(Period, 0.001);
    Idle.BeginTick(Period, 1.0);
    EXPECT_NEAR(Idle.GetFrameShare(), Share, 1e-12);

    // An intake given a wider share starts with it and gives it back up to it, not beyond.
    FQVTimedOutputIntake Wide(0.6);
    EXPECT_NEAR(Wide.GetMaxShare(), 0.6, 1e-12);
    FIntakeBench WideBench({1000000});
    WideBench.SecondsPerByte = Bench.SecondsPerByte;
    FScopedTestClock WideClock([&WideBench]() { return WideBench.Now; });
    WideBench.TickAfter(Wide, 0.0);
    EXPECT_NEAR(Wide.GetBudgetSeconds(), 0.6 * Period, 1e-12);
    WideBench.TickAfter(Wide, Period + 0.004);
    EXPECT_NEAR(Wide.GetFrameShare(), 0.6 - 0.004 / Period, 1e-9);
    for (int32 Frame = 0; Frame < 100; ++Frame)
    {
        WideBench.TickAfter(Wide, Period);
    }
    EXPECT_NEAR(Wide.GetFrameShare(), 0.6, 1e-12);
}

TEST(FQVTimedOutputIntakeTest, ATickStopsTakingAsSoonAsItsCallerSaysNoAndTheRestWaitsInOrder)
{
    FIntakeBench Bench({3 * FQVTimedOutputIntake::SliceBytes + 10});
    // Slices of 0.1 ms: the budget alone would take everything.
    Bench.SecondsPerByte = 1e-4 / FQVTimedOutputIntake::SliceBytes;
    FScopedTestClock Clock([&Bench]() { return Bench.Now; });
    FQVTimedOutputIntake Intake(Share);
    const auto TakeWhile = [&](int32 SlicesAllowed)
    {
        Intake.BeginTick(Period, Bench.Now);
        int32 Asked = 0;
        return Intake.Take([&Bench](TArray<uint8>& OutBytes) { return Bench.Next(OutBytes); },
                           [&Bench](const uint8* Bytes, int32 Count) { Bench.Consume(Bytes, Count); },
                           [&Asked, SlicesAllowed] { return ++Asked < SlicesAllowed; });
    };
    EXPECT_EQ(TakeWhile(2), 2 * FQVTimedOutputIntake::SliceBytes);
    EXPECT_TRUE(Intake.HasPending());
    EXPECT_EQ(TakeWhile(0), FQVTimedOutputIntake::SliceBytes) << "one slice goes whatever the caller says";
    EXPECT_EQ(TakeWhile(100), 10);
    EXPECT_FALSE(Intake.HasPending());
    EXPECT_TRUE(Bench.Consumed == Bench.All);
}

TEST(FQVTimedOutputIntakeTest, RecoveringFromItsOwnOverrunsALateFrameNotOfItsDoingGivesTheShareBack)
{
    // Slices of 1.9 ms from a share of at most 0.6 (a budget of 10 ms, six slices): each step is
    // one frame, from the start of a tick that took output to the start of the next, and the
    // share after it. The intake's own time per tick: 11.4 ms, then 7.6 ms, then 1.9 ms.
    struct FStep
    {
        const char* Name;
        double FrameSeconds;
        double ExpectedShare;
    };
    const FStep Steps[] = {
        {"4 ms late, within its 11.4 ms: its doing", Period + 0.004, 0.6 - 0.004 / Period},
        // Without its 7.6 ms the frame would have been 0.4 ms late, within the tolerance: it
        // neither shrinks nor comes back.
        {"8 ms late, past its 7.6 ms but on time without it", Period + 0.008, 0.6 - 0.004 / Period},
        {"10 ms late, late by 2.4 ms without its 7.6 ms", Period + 0.010, 0.6 - 0.004 / Period + 0.03},
        {"5 ms late, within its 7.6 ms: its doing", Period + 0.005, 0.6 - 0.009 / Period + 0.03},
        {"on time", Period, 0.6 - 0.009 / Period + 0.06},
    };
    FIntakeBench Bench({1000000});
    Bench.SecondsPerByte = 0.0019 / FQVTimedOutputIntake::SliceBytes;
    FScopedTestClock Clock([&Bench]() { return Bench.Now; });
    FQVTimedOutputIntake Intake(0.6);
    EXPECT_EQ(Bench.TickAfter(Intake, 0.0), 6 * FQVTimedOutputIntake::SliceBytes);
    for (const FStep& Step : Steps)
    {
        Bench.TickAfter(Intake, Step.FrameSeconds);
        EXPECT_NEAR(Intake.GetFrameShare(), Step.ExpectedShare, 1e-9) << Step.Name;
        EXPECT_NEAR(Intake.GetBudgetSeconds(), Step.ExpectedShare * Period, 1e-9) << Step.Name;
    }
    // Under a load that keeps every frame late, the share comes all the way back.
    for (int32 Frame = 0; Frame < 100; ++Frame)
    {
        Bench.TickAfter(Intake, 3 * Period);
    }
    EXPECT_NEAR(Intake.GetFrameShare(), 0.6, 1e-12);
}
