#pragma once

// The rendering thread and render commands.
//
// Render commands run in the order they were queued. While a rendering thread runs
// (StartRenderingThread), ENQUEUE_RENDER_COMMAND queues the command for it; a command queued on
// the rendering thread itself, or while rendering is not threaded, runs at once on the calling
// thread. FlushRenderingCommands returns when every command queued before it has run.
//
//   ENQUEUE_RENDER_COMMAND(MyCommand)([Captured](FRHICommandListImmediate& RHICmdList) { ... });

#include "CoreMinimal.h"
#include "RHICommandList.h"
#include "Templates/Function.h"

#include <atomic>

// True while a rendering thread runs.
extern RENDERCORE_API std::atomic<bool> GIsThreadedRendering;

// Starts the rendering thread (nothing when one runs). Called on the game thread.
RENDERCORE_API void StartRenderingThread();
// Runs what is queued, then ends the rendering thread (nothing when none runs).
RENDERCORE_API void StopRenderingThread();

// On the rendering thread while one runs; otherwise on the game thread.
RENDERCORE_API bool IsInRenderingThread();

// Waits until every render command queued so far has run. Must not be called on the rendering
// thread (it would wait on itself); there it only logs an error.
RENDERCORE_API void FlushRenderingCommands();

// Queues (or runs, see above) Command. Name is the command's name for the log.
RENDERCORE_API void EnqueueUniqueRenderCommand(const TCHAR* Name, TUniqueFunction<void(FRHICommandListImmediate&)> Command);

// The names of the last render commands queued or run (newest last, at most 64), for tests and
// diagnostics.
RENDERCORE_API TArray<FString> GetRecentRenderCommandNames();

// What ENQUEUE_RENDER_COMMAND expands to: a named enqueuer called with the command's lambda.
struct FRenderCommandEnqueuer
{
    const TCHAR* Name;

    template <typename LambdaType>
    void operator()(LambdaType&& Lambda) const
    {
        EnqueueUniqueRenderCommand(Name, TUniqueFunction<void(FRHICommandListImmediate&)>(Forward<LambdaType>(Lambda)));
    }
};

#define ENQUEUE_RENDER_COMMAND(Type) FRenderCommandEnqueuer{TEXT(#Type)}
