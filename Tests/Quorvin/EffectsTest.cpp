/*
 * Checks the screen effects one by one: each effect's type, whether one tick asks for a redraw,
 * the flicker's timing of in and out phases, the random helpers' ranges and seeding, and the roll
 * effect's speeds, curves and easing back to a whole roll. Each effect is made on a rooted test
 * host whose theme supplies the effect options, so a test sets options first and then creates the
 * effect that reads them. The fixed seed in SetUp makes the random timing repeat, and the last
 * test shows that an effect falls back to the default theme when it has no screen.
 */
#include "Curves/CurveFloat.h"
#include "Effects/QVEffectRandom.h"
#include "Effects/QuorvinEffect.h"
#include "Support/QVTestEffectHost.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
// With a null screen the effect lives in the transient package and is still passed the null
// screen, so effects with no host can be tested.
template <typename EffectType>
EffectType* MakeEffect(UObject* Screen)
{
    EffectType* Effect = NewObject<EffectType>(Screen ? Screen : GetTransientPackage());
    Effect->Init(Screen);
    return Effect;
}

class EffectsTest : public ::testing::Test
{
protected:
    // The host is rooted so it outlives the collections that TearDown and the tests run; TearDown
    // unroots it and collects.
    void SetUp() override
    {
        QVEffectRandom::Seed(12345);
        Host = NewObject<UQVTestEffectHost>();
        Host->AddToRoot();
    }
    void TearDown() override
    {
        Host->RemoveFromRoot();
        CollectGarbage();
    }

    FQuorvinEffectsOptions& Options() { return Host->Theme.EffectsOptions; }

    UQVTestEffectHost* Host = nullptr;
};
} // namespace

TEST_F(EffectsTest, EachEffectSetsItsTypeAndSaysWhenToRedraw)
{
    struct FCase
    {
        UQuorvinEffect* Effect;
        EQuorvinScreenEffect Type;
        bool bRedraws;
    };
    // bRedraws is what a single 16 ms tick returns for that effect.
    const FCase Cases[] = {
        {MakeEffect<UQVStaticEffect>(Host), EQuorvinScreenEffect::Static, true},
        {MakeEffect<UQVGlowEffect>(Host), EQuorvinScreenEffect::Glow, false},
        {MakeEffect<UQVAfterimageEffect>(Host), EQuorvinScreenEffect::Afterimage, true},
        {MakeEffect<UQVJitterEffect>(Host), EQuorvinScreenEffect::Jitter, true},
        {MakeEffect<UQVScanLinesEffect>(Host), EQuorvinScreenEffect::Scanlines, false},
        {MakeEffect<UQVBarrelDistortionEffect>(Host), EQuorvinScreenEffect::BarrelDistortion, false},
        {MakeEffect<UQVRollEffect>(Host), EQuorvinScreenEffect::Roll, true},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(Case.Effect->GetType(), Case.Type);
        EXPECT_EQ(Case.Effect->TickEffect(0.016f), Case.bRedraws) << static_cast<int32>(Case.Type);
        EXPECT_EQ(Case.Effect->ParentScreen.Get(), Host);
    }
    EXPECT_EQ(MakeEffect<UQVFlickerEffect>(Host)->GetType(), EQuorvinScreenEffect::Flicker);
    EXPECT_TRUE(UQuorvinEffect::StaticClass()->HasAnyClassFlags(CLASS_Abstract));
}

TEST_F(EffectsTest, FlickerSwitchesPhasesOnTheTicksItsFrameCountsGive)
{
    // Equal minimum and maximum fix the in phase at 10 ticks and the out phase at 2.
    Options().MinFlickerInFrames = Options().MaxFlickerInFrames = 10;
    Options().MinFlickerOutFrames = Options().MaxFlickerOutFrames = 2;
    Options().ChanceToFlicker = 1.0f;
    Options().MinFlickerOpacity = 0.25f;
    Options().MaxFlickerOpacity = 0.25f;
    UQVFlickerEffect* Flicker = MakeEffect<UQVFlickerEffect>(Host);
    EXPECT_EQ(Flicker->GetFlickerOpacity(), 0.0f);
    TArray<int32> Switches;
    TArray<float> Opacities;
    for (int32 Tick = 1; Tick <= 30; ++Tick)
    {
        if (Flicker->TickEffect(0.016f))
        {
            Switches.Add(Tick);
            Opacities.Add(Flicker->GetFlickerOpacity());
        }
    }
    // The first tick starts an in phase; ten ticks later, at 11, it goes out; two ticks later, at
    // 13, it comes back in; then 23 and 25.
    EXPECT_EQ(Switches, (TArray<int32>{1, 11, 13, 23, 25}));
    // The first switch starts an in phase at full opacity; out phases dim.
    EXPECT_EQ(Opacities, (TArray<float>{1.0f, 0.25f, 1.0f, 0.25f, 1.0f}));
}

