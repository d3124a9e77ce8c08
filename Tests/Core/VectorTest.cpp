/*
 * Tests the math value types. FVector is checked for products, lengths, normalizing, tolerances,
 * text and interpolation, and FVector2D and FVector4 are checked the same way. FRotator is checked
 * for its axis conventions, against its quaternion, across wrapped angles, and at straight up or
 * down, where the angles cannot be recovered but the rotation can. FQuat is checked for
 * composition order, slerp and find-between. FTransform is checked for the order of scale,
 * rotation and translation and for its composition order, and the integer point, vector and
 * rectangle types are checked last. VectorNear and the sample arrays are shared by the rotation
 * and transform tests.
 */
#include "Math/IntPoint.h"
#include "Math/IntRect.h"
#include "Math/IntVector.h"
#include "Math/Quat.h"
#include "Math/Rotator.h"
#include "Math/Transform.h"
#include "Math/Vector.h"
#include "Math/Vector2D.h"
#include "Math/Vector4.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
::testing::AssertionResult VectorNear(const FVector& Actual, const FVector& Expected, double Tolerance = 1e-9)
{
    // Compares with the given tolerance. On failure the message prints both vectors in ToString
    // form, so a failing check shows the actual values.
    if (Actual.Equals(Expected, Tolerance))
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << Actual.ToString().ToUTF8() << " is not " << Expected.ToString().ToUTF8();
}

// A spread of orientations, away from straight up and down.
const FRotator SampleRotators[] = {
    {0, 0, 0},     {30, 0, 0},     {0, 45, 0},     {0, 0, 60},      {10, 20, 30},   {-45, 170, -120},
    {89, -30, 5},  {-60, -179, 179}, {15, 270, 90}, {45, 45, 45},   {-10, 100, -170},
};
// Three unit axes plus two off-axis vectors of different lengths, so the length-preservation
// checks are not trivial.
const FVector SampleVectors[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {3, -4, 5}, {-2.5, 0.5, 7}};
}

// --- FVector ---

TEST(Vector, ProductsSizesAndDistances)
{
    const FVector A(1, 2, 3);
    const FVector B(4, -5, 6);
    // The | operator is the dot product: 1*4 + 2*(-5) + 3*6 = 12.
    EXPECT_DOUBLE_EQ(A | B, 12.0);
    EXPECT_DOUBLE_EQ(FVector::DotProduct(A, B), 12.0);
    EXPECT_EQ(FVector::ForwardVector ^ FVector::RightVector, FVector::UpVector);
    // The ^ operator above and CrossProduct both give the cross product: (2*6 - 3*(-5), 3*4 - 1*6,
    // 1*(-5) - 2*4) = (27, 6, -13).
    EXPECT_EQ(FVector::CrossProduct(A, B), FVector(27, 6, -13));
    EXPECT_DOUBLE_EQ(FVector(3, 4, 0).Size(), 5.0);
    EXPECT_DOUBLE_EQ(FVector(3, 4, 12).SizeSquared(), 169.0);
    // Size2D ignores Z: sqrt(9 + 16) = 5.
    EXPECT_DOUBLE_EQ(FVector(3, 4, 12).Size2D(), 5.0);
    // The difference is (3, 4, 0), so the distance is 5 and its square is 25.
    EXPECT_DOUBLE_EQ(FVector::Dist(A, FVector(4, 6, 3)), 5.0);
    EXPECT_DOUBLE_EQ(FVector::DistSquared(A, FVector(4, 6, 3)), 25.0);
}

TEST(Vector, OperatorsWithVectorsAndScalarsOfAnyType)
{
    const FVector A(1, 2, 3);
    EXPECT_EQ(A + FVector(1, 1, 1), FVector(2, 3, 4));
    EXPECT_EQ(A - FVector::OneVector, FVector(0, 1, 2));
    EXPECT_EQ(A * FVector(2, 3, 4), FVector(2, 6, 12));
    // A float scalar on the right and an int scalar on the left both work.
    EXPECT_EQ(A * 2.f, FVector(2, 4, 6));
    EXPECT_EQ(2 * A, FVector(2, 4, 6));
    EXPECT_EQ(A / 2, FVector(0.5, 1, 1.5));
    EXPECT_EQ(-A, FVector(-1, -2, -3));
    FVector C = A;
    // (1,2,3) doubled to (2,4,6), then halved back to A.
    C += A;
    C *= 0.5;
    EXPECT_EQ(C, A);
    EXPECT_DOUBLE_EQ(A[2], 3.0);
    EXPECT_EQ(FVector::ZeroVector, FVector(0, 0, 0));
    EXPECT_EQ(FVector(), FVector::ZeroVector);
}

