/*
 * Implements a GET-only request on top of the transfer runner. ProcessRequest checks the settings
 * on the caller's thread, copies them into an FHttpTransfer and hands that to the runner. The
 * finished transfer comes back through its OnFinished, which posts Complete to the game thread;
 * Complete builds the response and executes the delegate. A refusal goes through the same Complete
 * path with a Failed transfer, so the delegate still runs at the next game-thread pump. TransferId
 * ties CancelRequest to the transfer that was started.
 */
#include "CurlHttpRequest.h"

#include "Async/TaskGraphInterfaces.h"
#include "CurlHttpResponse.h"
#include "HttpLog.h"
#include "HttpTransfer.h"
#include "HttpTransferRunner.h"

#include <atomic>

namespace
{
// Ids start at 1 and fetch_add hands each caller a distinct value from any thread, so the
// request's default TransferId of 0 is never issued.
std::atomic<uint64> GNextTransferId{1};

bool HasWebScheme(const FString& URL)
{
    return URL.StartsWith(TEXT("http://"), ESearchCase::IgnoreCase) || URL.StartsWith(TEXT("https://"), ESearchCase::IgnoreCase);
}
} // namespace

// Any value outside the listed enumerators falls through the switch to "Unknown".
const TCHAR* LexToString(EHttpRequestStatus Status)
{
    switch (Status)
    {
    case EHttpRequestStatus::NotStarted:
        return TEXT("NotStarted");
    case EHttpRequestStatus::Processing:
        return TEXT("Processing");
    case EHttpRequestStatus::Failed:
        return TEXT("Failed");
    case EHttpRequestStatus::Failed_ConnectionError:
        return TEXT("Failed_ConnectionError");
    case EHttpRequestStatus::Succeeded:
        return TEXT("Succeeded");
    }
    return TEXT("Unknown");
}

FCurlHttpRequest::FCurlHttpRequest(TWeakPtr<IHttpTransferRunner> InThread, const FLimits& InLimits)
    : Thread(MoveTemp(InThread)), Limits(InLimits)
{
}

// Returns the first entry whose name matches without case. SetHeader keeps one entry per name, so
// at most one entry can match.
FString FCurlHttpRequest::GetHeader(const FString& Name) const
{
    for (const TPair<FString, FString>& Header : Headers)
    {
        if (Header.Key.Equals(Name, ESearchCase::IgnoreCase))
        {
            return Header.Value;
        }
    }
    return FString();
}

// Lines keep the order in which names were first set, and this list is what ProcessRequest copies
// into the transfer.
TArray<FString> FCurlHttpRequest::GetAllHeaders() const
{
    TArray<FString> Lines;
    for (const TPair<FString, FString>& Header : Headers)
    {
        Lines.Add(Header.Key + TEXT(": ") + Header.Value);
    }
    return Lines;
}

// A name already present in any case only gets its value replaced, keeping its first spelling and
// position: SetHeader("accept", "a") and then SetHeader("Accept", "b") leaves the single line
// "accept: b".
void FCurlHttpRequest::SetHeader(const FString& Name, const FString& Value)
{
    for (TPair<FString, FString>& Header : Headers)
    {
        if (Header.Key.Equals(Name, ESearchCase::IgnoreCase))
        {
            Header.Value = Value;
            return;
        }
    }
    Headers.Add(TPair<FString, FString>(Name, Value));
}