TEST_F(EffectsTest, FlickerWithNoChanceNeverDims)
{
    Options().ChanceToFlicker = 0.0f;
    UQVFlickerEffect* Flicker = MakeEffect<UQVFlickerEffect>(Host);
    int32 NumSwitches = 0;
    for (int32 Tick = 0; Tick < 200; ++Tick)
    {
        if (Flicker->TickEffect(0.016f))
        {
            ++NumSwitches;
            EXPECT_EQ(Flicker->GetFlickerOpacity(), 1.0f);
        }
    }
    EXPECT_GT(NumSwitches, 10);
}

TEST_F(EffectsTest, RandomHelpersFollowTheirRanges)
{
    // Min above max gives min; the range holds both ends and nothing outside.
    EXPECT_EQ(QVEffectRandom::RandRange(7, 3), 7);
    // A range of zero gives 0.
    EXPECT_EQ(QVEffectRandom::RandHelper(0), 0);
    bool bSeen[4] = {};
    for (int32 I = 0; I < 1000; ++I)
    {
        const int32 Value = QVEffectRandom::RandRange(2, 5);
        ASSERT_GE(Value, 2);
        ASSERT_LE(Value, 5);
        // Values 2 to 5 land at slots 0 to 3, so all four slots being set shows both ends are
        // reached.
        bSeen[Value - 2] = true;
        const float Unit = QVEffectRandom::FRand();
        ASSERT_GE(Unit, 0.0f);
        ASSERT_LE(Unit, 1.0f);
    }
    EXPECT_TRUE(bSeen[0] && bSeen[1] && bSeen[2] && bSeen[3]);
    // A seed replays its sequence.
    QVEffectRandom::Seed(99);
    const int32 First = QVEffectRandom::Rand15();
    QVEffectRandom::Seed(99);
    EXPECT_EQ(QVEffectRandom::Rand15(), First);
}

TEST_F(EffectsTest, ConstantRollAccumulatesWithoutWrapping)
{
    Options().bUseConstantRollSpeedX = true;
    Options().RollSpeedConstantX = 0.5f;
    Options().bUseConstantRollSpeedY = false; // no curves: the constant speed anyway
    Options().RollSpeedConstantY = -0.25f;
    UQVRollEffect* Roll = MakeEffect<UQVRollEffect>(Host);
    for (int32 I = 0; I < 8; ++I)
    {
        EXPECT_TRUE(Roll->TickEffect(0.25f));
    }
    // Eight ticks of 0.25 s make 2 s: 0.5 × 2 gives an X of 1.0, kept rather than wrapped to 0,
    // and -0.25 × 2 gives a Y of -0.5.
    EXPECT_FLOAT_EQ(Roll->GetRollTimeX(), 1.0f);
    EXPECT_FLOAT_EQ(Roll->GetRollSpeedX(), 0.5f);
    EXPECT_FLOAT_EQ(Roll->GetRollTimeY(), -0.5f);
    EXPECT_FLOAT_EQ(Roll->GetRollSpeedY(), -0.25f);
}

