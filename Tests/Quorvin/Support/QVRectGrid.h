#pragma once

// Brute-force helpers: rectangles as sets of cells, and random small rectangles.

#include "CoreMinimal.h"
#include "Structs/QVIntRect.h"

#include <map>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <utility>

using FCell = std::pair<int32, int32>;
using FCellSet = std::set<FCell>;
/** How many times each cell is covered. */
using FCellCounts = std::map<FCell, int32>;

FCellSet CellsOf(const FQVIntRect& Rect);
FCellSet CellsOf(const TArray<FQVIntRect>& Rects);
FCellCounts CoverCounts(const TArray<FQVIntRect>& Rects);
FCellSet Intersection(const FCellSet& A, const FCellSet& B);
FCellSet Difference(const FCellSet& A, const FCellSet& B);

/** A rectangle with coordinates in [Min, Max]; may be empty or inverted. */
FQVIntRect RandomRect(std::mt19937& Random, int32 Min, int32 Max);
/** A non-empty rectangle with coordinates in [Min, Max] (Max - Min >= 1). */
FQVIntRect RandomNonEmptyRect(std::mt19937& Random, int32 Min, int32 Max);

std::string ToText(const FQVIntRect& Rect);

/** Lets GoogleTest print rectangles in failure messages. */
void PrintTo(const FQVIntRect& Rect, std::ostream* Os);