TEST(Vector, NormalizingHandlesZeroLength)
{
    FVector V(0, 3, 4);
    // (0,3,4) has length 5, so it normalizes to (0, 0.6, 0.8).
    EXPECT_TRUE(V.Normalize());
    EXPECT_TRUE(VectorNear(V, FVector(0, 0.6, 0.8)));
    EXPECT_TRUE(V.IsNormalized());

    FVector Tiny(1e-5, 0, 0);
    // A vector this short fails the default tolerance: Normalize returns false and leaves the
    // vector unchanged.
    EXPECT_FALSE(Tiny.Normalize());
    EXPECT_EQ(Tiny, FVector(1e-5, 0, 0));
    EXPECT_EQ(FVector::ZeroVector.GetSafeNormal(), FVector::ZeroVector);
    // The second argument is what GetSafeNormal returns for a vector too short to normalize.
    EXPECT_EQ(FVector::ZeroVector.GetSafeNormal(UE_SMALL_NUMBER, FVector::UpVector), FVector::UpVector);
    // GetSafeNormal2D drops Z first, so (2,0,9) becomes (1,0,0).
    EXPECT_TRUE(VectorNear(FVector(2, 0, 9).GetSafeNormal2D(), FVector(1, 0, 0)));
    EXPECT_TRUE(VectorNear(FVector(0, 0, -7).GetSafeNormal(), FVector::DownVector));
}

TEST(Vector, NearlyZeroAndEqualsUseTheTolerance)
{
    // The default tolerance of IsNearlyZero accepts 1e-5 but not 1e-3, while IsZero accepts only
    // exact zero.
    EXPECT_TRUE(FVector(1e-5, -1e-5, 0).IsNearlyZero());
    EXPECT_FALSE(FVector(1e-3, 0, 0).IsNearlyZero());
    EXPECT_TRUE(FVector(1e-3, 0, 0).IsNearlyZero(0.01));
    EXPECT_FALSE(FVector(1e-30, 0, 0).IsZero());
    // The default tolerance of Equals accepts a difference of 5e-5 but not 1e-3.
    EXPECT_TRUE(FVector(1, 2, 3).Equals(FVector(1.00005, 2, 3)));
    EXPECT_FALSE(FVector(1, 2, 3).Equals(FVector(1.001, 2, 3)));
    EXPECT_TRUE(FVector(1, 2, 3).Equals(FVector(1.001, 2, 3), 0.01));
}

TEST(Vector, ToStringHasThreeDecimals)
{
    EXPECT_EQ(FVector(1, 2.5, -3).ToString().ToUTF8(), "X=1.000 Y=2.500 Z=-3.000");
    // Vector text always has three decimals, so 0.1234 prints as 0.123.
    EXPECT_EQ(FVector2D(0.1234, 10).ToString().ToUTF8(), "X=0.123 Y=10.000");
    EXPECT_EQ(FVector4(1, 2, 3, 4).ToString().ToUTF8(), "X=1.000 Y=2.000 Z=3.000 W=4.000");
}

TEST(Vector, RotateAngleAxisAndHelpers)
{
    // Turning 90 degrees about Up takes X to Y.
    EXPECT_TRUE(VectorNear(FVector(1, 0, 0).RotateAngleAxis(90, FVector::UpVector), FVector(0, 1, 0)));
    EXPECT_TRUE(VectorNear(FVector(5, 0, 0).GetClampedToMaxSize(2), FVector(2, 0, 0)));
    // Projecting onto the forward normal keeps only the X component.
    EXPECT_TRUE(VectorNear(FVector(1, 1, 0).ProjectOnToNormal(FVector::ForwardVector), FVector(1, 0, 0)));
    EXPECT_EQ(FVector(1, -5, 3).ComponentMin(FVector(2, 0, -1)), FVector(1, -5, -1));
    EXPECT_EQ(FVector(1, -5, 3).ComponentMax(FVector(2, 0, -1)), FVector(2, 0, 3));
    // GetAbsMax is the largest absolute component, here |-5|.
    EXPECT_DOUBLE_EQ(FVector(1, -5, 3).GetAbsMax(), 5.0);
    EXPECT_EQ(FVector(1, -5, 3).GetAbs(), FVector(1, 5, 3));
}

TEST(Vector, InterpolationTowardATarget)
{
    const FVector From(0, 0, 0);
    const FVector To(10, 0, 0);
    // 0.1f is not exact in float, hence the looser tolerance.
    EXPECT_TRUE(VectorNear(FMath::VInterpTo(From, To, 0.1f, 5.f), FVector(5, 0, 0), 1e-6));
    EXPECT_EQ(FMath::VInterpTo(From, To, 0.1f, 0.f), To);
    // VInterpConstantTo moves a fixed distance of Speed * DeltaTime = 4 * 0.5 = 2 units. In the
    // next line, 4 * 10 = 40 is more than the 10-unit gap, so it stops at the target.
    EXPECT_TRUE(VectorNear(FMath::VInterpConstantTo(From, To, 0.5f, 4.f), FVector(2, 0, 0)));
    EXPECT_EQ(FMath::VInterpConstantTo(From, To, 10.f, 4.f), To);
    EXPECT_TRUE(VectorNear(FMath::Lerp(From, To, 0.25f), FVector(2.5, 0, 0)));
}