TEST_F(EffectsTest, RollEasesToTheNextWholeRollWhenItsCurveStops)
{
    // 0.5 rolls per second for the first second, then 0 (times and speeds exact in binary).
    UCurveFloat* Curve = NewObject<UCurveFloat>(Host);
    Curve->FloatCurve.AddKey(0.0f, 0.5f);
    Curve->FloatCurve.AddKey(1.0f, 0.5f);
    Curve->FloatCurve.AddKey(1.125f, 0.0f);
    Curve->FloatCurve.AddKey(100.0f, 0.0f);
    Options().bUseConstantRollSpeedX = false;
    Options().RollSpeedCurvesX = {Curve};
    UQVRollEffect* Roll = MakeEffect<UQVRollEffect>(Host);
    // Eight ticks of 0.125 s at 0.5 rolls a second add 0.5, giving 2.25 at the curve's key of 1.0
    // s.
    Roll->RollTimeX = 1.75f; // as if it had rolled 1.75 screens already
    for (int32 I = 0; I < 8; ++I)
    {
        Roll->TickEffect(0.125f);
    }
    EXPECT_EQ(Roll->RollTimeX, 2.25f);
    // The speed drops to 0: easing runs from 0.25 to 1.0 at the last speed, 0.5 per second.
    Roll->TickEffect(0.125f);
    EXPECT_TRUE(Roll->bEasingX);
    EXPECT_EQ(Roll->EaseFromX, 0.25f);
    EXPECT_EQ(Roll->EaseToX, 1.0f);
    EXPECT_EQ(Roll->RollTimeX, 0.3125f);
    float Previous = Roll->RollTimeX;
    int32 Ticks = 1;
    // Counts ticks until the roll rests at 0, checking that it only climbs and stays below one
    // whole roll until then.
    while (Roll->RollTimeX != 0.0f && Ticks < 100)
    {
        Roll->TickEffect(0.125f);
        ++Ticks;
        if (Roll->RollTimeX != 0.0f)
        {
            EXPECT_GT(Roll->RollTimeX, Previous);
            EXPECT_LT(Roll->RollTimeX, 1.0f);
        }
        Previous = Roll->RollTimeX;
    }
    // 0.75 rolls at 0.5 per second: 12 ticks of 0.125 s, then it rests at 0.
    EXPECT_EQ(Ticks, 12);
    // Once the roll rests at 0 a further tick leaves it there, with easing over.
    Roll->TickEffect(0.125f);
    EXPECT_EQ(Roll->RollTimeX, 0.0f);
    EXPECT_FALSE(Roll->bEasingX);
}

TEST_F(EffectsTest, RollLoopsOverItsCurvesAndSkipsNullOnes)
{
    UCurveFloat* Fast = NewObject<UCurveFloat>(Host);
    Fast->FloatCurve.AddKey(0.0f, 2.0f);
    Fast->FloatCurve.AddKey(0.2f, 2.0f);
    Options().bUseConstantRollSpeedY = false;
    Options().RollSpeedConstantY = 0.1f;
    Options().RollSpeedCurvesY = {Fast, nullptr};
    UQVRollEffect* Roll = MakeEffect<UQVRollEffect>(Host);
    // The fast curve ends at 0.2 s, so the second 0.1 s tick reaches its end.
    Roll->TickEffect(0.1f);
    EXPECT_EQ(Roll->GetRollSpeedY(), 2.0f);
    Roll->TickEffect(0.1f); // reaches the curve's end: on to the null curve
    EXPECT_EQ(Roll->CurveIndexY, 1);
    Roll->TickEffect(0.1f);
    EXPECT_FLOAT_EQ(Roll->GetRollSpeedY(), 0.1f); // the null curve leaves the constant speed
    // An index past the two curves restarts the list at the first curve on the next tick.
    Roll->CurveIndexY = 5;                        // out of range: back to the first curve
    Roll->TickEffect(0.1f);
    EXPECT_EQ(Roll->CurveIndexY, 0);
    EXPECT_EQ(Roll->GetRollSpeedY(), 2.0f);
}

TEST_F(EffectsTest, WithoutAScreenRollStandsStillAndTheDefaultThemeIsRead)
{
    // With no screen the roll returns false and does not move, and the theme read is the default
    // one.
    UQVRollEffect* Roll = MakeEffect<UQVRollEffect>(nullptr);
    EXPECT_FALSE(Roll->TickEffect(1.0f));
    EXPECT_EQ(Roll->GetRollTimeY(), 0.0f);
    const FQuorvinTheme Defaults;
    EXPECT_EQ(Roll->GetTermTheme().EffectsOptions.RollSpeedConstantY, Defaults.EffectsOptions.RollSpeedConstantY);

    // A screen that goes away leaves the effect on the default theme.
    UQVTestEffectHost* Screen = NewObject<UQVTestEffectHost>();
    Screen->Theme.EffectsOptions.MaxFlickerInFrames = 42;
    UQVFlickerEffect* Flicker = NewObject<UQVFlickerEffect>();
    Flicker->Init(Screen);
    Flicker->AddToRoot();
    EXPECT_EQ(Flicker->GetTermTheme().EffectsOptions.MaxFlickerInFrames, 42);
    CollectGarbage();
    EXPECT_EQ(Flicker->GetTermTheme().EffectsOptions.MaxFlickerInFrames, Defaults.EffectsOptions.MaxFlickerInFrames);
    Flicker->RemoveFromRoot();
}
