/*
 * Writes and reads PNG files through libpng and saves render targets as PNG. WritePNG takes FColor
 * pixels and uses the low-level write API; its errors come back through setjmp and are logged.
 * ReadPNG uses the simplified png_image API, decodes straight into FColor's BGRA byte order, and
 * reports problems in OutError. ExportRenderTargetToPNG reads the target's pixels through its
 * resource and passes them to WritePNG.
 */
#include "ImageUtils.h"

#include "Engine/TextureRenderTarget2D.h"

#include <png.h>

#include <cstdio>
#include <vector>

DEFINE_LOG_CATEGORY_STATIC(LogImageUtils, Log, All)

bool FImageUtils::WritePNG(const FString& FilePath, int32 Width, int32 Height, const TArray<FColor>& Pixels)
{
    // The product is taken in int64 so large sizes cannot overflow; a 4 x 3 image needs exactly 12
    // pixels.
    if (Width < 1 || Height < 1 || int64(Width) * Height != Pixels.Num())
    {
        UE_LOG(LogImageUtils, Error, TEXT("FImageUtils::WritePNG: %d pixels do not make a %d x %d image"), Pixels.Num(), Width, Height);
        return false;
    }
    const FTCHARToUTF8 Path(*FilePath);
    FILE* File = std::fopen(Path.Get(), "wb");
    if (File == nullptr)
    {
        UE_LOG(LogImageUtils, Error, TEXT("FImageUtils::WritePNG: cannot open '%s' for writing"), *FilePath);
        return false;
    }
    // With no error callbacks given, libpng reports errors by jumping back to the setjmp point
    // below.
    png_structp Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop Info = Png ? png_create_info_struct(Png) : nullptr;
    if (Png == nullptr || Info == nullptr)
    {
        png_destroy_write_struct(&Png, nullptr);
        std::fclose(File);
        UE_LOG(LogImageUtils, Error, TEXT("FImageUtils::WritePNG: libpng could not start"));
        return false;
    }
    // Rows in RGBA order, built before libpng may jump out on an error.
    std::vector<uint8> Rgba(static_cast<size_t>(Width) * Height * 4);
    for (int32 I = 0; I < Pixels.Num(); ++I)
    {
        Rgba[size_t(I) * 4 + 0] = Pixels[I].R;
        Rgba[size_t(I) * 4 + 1] = Pixels[I].G;
        Rgba[size_t(I) * 4 + 2] = Pixels[I].B;
        Rgba[size_t(I) * 4 + 3] = Pixels[I].A;
    }
    std::vector<png_bytep> Rows(static_cast<size_t>(Height));
    for (int32 Y = 0; Y < Height; ++Y)
    {
        // Rows are Width*4 bytes apart; with Width 3, row 2 starts at byte 24.
        Rows[size_t(Y)] = Rgba.data() + size_t(Y) * Width * 4;
    }
    // Returns nonzero when a later libpng call fails, so the structs and the file are released
    // there before returning false.
    if (setjmp(png_jmpbuf(Png)))
    {
        png_destroy_write_struct(&Png, &Info);
        std::fclose(File);
        UE_LOG(LogImageUtils, Error, TEXT("FImageUtils::WritePNG: libpng failed writing '%s'"), *FilePath);
        return false;
    }
    png_init_io(Png, File);
    png_set_IHDR(Png, Info, static_cast<png_uint_32>(Width), static_cast<png_uint_32>(Height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(Png, Info);
    png_write_image(Png, Rows.data());
    png_write_end(Png, nullptr);
    png_destroy_write_struct(&Png, &Info);
    // The result of fclose is checked because buffered bytes are only certain to be written once
    // the file closes.
    const bool bClosed = std::fclose(File) == 0;
    if (!bClosed)
    {
        UE_LOG(LogImageUtils, Error, TEXT("FImageUtils::WritePNG: cannot finish '%s'"), *FilePath);
    }
    return bClosed;
}

bool FImageUtils::ReadPNG(const FString& FilePath, int32& OutWidth, int32& OutHeight, TArray<FColor>& OutPixels, FString& OutError)
{
    png_image Image{};
    // The simplified API needs a zeroed png_image with its version set before the first call.
    Image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&Image, FilePath.ToUTF8().c_str()) == 0)
    {
        OutError = FString::Printf(TEXT("cannot read the PNG file %s: %s"), *FilePath, *FString::FromUTF8(Image.message));
        png_image_free(&Image);
        return false;
    }
    // Rejects empty images and any side above MaxReadDimension before any pixel memory is
    // allocated.
    if (Image.width < 1 || Image.height < 1 || Image.width > MaxReadDimension || Image.height > MaxReadDimension)
    {
        OutError = FString::Printf(TEXT("the PNG file %s is %u x %u pixels, outside 1 to %d a side"), *FilePath, Image.width,
                                   Image.height, MaxReadDimension);
        png_image_free(&Image);
        return false;
    }
    // FColor keeps its bytes in B, G, R, A order.
    Image.format = PNG_FORMAT_BGRA;
    TArray<FColor> Pixels;
    Pixels.SetNumUninitialized(static_cast<int32>(Image.width * Image.height));
    // A row stride of 0 lets libpng use tightly packed rows worked out from the width and format.
    if (png_image_finish_read(&Image, nullptr, Pixels.GetData(), 0, nullptr) == 0)
    {
        OutError = FString::Printf(TEXT("cannot decode the PNG file %s: %s"), *FilePath, *FString::FromUTF8(Image.message));
        png_image_free(&Image);
        return false;
    }
    OutWidth = static_cast<int32>(Image.width);
    OutHeight = static_cast<int32>(Image.height);
    // The outputs are only written on success, so a failed read leaves the caller's values as they
    // were.
    OutPixels = MoveTemp(Pixels);
    return true;
}

bool FImageUtils::ExportRenderTargetToPNG(UTextureRenderTarget2D* RenderTarget, const FString& FilePath)
{
    // A null target and a target without a resource both end in the same logged error.
    FTextureRenderTargetResource* Resource = RenderTarget ? RenderTarget->GameThread_GetRenderTargetResource() : nullptr;
    TArray<FColor> Pixels;
    if (Resource == nullptr || !Resource->ReadPixels(Pixels))
    {
        UE_LOG(LogImageUtils, Error, TEXT("FImageUtils::ExportRenderTargetToPNG: no render target image to write"));
        return false;
    }
    return WritePNG(FilePath, static_cast<int32>(Resource->GetSizeX()), static_cast<int32>(Resource->GetSizeY()), Pixels);
}
