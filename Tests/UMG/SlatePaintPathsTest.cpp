// The window paints (FSlateSoftwareRenderer::PaintWindow and FSlateRetainedPainter::Paint) clear,
// draw and encode a row at a time with their own fast paths; these tests hold them to the plain
// path: Rasterize box by box into a linear image, then each pixel encoded as colour conversion
// does, and the sRGB encoder to the curve's exact byte steps.

#include "Engine/TextureRenderTarget2D.h"
#include "HAL/PlatformCPUFeatures.h"
#include "Math/Float16Color.h"
#include "Materials/Material.h"
#include "Slate/SlateRetainedPainter.h"
#include "Slate/SlateSoftwareRenderer.h"
#include "TextureImage.h"
#include "TextureResource.h"
#include "Widgets/Colors/SColorBlock.h"
#include "Widgets/Images/SImage.h"
#include "Widgets/SCanvas.h"
#include "Widgets/SWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
/** Colours in and somewhat beyond [0, 1] across the box, opaque. */
void WavyKernel(const FMaterialShadeContext& Context, int32 Y, int32 X0, int32 X1, FLinearColor* OutRow)
{
    const float V = Context.PixelV(Y);
    for (int32 X = X0; X < X1; ++X)
    {
        const float U = Context.PixelU(X);
        OutRow[X - X0] = FLinearColor(U * 1.3f - 0.1f, V, 0.5f * U * V + 0.01f, 1.0f);
    }
}

/** A small deterministic sequence in [Low, High). */
struct FSequence
{
    uint32 State = 12345;
    float Next(float Low, float High)
    {
        State = State * 1664525u + 1013904223u;
        return Low + (High - Low) * static_cast<float>(State >> 8) / static_cast<float>(1u << 24);
    }
};

struct FPaintCase
{
    const char* Name;
    FIntPoint WindowSize;
    EPixelFormat Format;
    FIntPoint ImageSize;
    FVector2D Position;
    FVector2D Size;
    FLinearColor Tint;
    /** Texel alpha range: [1, 1] for an opaque image. */
    float AlphaLow;
    float AlphaHigh;
    bool bBorder;
};

/** The picture the plain path paints: box by box into linear pixels, each encoded on its own. */
TArray<FColor> PlainPicture(SWindow& Window, int32 Width, int32 Height)
{
    const FSlateWindowElementList Local = FSlateSoftwareRenderer::PaintLocal(Window);
    TArray<FLinearColor> Linear;
    FSlateSoftwareRenderer::Rasterize(Local, Width, Height, FLinearColor::Black, Linear);
    TArray<FColor> Pixels;
    for (const FLinearColor& Pixel : Linear)
    {
        Pixels.Add(Pixel.ToFColor(true));
    }
    return Pixels;
}

/** Pixels where A and B differ (all of them when the sizes differ). */
int32 Mismatches(const TArray<FColor>& A, const TArray<FColor>& B)
{
    if (A.Num() != B.Num())
    {
        return std::max(A.Num(), B.Num());
    }
    int32 Count = 0;
    for (int32 Index = 0; Index < A.Num(); ++Index)
    {
        Count += A[Index] != B[Index] ? 1 : 0;
    }
    return Count;
}