TEST(Vector, FloatVariantsConvertExplicitly)
{
    const FVector3f Single(1.5f, -2.f, 3.f);
    // The components can be stored exactly in float, so the round trip can be compared exactly.
    const FVector Double(Single);
    EXPECT_EQ(Double, FVector(1.5, -2, 3));
    EXPECT_EQ(FVector3f(Double), Single);
    EXPECT_FLOAT_EQ(FVector3f(3, 4, 0).Size(), 5.f);
    EXPECT_EQ(FVector2f(FVector2D(1, 2)), FVector2f(1, 2));
    EXPECT_EQ(FVector4f(FVector4(1, 2, 3, 4)), FVector4f(1, 2, 3, 4));
}

// --- FVector2D and FVector4 ---

TEST(Vector2D, ArithmeticNormalsAndRotation)
{
    const FVector2D A(3, 4);
    EXPECT_DOUBLE_EQ(A.Size(), 5.0);
    EXPECT_DOUBLE_EQ(A.SizeSquared(), 25.0);
    // Dot product 3*1 + 4*2 = 11. With two 2D vectors, ^ gives the scalar cross product, 1*1 - 0*0
    // = 1.
    EXPECT_DOUBLE_EQ(A | FVector2D(1, 2), 11.0);
    EXPECT_DOUBLE_EQ(FVector2D(1, 0) ^ FVector2D(0, 1), 1.0);
    EXPECT_DOUBLE_EQ(FVector2D::Distance(FVector2D(1, 1), FVector2D(4, 5)), 5.0);
    EXPECT_DOUBLE_EQ(FVector2D::DistSquared(FVector2D(1, 1), FVector2D(4, 5)), 25.0);
    EXPECT_TRUE(A.GetSafeNormal().Equals(FVector2D(0.6, 0.8), 1e-12));
    // Unlike FVector::Normalize, which leaves a short vector unchanged, the 2D GetSafeNormal and
    // Normalize turn a tiny vector into zero.
    EXPECT_EQ(FVector2D(1e-6, 0).GetSafeNormal(), FVector2D::ZeroVector);
    FVector2D Tiny(1e-6, 1e-6);
    Tiny.Normalize();
    EXPECT_EQ(Tiny, FVector2D::ZeroVector);
    EXPECT_EQ(FVector2D::UnitVector, FVector2D(1, 1));
    // (6,8) - (1,1) = (5,7).
    EXPECT_EQ(A * 2 - FVector2D(1, 1), FVector2D(5, 7));
    EXPECT_EQ(0.5f * A, FVector2D(1.5, 2));
    // GetRotated takes degrees, and positive angles turn X toward Y.
    EXPECT_TRUE(FVector2D(1, 0).GetRotated(90).Equals(FVector2D(0, 1), 1e-12));
    EXPECT_TRUE(FVector2D(1e-5, 0).IsNearlyZero());
    // IntPoint rounds to nearest with halves going up: 2.6 becomes 3 and -1.5 becomes -1.
    EXPECT_EQ(FVector2D(2.6, -1.5).IntPoint(), FIntPoint(3, -1));
    EXPECT_EQ(FVector2D(FIntPoint(7, 8)), FVector2D(7, 8));
}

TEST(Vector4, DefaultWAndDotProducts)
{
    // W defaults to 1, both when default-constructed and when built from an FVector.
    EXPECT_DOUBLE_EQ(FVector4().W, 1.0);
    const FVector4 FromVector(FVector(1, 2, 3));
    EXPECT_EQ(FromVector, FVector4(1, 2, 3, 1));
    const FVector4 A(1, 2, 3, 4);
    const FVector4 B(5, 6, 7, 8);
    // Dot3 is 5 + 12 + 21 = 38, and Dot4 adds 4*8 for 70.
    EXPECT_DOUBLE_EQ(FVector4::Dot3(A, B), 38.0);
    EXPECT_DOUBLE_EQ(FVector4::Dot4(A, B), 70.0);
    EXPECT_EQ(A + B, FVector4(6, 8, 10, 12));
    EXPECT_EQ(A * 2, FVector4(2, 4, 6, 8));
    // The ^ operator crosses only XYZ and sets W to 0.
    EXPECT_EQ(FVector4(1, 0, 0, 9) ^ FVector4(0, 1, 0, 9), FVector4(0, 0, 1, 0));
    // The length comes from XYZ only (5, not sqrt(74)), and W comes back as 0.
    EXPECT_TRUE(FVector4(0, 3, 4, 7).GetSafeNormal().Equals(FVector4(0, 0.6, 0.8, 0), 1e-12));
    EXPECT_EQ(FVector(A), FVector(1, 2, 3));
}

// --- FRotator ---

