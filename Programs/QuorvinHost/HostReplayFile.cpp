#include "HostReplayFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
FString DescribeErrno(int Error)
{
    return FString(UTF8_TO_TCHAR(std::strerror(Error)));
}

/** Why a file of this kind is not replayed; empty for a file or a pipe. */
FString RefusalOf(mode_t Mode)
{
    if (S_ISREG(Mode) || S_ISFIFO(Mode) || S_ISSOCK(Mode))
    {
        return FString();
    }
    const TCHAR* const Kind = S_ISDIR(Mode) ? TEXT("a folder") : TEXT("a device");
    return FString::Printf(TEXT("it is %s; a replay reads a file, or a pipe until it ends"), Kind);
}
} // namespace

FHostReplayFile::~FHostReplayFile()
{
    if (Descriptor >= 0)
    {
        close(Descriptor);
    }
}

bool FHostReplayFile::Open(const FString& InPath, FString& OutError)
{
    Path = InPath;
    const std::string NativePath = Path.ToUTF8();
    // Asked before opening: opening a device (a tape, a terminal) may act on it.
    struct stat Status = {};
    if (stat(NativePath.c_str(), &Status) != 0)
    {
        OutError = FString::Printf(TEXT("could not read %s: %s"), *Path, *DescribeErrno(errno));
        return false;
    }
    FString Refusal = RefusalOf(Status.st_mode);
    if (Refusal.IsEmpty())
    {
        do
        {
            Descriptor = open(NativePath.c_str(), O_RDONLY | O_CLOEXEC);
        } while (Descriptor < 0 && errno == EINTR);
        if (Descriptor < 0)
        {
            OutError = FString::Printf(TEXT("could not read %s: %s"), *Path, *DescribeErrno(errno));
            return false;
        }
        // What was opened is what is read: the path may name something else by now.
        Refusal = fstat(Descriptor, &Status) == 0 ? RefusalOf(Status.st_mode) : DescribeErrno(errno);
    }
    if (!Refusal.IsEmpty())
    {
        OutError = FString::Printf(TEXT("could not read %s: %s"), *Path, *Refusal);
        return false;
    }
    return true;
}

bool FHostReplayFile::ReadPiece(TArray<uint8>& Piece, FString& OutError)
{
    Piece.SetNumUninitialized(PieceBytes);
    int32 Filled = 0;
    // A pipe hands over what its writer wrote so far: reads go on until the piece is whole or the
    // input ends, so that pieces break at the same places whatever the input.
    while (Filled < PieceBytes)
    {
        const ssize_t Read = read(Descriptor, Piece.GetData() + Filled, static_cast<size_t>(PieceBytes - Filled));
        if (Read < 0 && errno == EINTR)
        {
            continue;
        }
        if (Read < 0)
        {
            Piece.Reset();
            OutError = FString::Printf(TEXT("could not read %s after %lld bytes: %s"), *Path,
                                       static_cast<long long>(BytesRead + Filled), *DescribeErrno(errno));
            return false;
        }
        if (Read == 0)
        {
            break;
        }
        Filled += static_cast<int32>(Read);
    }
    BytesRead += Filled;
    Piece.SetNum(Filled, false);
    return true;
}
