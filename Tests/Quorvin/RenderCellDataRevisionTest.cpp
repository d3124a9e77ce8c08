#include "Engine/Texture2D.h"
#include "HAL/PlatformTime.h"
#include "Materials/MaterialShading.h"
#include "Rendering/QVDataTexturePack.h"
#include "Rendering/QVMaterialKernels.h"
#include "Rendering/QVRenderChain.h"
#include "RenderingThread.h"
#include "Support/RenderChainTestSupport.h"
#include "Support/RenderRandomDraws.h"
#include "TextureImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

// The cell passes fetch the cells of one state of the cell data once and share them (and the wide
// kernels' table of them) between every draw that reads that state. A texture written between
// two draws must be read anew by the second: its picture is the picture of a fresh copy of the
// data, never the one of the data before the write.

namespace
{
using namespace QVRandomDraws;

/** Every texture of Draw's parameters replaced by a copy of its own (new images, same pixels). */
FDrawSetup WithCopiedTextures(const FDrawSetup& Draw)
{
    FDrawSetup Copy = Draw;
    for (TPair<FName, FTextureSampler>& Entry : Copy.Parameters.Textures)
    {
        const FTextureImage* Source = Entry.Value.GetImage();
        if (Source == nullptr)
        {
            continue;
        }
        TSharedPtr<FTextureImage> Image;
        if (Source->IsFloat())
        {
            Image = MakeShared<FTextureImage>(Source->SizeX, Source->SizeY, FLinearColor::Transparent,
                                              Source->IsHalf() ? PF_FloatRGBA : PF_A32B32G32R32F);
            Image->SetLinearPixels(Source->GetLinearPixels());
        }
        else
        {
            Image = MakeShared<FTextureImage>(Source->SizeX, Source->SizeY, Source->Format, Source->bSRGB);
            Image->Bytes = Source->Bytes;
        }
        Image->MarkWritten();
        Entry.Value = FTextureSampler(Image, Entry.Value.GetFilter(), Entry.Value.GetAddressX(), Entry.Value.GetAddressY());
    }
    return Copy;
}

/** Overwrites every pixel of the parameter's image with new random values, as a writer does (marking the write). */
void Rewrite(FDrawSetup& Draw, const TCHAR* Name)
{
    FTextureImage& Image = const_cast<FTextureImage&>(*Draw.Parameters.GetTexture(FName(Name)).GetImage());
    if (Image.IsFloat())
    {
        TArray<FLinearColor> Pixels = Image.GetLinearPixels();
        for (FLinearColor& Pixel : Pixels)
        {
            Pixel = FDrawSetup::Premultiplied(Draw.Rand.Color());
            // The glyph rectangles stay rectangles on the pages.
            if (std::strcmp(TCHAR_TO_UTF8(Name), "GlyphCoordsTexture") == 0)
            {
                Pixel = FLinearColor(static_cast<float>(Draw.Rand.Range(0, 30)), static_cast<float>(Draw.Rand.Range(0, 20)),
                                     static_cast<float>(Draw.Rand.Range(1, 12)), static_cast<float>(Draw.Rand.Range(1, 16)));
            }
        }
        Image.SetLinearPixels(Pixels);
    }
    else
    {
        for (uint8& Byte : Image.Bytes)
        {
            Byte = static_cast<uint8>(Draw.Rand.Range(0, 255));
        }
    }
    Image.MarkWritten();
}
} // namespace