TEST(Rotator, DirectionsFollowTheAxisConventions)
{
    // The constructor order is pitch, yaw, roll. Zero faces +X, yaw 90 faces +Y and pitch 90 faces
    // +Z.
    EXPECT_TRUE(VectorNear(FRotator(0, 0, 0).Vector(), FVector::ForwardVector));
    EXPECT_TRUE(VectorNear(FRotator(0, 90, 0).Vector(), FVector::RightVector));
    EXPECT_TRUE(VectorNear(FRotator(90, 0, 0).Vector(), FVector::UpVector));
    EXPECT_TRUE(VectorNear(FRotator(0, 90, 0).RotateVector(FVector(1, 0, 0)), FVector(0, 1, 0)));
    // Positive pitch lifts the nose; positive roll drops the right side.
    EXPECT_TRUE(VectorNear(FRotator(90, 0, 0).RotateVector(FVector(0, 0, 1)), FVector(-1, 0, 0)));
    // Roll 90 takes +Y to -Z and +Z to +Y.
    EXPECT_TRUE(VectorNear(FRotator(0, 0, 90).RotateVector(FVector(0, 1, 0)), FVector(0, 0, -1)));
    EXPECT_TRUE(VectorNear(FRotator(0, 0, 90).RotateVector(FVector(0, 0, 1)), FVector(0, 1, 0)));

    // Rotation gives yaw and pitch from the direction; roll is 0 in every case here.
    const FRotator FromVector = FVector(1, 1, 0).Rotation();
    EXPECT_TRUE(FromVector.Equals(FRotator(0, 45, 0), 1e-9));
    EXPECT_TRUE(FVector(0, 0, 5).Rotation().Equals(FRotator(90, 0, 0), 1e-9));
    // (-1,0,-1) points backward and down, which gives yaw 180 and pitch -45.
    EXPECT_TRUE(FVector(-1, 0, -1).Rotation().Equals(FRotator(-45, 180, 0), 1e-9));
}

TEST(Rotator, RotateAndUnrotateAgreeWithTheQuaternion)
{
    // For each sample, the rotator and its quaternion must rotate each vector the same way,
    // unrotating must undo the rotation, and the length must not change.
    for (const FRotator& Rotator : SampleRotators)
    {
        const FQuat Quat = Rotator.Quaternion();
        EXPECT_TRUE(Quat.IsNormalized());
        for (const FVector& V : SampleVectors)
        {
            SCOPED_TRACE(Rotator.ToString().ToUTF8() + " on " + V.ToString().ToUTF8());
            const FVector Rotated = Rotator.RotateVector(V);
            EXPECT_TRUE(VectorNear(Quat.RotateVector(V), Rotated, 1e-9));
            EXPECT_TRUE(VectorNear(Rotator.UnrotateVector(Rotated), V, 1e-9));
            EXPECT_TRUE(VectorNear(Quat.UnrotateVector(Rotated), V, 1e-9));
            EXPECT_NEAR(Rotated.Size(), V.Size(), 1e-9);
        }
        EXPECT_TRUE(VectorNear(Rotator.Vector(), Quat.GetForwardVector(), 1e-9));
    }
}

TEST(Rotator, QuaternionRoundTripsKeepTheAngles)
{
    for (const FRotator& Rotator : SampleRotators)
    {
        SCOPED_TRACE(Rotator.ToString().ToUTF8());
        // The samples stay away from pitch ±90, so the angles themselves survive the round trip to
        // within 1e-7 degrees.
        const FRotator Back = Rotator.Quaternion().Rotator();
        EXPECT_TRUE(Back.Equals(Rotator, 1e-7)) << Back.ToString().ToUTF8();
        EXPECT_TRUE(FQuat(Back).Equals(Rotator.Quaternion(), 1e-9));
        EXPECT_TRUE(FRotator(FQuat(Rotator)).Equals(Rotator, 1e-7));
    }
    // Equal angles modulo 360 and the float version.
    EXPECT_TRUE(FRotator(370, -350, 720).Quaternion().Rotator().Equals(FRotator(10, 10, 0), 1e-7));
    // The float rotator needs a looser tolerance of 1e-3.
    EXPECT_TRUE(FRotator3f(10, 20, 30).Quaternion().Rotator().Equals(FRotator3f(10, 20, 30), 1e-3f));
}

TEST(Rotator, StraightUpOrDownRoundTripsThroughTheSameRotation)
{
    // At pitch +-90 yaw and roll are not separable; the rotation itself must survive.
    const FRotator Cases[] = {{90, 30, 20}, {-90, -45, 10}, {90, 0, 0}, {-90, 120, -60}};
    // Angles cannot be compared here, so each recovered rotation is checked by what it does to the
    // sample vectors, with a looser tolerance of 1e-6.
    for (const FRotator& Rotator : Cases)
    {
        SCOPED_TRACE(Rotator.ToString().ToUTF8());
        const FRotator Back = Rotator.Quaternion().Rotator();
        // Only the pitch magnitude is fixed; yaw and roll may be split differently.
        EXPECT_NEAR(FMath::Abs(Back.Pitch), 90.0, 1e-6);
        EXPECT_FALSE(Back.ContainsNaN());
        for (const FVector& V : SampleVectors)
        {
            EXPECT_TRUE(VectorNear(Back.RotateVector(V), Rotator.RotateVector(V), 1e-6));
        }
    }
}

