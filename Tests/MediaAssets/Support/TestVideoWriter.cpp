/*
 * Writes small test videos through FFmpeg's libraries. FWriter owns the format, codec, frame and
 * packet objects and frees whichever were made when it leaves scope, so each failing step in the
 * two writers only sets OutError and returns. WriteSolidColorVideo configures an FFV1 encoder for
 * BGRA, opens the Matroska file with StartFile, then fills, encodes and writes one frame per
 * colour, flushing the encoder before the trailer. WriteVideoWithDamagedFrame skips the encoder
 * and writes raw BGRA packets into a NUT file itself. TempPath makes file names that differ
 * between processes and between calls.
 */
#include "TestVideoWriter.h"

#include "Common/QvScopedTempDir.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <atomic>
#include <unistd.h>

namespace
{
struct FWriter
{
    AVFormatContext* Format = nullptr;
    AVCodecContext* Codec = nullptr;
    AVFrame* Frame = nullptr;
    AVPacket* Packet = nullptr;
    bool bFileOpen = false;

    // The free calls take the address of each pointer and leave it null, so members never
    // allocated are skipped; the file handle is closed only when StartFile opened it.
    ~FWriter()
    {
        av_packet_free(&Packet);
        av_frame_free(&Frame);
        avcodec_free_context(&Codec);
        if (Format != nullptr)
        {
            if (bFileOpen)
            {
                avio_closep(&Format->pb);
            }
            avformat_free_context(Format);
        }
    }

    // Opens Path for writing and writes the container header.
    bool StartFile(const FString& Path, FString& OutError)
    {
        // avio_open stores the handle in Format->pb, which the header and every later write go
        // through.
        if (avio_open(&Format->pb, Path.ToUTF8().c_str(), AVIO_FLAG_WRITE) < 0)
        {
            OutError = FString::Printf(TEXT("cannot write '%s'"), *Path);
            return false;
        }
        // Set before the header is written, so a failing header still has its file closed by the
        // destructor.
        bFileOpen = true;
        if (avformat_write_header(Format, nullptr) < 0)
        {
            OutError = TEXT("cannot write the container header");
            return false;
        }
        return true;
    }

    // Sends Input (null to flush) and writes every packet the encoder gives back.
    bool Encode(AVFrame* Input, AVStream* Stream)
    {
        // A null Input switches the encoder to draining: the loop below then runs until
        // AVERROR_EOF.
        if (avcodec_send_frame(Codec, Input) < 0)
        {
            return false;
        }
        for (;;)
        {
            const int Result = avcodec_receive_packet(Codec, Packet);
            // EAGAIN means the encoder needs another frame before it gives a packet; EOF means a
            // flush has drained it. Neither is an error.
            if (Result == AVERROR(EAGAIN) || Result == AVERROR_EOF)
            {
                return true;
            }
            if (Result < 0)
            {
                return false;
            }
            // The encoder stamps packets in its own time base; the muxer may have changed the
            // stream's time base while writing the header. For example, if it picks 1/1000, frame
            // 2 at 1/100 is written as 20.
            av_packet_rescale_ts(Packet, Codec->time_base, Stream->time_base);
            Packet->stream_index = Stream->index;
            if (av_interleaved_write_frame(Format, Packet) < 0)
            {
                return false;
            }
        }
    }
};
} // namespace

