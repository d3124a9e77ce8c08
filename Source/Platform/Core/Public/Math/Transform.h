/*
 * Holds a scale, a rotation quaternion and a translation, and applies them to a point in that
 * order: TransformPosition(V) is Rotation.RotateVector(Scale3D * V) + Translation. The Inverse
 * functions undo the steps in reverse order and divide by scale through GetSafeScaleReciprocal, so
 * a zero scale component gives 0 rather than infinity. Multiply is where two transforms are
 * combined; operator* and operator*= both call it, and GetRelativeTransform builds on it together
 * with Inverse. The comparisons pass the tolerance on to the Equals of the quaternion and vectors.
 */
#pragma once

// TTransform<T>: scale, then rotation, then translation. FTransform is the double version.
// A * B applies A first, then B, as in the engine. Composition and inversion are exact for uniform
// scale; a non-uniform scale under a rotation cannot be represented exactly (as in the engine).

#include "HAL/Platform.h"
#include "Containers/UnrealString.h"
#include "Math/MathFwd.h"
#include "Math/Quat.h"
#include "Math/Rotator.h"
#include "Math/UnrealMathUtility.h"
#include "Math/Vector.h"

#include <type_traits>

namespace UE::Math
{

template <typename T>
struct TTransform
{
    static_assert(std::is_floating_point_v<T>, "TTransform holds float or double components");
    using FReal = T;

    static const TTransform Identity;

    constexpr TTransform() = default;
    explicit constexpr TTransform(const TVector<T>& InTranslation) : Translation(InTranslation) {}
    explicit constexpr TTransform(const TQuat<T>& InRotation) : Rotation(InRotation) {}
    explicit TTransform(const TRotator<T>& InRotation) : Rotation(InRotation.Quaternion()) {}
    constexpr TTransform(const TQuat<T>& InRotation, const TVector<T>& InTranslation,
                         const TVector<T>& InScale3D = TVector<T>(1, 1, 1))
        : Rotation(InRotation), Translation(InTranslation), Scale3D(InScale3D)
    {
    }
    TTransform(const TRotator<T>& InRotation, const TVector<T>& InTranslation,
               const TVector<T>& InScale3D = TVector<T>(1, 1, 1))
        : Rotation(InRotation.Quaternion()), Translation(InTranslation), Scale3D(InScale3D)
    {
    }
    template <typename U, std::enable_if_t<!std::is_same_v<T, U>, int> = 0>
    explicit constexpr TTransform(const TTransform<U>& Other)
        : Rotation(TQuat<T>(Other.GetRotation())), Translation(TVector<T>(Other.GetTranslation())),
          Scale3D(TVector<T>(Other.GetScale3D()))
    {
    }

    // ---------------------------------------------------------------- parts
    const TQuat<T>& GetRotation() const { return Rotation; }
    void SetRotation(const TQuat<T>& NewRotation) { Rotation = NewRotation; }
    TRotator<T> Rotator() const { return Rotation.Rotator(); }
    const TVector<T>& GetTranslation() const { return Translation; }
    void SetTranslation(const TVector<T>& NewTranslation) { Translation = NewTranslation; }
    void AddToTranslation(const TVector<T>& Delta) { Translation += Delta; }
    TVector<T> GetLocation() const { return Translation; }
    void SetLocation(const TVector<T>& NewLocation) { Translation = NewLocation; }
    const TVector<T>& GetScale3D() const { return Scale3D; }
    void SetScale3D(const TVector<T>& NewScale3D) { Scale3D = NewScale3D; }
    void SetComponents(const TQuat<T>& InRotation, const TVector<T>& InTranslation, const TVector<T>& InScale3D)
    {
        Rotation = InRotation;
        Translation = InTranslation;
        Scale3D = InScale3D;
    }
    // A default-constructed transform has the identity quaternion, zero translation and a scale of
    // (1, 1, 1).
    void SetIdentity() { *this = TTransform(); }
    bool IsRotationNormalized() const { return Rotation.IsNormalized(); }
    // TQuat::Normalize turns a quaternion whose squared length is below its tolerance into the
    // identity, so a zeroed rotation becomes no rotation at all.
    void NormalizeRotation() { Rotation.Normalize(); }
    bool ContainsNaN() const { return Rotation.ContainsNaN() || Translation.ContainsNaN() || Scale3D.ContainsNaN(); }

    // ---------------------------------------------------------------- applying
    TVector<T> TransformPosition(const TVector<T>& V) const { return Rotation.RotateVector(Scale3D * V) + Translation; }
    TVector<T> TransformPositionNoScale(const TVector<T>& V) const { return Rotation.RotateVector(V) + Translation; }
    TVector<T> TransformVector(const TVector<T>& V) const { return Rotation.RotateVector(Scale3D * V); }
    TVector<T> TransformVectorNoScale(const TVector<T>& V) const { return Rotation.RotateVector(V); }
    // Q is applied first and this rotation after it; translation and scale play no part here.
    TQuat<T> TransformRotation(const TQuat<T>& Q) const { return Rotation * Q; }

    // The inverses of the above; a zero scale component maps to 0.
    TVector<T> InverseTransformPosition(const TVector<T>& V) const
    {
        // The forward order was scale, rotate, translate, so the inverse removes the translation,
        // then unrotates, and only then divides by the scale.
        return Rotation.UnrotateVector(V - Translation) * GetSafeScaleReciprocal(Scale3D);
    }
    TVector<T> InverseTransformPositionNoScale(const TVector<T>& V) const { return Rotation.UnrotateVector(V - Translation); }
    TVector<T> InverseTransformVector(const TVector<T>& V) const
    {
        return Rotation.UnrotateVector(V) * GetSafeScaleReciprocal(Scale3D);
    }
    TVector<T> InverseTransformVectorNoScale(const TVector<T>& V) const { return Rotation.UnrotateVector(V); }
    // Inverse() is the conjugate, which is the opposite rotation only if Rotation is unit length.
    TQuat<T> InverseTransformRotation(const TQuat<T>& Q) const { return Rotation.Inverse() * Q; }

