/*
 * Keeps a texture's CPU-side pixels in one of three stores, chosen at construction: raw bytes in
 * the texture's pixel format, full-float linear colours, or half-float colours. A float image can
 * defer its fill. FillFloat then only records the colour under FillMutex and sets bFillPending,
 * and EnsureCPUPixels writes that colour the first time a reader or row writer needs the pixels.
 * SetLinearPixels overwrites every pixel, so it drops the pending fill instead of applying it.
 * MarkWritten stamps the image with a revision from a global counter. DecodeTexel turns any single
 * texel into linear colour, and ReadTextureImagePixels turns a whole image into 8-bit colours.
 */
#include "TextureImage.h"

#include "Async/ParallelFor.h"
#include "HAL/PlatformMemory.h"

#include <algorithm>
#include <cstring>

namespace
{
// Maps each sRGB byte value to its linear float. Each entry comes from a grey colour, so its three
// channels are equal and reading R is enough.
struct FSRGBTable
{
    float Values[256];

    FSRGBTable()
    {
        for (int32 I = 0; I < 256; ++I)
        {
            const uint8 V = static_cast<uint8>(I);
            Values[I] = FLinearColor::FromSRGBColor(FColor(V, V, V, 255)).R;
        }
    }
};

// The table is a function-local static, so it is built once, on first call, under the language's
// thread-safe static initialisation. This also holds when GSRGBToLinearTable calls it during
// static initialisation.
const FSRGBTable& SRGBTable()
{
    static const FSRGBTable Table;
    return Table;
}

// 1 MiB a slice: the size from which mapping the pages in one call pays.
constexpr int64 HalfFillSliceColors = (int64(1) << 20) / int64(sizeof(FFloat16Color));

/**
 * Fills Num halves with one colour. A fresh image's first write to each page costs far more than
 * the fill itself (the kernel, and a virtual machine's host, map the page then), so a large image
 * is filled in slices on the pool, each slice mapping its own pages in one go first: the threads
 * take their share of the mapping side by side.
 */
void FillHalfPixels(FFloat16Color* Pixels, int64 Num, const FLinearColor& Color)
{
    // Rounds up. FFloat16Color is 8 bytes, so a slice holds 131072 colours; 300000 colours give 3
    // slices, and the last one holds 37856.
    const int64 Slices = (Num + HalfFillSliceColors - 1) / HalfFillSliceColors;
    const auto FillSlice = [Pixels, Num, &Color](int32 Slice)
    {
        const int64 First = int64(Slice) * HalfFillSliceColors;
        // Clamps the last slice to the colours that remain.
        const int64 Count = std::min(HalfFillSliceColors, Num - First);
        FPlatformMemory::PrefaultForWrite(Pixels + First, static_cast<SIZE_T>(Count) * sizeof(FFloat16Color));
        FillFloat16Colors(Pixels + First, Count, Color);
    };
    // With one slice or none, the fill runs inline. Num of 0 gives 0 slices and touches no memory.
    if (Slices < 2)
    {
        if (Num > 0)
        {
            FillSlice(0);
        }
        return;
    }
    // The slices cover disjoint ranges, so the threads need no lock between them.
    ParallelFor(static_cast<int32>(Slices), FillSlice);
}

// Copies the value out with memcpy because a pixel's offset in the byte store carries no alignment
// for float.
float ReadFloat(const uint8* P)
{
    float Value;
    std::memcpy(&Value, P, sizeof(Value));
    return Value;
}

float ReadHalf(const uint8* P)
{
    uint16 Half;
    std::memcpy(&Half, P, sizeof(Half));
    return HalfToFloat(Half);
}
} // namespace

// Other code reads the table through this pointer. It goes through SRGBTable, so the table exists
// before the pointer is set.
const float* const GSRGBToLinearTable = SRGBTable().Values;

namespace
{
// The counter starts at 1, so MarkWritten never hands out 0 as a revision.
std::atomic<uint64> GNextImageRevision{1};
} // namespace

void FTextureImage::MarkWritten()
{
    // A relaxed increment is enough to make each revision unique. The release store lets a thread
    // that acquire-loads Revision see the pixel writes made before it.
    Revision.store(GNextImageRevision.fetch_add(1, std::memory_order_relaxed), std::memory_order_release);
}

