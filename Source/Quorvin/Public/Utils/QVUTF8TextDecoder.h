#pragma once

#include "Containers/Utf8Decoder.h"
#include "CoreMinimal.h"

/**
 * Decodes UTF-8 that comes in pieces (the reads of a pipe, the slices of an output) into text. A
 * character whose bytes are split between two pieces is decoded once its last byte came, however
 * many pieces lie in between; bytes that are not UTF-8 become U+FFFD, as soon as a byte shows they
 * are not. Runs of ASCII, a program's usual output, are widened eight bytes at a time.
 */
class QUORVIN_API FQVUTF8TextDecoder
{
public:
    /** Appends the text of Bytes to OutText, keeping an incomplete last character for the next piece. */
    void Decode(const uint8* Bytes, int32 Count, FString& OutText);
    /**
     * The end of the input: appends the kept incomplete character (as U+FFFD) to OutText and forgets
     * it; false when nothing was kept.
     */
    bool Finish(FString& OutText);
    /** Whether an incomplete character waits for its last bytes. */
    bool IsHolding() const { return Decoder.IsWaiting(); }

private:
    FUtf8Decoder Decoder;
};
