// Filling half-float images: a large image is filled in slices on the thread pool, and every
// pixel, the last slice's short tail among them, holds the colour.

#include "Math/Float16Color.h"
#include "TextureImage.h"

#include <gtest/gtest.h>

namespace
{
/** The index of the first pixel of Image that is not Expected, or -1 when all are. */
int64 FirstOtherPixel(const FTextureImage& Image, const FFloat16Color& Expected)
{
    const FFloat16Color* Pixels = Image.HalfPixels.GetData();
    for (int64 Index = 0; Index < Image.HalfPixels.Num(); ++Index)
    {
        if (!(Pixels[Index] == Expected))
        {
            return Index;
        }
    }
    return -1;
}
} // namespace

TEST(TextureImageFill, HalfImagesHoldTheFillEverywhereAndARefillReplacesEveryPixel)
{
    // One pixel; less than one slice of 1 MiB; exactly one slice; three slices and a short tail
    // (a size that is no multiple of the slice); a 1280 x 800 window-sized target.
    const FIntPoint Sizes[] = {{1, 1}, {300, 200}, {512, 256}, {613, 457}, {1280, 800}};
    const FLinearColor First(0.25f, 0.5f, 1.0f, 0.75f);
    const FLinearColor Second(-2.0f, 0.0f, 3.5f, 1.0f);
    for (const FIntPoint& Size : Sizes)
    {
        FTextureImage Image(Size.X, Size.Y, First, PF_FloatRGBA);
        ASSERT_TRUE(Image.IsHalf());
        ASSERT_EQ(Image.HalfPixels.Num(), Size.X * Size.Y);
        EXPECT_EQ(FirstOtherPixel(Image, FFloat16Color(First)), -1) << Size.X << " x " << Size.Y;
        Image.FillFloat(Second);
        EXPECT_EQ(FirstOtherPixel(Image, FFloat16Color(Second)), -1) << Size.X << " x " << Size.Y << " refilled";
    }
}

TEST(TextureImageFill, AnImageWithoutPixelsFillsNothing)
{
    FTextureImage Image(0, 7, FLinearColor::White, PF_FloatRGBA);
    EXPECT_EQ(Image.HalfPixels.Num(), 0);
    Image.FillFloat(FLinearColor::Red);
    EXPECT_EQ(Image.HalfPixels.Num(), 0);
}
