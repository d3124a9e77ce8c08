#pragma once

// The replay's input, read in pieces as they are fed: a file, or a pipe (a named pipe, a socket,
// the standard input a shell pipes in) read until its writer ends it. Nothing but the piece being
// fed is held, whatever the input's size. A device (/dev/zero, a terminal) or a folder is refused
// when opened: a device may never end, and the host could then neither finish nor say so.

#include "CoreMinimal.h"

class FHostReplayFile
{
public:
    /** The bytes of a piece: a whole piece is read before it is fed, short only at the end. */
    static constexpr int32 PieceBytes = 64 * 1024;

    FHostReplayFile() = default;
    FHostReplayFile(const FHostReplayFile&) = delete;
    FHostReplayFile& operator=(const FHostReplayFile&) = delete;
    ~FHostReplayFile();

    /** Opens Path (a pipe's, once a writer opens it too); false with OutError saying why not. */
    bool Open(const FString& InPath, FString& OutError);
    /**
     * Reads the next piece into Piece, empty once the input ended; false with OutError when the
     * input cannot be read.
     */
    bool ReadPiece(TArray<uint8>& Piece, FString& OutError);
    /** The bytes read so far. */
    int64 GetBytesRead() const { return BytesRead; }

private:
    FString Path;
    int Descriptor = -1;
    int64 BytesRead = 0;
};