TEST(Rotator, NormalizeClampEqualsAndInverse)
{
    const FRotator Wound(270, -270, 540);
    // GetNormalized maps each angle into (-180, 180]: 270 becomes -90, -270 becomes 90 and 540
    // becomes 180.
    EXPECT_TRUE(Wound.GetNormalized().Equals(FRotator(-90, 90, 180), 1e-12));
    // Clamp maps each angle into [0, 360): 270 stays, -270 becomes 90 and 540 becomes 180.
    EXPECT_EQ(Wound.Clamp(), FRotator(270, 90, 180));
    FRotator InPlace(-180, 180, 181);
    InPlace.Normalize();
    // -180 normalizes to 180, the upper end of the range, and 181 wraps to -179.
    EXPECT_EQ(InPlace, FRotator(180, 180, -179));
    // A tiny negative angle clamps to 0, not to 360.
    EXPECT_DOUBLE_EQ(FRotator::ClampAxis(-1e-20), 0.0);
    EXPECT_DOUBLE_EQ(FRotator::NormalizeAxis(-180.0), 180.0);

    // Equals compares angles modulo 360, so 360 and -720 count as 0.
    EXPECT_TRUE(FRotator(0, 360, -720).Equals(FRotator::ZeroRotator));
    EXPECT_TRUE(FRotator(0, 359.99999, 0).IsNearlyZero());
    EXPECT_FALSE(FRotator(0, 1, 0).Equals(FRotator::ZeroRotator));
    EXPECT_EQ(FRotator(1, 2, 3) + FRotator(1, 1, 1), FRotator(2, 3, 4));
    EXPECT_EQ(FRotator(1, 2, 3) * 2, FRotator(2, 4, 6));
    // Converting to Euler form and back gives the same rotator exactly.
    EXPECT_EQ(FRotator::MakeFromEuler(FRotator(10, 20, 30).Euler()), FRotator(10, 20, 30));

    for (const FRotator& Rotator : SampleRotators)
    {
        // The inverse rotator's quaternion undoes the original, for every sample.
        const FQuat Combined = Rotator.GetInverse().Quaternion() * Rotator.Quaternion();
        EXPECT_TRUE(Combined.Equals(FQuat::Identity, 1e-9)) << Rotator.ToString().ToUTF8();
    }
    // Rotator text has six decimals, unlike vector text with three.
    EXPECT_EQ(FRotator(1, 2.5, -3).ToString().ToUTF8(), "P=1.000000 Y=2.500000 R=-3.000000");
}

TEST(Rotator, InterpolationTakesTheShortWay)
{
    // Going from yaw 170 to -170 the short way crosses 180, a 20-degree gap rather than 340. Speed
    // 1 times 0.5 covers half the gap, which lands on 180.
    const FRotator Result = FMath::RInterpTo(FRotator(0, 170, 0), FRotator(0, -170, 0), 0.5f, 1.f);
    EXPECT_TRUE(Result.Equals(FRotator(0, 180, 0), 1e-9)) << Result.ToString().ToUTF8();
}

// --- FQuat ---

TEST(Quat, AxisAngleCompositionAndInverse)
{
    // The angle is in radians: half pi is a 90-degree turn about Up.
    const FQuat Yaw90(FVector::UpVector, UE_DOUBLE_HALF_PI);
    EXPECT_TRUE(VectorNear(Yaw90.RotateVector(FVector(1, 0, 0)), FVector(0, 1, 0)));
    // Multiplying a quaternion by a vector rotates the vector.
    EXPECT_TRUE(VectorNear(Yaw90 * FVector(1, 0, 0), FVector(0, 1, 0)));
    EXPECT_TRUE(VectorNear(Yaw90.UnrotateVector(FVector(0, 1, 0)), FVector(1, 0, 0)));
    EXPECT_TRUE((Yaw90 * Yaw90.Inverse()).Equals(FQuat::Identity, 1e-12));
    EXPECT_NEAR(Yaw90.GetAngle(), UE_DOUBLE_HALF_PI, 1e-12);
    EXPECT_TRUE(VectorNear(Yaw90.GetRotationAxis(), FVector::UpVector));

    // A * B rotates by B first.
    const FQuat Roll90(FVector::ForwardVector, UE_DOUBLE_HALF_PI);
    for (const FVector& V : SampleVectors)
    {
        // Roll90 is applied first, then Yaw90.
        EXPECT_TRUE(VectorNear((Yaw90 * Roll90).RotateVector(V), Yaw90.RotateVector(Roll90.RotateVector(V))));
    }
    // The order matters: these two products are different rotations.
    EXPECT_FALSE((Yaw90 * Roll90).Equals(Roll90 * Yaw90));
    EXPECT_TRUE(FQuat().IsIdentity());
    EXPECT_TRUE(FQuat(ForceInit).IsIdentity());
    // ForceInitToZero gives all four components zero, not the identity.
    EXPECT_EQ(FQuat(ForceInitToZero), FQuat(0, 0, 0, 0));
}

