#include "HAL/PlatformHandle.h"
#include "HAL/PlatformProcess.h"

#include "Containers/Array.h"
#include "Containers/UnrealString.h"

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

FPlatformHandle::~FPlatformHandle() = default;

namespace
{
int32 PipeDescriptor(void* Pipe)
{
    return Pipe ? static_cast<FPlatformHandle*>(Pipe)->GetDescriptor() : -1;
}

// True when a read on Descriptor returns at once (data, end of file or an error).
bool IsReadable(int32 Descriptor)
{
    pollfd Poll{Descriptor, POLLIN, 0};
    int Result;
    do
    {
        Result = ::poll(&Poll, 1, 0);
    } while (Result < 0 && errno == EINTR);
    return Result > 0 && (Poll.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}
} // namespace

bool FPlatformProcess::ReadPipeToArray(void* ReadPipe, TArray<uint8>& Output)
{
    Output.Reset();
    const int32 Descriptor = PipeDescriptor(ReadPipe);
    if (Descriptor < 0)
    {
        return false;
    }
    // A descriptor in non-blocking mode is read until it has nothing more; any other is asked first.
    const bool bNonBlocking = (::fcntl(Descriptor, F_GETFL) & O_NONBLOCK) != 0;
    uint8 Chunk[16384];
    while (Output.Num() < MaxPipeReadBytes && (bNonBlocking || IsReadable(Descriptor)))
    {
        const size_t Wanted = std::min<size_t>(sizeof(Chunk), static_cast<size_t>(MaxPipeReadBytes - Output.Num()));
        const ssize_t Got = ::read(Descriptor, Chunk, Wanted);
        if (Got < 0 && errno == EINTR)
        {
            continue;
        }
        // End of file, or the far side of a pseudo terminal gone (EIO): nothing more to read now.
        if (Got <= 0)
        {
            break;
        }
        Output.Append(Chunk, static_cast<int32>(Got));
    }
    return Output.Num() > 0;
}

FString FPlatformProcess::ReadPipe(void* ReadPipe)
{
    TArray<uint8> Bytes;
    if (!ReadPipeToArray(ReadPipe, Bytes))
    {
        return FString();
    }
    return FString::FromUTF8(std::string_view(reinterpret_cast<const char*>(Bytes.GetData()), Bytes.Num()));
}