TEST(RenderCellDataRevision, ATextureWrittenBetweenDrawsIsReadAnewByTheNextDraw)
{
    FScopedTestClock Clock([] { return 77.5; });
    const QVMaterialKernels::FKernels Fast = QVMaterialKernels::Fast(EKind::Cells);
    const QVMaterialKernels::FKernels Reference = QVMaterialKernels::Reference(EKind::Cells);
    // Each input the cells are fetched from; the rectangles show where cells are not read.
    struct FInput
    {
        const TCHAR* Name;
        bool bCells;
    };
    const FInput Inputs[] = {{TEXT("TermBGColorsTexture"), true}, {TEXT("TermFGColorsTexture"), true}, {TEXT("GlyphHeaderTexture"), true},
                             {TEXT("GlyphCoordsTexture"), true},  {TEXT("FontAtlasTexture_0"), true},  {TEXT("RectanglesTexture"), false}};
    for (int32 InputIndex = 0; InputIndex < static_cast<int32>(std::size(Inputs)); ++InputIndex)
    {
        const FInput& Input = Inputs[InputIndex];
        SCOPED_TRACE(TCHAR_TO_UTF8(Input.Name));
        int32 Changed = 0;
        for (uint32 Seed = 1; Seed <= 10; ++Seed)
        {
            FDrawSetup Draw = RandomDraw(EKind::Cells, Seed * 131u + InputIndex);
            Draw.Scalar(TEXT("bAnyCells"), Input.bCells ? 1.0f : 0.0f);
            Draw.Scalar(TEXT("bAnyRectangles"), 1.0f);
            Draw.Scalar(TEXT("bTextureRectangles"), Input.bCells ? 0.0f : 1.0f);
            // The reference kernel fetches the cells without the wide kernels' table; the fast
            // kernel's draw of the same data then lays out that same fetch.
            const TArray<FLinearColor> Expected = Draw.Shade(Reference);
            const TArray<FLinearColor> Before = Draw.Shade(Fast);
            int32 Worst = -1;
            ASSERT_LE(MaxDifference(Expected, Before, Worst), 1e-4f) << "seed " << Seed << " pixel " << Worst;
            Rewrite(Draw, Input.Name);
            const TArray<FLinearColor> After = Draw.Shade(Fast);
            const TArray<FLinearColor> Fresh = WithCopiedTextures(Draw).Shade(Fast);
            ASSERT_TRUE(SameBits(After, Fresh)) << "seed " << Seed << ": the draw after the write shows the data before it";
            Changed += SameBits(After, Before) ? 0 : 1;
        }
        // The writes change what the draws show, so the comparison is of something.
        EXPECT_GE(Changed, 5);
    }
}

TEST(RenderCellDataRevision, SettingsThatChangeTheCellsWithoutAWriteAreOtherInput)
{
    // The same images read under other settings: the draw after the change shows what a draw of
    // fresh copies of the data shows, never the cells kept from the draw before it.
    FScopedTestClock Clock([] { return 23.5; });
    const QVMaterialKernels::FKernels Fast = QVMaterialKernels::Fast(EKind::Cells);
    const FName TermSize(TEXT("TermSize"));
    struct FCase
    {
        const char* Name;
        /** bAnyCells, bAnyRectangles, bTextureRectangles, NumRectangles before the change. */
        float Before[4];
        TFunction<void(FDrawSetup&)> Change;
    };
    const FCase Cases[] = {
        {"more cells than the data has", {1, 0, 0, 0},
         [&TermSize](FDrawSetup& Draw) { Draw.Vector(TEXT("TermSize"), Draw.Parameters.GetVector(TermSize) + FLinearColor(3.0f, 2.0f, 0.0f)); }},
        {"fewer columns", {1, 0, 0, 0},
         [&TermSize](FDrawSetup& Draw) { Draw.Vector(TEXT("TermSize"), Draw.Parameters.GetVector(TermSize) - FLinearColor(1.0f, 0.0f, 0.0f)); }},
        {"number of rectangles", {0, 1, 0, 0}, [](FDrawSetup& Draw) { Draw.Scalar(TEXT("NumRectangles"), 2.0f); }},
        {"rectangles shown", {0, 0, 0, 2}, [](FDrawSetup& Draw) { Draw.Scalar(TEXT("bAnyRectangles"), 1.0f); }},
        {"rectangles from their texture", {0, 1, 0, 2}, [](FDrawSetup& Draw) { Draw.Scalar(TEXT("bTextureRectangles"), 1.0f); }},
        {"cells shown", {0, 1, 1, 0}, [](FDrawSetup& Draw) { Draw.Scalar(TEXT("bAnyCells"), 1.0f); }},
        {"pages swapped", {1, 0, 0, 0},
         [](FDrawSetup& Draw) {
             const FTextureSampler First = Draw.Parameters.GetTexture(FName(TEXT("FontAtlasTexture_0")));
             Draw.Texture(TEXT("FontAtlasTexture_0"), Draw.Parameters.GetTexture(FName(TEXT("FontAtlasTexture_1"))));
             Draw.Texture(TEXT("FontAtlasTexture_1"), First);
         }},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        int32 Changed = 0;
        for (uint32 Seed = 1; Seed <= 10; ++Seed)
        {
            FDrawSetup Draw = RandomDraw(EKind::Cells, Seed * 389u);
            Draw.Scalar(TEXT("bAnyCells"), Case.Before[0]);
            Draw.Scalar(TEXT("bAnyRectangles"), Case.Before[1]);
            Draw.Scalar(TEXT("bTextureRectangles"), Case.Before[2]);
            Draw.Scalar(TEXT("NumRectangles"), Case.Before[3]);
            const TArray<FLinearColor> Before = Draw.Shade(Fast);
            Case.Change(Draw);
            const TArray<FLinearColor> After = Draw.Shade(Fast);
            const TArray<FLinearColor> Fresh = WithCopiedTextures(Draw).Shade(Fast);
            ASSERT_TRUE(SameBits(After, Fresh)) << "seed " << Seed << ": the draw after the change shows the cells before it";
            Changed += SameBits(After, Before) ? 0 : 1;
        }
        // The changes show, so the comparison is of something.
        EXPECT_GE(Changed, 5);
    }
}

