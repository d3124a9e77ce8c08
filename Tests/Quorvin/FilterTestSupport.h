#pragma once

// Helpers for the stock filter and gadget tests: frame-stepped ticks, colour comparison, cells.

#include "CoreGlobals.h"
#include "CellBuffer/QuorvinCell.h"
#include "Filters/QuorvinFilter.h"
#include "Gadgets/QuorvinGadget.h"

#include <gtest/gtest.h>

namespace QVFilterTest
{
/** Starts a new engine frame, then ticks Filter once in it; returns what the tick reported. */
inline bool Tick(UQuorvinFilter* Filter, float DeltaTime)
{
    GFrameCounter.fetch_add(1);
    return Filter->FilterTick(DeltaTime);
}

/** Starts a new engine frame, then ticks Gadget once in it. */
inline bool Tick(UQuorvinGadget* Gadget, float DeltaTime)
{
    GFrameCounter.fetch_add(1);
    return Gadget->GadgetTick(DeltaTime);
}

/** A drawn cell with a glyph, a background and a foreground. */
inline FQuorvinCell MakeCell(int32 Glyph, const FLinearColor& BG, const FLinearColor& FG)
{
    FQuorvinCell Cell;
    Cell.bEmpty = false;
    Cell.Glyph = Glyph;
    Cell.BGColor = BG;
    Cell.FGColor = FG;
    Cell.ZIndex = 3;
    Cell.ScreenObjectID = FQuorvinID(42);
    return Cell;
}

inline bool Near(const FLinearColor& A, const FLinearColor& B, float Tolerance = 1e-4f)
{
    return FMath::Abs(A.R - B.R) <= Tolerance && FMath::Abs(A.G - B.G) <= Tolerance && FMath::Abs(A.B - B.B) <= Tolerance &&
           FMath::Abs(A.A - B.A) <= Tolerance;
}

inline std::string Text(const FLinearColor& Color)
{
    return std::string(TCHAR_TO_UTF8(*Color.ToString()));
}
} // namespace QVFilterTest

#define EXPECT_COLOR(Actual, Expected) \
    EXPECT_TRUE(QVFilterTest::Near((Actual), (Expected))) << QVFilterTest::Text(Actual) << " vs " << QVFilterTest::Text(Expected)