TEST(Quat, EqualsAcceptsTheNegatedQuaternion)
{
    const FQuat Q = FRotator(10, 20, 30).Quaternion();
    // A quaternion and its negation are the same rotation, and Equals accepts both.
    EXPECT_TRUE(Q.Equals(-Q));
    EXPECT_FALSE(Q.Equals(FRotator(10, 20, 31).Quaternion()));
}

TEST(Quat, NormalizeAndSlerp)
{
    // (0,0,3,4) has length 5, so it normalizes to (0,0,0.6,0.8). A zero quaternion normalizes to
    // the identity instead.
    FQuat Q(0, 0, 3, 4);
    Q.Normalize();
    EXPECT_TRUE(Q.Equals(FQuat(0, 0, 0.6, 0.8), 1e-12));
    FQuat Zero(0, 0, 0, 0);
    Zero.Normalize();
    EXPECT_EQ(Zero, FQuat::Identity);

    const FQuat Start = FQuat::Identity;
    const FQuat End(FVector::UpVector, UE_DOUBLE_HALF_PI);
    // Halfway from the identity to a 90-degree yaw is a 45-degree yaw.
    const FQuat Mid = FQuat::Slerp(Start, End, 0.5);
    EXPECT_TRUE(Mid.Equals(FQuat(FVector::UpVector, UE_DOUBLE_PI / 4), 1e-9));
    EXPECT_TRUE(FQuat::Slerp(Start, End, 0.0).Equals(Start, 1e-12));
    EXPECT_TRUE(FQuat::Slerp(Start, End, 1.0).Equals(End, 1e-12));
    // The negated end is the same rotation: the path must still be the short one.
    EXPECT_TRUE(FQuat::Slerp(Start, -End, 0.5).Equals(Mid, 1e-9));
    // AngularDistance is in radians: 90 degrees is half pi.
    EXPECT_NEAR(Start.AngularDistance(End), UE_DOUBLE_HALF_PI, 1e-9);
}

TEST(Quat, FindBetweenNormalsIncludingOpposites)
{
    // The pairs include identical and exactly opposite normals, where the two vectors have no
    // cross product to give an axis.
    const FVector Pairs[][2] = {
        {{1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0.6, 0, 0.8}}, {{1, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, 0, -1}},
    };
    for (const auto& Pair : Pairs)
    {
        const FQuat Between = FQuat::FindBetweenNormals(Pair[0], Pair[1]);
        EXPECT_TRUE(Between.IsNormalized());
        EXPECT_TRUE(VectorNear(Between.RotateVector(Pair[0]), Pair[1], 1e-9)) << Pair[1].ToString().ToUTF8();
    }
}

// --- FTransform ---

TEST(Transform, PositionsAndVectorsRoundTrip)
{
    // The cases include a non-uniform scale, translation only, and the identity.
    const FTransform Transforms[] = {
        FTransform(FRotator(10, 20, 30), FVector(1, 2, 3), FVector(2, 2, 2)),
        FTransform(FRotator(-45, 170, 5), FVector(-100, 0, 50), FVector(1, 3, 0.5)),
        FTransform(FVector(5, 6, 7)),
        FTransform::Identity,
    };
    for (const FTransform& Transform : Transforms)
    {
        for (const FVector& V : SampleVectors)
        {
            SCOPED_TRACE(Transform.ToString().ToUTF8());
            EXPECT_TRUE(VectorNear(Transform.InverseTransformPosition(Transform.TransformPosition(V)), V, 1e-9));
            EXPECT_TRUE(VectorNear(Transform.InverseTransformVector(Transform.TransformVector(V)), V, 1e-9));
            // Shows that TransformPosition is TransformVector plus the location.
            EXPECT_TRUE(VectorNear(Transform.TransformPosition(V) - Transform.TransformVector(V), Transform.GetLocation(), 1e-9));
        }
    }
}

TEST(Transform, KnownPositionScalesThenRotatesThenTranslates)
{
    const FTransform Transform(FRotator(0, 90, 0), FVector(10, 0, 0), FVector(2, 2, 2));
    // (1,0,0) is scaled to (2,0,0), turned by yaw 90 to (0,2,0), then moved by (10,0,0) to
    // (10,2,0).
    EXPECT_TRUE(VectorNear(Transform.TransformPosition(FVector(1, 0, 0)), FVector(10, 2, 0)));
    EXPECT_TRUE(VectorNear(Transform.TransformVector(FVector(1, 0, 0)), FVector(0, 2, 0)));
    // Without scale the same vector only turns, giving (0,1,0).
    EXPECT_TRUE(VectorNear(Transform.TransformVectorNoScale(FVector(1, 0, 0)), FVector(0, 1, 0)));
    EXPECT_TRUE(VectorNear(Transform.InverseTransformPosition(FVector(10, 2, 0)), FVector(1, 0, 0)));
    EXPECT_TRUE(Transform.Rotator().Equals(FRotator(0, 90, 0), 1e-9));
    EXPECT_EQ(Transform.GetScale3D(), FVector(2, 2, 2));
}