TEST(RenderCellDataRevision, OnePageReadThroughAWrappingSamplerIsOtherInputThanThroughAClampingOne)
{
    // The same page image, clamped and then wrapped: glyphs reaching off the page read other
    // texels, so the second draw must not be served the first one's cells.
    FScopedTestClock Clock([] { return 12.0; });
    const QVMaterialKernels::FKernels Fast = QVMaterialKernels::Fast(EKind::Cells);
    const QVMaterialKernels::FKernels Reference = QVMaterialKernels::Reference(EKind::Cells);
    int32 Changed = 0;
    for (uint32 Seed = 1; Seed <= 10; ++Seed)
    {
        FDrawSetup Draw = RandomDraw(EKind::Cells, Seed * 977u);
        Draw.Scalar(TEXT("bAnyCells"), 1.0f);
        TSharedPtr<FTextureImage> Page = MakeShared<FTextureImage>(16, 12, PF_B8G8R8A8, false);
        for (uint8& Byte : Page->Bytes)
        {
            Byte = static_cast<uint8>(Draw.Rand.Range(0, 255));
        }
        Page->MarkWritten();
        Draw.Texture(TEXT("FontAtlasTexture_0"), FTextureSampler(Page, TF_Nearest, TA_Clamp, TA_Clamp));
        const TArray<FLinearColor> Clamped = Draw.Shade(Fast);
        Draw.Texture(TEXT("FontAtlasTexture_0"), FTextureSampler(Page, TF_Nearest, TA_Wrap, TA_Wrap));
        const TArray<FLinearColor> Wrapped = Draw.Shade(Fast);
        const TArray<FLinearColor> Expected = Draw.Shade(Reference);
        int32 Worst = -1;
        EXPECT_LE(MaxDifference(Expected, Wrapped, Worst), 1e-4f) << "seed " << Seed << " pixel " << Worst;
        Changed += SameBits(Clamped, Wrapped) ? 0 : 1;
    }
    // Glyph rectangles reach off the small page often enough for the two to differ.
    EXPECT_GE(Changed, 3);
}

TEST(RenderCellDataRevision, AReleasedChainsTexturesAreNotKeptAliveByTheCellsOfItsLastDraws)
{
    QVRenderTest::FChainDriver Driver;
    QVRenderTest::FDemoTerminal Demo(20, 6);
    UQVRenderChain* Chain = Driver.NewChain();
    const TWeakPtr<FTextureImage> Colours = Driver.DrawDemoCells(Chain, Demo);
    ASSERT_TRUE(Colours.IsValid());
    Chain->ReleaseTextureResources({});
    FlushRenderingCommands();
    EXPECT_FALSE(Colours.IsValid()) << "the cell colours of a released chain are still held";
}