// Checks run in order and stop at the first refusal; only a request that passes all of them
// reaches the runner.
bool FCurlHttpRequest::ProcessRequest()
{
    // A second call while in flight returns false without queuing another completion.
    if (Status == EHttpRequestStatus::Processing)
    {
        UE_LOG(LogHttp, Warning, TEXT("HTTP: %s is already in flight"), *URL);
        return false;
    }
    // SetVerb stores the verb upper-cased, so "get" passes this check.
    if (Verb != TEXT("GET"))
    {
        return Refuse(FString::Printf(TEXT("the verb '%s' is not supported (GET only)"), *Verb));
    }
    if (!HasWebScheme(URL))
    {
        return Refuse(TEXT("only http:// and https:// URLs are fetched"));
    }
    // A CR or LF in a name or value would split one header line into several, so such a request is
    // refused before anything is copied.
    for (const TPair<FString, FString>& Header : Headers)
    {
        if (Header.Key.Contains(TEXT("\n")) || Header.Key.Contains(TEXT("\r")) || Header.Value.Contains(TEXT("\n")) ||
            Header.Value.Contains(TEXT("\r")))
        {
            return Refuse(TEXT("a header holds a line break"));
        }
    }
    // The pin fails when the module never created a runner or has already shut it down.
    TSharedPtr<IHttpTransferRunner> Runner = Thread.Pin();
    if (!Runner.IsValid())
    {
        return Refuse(TEXT("the HTTP module's transfer thread is not running"));
    }

    TUniquePtr<FHttpTransfer> Transfer = MakeUnique<FHttpTransfer>();
    // Each call takes a fresh id, and the request stores it so that CancelRequest can name this
    // transfer.
    TransferId = GNextTransferId.fetch_add(1);
    Transfer->Id = TransferId;
    Transfer->URL = URL;
    Transfer->Headers = GetAllHeaders();
    // A time-out of 0 or less takes the module's default; with the module's default settings, 0
    // becomes 30 seconds.
    Transfer->TimeoutSeconds = Timeout > 0.0f ? Timeout : Limits.DefaultTimeout;
    Transfer->MaxRedirects = Limits.MaxRedirects;
    Transfer->MaxBodySize = Limits.MaxBodySize;
    // The transfer keeps this request alive until its completion has run on the game thread.
    Transfer->OnFinished = [Self = AsShared()](TUniquePtr<FHttpTransfer> Finished) mutable
    {
        AsyncTask(ENamedThreads::GameThread,
                  [Self, Done = MoveTemp(Finished)]() mutable { Self->Complete(MoveTemp(Done)); });
    };
    // Status is set and the previous Response dropped before the hand-off, so a reused request
    // shows no stale response while in flight.
    Status = EHttpRequestStatus::Processing;
    Response.Reset();
    // When Start fails the runner drops the transfer, and its OnFinished never runs, so the
    // failure is reported through Refuse instead.
    if (!Runner->Start(MoveTemp(Transfer)))
    {
        Status = EHttpRequestStatus::NotStarted;
        return Refuse(TEXT("the HTTP module's transfer thread is not running"));
    }
    return true;
}

// Only acts while Processing. The runner ends the transfer, and the failed completion arrives
// through its OnFinished as usual.
void FCurlHttpRequest::CancelRequest()
{
    if (Status != EHttpRequestStatus::Processing)
    {
        return;
    }
    if (TSharedPtr<IHttpTransferRunner> Runner = Thread.Pin())
    {
        Runner->Cancel(TransferId);
    }
}

// Marks the request Processing and posts a Failed transfer with no FailureReason, so Complete adds
// no second log line. It returns false so that callers can return its result directly.
bool FCurlHttpRequest::Refuse(const FString& Reason)
{
    UE_LOG(LogHttp, Warning, TEXT("HTTP: GET %s not started: %s"), *URL, *Reason);
    Status = EHttpRequestStatus::Processing;
    TUniquePtr<FHttpTransfer> Transfer = MakeUnique<FHttpTransfer>();
    Transfer->Status = EHttpRequestStatus::Failed;
    AsyncTask(ENamedThreads::GameThread,
              [Self = AsShared(), Done = MoveTemp(Transfer)]() mutable { Self->Complete(MoveTemp(Done)); });
    return false;
}

// Runs on the game thread and takes the transfer's final Status.
void FCurlHttpRequest::Complete(TUniquePtr<FHttpTransfer> Transfer)
{
    Status = Transfer->Status;
    const bool bSucceeded = Status == EHttpRequestStatus::Succeeded;
    if (bSucceeded)
    {
        // On success the response takes over the received headers and body by move, without
        // copying them.
        Response = MakeShared<FCurlHttpResponse>(Transfer->EffectiveURL, Transfer->ResponseCode,
                                                 MoveTemp(Transfer->ResponseHeaders), MoveTemp(Transfer->Body));
    }
    else
    {
        Response.Reset();
        if (!Transfer->FailureReason.IsEmpty())
        {
            UE_LOG(LogHttp, Warning, TEXT("HTTP: GET %s failed: %s"), *URL, *Transfer->FailureReason);
        }
    }
    // The delegate gets true for any response that arrived whole, including codes such as 404, and
    // false with a null response otherwise.
    FHttpRequestPtr Self = AsShared();
    CompleteDelegate.ExecuteIfBound(Self, Response, bSucceeded);
}