// Byte-store image: its storage is zeroed and sized by CalcTextureMipBytes for the format.
FTextureImage::FTextureImage(int32 InSizeX, int32 InSizeY, EPixelFormat InFormat, bool bInSRGB)
    : SizeX(InSizeX), SizeY(InSizeY), Format(InFormat), bSRGB(bInSRGB)
{
    Bytes.SetNumZeroed(static_cast<int32>(CalcTextureMipBytes(InSizeX, InSizeY, InFormat)));
    MarkWritten();
}

// Any float format other than PF_FloatRGBA becomes PF_A32B32G32R32F; for example, PF_R32_FLOAT
// gives four full-float channels.
FTextureImage::FTextureImage(int32 InSizeX, int32 InSizeY, const FLinearColor& Fill, EPixelFormat InFloatFormat, ECPUPixelFill InFill)
    : SizeX(InSizeX), SizeY(InSizeY), Format(InFloatFormat == PF_FloatRGBA ? PF_FloatRGBA : PF_A32B32G32R32F), bFloat(true),
      bHalf(InFloatFormat == PF_FloatRGBA), bFillWhenRead(InFill == ECPUPixelFill::WhenRead)
{
    // A side below 1 makes an image without pixels (which samples as transparent black).
    const int32 Num = FMath::Max(InSizeX, 0) * FMath::Max(InSizeY, 0);
    // The storage is left uninitialised because FillFloat just below either writes every pixel or
    // records a fill that EnsureCPUPixels applies before any read.
    if (bHalf)
    {
        HalfPixels.SetNumUninitialized(Num);
    }
    else
    {
        Pixels.SetNumUninitialized(Num);
    }
    FillFloat(Fill);
    MarkWritten();
}

// Reads the colour under FillMutex because FillFloat can change PendingFill from another thread.
FLinearColor FTextureImage::GetPendingFill() const
{
    std::lock_guard Lock(FillMutex);
    return PendingFill;
}

// Double-checked. The acquire load skips the lock when no fill is pending. The relaxed re-check
// under the lock catches a reader that finished the fill first.
void FTextureImage::EnsureCPUPixels() const
{
    if (!bFillPending.load(std::memory_order_acquire))
    {
        return;
    }
    std::lock_guard Lock(FillMutex);
    if (!bFillPending.load(std::memory_order_relaxed))
    {
        return;
    }
    // The storage is the image's own; only the first reader writes the colour into it.
    FTextureImage& Self = const_cast<FTextureImage&>(*this);
    // Takes its sizes from the arrays and from SizeX and SizeY clamped at zero, the same counts
    // the constructor used.
    if (bHalf)
    {
        FillHalfPixels(Self.HalfPixels.GetData(), HalfPixels.Num(), PendingFill);
    }
    else
    {
        const int32 Columns = FMath::Max(SizeX, 0);
        FillLinearPixels(Self.Pixels.GetData(), Columns, FIntRect(0, 0, Columns, FMath::Max(SizeY, 0)), PendingFill);
    }
    // Cleared only after the colour is written. With the release store, a reader on the fast path
    // that sees false also sees the filled pixels.
    bFillPending.store(false, std::memory_order_release);
}

// Clearing under FillMutex keeps this from interleaving with a fill in progress. The pixels stay
// as they are afterwards, so call it only right before every pixel is overwritten.
void FTextureImage::DropPendingFill()
{
    std::lock_guard Lock(FillMutex);
    bFillPending.store(false, std::memory_order_release);
}

// Copies Num pixels of row Y, starting at column X0, as linear colours. Bounds are not checked, so
// Y, X0 and Num must lie inside the image. For example, Y 2, X0 10 and SizeX 640 start at index
// 1290. A byte-store image leaves Out untouched.
void FTextureImage::ReadFloatRow(int32 Y, int32 X0, int32 Num, FLinearColor* Out) const
{
    EnsureCPUPixels();
    // 64-bit arithmetic keeps Y times SizeX from overflowing.
    const int64 First = int64(Y) * SizeX + X0;
    if (bHalf)
    {
        ConvertFromFloat16Colors(HalfPixels.GetData() + First, Out, Num);
    }
    else if (bFloat)
    {
        std::memcpy(Out, Pixels.GetData() + First, sizeof(FLinearColor) * Num);
    }
}

