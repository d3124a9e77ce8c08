/*
 * Screen effects attached to a parent screen, which provides the theme's effect options. The roll
 * effect moves two independent axes through the same steps. Each tick, the axis's speed comes
 * either from a constant or from a list of speed curves. While the speed is near zero, the axis
 * eases its fractional roll back to a whole roll and then settles at 0. The flicker effect
 * alternates between phases of random frame counts, and may lower the opacity at the start of each
 * out phase.
 */
#include "Effects/QuorvinEffect.h"

#include "Curves/CurveFloat.h"
#include "Effects/QVEffectHost.h"
#include "Effects/QVEffectRandom.h"
#include "Themes/QuorvinTheme.h"

#include <cmath>

namespace
{
// The state of one roll axis.
struct FRollAxis
{
    // Each field refers to a member of the roll effect, so one routine can update either the X
    // members or the Y members.
    float& RollSpeed;
    float& RollTime;
    float& CurveTime;
    bool& bEasing;
    float& EaseProgress;
    float& EaseFrom;
    float& EaseTo;
    int32& CurveIndex;
};

// Steps the axis's speed curve, which may replace Speed, and starts or stops easing to a whole roll.
void StepSpeedCurve(FRollAxis& Axis, const TArray<UCurveFloat*>& Curves, bool bRandomCurve, float& Speed)
{
    if (Curves.Num() == 0)
    {
        return;
    }
    // An index out of range, such as a sequential step past the end, goes back to the first curve.
    if (!Curves.IsValidIndex(Axis.CurveIndex))
    {
        Axis.CurveIndex = 0;
        Axis.CurveTime = 0.0f;
    }
    const UCurveFloat* Curve = Curves[Axis.CurveIndex];
    // With a null curve, Speed keeps the constant it came in with.
    if (Curve == nullptr)
    {
        return;
    }
    float MinTime = 0.0f;
    float MaxTime = 0.0f;
    Curve->GetTimeRange(MinTime, MaxTime);
    Speed = Curve->GetFloatValue(MinTime + Axis.CurveTime);
    // When the curve's length is used up, time starts again. Random choice may pick the same curve
    // again.
    if (Axis.CurveTime >= MaxTime - MinTime)
    {
        Axis.CurveTime = 0.0f;
        Axis.CurveIndex = bRandomCurve ? QVEffectRandom::RandHelper(Curves.Num()) : Axis.CurveIndex + 1;
    }
    // Easing starts only once, when the speed first drops near zero. Any real speed, or a roll
    // already at 0, cancels it.
    if (Axis.RollTime != 0.0f && FMath::Abs(Speed) <= 0.001f)
    {
        if (!Axis.bEasing)
        {
            Axis.bEasing = true;
            Axis.EaseProgress = 0.0f;
            // Only the fraction of the roll is kept. Example: 2.3 gives 0.3, and -2.3 gives -2.3 +
            // 2 + 1 = 0.7. EaseTo takes its direction from the last speed used while not easing.
            Axis.EaseFrom = Axis.RollTime - std::trunc(Axis.RollTime) + (Axis.RollTime < 0.0f ? 1.0f : 0.0f);
            Axis.EaseTo = Axis.RollSpeed > 0.0f ? 1.0f : 0.0f;
        }
    }
    else
    {
        Axis.bEasing = false;
    }
}

void AdvanceAxis(FRollAxis& Axis, float Speed, float DeltaSeconds)
{
    if (!Axis.bEasing)
    {
        // RollSpeed keeps the last speed used while not easing, which sets the easing rate.
        Axis.RollSpeed = Speed;
        Axis.RollTime += Speed * DeltaSeconds;
        return;
    }
    // If any of these is zero there is nothing to ease, so the roll snaps to 0.
    if (Axis.RollTime == 0.0f || Axis.RollSpeed == 0.0f || Axis.EaseFrom == 0.0f)
    {
        Axis.RollTime = 0.0f;
        return;
    }
    const float Distance = Axis.EaseTo - Axis.EaseFrom;
    Axis.EaseProgress += FMath::Abs(Axis.RollSpeed) * DeltaSeconds;
    if (FMath::Abs(Distance) > 0.0f)
    {
        // Example: from 0.3 to 1 at speed 0.5, after 1 s progress is 0.5, T is about 0.71, and the
        // roll is 0.8. After 1.4 s, T reaches 1 and the roll is set to 0, which ends easing on the
        // next step.
        const float T = Axis.EaseProgress / FMath::Abs(Distance);
        Axis.RollTime = T < 1.0f ? Axis.EaseFrom + Distance * T : 0.0f;
    }
}
} // namespace

