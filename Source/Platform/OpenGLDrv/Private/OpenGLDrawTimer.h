#pragma once

// Timing of material draws for measurements, chosen by QV_GL_PASS_TIMES: "1" waits for the GPU
// around each draw and logs its time and the process's CPU time in it (a software rasterizer's
// threads), to find costly shaders; "submit" waits for nothing and logs what each draw call costs
// the thread that makes it: its wall time (a draw reading a target that is still being drawn waits
// there) and that thread's CPU time. Unset, it does nothing.

#include "CoreMinimal.h"
#include "OpenGLFunctions.h"
#include "TextureImage.h"

#include <ctime>

class FOpenGLDrawTimer
{
public:
    // Starts timing a draw (after waiting for the GPU with "1").
    explicit FOpenGLDrawTimer(const FOpenGLFunctions& InGL);
    // Logs the draw of Program into Target (and its pair's target with bPair) over DrawnX x DrawnY.
    void Log(GLuint Program, const FTextureImage& Target, bool bPair, int32 DrawnX, int32 DrawnY) const;

private:
    enum class EMode : uint8
    {
        Off,
        Passes,
        Submit
    };
    static EMode Mode();
    static double CPUSeconds();

    const FOpenGLFunctions& GL;
    double Start = 0.0;
    double StartCPU = 0.0;
};