// Applies any pending fill first, so pixels outside this row end up in the fill colour rather than
// left uninitialised. It does not call MarkWritten; stamping the revision is up to the caller.
void FTextureImage::WriteFloatRow(int32 Y, int32 X0, int32 Num, const FLinearColor* In)
{
    EnsureCPUPixels();
    const int64 First = int64(Y) * SizeX + X0;
    if (bHalf)
    {
        ConvertToFloat16Colors(In, HalfPixels.GetData() + First, Num);
    }
    else if (bFloat)
    {
        std::memcpy(Pixels.GetData() + First, In, sizeof(FLinearColor) * Num);
    }
}

// With fill-when-read, only the colour is recorded; otherwise every pixel is written now.
void FTextureImage::FillFloat(const FLinearColor& Color)
{
    if (bFillWhenRead)
    {
        std::lock_guard Lock(FillMutex);
        PendingFill = Color;
        bFillPending.store(true, std::memory_order_release);
        return;
    }
    if (bHalf)
    {
        FillHalfPixels(HalfPixels.GetData(), HalfPixels.Num(), Color);
        return;
    }
    // Negative sides are clamped to zero, so such an image fills nothing.
    const int32 Columns = FMath::Max(SizeX, 0);
    const int32 Rows = FMath::Max(SizeY, 0);
    FillLinearPixels(Pixels.GetData(), Columns, FIntRect(0, 0, Columns, Rows), Color);
}

// Fills Rect inside a row-major buffer that is Width colours wide. The rectangle must lie within
// the buffer.
void FillLinearPixels(FLinearColor* Pixels, int32 Width, const FIntRect& Rect, const FLinearColor& Color)
{
    // An empty or inverted rectangle writes nothing.
    if (Rect.Width() <= 0 || Rect.Height() <= 0)
    {
        return;
    }
    const auto FillRow = [Pixels, Width, &Rect, &Color](int32 RowIndex)
    {
        FLinearColor* Row = Pixels + static_cast<int64>(Rect.Min.Y + RowIndex) * Width;
        std::fill(Row + Rect.Min.X, Row + Rect.Max.X, Color);
    };
    // Below this many pixels handing rows to the pool costs more than filling them.
    constexpr int64 MinParallelPixels = 256 * 256;
    // For example, 255 by 256 is 65280 pixels and is filled on this thread, while 256 by 256 goes
    // to the pool.
    if (static_cast<int64>(Rect.Width()) * Rect.Height() < MinParallelPixels)
    {
        for (int32 RowIndex = 0; RowIndex < Rect.Height(); ++RowIndex)
        {
            FillRow(RowIndex);
        }
        return;
    }
    // The rows' pages are mapped in one go first: a fresh image would otherwise fault page by page.
    FLinearColor* const First = Pixels + static_cast<int64>(Rect.Min.Y) * Width + Rect.Min.X;
    // End is one past the last pixel of the last row. The range spans whole rows in between,
    // including columns outside Rect, which are mapped but not written.
    const FLinearColor* const End = Pixels + static_cast<int64>(Rect.Max.Y - 1) * Width + Rect.Max.X;
    FPlatformMemory::PrefaultForWrite(First, static_cast<SIZE_T>(End - First) * sizeof(FLinearColor));
    // Each row is its own task; rows do not overlap, so no lock is needed.
    ParallelFor(Rect.Height(), FillRow);
}


// Returns a copy. A full-float image returns Pixels as it is; a half-float image is widened to
// full floats.
TArray<FLinearColor> FTextureImage::GetLinearPixels() const
{
    EnsureCPUPixels();
    if (!bHalf)
    {
        return Pixels;
    }
    TArray<FLinearColor> Linear;
    Linear.SetNumUninitialized(HalfPixels.Num());
    ConvertFromFloat16Colors(HalfPixels.GetData(), Linear.GetData(), HalfPixels.Num());
    return Linear;
}

void FTextureImage::SetLinearPixels(const TArray<FLinearColor>& Linear)
{
    // The count must equal the image's pixel count, because the data is copied with no resizing.
    check(Linear.Num() == (bHalf ? HalfPixels.Num() : Pixels.Num()));
    // Every pixel is written: a pending fill has nothing left to do.
    DropPendingFill();
    if (bHalf)
    {
        ConvertToFloat16Colors(Linear.GetData(), HalfPixels.GetData(), Linear.Num());
    }
    else if (bFloat)
    {
        // A byte-store image is left unchanged.
        Pixels = Linear;
    }
}