TEST(SlatePaintPathsTest, WindowPaintsMatchThePlainPathBoxByBox)
{
    const FPaintCase Cases[] = {
        {"opaque half image 1:1", {37, 23}, PF_FloatRGBA, {33, 19}, {2.0, 1.0}, {33.0, 19.0}, FLinearColor::White, 1.0f, 1.0f, false},
        {"opaque float image 1:1", {37, 23}, PF_A32B32G32R32F, {33, 19}, {2.0, 1.0}, {33.0, 19.0}, FLinearColor::White, 1.0f, 1.0f, false},
        {"alpha above one", {20, 9}, PF_FloatRGBA, {16, 7}, {1.0, 1.0}, {16.0, 7.0}, FLinearColor::White, 1.0f, 1.5f, false},
        {"opaque and translucent rows", {37, 23}, PF_FloatRGBA, {33, 19}, {2.0, 1.0}, {33.0, 19.0}, FLinearColor::White, 0.99f, 1.6f,
         false},
        {"tint that makes texels opaque", {37, 23}, PF_A32B32G32R32F, {33, 19}, {2.0, 1.0}, {33.0, 19.0}, FLinearColor(0.7f, 1.0f, 0.4f, 2.0f),
         0.5f, 1.0f, false},
        {"translucent texels", {37, 23}, PF_FloatRGBA, {33, 19}, {2.0, 1.0}, {33.0, 19.0}, FLinearColor::White, -0.1f, 1.1f, false},
        {"tinted", {37, 23}, PF_FloatRGBA, {33, 19}, {2.0, 1.0}, {33.0, 19.0}, FLinearColor(0.5f, 0.8f, 1.2f, 0.7f), 1.0f, 1.0f,
         false},
        {"tinted float, translucent", {37, 23}, PF_A32B32G32R32F, {33, 19}, {2.0, 1.0}, {33.0, 19.0}, FLinearColor(0.9f, 0.2f, 0.6f, 0.9f),
         0.2f, 1.0f, false},
        {"scaled", {37, 23}, PF_FloatRGBA, {11, 7}, {3.0, 2.0}, {30.0, 17.5}, FLinearColor::White, 1.0f, 1.0f, false},
        {"off whole pixels", {37, 23}, PF_FloatRGBA, {33, 19}, {2.5, 1.25}, {33.0, 19.0}, FLinearColor::White, 1.0f, 1.0f, false},
        {"clipped by the window", {21, 13}, PF_FloatRGBA, {33, 19}, {-5.0, -3.0}, {33.0, 19.0}, FLinearColor::White, 0.5f, 1.0f, false},
        {"odd sizes", {7, 5}, PF_A32B32G32R32F, {13, 3}, {-3.0, 1.0}, {13.0, 3.0}, FLinearColor(1.0f, 1.0f, 1.0f, 0.5f), 1.0f, 1.0f,
         false},
        {"frame only", {37, 23}, PF_FloatRGBA, {33, 19}, {2.0, 1.0}, {33.0, 19.0}, FLinearColor::White, 1.0f, 1.0f, true},
    };
    UMaterial* Material = NewObject<UMaterial>();
    Material->Kernel = &WavyKernel;
    for (const FPaintCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FSlateBrush BackgroundBrush;
        BackgroundBrush.SetResourceObject(Material);
        UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>();
        Target->InitCustomFormat(Case.ImageSize.X, Case.ImageSize.Y, Case.Format, true);
        FSlateBrush ImageBrush;
        ImageBrush.SetResourceObject(Target);
        if (Case.bBorder)
        {
            ImageBrush.DrawAs = ESlateBrushDrawType::Border;
            ImageBrush.ImageSize = FVector2D(Case.Size.X, Case.Size.Y);
            ImageBrush.Margin = FMargin(0.2f);
        }
        const FVector2D WindowSize(Case.WindowSize.X, Case.WindowSize.Y);
        TSharedRef<SCanvas> Canvas = SNew(SCanvas);
        Canvas->AddSlot().Position(FVector2D(0.0, 0.0)).Size(WindowSize)[SNew(SImage).Image(&BackgroundBrush)];
        Canvas->AddSlot().Position(Case.Position).Size(Case.Size)[SNew(SImage).Image(&ImageBrush).ColorAndOpacity(Case.Tint)];
        Canvas->AddSlot().Position(FVector2D(1.0, 2.0)).Size(FVector2D(5.0, 2.0))[SNew(SColorBlock).Color(FLinearColor(0.0f, 1.0f, 0.3f, 0.4f))];
        TSharedRef<SWindow> Window = SNew(SWindow).ClientSize(WindowSize);
        Window->SetContent(Canvas);

        FSequence Sequence;
        FTextureImage& Image = *Target->GameThread_GetRenderTargetResource()->GetImage();
        const auto FillImage = [&]
        {
            TArray<FLinearColor> Texels;
            for (int32 Index = 0; Index < Case.ImageSize.X * Case.ImageSize.Y; ++Index)
            {
                Texels.Add(FLinearColor(Sequence.Next(-0.2f, 1.3f), Sequence.Next(0.0f, 1.0f), Sequence.Next(0.0f, 0.05f),
                                        Case.AlphaLow == Case.AlphaHigh ? Case.AlphaLow : Sequence.Next(Case.AlphaLow, Case.AlphaHigh)));
            }
            Image.SetLinearPixels(Texels);
            Image.MarkWritten();
        };
        FillImage();
        FSlateRetainedPainter Painter;
        ASSERT_TRUE(Painter.Paint(*Window));
        TArray<FColor> Plain = PlainPicture(*Window, Case.WindowSize.X, Case.WindowSize.Y);
        ASSERT_EQ(Plain.Num(), Case.WindowSize.X * Case.WindowSize.Y);
        EXPECT_EQ(Mismatches(Painter.GetImage().Pixels, Plain), 0) << "retained, whole window";
        FSlatePaintedImage Scratch;
        FSlateSoftwareRenderer::PaintWindow(*Window, Scratch);
        EXPECT_EQ(Mismatches(Scratch.Pixels, Plain), 0) << "from scratch";

        // New texels: only the image's pixels are painted again, over the kept picture.
        FillImage();
        ASSERT_TRUE(Painter.Paint(*Window));
        Plain = PlainPicture(*Window, Case.WindowSize.X, Case.WindowSize.Y);
        EXPECT_EQ(Mismatches(Painter.GetImage().Pixels, Plain), 0) << "retained, image changed";
    }
}

