#pragma once

// FMediaVideoDecoder: reads the first video stream of a media file and decodes it frame by frame
// into BGRA pixels (FColor). The media player runs one on its playback thread; it holds no lock
// and is used by one thread at a time. The decoding itself is done by a backend from the FFmpeg
// library (libMediaAssetsFFmpeg), opened when the first video is.

#include "CoreMinimal.h"

#include <memory>

struct FMediaVideoFrame
{
    int32 Width = 0;
    int32 Height = 0;
    // Presentation time in seconds from the start of the stream.
    double Time = 0.0;
    // Width x Height pixels, row by row, top to bottom.
    TArray<FColor> Pixels;
};

class FDeferredLibrary;
class IMediaVideoDecoderBackend;

enum class EMediaDecodeResult : uint8
{
    Frame,
    EndOfStream,
    Error,
};

class MEDIAASSETS_API FMediaVideoDecoder
{
public:
    // The largest picture accepted, in pixels per side.
    static constexpr int32 MaxDimension = 8192;

    FMediaVideoDecoder();
    ~FMediaVideoDecoder();
    FMediaVideoDecoder(const FMediaVideoDecoder&) = delete;
    FMediaVideoDecoder& operator=(const FMediaVideoDecoder&) = delete;

    // Opens FilePath and its first video stream. False with a reason in OutError when the file
    // is missing, not a media container, has no video stream, no decoder for it, or a picture
    // size outside 1 to MaxDimension, or when the decoding library cannot be loaded.
    bool Open(const FString& FilePath, FString& OutError);
    void Close();
    bool IsOpen() const;

    // Decodes the next picture into OutFrame. Error (reason in OutError) for data the decoder
    // rejects or a picture whose size differs from the stream's.
    EMediaDecodeResult DecodeNextFrame(FMediaVideoFrame& OutFrame, FString& OutError);
    // Seeks back to the first frame.
    bool Rewind();

    int32 GetWidth() const;
    int32 GetHeight() const;
    // Frames per second as the stream declares them (25 when it declares none).
    double GetFrameRate() const;

    // The FFmpeg backend's file name, looked for next to libMediaAssets.
    static constexpr const TCHAR* FFmpegLibraryName = TEXT("libMediaAssetsFFmpeg.so");
    // Makes Open take its backend from Library (nullptr: the FFmpeg library again). For tests.
    static void SetBackendLibraryForTesting(FDeferredLibrary* Library);

private:
    std::unique_ptr<IMediaVideoDecoderBackend> Backend;
};
