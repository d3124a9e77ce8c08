#pragma once

// Forward declarations of the math types. The vector, rotator, quaternion and transform types are
// templates over their component type; FVector and friends are the double versions, FVector3f and
// friends the float ones.

#include "HAL/Platform.h"

namespace UE::Math
{
template <typename T> struct TVector;
template <typename T> struct TVector2;
template <typename T> struct TVector4;
template <typename T> struct TRotator;
template <typename T> struct TQuat;
template <typename T> struct TTransform;
}

using FVector = UE::Math::TVector<double>;
using FVector2D = UE::Math::TVector2<double>;
using FVector4 = UE::Math::TVector4<double>;
using FRotator = UE::Math::TRotator<double>;
using FQuat = UE::Math::TQuat<double>;
using FTransform = UE::Math::TTransform<double>;

using FVector3d = UE::Math::TVector<double>;
using FVector2d = UE::Math::TVector2<double>;
using FVector4d = UE::Math::TVector4<double>;
using FRotator3d = UE::Math::TRotator<double>;
using FQuat4d = UE::Math::TQuat<double>;
using FTransform3d = UE::Math::TTransform<double>;

using FVector3f = UE::Math::TVector<float>;
using FVector2f = UE::Math::TVector2<float>;
using FVector4f = UE::Math::TVector4<float>;
using FRotator3f = UE::Math::TRotator<float>;
using FQuat4f = UE::Math::TQuat<float>;
using FTransform3f = UE::Math::TTransform<float>;

struct FIntPoint;
struct FIntVector;
struct FIntVector4;
struct FIntRect;
struct FColor;
struct FLinearColor;
