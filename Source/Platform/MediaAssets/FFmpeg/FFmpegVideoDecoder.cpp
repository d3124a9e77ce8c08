// The FFmpeg decoding backend: the only code that calls FFmpeg. Built as libMediaAssetsFFmpeg and
// loaded by MediaAssets when the first video is opened.

#include "MediaVideoDecoderBackend.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <mutex>

namespace
{
// The libraries' own console messages are silenced: failures are reported through our log with
// the reason the failing call gave.
void QuietLibraryLog()
{
    // av_log_set_level is process-wide, so call_once sets it a single time even when several
    // decoders are opened from different threads.
    static std::once_flag Once;
    std::call_once(Once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// Turns a negative library error code into text for our messages; the buffer starts zeroed, so it
// is terminated even before av_strerror writes into it.
FString AvErrorText(int Code)
{
    char Buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(Code, Buffer, sizeof(Buffer));
    return FString::FromUTF8(Buffer);
}
} // namespace

// Owns every library object of one opened file. Each free call accepts a null pointer, so a
// half-built state can simply be destroyed on any failure in Open.
struct FFFmpegState
{
    AVFormatContext* Format = nullptr;
    AVCodecContext* Codec = nullptr;
    SwsContext* Scaler = nullptr;
    AVPacket* Packet = nullptr;
    AVFrame* Decoded = nullptr;
    int StreamIndex = -1;
    // The 1/25 and 25 fps defaults are replaced in Open by the stream's time base and a checked
    // frame rate.
    AVRational TimeBase{1, 25};
    double FrameRate = 25.0;
    // The timestamp of the first picture that has one; frame times are measured from it, so the
    // first frame comes out at 0 s.
    int64 StartTimestamp = AV_NOPTS_VALUE;
    // Pictures returned since Open or the last Rewind; it gives a frame's time when the picture
    // carries no timestamp.
    int64 FramesDecoded = 0;
    // The demuxer is drained; the decoder is being flushed of the pictures it still holds.
    bool bDraining = false;

    // The format context is closed last, after the codec, packet and frame that were taken from
    // it.
    ~FFFmpegState()
    {
        sws_freeContext(Scaler);
        av_frame_free(&Decoded);
        av_packet_free(&Packet);
        avcodec_free_context(&Codec);
        avformat_close_input(&Format);
    }
};

class FFFmpegVideoDecoder final : public IMediaVideoDecoderBackend
{
public:
    bool Open(const FString& FilePath, FString& OutError) override;
    EMediaDecodeResult DecodeNextFrame(FMediaVideoFrame& OutFrame, FString& OutError) override;
    bool Rewind() override;
    // These getters dereference State and so may be called only after Open has succeeded.
    int32 GetWidth() const override { return State->Codec->width; }
    int32 GetHeight() const override { return State->Codec->height; }
    double GetFrameRate() const override { return State->FrameRate; }

private:
    std::unique_ptr<FFFmpegState> State;
};

bool FFFmpegVideoDecoder::Open(const FString& FilePath, FString& OutError)
{
    // Any earlier file is dropped first, so a failed Open leaves no state behind.
    State.reset();
    QuietLibraryLog();
    // Everything is built in NewState and moved into State only at the end; each early return
    // frees the partly opened objects through the destructor.
    auto NewState = std::make_unique<FFFmpegState>();
    // The path is read as a local file whatever it looks like: without the "file:" prefix and the
    // protocol list a name such as "concat:..." or "http://..." would make the library read
    // other files or the network, and so could a playlist inside the file.
    const std::string Url = "file:" + FilePath.ToUTF8();
    // avformat_open_input consumes the options it recognises; whatever is left in the dictionary
    // is freed just after the call.
    AVDictionary* OpenOptions = nullptr;
    av_dict_set(&OpenOptions, "protocol_whitelist", "file", 0);
    int Result = avformat_open_input(&NewState->Format, Url.c_str(), nullptr, &OpenOptions);
    av_dict_free(&OpenOptions);
    if (Result < 0)
    {
        OutError = FString::Printf(TEXT("cannot open '%s': %s"), *FilePath, *AvErrorText(Result));
        return false;
    }
    Result = avformat_find_stream_info(NewState->Format, nullptr);
    if (Result < 0)
    {
        OutError = FString::Printf(TEXT("cannot read the streams of '%s': %s"), *FilePath, *AvErrorText(Result));
        return false;
    }
    const AVCodec* Decoder = nullptr;
    // Picks the best video stream and finds a decoder for it; a negative index means there is no
    // video stream.
    NewState->StreamIndex = av_find_best_stream(NewState->Format, AVMEDIA_TYPE_VIDEO, -1, -1, &Decoder, 0);
    if (NewState->StreamIndex < 0 || Decoder == nullptr)
    {
        OutError = FString::Printf(TEXT("'%s' has no video stream that can be decoded"), *FilePath);
        return false;
    }
    AVStream* Stream = NewState->Format->streams[NewState->StreamIndex];
    NewState->Codec = avcodec_alloc_context3(Decoder);
    if (NewState->Codec == nullptr || avcodec_parameters_to_context(NewState->Codec, Stream->codecpar) < 0)
    {
        OutError = FString::Printf(TEXT("cannot set up the video decoder for '%s'"), *FilePath);
        return false;
    }
    // One decoding thread: the player already runs on its own thread.
    NewState->Codec->thread_count = 1;
    Result = avcodec_open2(NewState->Codec, Decoder, nullptr);
    if (Result < 0)
    {
        OutError = FString::Printf(TEXT("cannot open the video decoder for '%s': %s"), *FilePath, *AvErrorText(Result));
        return false;
    }
    const int32 Width = NewState->Codec->width;
    const int32 Height = NewState->Codec->height;
    // The same bounds are checked again against every decoded picture in DecodeNextFrame.
    if (Width < 1 || Height < 1 || Width > FMediaVideoDecoder::MaxDimension || Height > FMediaVideoDecoder::MaxDimension)
    {
        OutError = FString::Printf(TEXT("'%s' has an unusable picture size %d x %d"), *FilePath, Width, Height);
        return false;
    }
    NewState->TimeBase = Stream->time_base;
    // avg_frame_rate is preferred and r_frame_rate is the fallback; for example 30000/1001 gives
    // about 29.97. If neither is usable or the rate is above 1000, 25 fps is used.
    AVRational Rate = Stream->avg_frame_rate;
    if (Rate.num <= 0 || Rate.den <= 0)
    {
        Rate = Stream->r_frame_rate;
    }
    const double RateValue = (Rate.num > 0 && Rate.den > 0) ? av_q2d(Rate) : 0.0;
    NewState->FrameRate = (RateValue > 0.0 && RateValue <= 1000.0) ? RateValue : 25.0;
    NewState->Packet = av_packet_alloc();
    NewState->Decoded = av_frame_alloc();
    if (NewState->Packet == nullptr || NewState->Decoded == nullptr)
    {
        OutError = TEXT("out of memory");
        return false;
    }
    State = std::move(NewState);
    return true;
}

// Flushes the pictures the decoder holds and resets the drain state and time origin, so the next
// pass again starts at 0 s. It tries a backward seek to timestamp 0 on the stream, then a
// file-level seek over the whole range, and returns false only when both fail.
bool FFFmpegVideoDecoder::Rewind()
{
    avcodec_flush_buffers(State->Codec);
    State->bDraining = false;
    State->FramesDecoded = 0;
    State->StartTimestamp = AV_NOPTS_VALUE;
    return av_seek_frame(State->Format, State->StreamIndex, 0, AVSEEK_FLAG_BACKWARD) >= 0 ||
           avformat_seek_file(State->Format, -1, INT64_MIN, 0, INT64_MAX, 0) >= 0;
}

// Alternates between receiving pictures and feeding packets until a picture comes out, then
// converts it to BGRA and gives it a time in seconds.
EMediaDecodeResult FFFmpegVideoDecoder::DecodeNextFrame(FMediaVideoFrame& OutFrame, FString& OutError)
{
    FFFmpegState& S = *State;
    for (;;)
    {
        const int Received = avcodec_receive_frame(S.Codec, S.Decoded);
        if (Received == 0)
        {
            break;
        }
        // AVERROR_EOF follows the null packet sent once the demuxer is exhausted.
        if (Received == AVERROR_EOF)
        {
            return EMediaDecodeResult::EndOfStream;
        }
        if (Received != AVERROR(EAGAIN))
        {
            OutError = FString::Printf(TEXT("decoding failed: %s"), *AvErrorText(Received));
            return EMediaDecodeResult::Error;
        }
        // While draining, EAGAIN means the decoder has nothing left to give, so it is the end as
        // well.
        if (S.bDraining)
        {
            return EMediaDecodeResult::EndOfStream;
        }
        // The decoder wants more data: read packets until one of the video stream is taken.
        const int Read = av_read_frame(S.Format, S.Packet);
        if (Read < 0)
        {
            // End of the file or a damaged tail: flush out what the decoder still holds.
            S.bDraining = true;
            // A null packet switches the decoder to drain mode; the next receive calls return the
            // held pictures, then EOF.
            avcodec_send_packet(S.Codec, nullptr);
            continue;
        }
        // Packets of other streams, such as audio, are only released.
        if (S.Packet->stream_index == S.StreamIndex)
        {
            const int Sent = avcodec_send_packet(S.Codec, S.Packet);
            // EAGAIN and damaged packets are tolerated: the packet is skipped and decoding goes
            // on.
            if (Sent < 0 && Sent != AVERROR(EAGAIN) && Sent != AVERROR_INVALIDDATA)
            {
                av_packet_unref(S.Packet);
                OutError = FString::Printf(TEXT("decoding failed: %s"), *AvErrorText(Sent));
                return EMediaDecodeResult::Error;
            }
        }
        // The packet is released on every pass, so av_read_frame always gets it empty.
        av_packet_unref(S.Packet);
    }

    AVFrame* Picture = S.Decoded;
    const int32 Width = Picture->width;
    const int32 Height = Picture->height;
    // A picture whose size differs from the size read at Open, or that falls outside the bounds,
    // ends decoding with an error.
    if (Width != S.Codec->width || Height != S.Codec->height || Width < 1 || Height < 1 || Width > FMediaVideoDecoder::MaxDimension ||
        Height > FMediaVideoDecoder::MaxDimension)
    {
        av_frame_unref(Picture);
        OutError = FString::Printf(TEXT("a picture of %d x %d in a stream of %d x %d"), Width, Height, S.Codec->width, S.Codec->height);
        return EMediaDecodeResult::Error;
    }
    // The cached context is reused while the source format and size stay the same. Only the pixel
    // format is converted, so point sampling is enough.
    S.Scaler = sws_getCachedContext(S.Scaler, Width, Height, static_cast<AVPixelFormat>(Picture->format), Width, Height,
                                    AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
    if (S.Scaler == nullptr)
    {
        av_frame_unref(Picture);
        OutError = TEXT("cannot convert the picture's pixel format");
        return EMediaDecodeResult::Error;
    }
    OutFrame.Width = Width;
    OutFrame.Height = Height;
    // One 4-byte element per pixel; for example, 1920 x 1080 gives 2,073,600 elements and a stride
    // of 7680 bytes.
    OutFrame.Pixels.SetNumUninitialized(Width * Height);
    uint8* DestPlanes[4] = {reinterpret_cast<uint8*>(OutFrame.Pixels.GetData()), nullptr, nullptr, nullptr};
    int DestStrides[4] = {Width * 4, 0, 0, 0};
    sws_scale(S.Scaler, Picture->data, Picture->linesize, 0, Height, DestPlanes, DestStrides);

    // FColor is laid out B, G, R, A; formats without alpha come out opaque.
    const int64 Timestamp = Picture->best_effort_timestamp;
    if (Timestamp != AV_NOPTS_VALUE && S.StartTimestamp == AV_NOPTS_VALUE)
    {
        S.StartTimestamp = Timestamp;
    }
    if (Timestamp != AV_NOPTS_VALUE && S.TimeBase.num > 0 && S.TimeBase.den > 0)
    {
        // For example, with a time base of 1/90000, a start of 3600 and a timestamp of 7200, the
        // time is 3600 / 90000 = 0.04 s. Pictures earlier than the first are clamped to 0.
        OutFrame.Time = FMath::Max(0.0, (static_cast<double>(Timestamp) - static_cast<double>(S.StartTimestamp)) * av_q2d(S.TimeBase));
    }
    else
    {
        // Without a timestamp the count gives the time; for example, frame 50 at 25 fps is at 2.0
        // s.
        OutFrame.Time = static_cast<double>(S.FramesDecoded) / S.FrameRate;
    }
    ++S.FramesDecoded;
    // Releasing the picture lets the next call receive into the same frame.
    av_frame_unref(Picture);
    return EMediaDecodeResult::Frame;
}

// Exported entry point that returns a new, unopened decoder; Open must succeed before any other
// method is used.
extern "C" __attribute__((visibility("default"))) IMediaVideoDecoderBackend* QvCreateMediaVideoDecoderBackend()
{
    return new FFFmpegVideoDecoder();
}