TEST(Transform, CompositionAppliesTheLeftOneFirst)
{
    const FTransform A(FRotator(10, 20, 30), FVector(1, 2, 3), FVector(2, 2, 2));
    const FTransform B(FRotator(-30, 60, 0), FVector(-4, 0, 9), FVector(0.5, 0.5, 0.5));
    // For transforms, A * B applies A first, the opposite of the quaternion product above.
    const FTransform AB = A * B;
    for (const FVector& V : SampleVectors)
    {
        EXPECT_TRUE(VectorNear(AB.TransformPosition(V), B.TransformPosition(A.TransformPosition(V)), 1e-9));
    }
    EXPECT_TRUE((A * A.Inverse()).Equals(FTransform::Identity, 1e-9));
    EXPECT_TRUE((A.Inverse() * A).Equals(FTransform::Identity, 1e-9));
    // Removing B from the right of A*B gives back A.
    EXPECT_TRUE((AB.GetRelativeTransform(B)).Equals(A, 1e-9));
    FTransform InPlace = A;
    InPlace *= B;
    EXPECT_TRUE(InPlace.Equals(AB, 1e-12));
}

TEST(Transform, SettersAndZeroScale)
{
    FTransform Transform;
    EXPECT_TRUE(Transform.Equals(FTransform::Identity));
    Transform.SetLocation(FVector(1, 2, 3));
    Transform.SetRotation(FRotator(0, 90, 0).Quaternion());
    Transform.SetScale3D(FVector(1, 0, 1));
    EXPECT_EQ(Transform.GetLocation(), FVector(1, 2, 3));
    EXPECT_EQ(Transform.GetTranslation(), FVector(1, 2, 3));
    EXPECT_TRUE(Transform.GetRotation().Equals(FRotator(0, 90, 0).Quaternion()));
    // A zero scale component gives 0 on the way back, never infinity.
    const FVector Back = Transform.InverseTransformPosition(FVector(5, 5, 5));
    // (5,5,5) minus the location is (4,3,2), which the yaw turns back to (3,-4,2). The -4 meets
    // the zero Y scale, so Y comes back as 0.
    EXPECT_FALSE(Back.ContainsNaN());
    EXPECT_DOUBLE_EQ(Back.Y, 0.0);
}

// --- integer types ---

TEST(IntPoint, ArithmeticSizeHashAndText)
{
    const FIntPoint A(3, -4);
    EXPECT_EQ(A + FIntPoint(1, 1), FIntPoint(4, -3));
    EXPECT_EQ(A - FIntPoint(1, 1), FIntPoint(2, -5));
    EXPECT_EQ(A * 2, FIntPoint(6, -8));
    // Integer division truncates: 3/2 = 1 and -4/2 = -2.
    EXPECT_EQ(A / 2, FIntPoint(1, -2));
    EXPECT_EQ(A.Size(), 5);
    EXPECT_EQ(A.SizeSquared(), 25);
    EXPECT_EQ(A.ComponentMin(FIntPoint(0, 0)), FIntPoint(0, -4));
    EXPECT_EQ(A.ComponentMax(FIntPoint(0, 0)), FIntPoint(3, 0));
    EXPECT_EQ(FIntPoint::ZeroValue, FIntPoint(0, 0));
    EXPECT_EQ(FIntPoint::NoneValue, FIntPoint(INDEX_NONE, INDEX_NONE));
    // The hash depends on component order, so (1,2) and (2,1) hash differently.
    EXPECT_NE(GetTypeHash(FIntPoint(1, 2)), GetTypeHash(FIntPoint(2, 1)));
    EXPECT_EQ(GetTypeHash(FIntPoint(1, 2)), GetTypeHash(FIntPoint(1, 2)));
    EXPECT_EQ(A.ToString().ToUTF8(), "X=3 Y=-4");
    // DivideAndRoundUp gives ceil(7/2) = 4 and 8/2 = 4.
    EXPECT_EQ(FIntPoint::DivideAndRoundUp(FIntPoint(7, 8), 2), FIntPoint(4, 4));
    // 2 * 50000² = 5,000,000,000 does not fit in int32, so SizeSquared must return a wider type.
    EXPECT_EQ(FIntPoint(50000, 50000).SizeSquared(), 5000000000LL);
}

