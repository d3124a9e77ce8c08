#pragma once

// IMediaVideoDecoderBackend: the decoding work behind FMediaVideoDecoder. The FFmpeg backend lives
// in a library of its own (libMediaAssetsFFmpeg), loaded when the first video is opened, so that a
// process that never plays a video never maps FFmpeg and the libraries it pulls in.

#include "MediaVideoDecoder.h"

class IMediaVideoDecoderBackend
{
public:
    virtual ~IMediaVideoDecoderBackend() = default;
    // As FMediaVideoDecoder's functions of the same names; called only while open, except Open.
    virtual bool Open(const FString& FilePath, FString& OutError) = 0;
    virtual EMediaDecodeResult DecodeNextFrame(FMediaVideoFrame& OutFrame, FString& OutError) = 0;
    virtual bool Rewind() = 0;
    virtual int32 GetWidth() const = 0;
    virtual int32 GetHeight() const = 0;
    virtual double GetFrameRate() const = 0;
};

// The backend library's one exported function: a new backend, owned by the caller.
using FCreateMediaVideoDecoderBackend = IMediaVideoDecoderBackend* (*)();
#define QV_MEDIA_DECODER_FACTORY_SYMBOL "QvCreateMediaVideoDecoderBackend"