/**
 * An untinted opaque half image on top is encoded straight from its halves: every half value, in
 * each colour channel, paints the bytes the float path paints for it; a row with one texel not
 * opaque is drawn as any other.
 */
TEST(SlatePaintPathsTest, OpaqueHalfImagesPaintEveryHalfValueAsThePlainPath)
{
    constexpr int32 Side = 256;
    UMaterial* Material = NewObject<UMaterial>();
    Material->Kernel = &WavyKernel;
    FSlateBrush BackgroundBrush;
    BackgroundBrush.SetResourceObject(Material);
    UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>();
    Target->InitCustomFormat(Side, Side, PF_FloatRGBA, true);
    FSlateBrush ImageBrush;
    ImageBrush.SetResourceObject(Target);
    TSharedRef<SCanvas> Canvas = SNew(SCanvas);
    Canvas->AddSlot().Position(FVector2D(0.0, 0.0)).Size(FVector2D(Side + 3, Side + 2))[SNew(SImage).Image(&BackgroundBrush)];
    Canvas->AddSlot().Position(FVector2D(2.0, 1.0)).Size(FVector2D(Side, Side))[SNew(SImage).Image(&ImageBrush)];
    TSharedRef<SWindow> Window = SNew(SWindow).ClientSize(FVector2D(Side + 3, Side + 2));
    Window->SetContent(Canvas);

    FTextureImage& Image = *Target->GameThread_GetRenderTargetResource()->GetImage();
    for (const bool bOneTranslucent : {false, true})
    {
        SCOPED_TRACE(bOneTranslucent ? "a translucent texel in every eighth row" : "opaque");
        TArray<FLinearColor> Texels;
        for (int32 Half = 0; Half < Side * Side; ++Half)
        {
            // Each channel takes every half value once, in a different order.
            const float Alpha = bOneTranslucent && Half % (8 * Side) == 5 ? 0.5f : 1.0f + static_cast<float>(Half % 3);
            Texels.Add(FLinearColor(FFloat16::ToFloat(static_cast<uint16>(Half)), FFloat16::ToFloat(static_cast<uint16>(65535 - Half)),
                                    FFloat16::ToFloat(static_cast<uint16>((Half * 7919) & 0xFFFF)), Alpha));
        }
        Image.SetLinearPixels(Texels);
        Image.MarkWritten();
        FSlateRetainedPainter Painter;
        ASSERT_TRUE(Painter.Paint(*Window));
        // New texels, same values: the image's box alone is painted again, the image on top.
        Image.MarkWritten();
        ASSERT_TRUE(Painter.Paint(*Window));
        // Painted from scratch the image does not span the window's rows and goes the float way,
        // with the encoder held to the curve below (colour conversion makes a NaN white, so it
        // cannot serve here: some halves are NaNs).
        FSlatePaintedImage Scratch;
        FSlateSoftwareRenderer::PaintWindow(*Window, Scratch);
        EXPECT_EQ(Mismatches(Painter.GetImage().Pixels, Scratch.Pixels), 0);
    }
}