void UQuorvinEffect::Init(UObject* Screen)
{
    // Set before ExtraInit, because subclasses read the theme through the parent screen.
    ParentScreen = Screen;
    ExtraInit();
}

const FQuorvinTheme& UQuorvinEffect::GetTermTheme() const
{
    if (const IQVEffectHost* Host = dynamic_cast<const IQVEffectHost*>(ParentScreen.Get()))
    {
        return Host->GetTermTheme();
    }
    // A missing screen, or one that is not an effect host, gets a default theme, so callers always
    // get a valid reference.
    static const FQuorvinTheme DefaultTheme;
    return DefaultTheme;
}

void UQVRollEffect::ExtraInit()
{
    Type = EQuorvinScreenEffect::Roll;
    const FQuorvinEffectsOptions& Options = GetTermTheme().EffectsOptions;
    if (Options.bUseRandomSpeedCurveX)
    {
        // With no curves, RandHelper returns 0.
        CurveIndexX = QVEffectRandom::RandHelper(Options.RollSpeedCurvesX.Num());
    }
    if (Options.bUseRandomSpeedCurveY)
    {
        CurveIndexY = QVEffectRandom::RandHelper(Options.RollSpeedCurvesY.Num());
    }
}

bool UQVRollEffect::TickEffect(float DeltaSeconds)
{
    if (!ParentScreen.IsValid())
    {
        return false;
    }
    const FQuorvinEffectsOptions& Options = GetTermTheme().EffectsOptions;
    FRollAxis X{RollSpeedX, RollTimeX, CurveTimeX, bEasingX, EaseProgressX, EaseFromX, EaseToX, CurveIndexX};
    FRollAxis Y{RollSpeedY, RollTimeY, CurveTimeY, bEasingY, EaseProgressY, EaseFromY, EaseToY, CurveIndexY};
    float SpeedX = Options.RollSpeedConstantX;
    float SpeedY = Options.RollSpeedConstantY;
    // Curve time grows only while the axis runs on curves. With a constant speed, the curve step
    // is skipped.
    if (!Options.bUseConstantRollSpeedX)
    {
        CurveTimeX += DeltaSeconds;
        StepSpeedCurve(X, Options.RollSpeedCurvesX, Options.bUseRandomSpeedCurveX, SpeedX);
    }
    if (!Options.bUseConstantRollSpeedY)
    {
        CurveTimeY += DeltaSeconds;
        StepSpeedCurve(Y, Options.RollSpeedCurvesY, Options.bUseRandomSpeedCurveY, SpeedY);
    }
    AdvanceAxis(X, SpeedX, DeltaSeconds);
    AdvanceAxis(Y, SpeedY, DeltaSeconds);
    return true;
}

void UQVFlickerEffect::ExtraInit()
{
    Type = EQuorvinScreenEffect::Flicker;
    FramesLeft = 0;
    bOutPhaseNext = false;
}

bool UQVFlickerEffect::TickEffect(float DeltaSeconds)
{
    // The count goes down every tick. Returns true only on ticks where a new phase begins.
    FramesLeft = static_cast<int16>(FramesLeft - 1);
    if (FramesLeft > 0)
    {
        return false;
    }
    const FQuorvinEffectsOptions& Options = GetTermTheme().EffectsOptions;
    FlickerOpacity = 1.0f;
    // Opacity is put back to 1 at every phase change and lowered only at the start of an out
    // phase. The first tick starts an in phase.
    if (bOutPhaseNext)
    {
        FramesLeft = static_cast<int16>(QVEffectRandom::RandRange(Options.MinFlickerOutFrames, Options.MaxFlickerOutFrames));
        if (QVEffectRandom::FRand() < Options.ChanceToFlicker)
        {
            FlickerOpacity = Options.MinFlickerOpacity + QVEffectRandom::FRand() * (Options.MaxFlickerOpacity - Options.MinFlickerOpacity);
        }
    }
    else
    {
        FramesLeft = static_cast<int16>(QVEffectRandom::RandRange(Options.MinFlickerInFrames, Options.MaxFlickerInFrames));
    }
    bOutPhaseNext = !bOutPhaseNext;
    return true;
}
