#pragma once

// Writes small lossless test videos: one solid colour per frame, FFV1 in a Matroska file.

#include "CoreMinimal.h"

namespace QvTestVideo
{
// Encodes one Width x Height frame per colour at FramesPerSecond into Path. With RightHalf the
// right half of every frame (columns from Width / 2 on) has that colour instead, so that a picture
// read with its sides swapped shows. False with the reason in OutError when the encoder or the
// container cannot be set up.
bool WriteSolidColorVideo(const FString& Path, int32 Width, int32 Height, const TArray<FColor>& FrameColors, int32 FramesPerSecond,
                          FString& OutError, const FColor* RightHalf = nullptr);

// Writes one Width x Height frame per colour at FramesPerSecond as uncompressed BGRA in a NUT
// file, except that frame DamagedFrame holds only a few bytes: decoding stops with an error there.
bool WriteVideoWithDamagedFrame(const FString& Path, int32 Width, int32 Height, const TArray<FColor>& FrameColors, int32 FramesPerSecond,
                                int32 DamagedFrame, FString& OutError);

// A path for a temporary file of this process in the tests' temporary folder, ending in Suffix.
FString TempPath(const FString& Suffix);
} // namespace QvTestVideo