/** The values the encoder test paints, one a pixel, as grey opaque colours. */
std::vector<float> GEncodedValues;

void ValuesKernel(const FMaterialShadeContext&, int32, int32 X0, int32 X1, FLinearColor* OutRow)
{
    for (int32 X = X0; X < X1; ++X)
    {
        const float Value = GEncodedValues[X];
        OutRow[X - X0] = FLinearColor(Value, Value, Value, 1.0f);
    }
}

/**
 * Paints Values one a pixel through Kernel (a window Values wide and one high, over ClearColor),
 * with the widest encoder this CPU runs and then the portable one.
 */
std::vector<TArray<FColor>> PaintValues(const std::vector<float>& Values, FMaterialRowKernel Kernel, const FLinearColor& ClearColor)
{
    GEncodedValues = Values;
    UMaterial* Material = NewObject<UMaterial>();
    Material->Kernel = Kernel;
    FSlateBrush Brush;
    Brush.SetResourceObject(Material);
    TSharedRef<SWindow> Window = SNew(SWindow).ClientSize(FVector2D(static_cast<double>(Values.size()), 1.0));
    Window->SetContent(SNew(SImage).Image(&Brush));
    std::vector<TArray<FColor>> Pictures;
    for (const bool bPortable : {false, true})
    {
        FPlatformCPUFeatures::ForcePortable(bPortable);
        FSlatePaintedImage Image;
        FSlateSoftwareRenderer::PaintWindow(*Window, Image, ClearColor);
        FPlatformCPUFeatures::ForcePortable(false);
        Pictures.push_back(Image.Pixels);
    }
    return Pictures;
}

/** Grey at the alpha of each value (for a clear colour with no alpha, the alpha painted). */
void AlphasKernel(const FMaterialShadeContext&, int32, int32 X0, int32 X1, FLinearColor* OutRow)
{
    for (int32 X = X0; X < X1; ++X)
    {
        OutRow[X - X0] = FLinearColor(0.5f, 0.5f, 0.5f, GEncodedValues[X]);
    }
}

TEST(SlatePaintPathsTest, AlphaEncodesAsItsClampedByteOnEveryEncoder)
{
    std::vector<float> Values = {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::infinity()};
    for (int32 Step = 0; Step <= 4096; ++Step)
    {
        Values.push_back(-0.25f + 1.5f * static_cast<float>(Step) / 4096.0f);
    }
    const int32 Num = static_cast<int32>(Values.size());
    const std::vector<TArray<FColor>> Pictures = PaintValues(Values, &AlphasKernel, FLinearColor(0.0f, 0.0f, 0.0f, 0.0f));
    for (const TArray<FColor>& Pixels : Pictures)
    {
        SCOPED_TRACE(&Pixels == &Pictures[0] ? "widest" : "portable");
        ASSERT_EQ(Pixels.Num(), Num);
        int32 Wrong = 0;
        for (int32 Index = 0; Index < Num && Wrong <= 10; ++Index)
        {
            // Over a clear colour with no alpha the painted alpha is the value, clamped to [0, 1].
            const float Value = Values[Index];
            const uint8 Expected = std::isnan(Value) ? 0 : static_cast<uint8>(std::clamp(Value, 0.0f, 1.0f) * 255.999f);
            if (Pixels[Index].A != Expected)
            {
                ADD_FAILURE() << "alpha " << Value << " encodes to " << int32(Pixels[Index].A) << ", not " << int32(Expected);
                ++Wrong;
            }
        }
    }
}