TEST(IntVector, ArithmeticAndText)
{
    const FIntVector A(1, -2, 3);
    EXPECT_EQ(A + FIntVector(1, 1, 1), FIntVector(2, -1, 4));
    EXPECT_EQ(A * 3, FIntVector(3, -6, 9));
    EXPECT_EQ(A.GetMax(), 3);
    EXPECT_EQ(A.GetMin(), -2);
    // sqrt(4 + 9 + 36) = 7.
    EXPECT_EQ(FIntVector(2, 3, 6).Size(), 7);
    EXPECT_EQ(FIntVector::NoneValue, FIntVector(-1, -1, -1));
    EXPECT_EQ(A.ToString().ToUTF8(), "X=1 Y=-2 Z=3");
    EXPECT_EQ(FIntVector4(A, 4), FIntVector4(1, -2, 3, 4));
    EXPECT_EQ(FVector(A), FVector(1, -2, 3));
}

TEST(IntRect, ClipAndIntersectCases)
{
    // Rect is clipped to Other, and Clipped is the expected result.
    struct FCase
    {
        const char* Name;
        FIntRect Rect, Other;
        bool bIntersects;
        FIntRect Clipped;
    };
    // When the overlap is empty, Clip raises Max to Min. For "disjoint right", Min becomes (20,2)
    // and Max.X, min(10,30) = 10, is raised to 20, which leaves width 0.
    const FCase Cases[] = {
        {"overlapping", {0, 0, 10, 10}, {5, 5, 15, 15}, true, {5, 5, 10, 10}},
        {"inside", {0, 0, 10, 10}, {2, 3, 4, 5}, true, {2, 3, 4, 5}},
        {"containing", {2, 3, 4, 5}, {0, 0, 10, 10}, true, {2, 3, 4, 5}},
        {"identical", {1, 1, 4, 4}, {1, 1, 4, 4}, true, {1, 1, 4, 4}},
        {"touching edge", {0, 0, 10, 10}, {10, 0, 20, 10}, false, {10, 0, 10, 10}},
        {"touching corner", {0, 0, 10, 10}, {10, 10, 20, 20}, false, {10, 10, 10, 10}},
        {"disjoint right", {0, 0, 10, 10}, {20, 2, 30, 8}, false, {20, 2, 20, 8}},
        {"disjoint left above", {10, 10, 20, 20}, {0, 0, 5, 5}, false, {10, 10, 10, 10}},
        {"negative coordinates", {-10, -10, 0, 0}, {-5, -20, 5, -5}, true, {-5, -10, 0, -5}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(Case.Rect.Intersect(Case.Other), Case.bIntersects);
        // Intersect must give the same answer whichever rectangle is asked.
        EXPECT_EQ(Case.Other.Intersect(Case.Rect), Case.bIntersects);
        FIntRect Clipped = Case.Rect;
        Clipped.Clip(Case.Other);
        EXPECT_EQ(Clipped, Case.Clipped) << Clipped.ToString().ToUTF8();
        EXPECT_GE(Clipped.Width(), 0);
        EXPECT_GE(Clipped.Height(), 0);
        // Touching edges or corners give zero area and do not count as intersecting.
        EXPECT_EQ(Clipped.Area() > 0, Case.bIntersects);
    }
}

TEST(IntRect, SizesContainmentUnionAndEmptiness)
{
    // From (1,2) to (5,8): 4 by 6, area 24.
    FIntRect Rect(1, 2, 5, 8);
    EXPECT_EQ(Rect.Width(), 4);
    EXPECT_EQ(Rect.Height(), 6);
    EXPECT_EQ(Rect.Area(), 24);
    EXPECT_EQ(Rect.Size(), FIntPoint(4, 6));
    // Min is inside, Max is not.
    EXPECT_TRUE(Rect.Contains(FIntPoint(1, 2)));
    EXPECT_TRUE(Rect.Contains(FIntPoint(4, 7)));
    EXPECT_FALSE(Rect.Contains(FIntPoint(5, 7)));
    EXPECT_FALSE(Rect.Contains(FIntPoint(4, 8)));
    EXPECT_FALSE(Rect.Contains(FIntPoint(0, 3)));

    // Union takes the smaller Min and the larger Max of each axis: (-1,2) to (5,10).
    Rect.Union(FIntRect(-1, 4, 3, 10));
    EXPECT_EQ(Rect, FIntRect(-1, 2, 5, 10));
    // InflateRect moves each side outward by 1.
    Rect.InflateRect(1);
    EXPECT_EQ(Rect, FIntRect(-2, 1, 6, 11));
    // Adding a point moves both corners by it.
    EXPECT_EQ(Rect + FIntPoint(1, 1), FIntRect(-1, 2, 7, 12));

    EXPECT_TRUE(FIntRect().IsEmpty());
    EXPECT_TRUE(FIntRect(3, 3, 3, 3).IsEmpty());
    // As in the engine, only a rectangle with no width and no height counts as empty.
    EXPECT_FALSE(FIntRect(0, 0, 0, 5).IsEmpty());
    // The area is zero even though this rectangle does not count as empty.
    EXPECT_EQ(FIntRect(0, 0, 0, 5).Area(), 0);
    EXPECT_EQ(FIntRect(1, 2, 3, 4).ToString().ToUTF8(), "Min=(X=1 Y=2) Max=(X=3 Y=4)");
}