FLinearColor DecodeTexel(const FTextureImage& Image, int32 X, int32 Y)
{
    // The bounds check comes before EnsureCPUPixels, so an out-of-range read never triggers a
    // pending fill.
    if (X < 0 || Y < 0 || X >= Image.SizeX || Y >= Image.SizeY)
    {
        return FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);
    }
    Image.EnsureCPUPixels();
    const int64 Index = int64(Y) * Image.SizeX + X;
    if (Image.bHalf)
    {
        return Image.HalfPixels[static_cast<int32>(Index)].GetFloats();
    }
    if (Image.bFloat)
    {
        return Image.Pixels[static_cast<int32>(Index)];
    }
    const int32 PixelBytes = GetPixelFormatBytes(Image.Format);
    // Guards the byte store against a short buffer. With 4 bytes a pixel, index 10 needs 44 bytes.
    if (PixelBytes == 0 || (Index + 1) * PixelBytes > Image.Bytes.Num())
    {
        return FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);
    }
    const uint8* P = Image.Bytes.GetData() + Index * PixelBytes;
    // Colour channels go through the sRGB table when bSRGB is set and are otherwise divided by
    // 255. Alpha is always linear.
    auto Channel = [&Image](uint8 V) { return Image.bSRGB ? GSRGBToLinearTable[V] : V * (1.0f / 255.0f); };
    switch (Image.Format)
    {
    case PF_B8G8R8A8: return FLinearColor(Channel(P[2]), Channel(P[1]), Channel(P[0]), P[3] * (1.0f / 255.0f));
    case PF_R8G8B8A8: return FLinearColor(Channel(P[0]), Channel(P[1]), Channel(P[2]), P[3] * (1.0f / 255.0f));
    // Grey is copied to all three channels, and alpha is opaque.
    case PF_G8: return FLinearColor(Channel(P[0]), Channel(P[0]), Channel(P[0]), 1.0f);
    // Float formats are read as stored, with no sRGB conversion.
    case PF_R32_FLOAT: return FLinearColor(ReadFloat(P), 0.0f, 0.0f, 1.0f);
    case PF_A32B32G32R32F: return FLinearColor(ReadFloat(P), ReadFloat(P + 4), ReadFloat(P + 8), ReadFloat(P + 12));
    case PF_FloatRGBA: return FLinearColor(ReadHalf(P), ReadHalf(P + 2), ReadHalf(P + 4), ReadHalf(P + 6));
    default: return FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);
    }
}

// Returns false, with Out empty, only for a byte image whose format has no size per pixel.
bool ReadTextureImagePixels(const FTextureImage& Image, TArray<FColor>& Out, bool bLinearToGamma)
{
    Image.EnsureCPUPixels();
    Out.Reset();
    if (!Image.bFloat && GetPixelFormatBytes(Image.Format) == 0)
    {
        return false;
    }
    Out.SetNumUninitialized(Image.SizeX * Image.SizeY);
    // 8-bit formats copy their bytes straight into FColor, so bLinearToGamma has no effect on this
    // path.
    if (!Image.bFloat && (Image.Format == PF_B8G8R8A8 || Image.Format == PF_R8G8B8A8 || Image.Format == PF_G8))
    {
        for (int32 I = 0; I < Out.Num(); ++I)
        {
            const uint8* P = Image.Bytes.GetData() + int64(I) * GetPixelFormatBytes(Image.Format);
            switch (Image.Format)
            {
            case PF_B8G8R8A8: Out[I] = FColor(P[2], P[1], P[0], P[3]); break;
            case PF_R8G8B8A8: Out[I] = FColor(P[0], P[1], P[2], P[3]); break;
            default: Out[I] = FColor(P[0], P[0], P[0], 255); break;
            }
        }
        return true;
    }
    // Other formats decode texel by texel. A float image reads each row once with ReadFloatRow
    // instead of calling DecodeTexel per pixel.
    TArray<FLinearColor> Row;
    Row.SetNumUninitialized(Image.SizeX);
    for (int32 Y = 0; Y < Image.SizeY; ++Y)
    {
        if (Image.bFloat)
        {
            Image.ReadFloatRow(Y, 0, Image.SizeX, Row.GetData());
        }
        for (int32 X = 0; X < Image.SizeX; ++X)
        {
            const FLinearColor Linear = Image.bFloat ? Row[X] : DecodeTexel(Image, X, Y);
            // When bLinearToGamma is true, ToFColor encodes the linear colour to sRGB.
            Out[Y * Image.SizeX + X] = Linear.ToFColor(bLinearToGamma);
        }
    }
    return true;
}
