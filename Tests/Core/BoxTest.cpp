// Axis-aligned boxes: growing around points, extents, and the box around a transformed box.

#include "Math/Box.h"

#include <gtest/gtest.h>

TEST(BoxTest, GrowsAroundPointsAndReportsCentreAndExtent)
{
    FBox Box;
    EXPECT_FALSE(Box.IsValid);
    Box += FVector(1, -2, 3);
    EXPECT_TRUE(Box.IsValid);
    EXPECT_EQ(Box.Min, FVector(1, -2, 3));
    EXPECT_EQ(Box.Max, FVector(1, -2, 3));
    Box += FVector(-3, 4, 5);
    EXPECT_EQ(Box.Min, FVector(-3, -2, 3));
    EXPECT_EQ(Box.Max, FVector(1, 4, 5));
    EXPECT_EQ(Box.GetCenter(), FVector(-1, 1, 4));
    EXPECT_EQ(Box.GetExtent(), FVector(2, 3, 1));
    EXPECT_EQ(Box.GetSize(), FVector(4, 6, 2));
    EXPECT_TRUE(Box.IsInside(FVector(0, 0, 4)));
    EXPECT_FALSE(Box.IsInside(FVector(1, 0, 4))) << "the faces are outside";
}

TEST(BoxTest, TransformByBoundsTheMovedCorners)
{
    const FBox Box(FVector(-1, -2, -3), FVector(1, 2, 3));
    // A quarter turn about Z swaps the X and Y extents; the scale and the move apply after.
    const FTransform Turn(FRotator(0, 90, 0), FVector(10, 0, 0), FVector(2, 2, 2));
    const FBox Moved = Box.TransformBy(Turn);
    EXPECT_TRUE(Moved.Min.Equals(FVector(6, -2, -6), 1e-9));
    EXPECT_TRUE(Moved.Max.Equals(FVector(14, 2, 6), 1e-9));
    EXPECT_FALSE(FBox().TransformBy(Turn).IsValid);
}
