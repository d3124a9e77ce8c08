#pragma once

// The render side of a texture: the image that render commands write and materials sample.
// Textures keep their pixels in their own format (bytes); render targets keep float RGBA pixels:
// 16-bit halves for PF_FloatRGBA (8 bytes a pixel, as the GPU keeps them), 32-bit floats otherwise.
// An image is made on the game thread and from then on touched only by render commands (and,
// after FlushRenderingCommands, by read-back on the game thread); whoever queued work on it holds
// a shared reference, so it lives until that work has run.

#include "CoreMinimal.h"
#include "Engine/TextureDefines.h"
#include "Math/Float16Color.h"
#include "PixelFormat.h"
#include "Templates/SharedPointer.h"

#include <atomic>
#include <memory>
#include <mutex>

// A GPU backend's copy of an image; the backend derives its own type. It is made and used on the
// render thread; its destructor may run on any thread and hands the GPU objects back to the
// backend, which deletes them on the render thread.
struct ENGINE_API FGPUImageData
{
    virtual ~FGPUImageData() = default;
};

// When a float image's CPU pixels take their fill colour.
enum class ECPUPixelFill : uint8
{
    // At once, when the image is made.
    Now,
    // When a CPU reader or writer first asks (EnsureCPUPixels, the row and pixel functions, the
    // CPU syncs): for images a GPU backend draws, whose CPU pixels may never be read. The storage
    // is reserved at once (its address never changes) but not written, so its pages stay untouched.
    WhenRead,
};

struct ENGINE_API FTextureImage
{
    // A byte image of Format, zero-filled.
    FTextureImage(int32 InSizeX, int32 InSizeY, EPixelFormat InFormat, bool bInSRGB);
    // A float RGBA image filled with Fill: halves in HalfPixels for PF_FloatRGBA, 32-bit floats
    // in Pixels for any other format (which is then PF_A32B32G32R32F).
    FTextureImage(int32 InSizeX, int32 InSizeY, const FLinearColor& Fill, EPixelFormat InFloatFormat = PF_A32B32G32R32F,
                  ECPUPixelFill InFill = ECPUPixelFill::Now);

    // A float image, of either storage: read and write it through the row functions below.
    bool IsFloat() const { return bFloat; }
    // A float image stored as halves.
    bool IsHalf() const { return bHalf; }

    // Float images: pixels X0 .. X0 + Num - 1 of row Y, as linear colours, and written from them
    // (rounded to halves in a half image). The span must lie on the image.
    void ReadFloatRow(int32 Y, int32 X0, int32 Num, FLinearColor* Out) const;
    void WriteFloatRow(int32 Y, int32 X0, int32 Num, const FLinearColor* In);
    // Float images: every pixel set to Color (the caller marks the write). An image made with
    // ECPUPixelFill::WhenRead only notes the colour; its pixels take it when first read.
    void FillFloat(const FLinearColor& Color);

    // Whether the CPU pixels still wait for a fill colour (nothing has written or read them since
    // the image was made with ECPUPixelFill::WhenRead, or since its last FillFloat).
    bool HasPendingFill() const { return bFillPending.load(std::memory_order_acquire); }
    // The colour a pending fill will write (meaningful while HasPendingFill()).
    FLinearColor GetPendingFill() const;
    // Writes a pending fill into the CPU pixels; safe from several reader threads at once.
    void EnsureCPUPixels() const;
    // For a writer about to overwrite every CPU pixel (a read-back): the pending fill is dropped.
    void DropPendingFill();
    // Whether the CPU pixels must be brought up to date before a CPU reader uses them: the GPU
    // copy holds newer drawing, or a fill is pending.
    bool NeedsCPUSync() const { return bGPUNewer || HasPendingFill(); }
    // Float images: all pixels as linear colours, row by row (empty for byte images), and set
    // from them (as many as the image has).
    TArray<FLinearColor> GetLinearPixels() const;
    void SetLinearPixels(const TArray<FLinearColor>& Linear);

    // Changes with every write of the pixels (and differs between images): a fresh value of one
    // process-wide count, taken when the image is made and by MarkWritten. Whoever shows an image
    // compares it to know whether the pixels it showed are still the image's.
    uint64 GetRevision() const { return Revision.load(std::memory_order_acquire); }
    // Called by every writer (CPU or GPU) once it has written the pixels.
    void MarkWritten();

    int32 SizeX = 0;
    int32 SizeY = 0;
    EPixelFormat Format = PF_Unknown;
    // 8-bit colour channels hold sRGB-encoded values, decoded when sampled.
    bool bSRGB = false;
    bool bFloat = false;
    bool bHalf = false;
    // Byte images: whole blocks of Format, rows of blocks top to bottom.
    TArray<uint8> Bytes;
    // 32-bit float images: SizeX x SizeY pixels, row by row.
    TArray<FLinearColor> Pixels;
    // Half float images: SizeX x SizeY pixels, row by row.
    TArray<FFloat16Color> HalfPixels;

    // Render thread (or the game thread after FlushRenderingCommands): the GPU backend's copy and
    // whether it holds drawing the CPU pixels lack (then the pixels are read back before any CPU
    // use; see SyncTextureImageToCPU). A GPU draw also calls MarkWritten, so the revision covers
    // both sides; the copy notes the revision it holds and is uploaded again when a CPU writer
    // moves the revision past it.
    std::unique_ptr<FGPUImageData> GPUData;
    bool bGPUNewer = false;

private:
    std::atomic<uint64> Revision{0};
    bool bFillWhenRead = false;
    mutable std::atomic<bool> bFillPending{false};
    FLinearColor PendingFill;
    mutable std::mutex FillMutex;
};

// Render thread: brings the CPU pixels of Image up to date with its GPU copy, or writes its
// pending fill (nothing when neither is needed).
ENGINE_API void SyncTextureImageToCPU_RenderThread(FTextureImage& Image);
// Game thread: waits for the queued render commands, then makes Image's CPU pixels current.
ENGINE_API void SyncTextureImageToCPU(const TSharedPtr<FTextureImage>& Image);

// Converts an image to FColor, row by row. Float pixels are clamped to [0, 1] and, with
// bLinearToGamma, sRGB-encoded; 8-bit pixels are taken as they are. False (Out empty) for the
// block-compressed formats, which have no per-pixel read-back here.
ENGINE_API bool ReadTextureImagePixels(const FTextureImage& Image, TArray<FColor>& Out, bool bLinearToGamma);

// The value of one texel as a linear colour (sRGB decoded when the image is sRGB). Formats
// without a decoder (block-compressed) read as transparent black.
ENGINE_API FLinearColor DecodeTexel(const FTextureImage& Image, int32 X, int32 Y);

// Decodes an IEEE half float, and encodes one (round to nearest, ties to even).
inline float HalfToFloat(uint16 Half) { return FFloat16::ToFloat(Half); }
inline uint16 FloatToHalf(float Value) { return FFloat16::FromFloat(Value); }

// Sets the pixels of Rect, in an image of float pixels Width wide, to Color; the rows of a large
// rectangle are filled in parallel (a window-sized float image is tens of megabytes of fresh pages).
ENGINE_API void FillLinearPixels(FLinearColor* Pixels, int32 Width, const FIntRect& Rect, const FLinearColor& Color);

// The sRGB curve's 256 decoded values.
extern ENGINE_API const float* const GSRGBToLinearTable;
