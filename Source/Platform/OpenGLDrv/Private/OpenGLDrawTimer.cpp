/*
 * Times one material draw from construction to Log, as chosen once per process by
 * QV_GL_PASS_TIMES. The constructor stamps the wall and CPU clocks, and Log stamps them again and
 * prints the differences in milliseconds. In Passes mode both wait for the GPU first.
 */
#include "OpenGLDrawTimer.h"

#include "HAL/PlatformTime.h"

#include <cstdlib>
#include <cstring>

DEFINE_LOG_CATEGORY_STATIC(LogOpenGLDrawTimer, Log, All)

FOpenGLDrawTimer::FOpenGLDrawTimer(const FOpenGLFunctions& InGL) : GL(InGL)
{
    if (Mode() == EMode::Off)
    {
        return;
    }
    // Waiting here too means that work queued before this draw is not counted in it.
    if (Mode() == EMode::Passes)
    {
        GL.Finish();
    }
    Start = FPlatformTime::Seconds();
    StartCPU = CPUSeconds();
}

void FOpenGLDrawTimer::Log(GLuint Program, const FTextureImage& Target, bool bPair, int32 DrawnX, int32 DrawnY) const
{
    if (Mode() == EMode::Off)
    {
        return;
    }
    if (Mode() == EMode::Passes)
    {
        GL.Finish();
    }
    // Seconds become milliseconds: a start of 2.0 s and an end of 2.0035 s log 3.500 ms.
    const double Wall = (FPlatformTime::Seconds() - Start) * 1000.0;
    const double CPU = (CPUSeconds() - StartCPU) * 1000.0;
    const bool bPasses = Mode() == EMode::Passes;
    UE_LOG(LogOpenGLDrawTimer, Display, TEXT("GL %s: program %u, %dx%d target%s, %dx%d drawn: %.3f ms, %.3f ms CPU%s"),
           bPasses ? TEXT("pass") : TEXT("draw call"), Program, Target.SizeX, Target.SizeY, bPair ? TEXT(" and its pair's") : TEXT(""),
           DrawnX, DrawnY, Wall, CPU, bPasses ? TEXT("") : TEXT(" of the calling thread"));
}

FOpenGLDrawTimer::EMode FOpenGLDrawTimer::Mode()
{
    static const EMode Read = [] {
        const char* Value = std::getenv("QV_GL_PASS_TIMES");
        // Any set value other than "submit" picks Passes, not only "1". The result is read once
        // and kept for the life of the process.
        return Value == nullptr ? EMode::Off : (std::strcmp(Value, "submit") == 0 ? EMode::Submit : EMode::Passes);
    }();
    return Read;
}

double FOpenGLDrawTimer::CPUSeconds()
{
    // The calling thread's time for "submit", the whole process's (the rasterizer's threads) else.
    timespec Now{};
    clock_gettime(Mode() == EMode::Submit ? CLOCK_THREAD_CPUTIME_ID : CLOCK_PROCESS_CPUTIME_ID, &Now);
    return static_cast<double>(Now.tv_sec) + static_cast<double>(Now.tv_nsec) * 1.0e-9;
}
