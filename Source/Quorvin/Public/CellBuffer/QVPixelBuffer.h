#pragma once

#include "CoreMinimal.h"
#include "CellBuffer/QVAtlasGlyph.h"
#include "PixelFormat.h"

#include <atomic>

struct FQVAtlasGlyph;
class UTexture2D;

/**
 * A CPU image whose pixels are later copied into a texture. 8-bit pixels (PF_B8G8R8A8) are the
 * bytes B, G, R, A; float pixels (PF_A32B32G32R32F) are the floats R, G, B, A. Rows are Width
 * pixels apart.
 *
 * A buffer belongs to one thread at a time. The one exception is the cell buffer's flatten, whose
 * pool tasks write different pixels of one buffer at once; the clear flag is atomic for them.
 */
class QUORVIN_API FQVPixelBuffer
{
public:
    FQVPixelBuffer(int32 InWidth, int32 InHeight, bool bInSRGB, EPixelFormat InPixelFormat,
                   const FLinearColor& InClearColor);
    /** A deep copy that owns its own pixels. */
    FQVPixelBuffer(const FQVPixelBuffer& Other);
    FQVPixelBuffer& operator=(const FQVPixelBuffer&) = delete;
    virtual ~FQVPixelBuffer();

    /** Writes the clear colour's quantised bytes at (X, Y); false outside the buffer. */
    virtual bool ErasePixel(int32 X, int32 Y);
    bool ErasePixelAt(const FIntPoint& Coord) { return ErasePixel(Coord.X, Coord.Y); }

    /**
     * 8-bit: the bytes as they are. Float: the byte values 0..255 as floats (not divided by 255).
     * The writes are inline: a flatten makes several per composited cell.
     */
    FORCEINLINE bool WriteColor(int32 Index, const FColor& Color)
    {
        if (!IsWritable(Index))
        {
            return false;
        }
        if (IsColor8())
        {
            uint8* Pixel = Data + (SIZE_T)Index * 4;
            Pixel[0] = Color.B;
            Pixel[1] = Color.G;
            Pixel[2] = Color.R;
            Pixel[3] = Color.A;
        }
        else if (IsFloat())
        {
            StoreFloat4(Index, (float)Color.R, (float)Color.G, (float)Color.B, (float)Color.A);
        }
        MarkWritten();
        return true;
    }
    bool WriteColorAt(const FIntPoint& Coord, const FColor& Color) { return WriteColor(ToIndex(Coord), Color); }
    /** Float buffers only: the red channel. */
    FORCEINLINE bool WriteFloat(int32 Index, float Value)
    {
        if (!IsWritable(Index))
        {
            return false;
        }
        if (IsFloat())
        {
            FloatPixel(Index)[0] = Value;
        }
        MarkWritten();
        return true;
    }
    bool WriteFloatAt(const FIntPoint& Coord, float Value) { return WriteFloat(ToIndex(Coord), Value); }
    /** Float buffers only: all four channels. */
    bool WriteVector4(int32 Index, const FVector4d& Value);
    /** 8-bit buffers only: B 0, G 1 for a coloured slot else 0, R the page index, A 1. */
    FORCEINLINE bool WriteGlyphHeader(int32 Index, const FQVAtlasGlyph& Glyph)
    {
        if (!IsWritable(Index))
        {
            return false;
        }
        if (IsColor8())
        {
            uint8* Pixel = Data + (SIZE_T)Index * 4;
            Pixel[0] = 0;
            Pixel[1] = Glyph.bUseActualColor != 0 ? 1 : 0;
            Pixel[2] = Glyph.PageIndex;
            Pixel[3] = 1;
        }
        MarkWritten();
        return true;
    }
    bool WriteGlyphHeaderAt(const FIntPoint& Coord, const FQVAtlasGlyph& Glyph) { return WriteGlyphHeader(ToIndex(Coord), Glyph); }
    /** Float buffers only: X, Y, width and height of the glyph's slot in its page. */
    FORCEINLINE bool WriteGlyphCoords(int32 Index, const FQVAtlasGlyph& Glyph)
    {
        if (!IsWritable(Index))
        {
            return false;
        }
        if (IsFloat())
        {
            StoreFloat4(Index, (float)Glyph.X, (float)Glyph.Y, (float)Glyph.Width, (float)Glyph.Height);
        }
        MarkWritten();
        return true;
    }
    bool WriteGlyphCoordsAt(const FIntPoint& Coord, const FQVAtlasGlyph& Glyph) { return WriteGlyphCoords(ToIndex(Coord), Glyph); }

    // Span writes: bit I of Mask stands for pixel (X0 + I, Y) and value I of the array. Each does
    // at every set bit what the per-pixel call of the same name does there, with the checks made
    // once per span and runs of neighbouring pixels written together.
    void WriteColorSpan(int32 X0, int32 Y, const FColor* Colors, uint64 Mask);
    void WriteFloatSpan(int32 X0, int32 Y, const float* Values, uint64 Mask);
    void WriteGlyphHeaderSpan(int32 X0, int32 Y, const FQVAtlasGlyph* const* Glyphs, uint64 Mask);
    void WriteGlyphCoordsSpan(int32 X0, int32 Y, const FQVAtlasGlyph* const* Glyphs, uint64 Mask);
    /** ErasePixel at every set bit. */
    virtual void EraseSpan(int32 X0, int32 Y, uint64 Mask);

