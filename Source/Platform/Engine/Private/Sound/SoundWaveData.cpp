#include "Sound/SoundWaveData.h"

#include <SDL.h>
#include <cstring>

// Reads a WAV file through SDL and converts it to interleaved float samples at the engine's
// SampleRate and NumChannels, returning shared read-only data, or null with OutError set. SDL
// converts in place and may grow the data, so the raw bytes are copied into a zeroed buffer of
// Length times len_mult and the SDL buffer is freed. The converted size comes from len_cvt, or
// from the raw length when no conversion is needed, and is cut down to whole floats. A file that
// yields no frame is rejected.
TSharedPtr<const FSoundWaveData> FSoundWaveData::LoadWav(const FString& FilePath, FString& OutError)
{
    SDL_AudioSpec Format;
    Uint8* Buffer = nullptr;
    Uint32 Length = 0;
    if (SDL_LoadWAV(FilePath.ToUTF8().c_str(), &Format, &Buffer, &Length) == nullptr)
    {
        OutError = FString::Printf(TEXT("cannot read the WAV file %s: %s"), *FilePath, *FString::FromUTF8(SDL_GetError()));
        return nullptr;
    }
    SDL_AudioCVT Convert;
    if (SDL_BuildAudioCVT(&Convert, Format.format, Format.channels, Format.freq, AUDIO_F32SYS, NumChannels, SampleRate) < 0)
    {
        OutError = FString::Printf(TEXT("cannot convert %s: %s"), *FilePath, *FString::FromUTF8(SDL_GetError()));
        SDL_FreeWAV(Buffer);
        return nullptr;
    }
    TArray<uint8> Work;
    Work.SetNumZeroed(static_cast<int32>(Length) * FMath::Max(Convert.len_mult, 1));
    std::memcpy(Work.GetData(), Buffer, Length);
    SDL_FreeWAV(Buffer);
    Convert.buf = Work.GetData();
    Convert.len = static_cast<int>(Length);
    if (Convert.needed != 0 && SDL_ConvertAudio(&Convert) != 0)
    {
        OutError = FString::Printf(TEXT("cannot convert %s: %s"), *FilePath, *FString::FromUTF8(SDL_GetError()));
        return nullptr;
    }
    const int32 Bytes = Convert.needed != 0 ? Convert.len_cvt : static_cast<int32>(Length);
    TSharedRef<FSoundWaveData> Data = MakeShared<FSoundWaveData>();
    Data->Samples.SetNumUninitialized(Bytes / static_cast<int32>(sizeof(float)));
    std::memcpy(Data->Samples.GetData(), Work.GetData(), Data->Samples.Num() * sizeof(float));
    if (Data->NumFrames() == 0)
    {
        OutError = FString::Printf(TEXT("the WAV file %s holds no samples"), *FilePath);
        return nullptr;
    }
    return Data;
}