bool QvTestVideo::WriteSolidColorVideo(const FString& Path, int32 Width, int32 Height, const TArray<FColor>& FrameColors,
                                       int32 FramesPerSecond, FString& OutError,
                                       const FColor* RightHalf)
{
    const std::string FilePath = Path.ToUTF8();
    FWriter W;
    const AVCodec* Encoder = avcodec_find_encoder(AV_CODEC_ID_FFV1);
    if (Encoder == nullptr)
    {
        OutError = TEXT("no FFV1 encoder");
        return false;
    }
    if (avformat_alloc_output_context2(&W.Format, nullptr, "matroska", FilePath.c_str()) < 0)
    {
        OutError = TEXT("no Matroska muxer");
        return false;
    }
    AVStream* Stream = avformat_new_stream(W.Format, nullptr);
    W.Codec = avcodec_alloc_context3(Encoder);
    W.Frame = av_frame_alloc();
    W.Packet = av_packet_alloc();
    if (Stream == nullptr || W.Codec == nullptr || W.Frame == nullptr || W.Packet == nullptr)
    {
        OutError = TEXT("out of memory");
        return false;
    }
    // 8-bit BGRA (B, G, R, A bytes, as FColor) keeps the colours exact.
    W.Codec->pix_fmt = AV_PIX_FMT_BGRA;
    W.Codec->width = Width;
    W.Codec->height = Height;
    W.Codec->time_base = AVRational{1, FramesPerSecond};
    W.Codec->framerate = AVRational{FramesPerSecond, 1};
    // Containers that want codec setup data in their header need the encoder to put it in
    // extradata, which avcodec_parameters_from_context then copies to the stream.
    if (W.Format->oformat->flags & AVFMT_GLOBALHEADER)
    {
        W.Codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if (avcodec_open2(W.Codec, Encoder, nullptr) < 0 || avcodec_parameters_from_context(Stream->codecpar, W.Codec) < 0)
    {
        OutError = TEXT("cannot open the FFV1 encoder for BGRA");
        return false;
    }
    // Only a request: avformat_write_header in StartFile may choose another time base, which is
    // why Encode rescales every packet.
    Stream->time_base = W.Codec->time_base;
    Stream->avg_frame_rate = W.Codec->framerate;
    // Must come after the stream parameters are filled in, because the header is built from them.
    if (!W.StartFile(Path, OutError))
    {
        return false;
    }
    W.Frame->format = AV_PIX_FMT_BGRA;
    W.Frame->width = Width;
    W.Frame->height = Height;
    // Rows may be padded for alignment, so pixels are addressed through linesize[0] below and not
    // as Width * 4.
    if (av_frame_get_buffer(W.Frame, 0) < 0)
    {
        OutError = TEXT("out of memory");
        return false;
    }
    for (int32 Index = 0; Index < FrameColors.Num(); ++Index)
    {
        // The encoder may still hold a reference to the buffer from the previous frame; this gives
        // the frame a buffer of its own before it is overwritten.
        if (av_frame_make_writable(W.Frame) < 0)
        {
            OutError = TEXT("frame not writable");
            return false;
        }
        const FColor C = FrameColors[Index];
        for (int32 Y = 0; Y < Height; ++Y)
        {
            uint8* Row = W.Frame->data[0] + static_cast<ptrdiff_t>(Y) * W.Frame->linesize[0];
            for (int32 X = 0; X < Width; ++X)
            {
                // With Width 16, columns 8 to 15 take RightHalf; with Width 7, Width / 2 is 3, so
                // columns 3 to 6 take it.
                const FColor& Pixel = RightHalf != nullptr && X >= Width / 2 ? *RightHalf : C;
                Row[4 * X + 0] = Pixel.B;
                Row[4 * X + 1] = Pixel.G;
                Row[4 * X + 2] = Pixel.R;
                Row[4 * X + 3] = Pixel.A;
            }
        }
        // In the codec time base 1/FramesPerSecond, so frame Index starts at Index /
        // FramesPerSecond seconds.
        W.Frame->pts = Index;
        if (!W.Encode(W.Frame, Stream))
        {
            OutError = TEXT("encoding failed");
            return false;
        }
    }
    // The null frame drains the packets the encoder still holds; the trailer is written only after
    // those.
    if (!W.Encode(nullptr, Stream) || av_write_trailer(W.Format) < 0)
    {
        OutError = TEXT("cannot finish the file");
        return false;
    }
    return true;
}

bool QvTestVideo::WriteVideoWithDamagedFrame(const FString& Path, int32 Width, int32 Height, const TArray<FColor>& FrameColors,
                                             int32 FramesPerSecond, int32 DamagedFrame, FString& OutError)
{
    const std::string FilePath = Path.ToUTF8();
    FWriter W;
    if (avformat_alloc_output_context2(&W.Format, nullptr, "nut", FilePath.c_str()) < 0)
    {
        OutError = TEXT("no NUT muxer");
        return false;
    }
    AVStream* Stream = avformat_new_stream(W.Format, nullptr);
    W.Packet = av_packet_alloc();
    if (Stream == nullptr || W.Packet == nullptr)
    {
        OutError = TEXT("out of memory");
        return false;
    }
    // Raw pictures need no encoder: each packet is one picture's B, G, R, A bytes.
    Stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    Stream->codecpar->codec_id = AV_CODEC_ID_RAWVIDEO;
    Stream->codecpar->format = AV_PIX_FMT_BGRA;
    Stream->codecpar->width = Width;
    Stream->codecpar->height = Height;
    // Gives the raw stream the tag that marks its bytes as BGRA.
    Stream->codecpar->codec_tag = avcodec_pix_fmt_to_codec_tag(AV_PIX_FMT_BGRA);
    Stream->time_base = AVRational{1, FramesPerSecond};
    Stream->avg_frame_rate = AVRational{FramesPerSecond, 1};
    if (!W.StartFile(Path, OutError))
    {
        return false;
    }
    // Packet times are built in this base and rescaled, since the header written in StartFile may
    // have changed the stream's time base.
    const AVRational FrameBase{1, FramesPerSecond};
    for (int32 Index = 0; Index < FrameColors.Num(); ++Index)
    {
        // Two pixels make an 8-byte packet where an 8 x 6 picture needs 192 bytes, so that picture
        // cannot be decoded.
        const int32 Pixels = Index == DamagedFrame ? 2 : Width * Height;
        // Makes a fresh payload each frame; av_interleaved_write_frame below takes over the
        // previous packet's data and leaves the packet blank.
        if (av_new_packet(W.Packet, Pixels * 4) < 0)
        {
            OutError = TEXT("out of memory");
            return false;
        }
        const FColor C = FrameColors[Index];
        for (int32 Pixel = 0; Pixel < Pixels; ++Pixel)
        {
            W.Packet->data[4 * Pixel + 0] = C.B;
            W.Packet->data[4 * Pixel + 1] = C.G;
            W.Packet->data[4 * Pixel + 2] = C.R;
            W.Packet->data[4 * Pixel + 3] = C.A;
        }
        // One frame step apart and one step long, in FrameBase units.
        W.Packet->pts = W.Packet->dts = Index;
        W.Packet->duration = 1;
        // Each raw picture stands on its own, so each packet is marked as a key frame.
        W.Packet->flags |= AV_PKT_FLAG_KEY;
        W.Packet->stream_index = Stream->index;
        av_packet_rescale_ts(W.Packet, FrameBase, Stream->time_base);
        if (av_interleaved_write_frame(W.Format, W.Packet) < 0)
        {
            OutError = TEXT("cannot write a frame");
            return false;
        }
    }
    if (av_write_trailer(W.Format) < 0)
    {
        OutError = TEXT("cannot finish the file");
        return false;
    }
    return true;
}

FString QvTestVideo::TempPath(const FString& Suffix)
{
    // The process id keeps concurrent test processes apart, and the atomic counter keeps calls
    // apart within one process, even across threads: for example, ids ending -4242-0 and then
    // -4242-1.
    static std::atomic<int32> Counter{0};
    return FString::FromUTF8(QvTest::ProcessTempDir())
           + FString::Printf(TEXT("qv-media-test-%d-%d%s"), static_cast<int32>(getpid()), Counter.fetch_add(1), *Suffix);
}