    // ---------------------------------------------------------------- combining
    TTransform Inverse() const
    {
        // Example with the identity rotation, translation (2, 0, 0) and scale 2: InvScale3D is 0.5
        // and InvTranslation is (-1, 0, 0). The forward transform maps (1, 0, 0) to (4, 0, 0), and
        // the result maps (4, 0, 0) back to 4 * 0.5 - 1 = 1.
        const TQuat<T> InvRotation = Rotation.Inverse();
        const TVector<T> InvScale3D = GetSafeScaleReciprocal(Scale3D);
        const TVector<T> InvTranslation = InvRotation.RotateVector(InvScale3D * -Translation);
        return TTransform(InvRotation, InvTranslation, InvScale3D);
    }
    // This transform applied first, then Other.
    TTransform operator*(const TTransform& Other) const
    {
        TTransform Result;
        Multiply(&Result, this, &Other);
        return Result;
    }
    TTransform& operator*=(const TTransform& Other)
    {
        // Passing this as both output and input works because Multiply finishes all three results
        // before it writes any field.
        Multiply(this, this, &Other);
        return *this;
    }
    // Rotation Q applied after this transform's rotation.
    TTransform operator*(const TQuat<T>& Q) const
    {
        // Acts like a second transform that has only the rotation Q and is applied after this one:
        // the translation is turned by Q, while the scale stays the same because it is applied
        // before any rotation.
        return TTransform(Q * Rotation, Q.RotateVector(Translation), Scale3D);
    }
    static void Multiply(TTransform* OutTransform, const TTransform* A, const TTransform* B)
    {
        // Example: A has translation (1, 0, 0); B has a 90 degree yaw about Z and translation (0,
        // 0, 5); both scales are 1. A's translation turns to (0, 1, 0), and adding B's gives (0,
        // 1, 5). B->Rotation is on the left, so A's rotation comes first.
        const TQuat<T> Rotation = B->Rotation * A->Rotation;
        const TVector<T> Translation = B->Rotation.RotateVector(B->Scale3D * A->Translation) + B->Translation;
        const TVector<T> Scale3D = A->Scale3D * B->Scale3D;
        OutTransform->SetComponents(Rotation, Translation, Scale3D);
    }
    // This transform expressed relative to Other: Result * Other == *this.
    TTransform GetRelativeTransform(const TTransform& Other) const { return *this * Other.Inverse(); }

    // ---------------------------------------------------------------- comparing
    bool RotationEquals(const TTransform& Other, T Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        // TQuat::Equals also accepts the negated quaternion, so two transforms whose rotations
        // differ only in sign count as equal.
        return Rotation.Equals(Other.Rotation, Tolerance);
    }
    bool TranslationEquals(const TTransform& Other, T Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return Translation.Equals(Other.Translation, Tolerance);
    }
    bool Scale3DEquals(const TTransform& Other, T Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return Scale3D.Equals(Other.Scale3D, Tolerance);
    }
    bool Equals(const TTransform& Other, T Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return RotationEquals(Other, Tolerance) && TranslationEquals(Other, Tolerance) && Scale3DEquals(Other, Tolerance);
    }
    bool EqualsNoScale(const TTransform& Other, T Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return RotationEquals(Other, Tolerance) && TranslationEquals(Other, Tolerance);
    }

    // 1 / Scale per component, 0 where the component is within Tolerance of 0.
    static TVector<T> GetSafeScaleReciprocal(const TVector<T>& Scale, T Tolerance = UE_SMALL_NUMBER)
    {
        // Example: a scale of (2, 0, -4) gives (0.5, 0, -0.25). The zero component is sent to 0 so
        // that later multiplications do not produce infinities.
        return TVector<T>(FMath::Abs(Scale.X) <= Tolerance ? T(0) : T(1) / Scale.X,
                          FMath::Abs(Scale.Y) <= Tolerance ? T(0) : T(1) / Scale.Y,
                          FMath::Abs(Scale.Z) <= Tolerance ? T(0) : T(1) / Scale.Z);
    }

    // "Translation|Rotation as pitch,yaw,roll|Scale".
    FString ToString() const
    {
        // When pitch is +-90, Rotator() reports roll as 0 and puts the whole heading into yaw, so
        // the printed angles may differ from the ones that were set.
        const TRotator<T> R = Rotator();
        return FString::Printf(TEXT("%f,%f,%f|%f,%f,%f|%f,%f,%f"), double(Translation.X), double(Translation.Y),
                               double(Translation.Z), double(R.Pitch), double(R.Yaw), double(R.Roll),
                               double(Scale3D.X), double(Scale3D.Y), double(Scale3D.Z));
    }

private:
    TQuat<T> Rotation;
    TVector<T> Translation;
    // With this default, a constructor that sets only translation or only rotation gets a
    // transform that does not scale.
    TVector<T> Scale3D = TVector<T>(1, 1, 1);

    // Lets the converting constructor and other code in any TTransform<U> reach these private
    // members.
    template <typename U> friend struct TTransform;
};

// Value-initialised, so it takes the member defaults: no rotation, no translation and unit scale.
template <typename T> inline constexpr TTransform<T> TTransform<T>::Identity{};

} // namespace UE::Math
