#pragma once

// Algo::Sort and Algo::SortBy: sort any range with begin()/end() (TArray, C arrays, views) in
// place. Not stable; use TArray::StableSort where equal elements must keep their order.

#include <algorithm>
#include <functional>
#include <iterator>
#include <utility>

namespace Algo
{
    // Sorts Range by operator<.
    template <typename RangeType>
    void Sort(RangeType&& Range)
    {
        std::sort(std::begin(Range), std::end(Range), std::less<>());
    }

    // Sorts Range so that Predicate(A, B) holds for every A placed before B.
    template <typename RangeType, typename PredicateType>
    void Sort(RangeType&& Range, PredicateType Predicate)
    {
        std::sort(std::begin(Range), std::end(Range), std::move(Predicate));
    }

    // Sorts Range by the value Projection gives for each element (a callable or a member pointer),
    // compared with Predicate (operator< by default).
    template <typename RangeType, typename ProjectionType, typename PredicateType = std::less<>>
    void SortBy(RangeType&& Range, ProjectionType Projection, PredicateType Predicate = PredicateType())
    {
        std::sort(std::begin(Range), std::end(Range),
                  [&Projection, &Predicate](const auto& A, const auto& B)
                  { return Predicate(std::invoke(Projection, A), std::invoke(Projection, B)); });
    }
} // namespace Algo
