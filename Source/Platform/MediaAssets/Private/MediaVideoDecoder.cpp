/*
 * Decodes video through a backend object made by a function from a library that is loaded on
 * demand. BackendLibrary picks the test library when one is set, otherwise a process-lifetime
 * FFmpeg library. Open resolves the factory, creates and opens a backend, and keeps it only on
 * success. The other calls forward to the backend, or return false, zero or an error when none is
 * open.
 */
#include "MediaVideoDecoder.h"

#include "HAL/DeferredLibrary.h"
#include "MediaVideoDecoderBackend.h"

#include <atomic>

namespace
{
// Atomic so a test may swap the library while other threads call Open; the release store pairs
// with the acquire load below.
std::atomic<FDeferredLibrary*> TestLibrary{nullptr};

FDeferredLibrary& BackendLibrary()
{
    if (FDeferredLibrary* Test = TestLibrary.load(std::memory_order_acquire))
    {
        return *Test;
    }
    // Never destroyed: a playback thread may still decode while the process ends.
    static FDeferredLibrary* FFmpeg = new FDeferredLibrary(FMediaVideoDecoder::FFmpegLibraryName, QV_MEDIA_DECODER_FACTORY_SYMBOL,
                                                           reinterpret_cast<const void*>(&BackendLibrary), TEXT("videos cannot be played"));
    return *FFmpeg;
}
} // namespace

void FMediaVideoDecoder::SetBackendLibraryForTesting(FDeferredLibrary* Library)
{
    // Storing nullptr makes the next Open use the FFmpeg library again.
    TestLibrary.store(Library, std::memory_order_release);
}

FMediaVideoDecoder::FMediaVideoDecoder() = default;
FMediaVideoDecoder::~FMediaVideoDecoder() = default;

bool FMediaVideoDecoder::IsOpen() const
{
    return Backend != nullptr;
}

void FMediaVideoDecoder::Close()
{
    Backend.reset();
}

int32 FMediaVideoDecoder::GetWidth() const
{
    // 0 while nothing is open, as for the height and frame rate.
    return Backend ? Backend->GetWidth() : 0;
}

int32 FMediaVideoDecoder::GetHeight() const
{
    return Backend ? Backend->GetHeight() : 0;
}

double FMediaVideoDecoder::GetFrameRate() const
{
    return Backend ? Backend->GetFrameRate() : 0.0;
}

bool FMediaVideoDecoder::Open(const FString& FilePath, FString& OutError)
{
    // Closing first means a failed open leaves the decoder closed rather than on the previous
    // media.
    Close();
    const auto Create = reinterpret_cast<FCreateMediaVideoDecoderBackend>(BackendLibrary().GetFunction(OutError));
    // Returns false with whatever reason GetFunction wrote to OutError.
    if (Create == nullptr)
    {
        return false;
    }
    // Ownership is taken at once, so the new backend is freed on every failing path below.
    std::unique_ptr<IMediaVideoDecoderBackend> NewBackend(Create());
    if (NewBackend == nullptr)
    {
        OutError = TEXT("the video decoding library made no decoder");
        return false;
    }
    if (!NewBackend->Open(FilePath, OutError))
    {
        return false;
    }
    // Only a backend whose Open succeeded is kept, so IsOpen being true means a file is open.
    Backend = std::move(NewBackend);
    return true;
}

bool FMediaVideoDecoder::Rewind()
{
    // False when nothing is open.
    return Backend && Backend->Rewind();
}

EMediaDecodeResult FMediaVideoDecoder::DecodeNextFrame(FMediaVideoFrame& OutFrame, FString& OutError)
{
    if (!Backend)
    {
        OutError = TEXT("no media is open");
        return EMediaDecodeResult::Error;
    }
    return Backend->DecodeNextFrame(OutFrame, OutError);
}