    /** Zeroes Count pixels from StartIndex, cut at the end of the buffer. Leaves the clear flag. */
    void ZeroPixels(int32 StartIndex, int32 Count);

    /** Fills every pixel with the clear colour unless the buffer is clear already. */
    void Clear();

    int32 ToIndex(const FIntPoint& Coord) const { return Coord.Y * Width + Coord.X; }

    bool IsClear() const { return bIsClear.load(std::memory_order_relaxed); }
    bool HasData() const { return Data != nullptr; }
    const uint8* GetData() const { return Data; }

    /**
     * Hands the pixel memory to an upload: the caller becomes its owner and frees it with
     * FMemory::Free. The buffer has no data afterwards, so it is uploaded at most once.
     */
    uint8* ReleaseData();

    /**
     * Uploads the pixels into Texture, creating it or rebuilding its data first when its size,
     * sRGB flag or format differ from the buffer's. Game thread. True when the upload was queued.
     */
    bool UpdateTexture(UTexture2D*& Texture);
    /**
     * Queues one region update of the whole of Texture, which must match the buffer in size, sRGB
     * flag and format. A buffer that owns its pixels hands them to the upload and has none
     * afterwards; one that does not own them gives the upload a copy. False when the texture does
     * not match or the buffer has no pixels.
     */
    bool WriteToTexture(UTexture2D* Texture);

    /** The pixels, row after row; null when the size is empty or the data went to an upload. */
    uint8* Data = nullptr;
    bool bOwnsData = true;
    /** Every pixel holds the clear colour. */
    std::atomic<bool> bIsClear{false};
    int32 DataSize = 0;
    int32 Width = 0;
    int32 Height = 0;
    int32 NumPixels = 0;
    /** 16 for PF_A32B32G32R32F, 4 for PF_B8G8R8A8, 0 otherwise. */
    int32 BytesPerPixel = 0;
    bool bSRGB = false;
    EPixelFormat PixelFormat = PF_Unknown;
    FLinearColor ClearColor = FLinearColor::Transparent;

protected:
    bool IsFloat() const { return PixelFormat == PF_A32B32G32R32F; }
    bool IsColor8() const { return PixelFormat == PF_B8G8R8A8; }
    bool IsWritable(int32 Index) const { return Data != nullptr && Index >= 0 && Index < NumPixels; }
    float* FloatPixel(int32 Index) const { return reinterpret_cast<float*>(Data + (SIZE_T)Index * BytesPerPixel); }
    /** The four channels of float pixel Index, which must be writable. */
    void StoreFloat4(int32 Index, float R, float G, float B, float A) const
    {
        float* Pixel = FloatPixel(Index);
        Pixel[0] = R;
        Pixel[1] = G;
        Pixel[2] = B;
        Pixel[3] = A;
    }
    /** Whether every pixel a span of Mask at (X0, Y) stands for lies inside the buffer, which has data. */
    bool IsSpanInside(int32 X0, int32 Y, uint64 Mask) const
    {
        return Data != nullptr && Mask != 0 && Y >= 0 && Y < Height && X0 >= 0 &&
               X0 + 63 - static_cast<int32>(FMath::CountLeadingZeros64(Mask)) < Width;
    }
    /** Stores only on a change, so that threads writing different pixels do not fight over the flag. */
    void MarkWritten()
    {
        if (bIsClear.load(std::memory_order_relaxed))
        {
            bIsClear.store(false, std::memory_order_relaxed);
        }
    }

private:
    void ClampAndSize();
    void FillWithClearColor();
};

/** A float buffer that only carries a value in its red channel. */
class QUORVIN_API FQVScalarPixelBuffer : public FQVPixelBuffer
{
public:
    using FQVPixelBuffer::FQVPixelBuffer;
    /** A deep copy of any buffer's pixels, erased as a scalar buffer from then on. */
    explicit FQVScalarPixelBuffer(const FQVPixelBuffer& Other) : FQVPixelBuffer(Other) {}

    /** Writes the clear colour's red value into the red channel. */
    virtual bool ErasePixel(int32 X, int32 Y) override;
    virtual void EraseSpan(int32 X0, int32 Y, uint64 Mask) override;
};

/** A new 8-bit BGRA buffer, not sRGB. */
QUORVIN_API TSharedPtr<FQVPixelBuffer> MakeSharedColorPixelBuffer(int32 Width, int32 Height, const FLinearColor& ClearColor);
/** A new float RGBA buffer, not sRGB. */
QUORVIN_API TSharedPtr<FQVPixelBuffer> MakeSharedFloatPixelBuffer(int32 Width, int32 Height, const FLinearColor& ClearColor);
/** A new FQVScalarPixelBuffer, float RGBA, not sRGB. */
QUORVIN_API TSharedPtr<FQVPixelBuffer> MakeSharedScalarPixelBuffer(int32 Width, int32 Height, const FLinearColor& ClearColor);
