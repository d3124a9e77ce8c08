// Fuzz target for the media decoder: any bytes written as a media file either fail to open with a
// reason or decode into frames whose pixel count matches their size, without a crash, and a
// rewound file decodes again.

#include "MediaVideoDecoder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
// Decodes at most MaxFrames frames; aborts on a frame that breaks the decoder's promises.
void DecodeSome(FMediaVideoDecoder& Decoder, int32 MaxFrames)
{
    for (int32 Index = 0; Index < MaxFrames; ++Index)
    {
        FMediaVideoFrame Frame;
        FString Error;
        const EMediaDecodeResult Result = Decoder.DecodeNextFrame(Frame, Error);
        if (Result != EMediaDecodeResult::Frame)
        {
            if (Result == EMediaDecodeResult::Error && Error.IsEmpty())
            {
                std::abort();
            }
            return;
        }
        if (Frame.Width != Decoder.GetWidth() || Frame.Height != Decoder.GetHeight() ||
            Frame.Pixels.Num() != Frame.Width * Frame.Height || !(Frame.Time >= 0.0))
        {
            std::abort();
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static const std::string Path = (std::filesystem::temp_directory_path() / ("qv-media-fuzz-" + std::to_string(getpid()) + ".mkv")).string();
    FILE* File = std::fopen(Path.c_str(), "wb");
    if (File == nullptr)
    {
        return 0;
    }
    if (Size > 0)
    {
        std::fwrite(Data, 1, Size, File);
    }
    std::fclose(File);

    FMediaVideoDecoder Decoder;
    FString Error;
    if (Decoder.Open(FString::FromUTF8(Path), Error))
    {
        const int32 Width = Decoder.GetWidth();
        const int32 Height = Decoder.GetHeight();
        if (Width < 1 || Height < 1 || Width > FMediaVideoDecoder::MaxDimension || Height > FMediaVideoDecoder::MaxDimension ||
            !(Decoder.GetFrameRate() > 0.0))
        {
            std::abort();
        }
        DecodeSome(Decoder, 16);
        if (Decoder.Rewind())
        {
            DecodeSome(Decoder, 4);
        }
    }
    else if (Error.IsEmpty())
    {
        std::abort();
    }
    std::remove(Path.c_str());
    return 0;
}
