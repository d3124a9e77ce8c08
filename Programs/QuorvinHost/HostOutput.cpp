/*
 * Writes the host's lines to standard output or error, flushing each so they keep their order.
 */
#include "HostOutput.h"

#include <cstdio>

void HostSay(const FString& Line)
{
    std::printf("%s\n", Line.ToUTF8().c_str());
    std::fflush(stdout);
}

void HostSayError(const FString& Line)
{
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", Line.ToUTF8().c_str());
    std::fflush(stderr);
}
