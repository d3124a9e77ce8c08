#pragma once

// Async(Execution, Callable[, CompletionCallback]) runs Callable elsewhere and returns a TFuture
// of its result:
//   ThreadPool, LargeThreadPool, TaskGraph  on the worker pool;
//   Thread, ThreadIfForkSafe                on a new thread of its own;
//   TaskGraphMainThread                     on the game thread, at its next pump.
// CompletionCallback runs on the same thread right after the result is set.

#include "Async/Future.h"
#include "Async/TaskGraphInterfaces.h"
#include "Async/WorkerThreadPool.h"
#include "HAL/Platform.h"
#include "Templates/Function.h"

#include <type_traits>
#include <utility>

enum class EAsyncExecution
{
    TaskGraph,
    TaskGraphMainThread,
    Thread,
    ThreadIfForkSafe,
    ThreadPool,
    LargeThreadPool,
};

template <typename CallableType>
auto Async(EAsyncExecution Execution, CallableType&& Callable, TUniqueFunction<void()> CompletionCallback = nullptr)
    -> TFuture<std::invoke_result_t<std::decay_t<CallableType>&>>
{
    using ResultType = std::invoke_result_t<std::decay_t<CallableType>&>;
    TPromise<ResultType> Promise(std::move(CompletionCallback));
    TFuture<ResultType> Future = Promise.GetFuture();

    TUniqueFunction<void()> Work =
        [Function = std::decay_t<CallableType>(std::forward<CallableType>(Callable)),
         Promise = std::move(Promise)]() mutable
    {
        if constexpr (std::is_void_v<ResultType>)
        {
            Function();
            Promise.SetValue();
        }
        else
        {
            Promise.EmplaceValue(Function());
        }
    };

    switch (Execution)
    {
    case EAsyncExecution::Thread:
    case EAsyncExecution::ThreadIfForkSafe:
        FWorkerThreadPool::StartDedicatedThread(std::move(Work), TEXT("AsyncThread"));
        break;
    case EAsyncExecution::TaskGraphMainThread:
        AsyncTask(ENamedThreads::GameThread, std::move(Work));
        break;
    default:
        FWorkerThreadPool::Enqueue(std::move(Work));
        break;
    }
    return Future;
}
