#pragma once

// TPromise / TFuture: a value handed from one thread to another once. A promise destroyed without
// a value breaks its future: waiting then returns, and Get fails with a fatal error rather than
// blocking forever.

#include "HAL/Platform.h"
#include "Misc/AssertionMacros.h"
#include "Misc/Timespan.h"
#include "Templates/Function.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

namespace QvFuture
{
template <typename ResultType>
class TFutureState
{
public:
    using FStorage = std::conditional_t<std::is_void_v<ResultType>, bool, ResultType>;

    explicit TFutureState(TUniqueFunction<void()> InCompletionCallback = nullptr)
        : CompletionCallback(std::move(InCompletionCallback))
    {
    }

    bool IsComplete() const
    {
        std::lock_guard Lock(Mutex);
        return bComplete;
    }

    void Wait() const
    {
        std::unique_lock Lock(Mutex);
        Condition.wait(Lock, [this] { return bComplete; });
    }

    bool WaitFor(const FTimespan& Duration) const
    {
        std::unique_lock Lock(Mutex);
        const auto Ticks = std::chrono::duration<int64, std::ratio<1, ETimespan::TicksPerSecond>>(
            Duration.GetTicks() > 0 ? Duration.GetTicks() : 0);
        return Condition.wait_for(Lock, Ticks, [this] { return bComplete; });
    }

    template <typename... ArgTypes>
    void EmplaceResult(ArgTypes&&... Args)
    {
        {
            std::lock_guard Lock(Mutex);
            checkf(!bComplete, TEXT("A promise's value was set twice"));
            Result.emplace(std::forward<ArgTypes>(Args)...);
            bComplete = true;
            Condition.notify_all();
        }
        if (CompletionCallback)
        {
            CompletionCallback();
        }
    }

    // Called by a promise destroyed without a value.
    void Abandon()
    {
        std::lock_guard Lock(Mutex);
        if (!bComplete)
        {
            bComplete = true;
            Condition.notify_all();
        }
    }

    // The stored result, once complete; fatal when the promise was abandoned.
    FStorage& GetResult()
    {
        Wait();
        checkf(Result.has_value(), TEXT("The promise of this future was destroyed without a value"));
        return *Result;
    }

private:
    mutable std::mutex Mutex;
    mutable std::condition_variable Condition;
    bool bComplete = false;
    std::optional<FStorage> Result;
    TUniqueFunction<void()> CompletionCallback;
};
} // namespace QvFuture

template <typename ResultType>
class TFuture
{
    static_assert(!std::is_reference_v<ResultType>, "TFuture of a reference is not supported");

public:
    TFuture() = default;
    explicit TFuture(std::shared_ptr<QvFuture::TFutureState<ResultType>> InState) : State(std::move(InState)) {}
    TFuture(TFuture&&) noexcept = default;
    TFuture& operator=(TFuture&&) noexcept = default;
    TFuture(const TFuture&) = delete;
    TFuture& operator=(const TFuture&) = delete;

    bool IsValid() const { return State != nullptr; }
    bool IsReady() const { return State && State->IsComplete(); }

    void Wait() const
    {
        check(IsValid());
        State->Wait();
    }

    // Waits at most Duration; returns whether the result is ready.
    bool WaitFor(const FTimespan& Duration) const
    {
        check(IsValid());
        return State->WaitFor(Duration);
    }

    // Waits for the result and returns it (a const reference; nothing for TFuture<void>).
    decltype(auto) Get() const
    {
        check(IsValid());
        if constexpr (std::is_void_v<ResultType>)
        {
            State->GetResult();
        }
        else
        {
            return static_cast<const ResultType&>(State->GetResult());
        }
    }

    // Waits for the result, moves it out and leaves this future invalid.
    ResultType Consume()
    {
        check(IsValid());
        std::shared_ptr<QvFuture::TFutureState<ResultType>> Taken = std::move(State);
        if constexpr (std::is_void_v<ResultType>)
        {
            Taken->GetResult();
        }
        else
        {
            return std::move(Taken->GetResult());
        }
    }

    void Reset() { State.reset(); }

private:
    std::shared_ptr<QvFuture::TFutureState<ResultType>> State;
};

template <typename ResultType>
class TPromise
{
public:
    TPromise() : State(std::make_shared<QvFuture::TFutureState<ResultType>>()) {}
    // CompletionCallback runs on the thread that sets the value, right after it is set.
    explicit TPromise(TUniqueFunction<void()> CompletionCallback)
        : State(std::make_shared<QvFuture::TFutureState<ResultType>>(std::move(CompletionCallback)))
    {
    }
    TPromise(TPromise&&) noexcept = default;
    TPromise& operator=(TPromise&& Other) noexcept
    {
        AbandonState();
        State = std::move(Other.State);
        bFutureRetrieved = Other.bFutureRetrieved;
        return *this;
    }
    TPromise(const TPromise&) = delete;
    TPromise& operator=(const TPromise&) = delete;
    ~TPromise() { AbandonState(); }

    // The future of this promise; may be taken once.
    TFuture<ResultType> GetFuture()
    {
        checkf(State && !bFutureRetrieved, TEXT("A promise's future can be taken only once"));
        bFutureRetrieved = true;
        return TFuture<ResultType>(State);
    }

    template <typename... ArgTypes>
    void EmplaceValue(ArgTypes&&... Args)
    {
        check(State);
        State->EmplaceResult(std::forward<ArgTypes>(Args)...);
    }

    template <typename ValueType = ResultType>
        requires(!std::is_void_v<ValueType>)
    void SetValue(ValueType&& Value)
    {
        EmplaceValue(std::forward<ValueType>(Value));
    }

    template <typename ValueType = ResultType>
        requires std::is_void_v<ValueType>
    void SetValue()
    {
        EmplaceValue(true);
    }

private:
    void AbandonState()
    {
        if (State)
        {
            State->Abandon();
        }
    }

    std::shared_ptr<QvFuture::TFutureState<ResultType>> State;
    bool bFutureRetrieved = false;
};
