/*
 * Turns rectangles into explicit cell sets and cover counts, so geometry code can be checked
 * against a brute-force answer, and draws random rectangles from a caller-seeded generator so
 * property tests repeat.
 */
#include "QVRectGrid.h"

#include <algorithm>
#include <string>

FCellSet CellsOf(const FQVIntRect& Rect)
{
    FCellSet Cells;
    // Half-open: {1,2,3,4} gives cells (1,2),(2,2),(1,3),(2,3); an inverted or zero-width
    // rectangle gives no cells.
    for (int32 Y = Rect.Y0; Y < Rect.Y1; ++Y)
    {
        for (int32 X = Rect.X0; X < Rect.X1; ++X)
        {
            Cells.insert({X, Y});
        }
    }
    return Cells;
}

FCellSet CellsOf(const TArray<FQVIntRect>& Rects)
{
    FCellSet Cells;
    for (const FQVIntRect& Rect : Rects)
    {
        const FCellSet Part = CellsOf(Rect);
        Cells.insert(Part.begin(), Part.end());
    }
    return Cells;
}

FCellCounts CoverCounts(const TArray<FQVIntRect>& Rects)
{
    FCellCounts Counts;
    for (const FQVIntRect& Rect : Rects)
    {
        for (const FCell& Cell : CellsOf(Rect))
        {
            // map's operator[] starts an unseen cell at zero, so a cell shared by two rectangles
            // counts 2.
            ++Counts[Cell];
        }
    }
    return Counts;
}

FCellSet Intersection(const FCellSet& A, const FCellSet& B)
{
    FCellSet Result;
    // std::set keeps cells sorted, which the set algorithms require of both inputs.
    std::set_intersection(A.begin(), A.end(), B.begin(), B.end(), std::inserter(Result, Result.end()));
    return Result;
}

FCellSet Difference(const FCellSet& A, const FCellSet& B)
{
    FCellSet Result;
    std::set_difference(A.begin(), A.end(), B.begin(), B.end(), std::inserter(Result, Result.end()));
    return Result;
}

FQVIntRect RandomRect(std::mt19937& Random, int32 Min, int32 Max)
{
    std::uniform_int_distribution<int32> Coord(Min, Max);
    // Each coordinate is drawn independently, so X1 < X0 or Y1 < Y0 is common.
    return FQVIntRect(Coord(Random), Coord(Random), Coord(Random), Coord(Random));
}

FQVIntRect RandomNonEmptyRect(std::mt19937& Random, int32 Min, int32 Max)
{
    // Start coordinates stop at Max-1 so the end range X0+1..Max is never empty; this needs Max >
    // Min.
    std::uniform_int_distribution<int32> Coord(Min, Max - 1);
    const int32 X0 = Coord(Random);
    const int32 Y0 = Coord(Random);
    std::uniform_int_distribution<int32> EndX(X0 + 1, Max);
    std::uniform_int_distribution<int32> EndY(Y0 + 1, Max);
    return FQVIntRect(X0, Y0, EndX(Random), EndY(Random));
}

std::string ToText(const FQVIntRect& Rect)
{
    std::string Text = "{";
    Text.append(std::to_string(Rect.X0)).append(", ").append(std::to_string(Rect.Y0)).append(", ");
    return Text.append(std::to_string(Rect.X1)).append(", ").append(std::to_string(Rect.Y1)).append("}");
}

void PrintTo(const FQVIntRect& Rect, std::ostream* Os)
{
    *Os << ToText(Rect);
}
