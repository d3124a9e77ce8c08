#pragma once

// Cast<T>(Object): the object as a T when it is one, else null. Between object classes the
// answer comes from the reflected class tree; casts involving interfaces use dynamic_cast.
// CastChecked fails fatally instead of returning null; ExactCast wants the very class.

#include "UObject/Class.h"
#include "UObject/ObjectPtr.h"

#include <type_traits>

namespace QvCastPrivate
{
    template <typename To, typename From>
    To* CastPointer(From* Source)
    {
        using ToBare = std::remove_cv_t<To>;
        using FromBare = std::remove_cv_t<From>;
        if (Source == nullptr) { return nullptr; }
        if constexpr (std::is_base_of_v<UObject, ToBare> && std::is_base_of_v<UObject, FromBare>)
        {
            return Source->IsA(ToBare::StaticClass()) ? static_cast<To*>(Source) : nullptr;
        }
        else
        {
            return dynamic_cast<To*>(Source);
        }
    }
}

template <typename To, typename From>
To* Cast(From* Source)
{
    return QvCastPrivate::CastPointer<To>(Source);
}

template <typename To, typename From>
const To* Cast(const From* Source)
{
    return QvCastPrivate::CastPointer<const To>(Source);
}

template <typename To, typename From>
To* Cast(const TObjectPtr<From>& Source)
{
    return QvCastPrivate::CastPointer<To>(Source.Get());
}

template <typename To, typename From>
To* CastChecked(From* Source)
{
    To* Result = Cast<To>(Source);
    checkf(Source != nullptr, TEXT("CastChecked: null object"));
    checkf(Result != nullptr, TEXT("CastChecked: %s is not of the requested type"), *Source->GetName());
    return Result;
}

template <typename To, typename From>
To* CastChecked(const TObjectPtr<From>& Source)
{
    return CastChecked<To>(Source.Get());
}

template <typename To, typename From>
To* ExactCast(From* Source)
{
    return Source && Source->GetClass() == To::StaticClass() ? static_cast<To*>(Source) : nullptr;
}