/**
 * Both the encoder and the curve's byte steps are steps that only climb, so they agree everywhere
 * when they agree on both sides of every step either takes: the byte thresholds of the curve, and
 * the bounds of the encoder's 8192 lookup buckets. Outside [0, 1] and for values that are not
 * numbers the byte is 0 below and 255 above.
 */
TEST(SlatePaintPathsTest, SRGBEncodingMatchesTheCurvesByteStepsOnBothSidesOfEveryStep)
{
    // The smallest linear value that encodes to each byte: where rounding the encoded level
    // reaches it, decoded back to linear.
    float Thresholds[256];
    Thresholds[0] = -std::numeric_limits<float>::infinity();
    for (int32 Byte = 1; Byte < 256; ++Byte)
    {
        const double Encoded = (Byte - 0.5) / 255.0;
        Thresholds[Byte] = static_cast<float>(Encoded <= 0.04045 ? Encoded / 12.92 : std::pow((Encoded + 0.055) / 1.055, 2.4));
    }
    const auto Expected = [&](float Value) -> uint8
    {
        int32 Byte = 0;
        while (Byte < 255 && Thresholds[Byte + 1] <= Value)
        {
            ++Byte;
        }
        return static_cast<uint8>(Byte);
    };

    std::vector<float> Values = {0.0f, -0.0f, -1.0f, 1.0f, 2.0f, 1.0e30f, std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                                 -std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min(),
                                 std::numeric_limits<float>::min()};
    const auto AddAround = [&Values](float Step)
    {
        float Below = Step;
        float Above = Step;
        Values.push_back(Step);
        for (int32 Ulp = 0; Ulp < 2; ++Ulp)
        {
            Below = std::nextafter(Below, -1.0f);
            Above = std::nextafter(Above, 2.0f);
            Values.push_back(Below);
            Values.push_back(Above);
        }
    };
    for (int32 Byte = 1; Byte < 256; ++Byte)
    {
        AddAround(Thresholds[Byte]);
    }
    for (int32 Bucket = 0; Bucket <= 8192; ++Bucket)
    {
        AddAround(static_cast<float>(Bucket) / 8192.0f);
    }
    const int32 Num = static_cast<int32>(Values.size());
    const std::vector<TArray<FColor>> Pictures = PaintValues(Values, &ValuesKernel, FLinearColor::Black);
    for (const TArray<FColor>& Pixels : Pictures)
    {
        SCOPED_TRACE(&Pixels == &Pictures[0] ? "widest" : "portable");
        ASSERT_EQ(Pixels.Num(), Num);
        int32 Wrong = 0;
        for (int32 Index = 0; Index < Num; ++Index)
        {
            const uint8 Byte = Expected(Values[Index]);
            const FColor& Pixel = Pixels[Index];
            if (Pixel.R != Byte || Pixel.G != Byte || Pixel.B != Byte || Pixel.A != 255)
            {
                ADD_FAILURE() << "value " << Values[Index] << " encodes to " << int32(Pixel.R) << ", " << int32(Pixel.G) << ", "
                              << int32(Pixel.B) << ", " << int32(Pixel.A) << ", not " << int32(Byte);
                if (++Wrong > 10)
                {
                    break;
                }
            }
        }
    }
    EXPECT_EQ(Expected(0.5f), 188) << "the curve itself: linear one half is sRGB 188";
}
} // namespace
