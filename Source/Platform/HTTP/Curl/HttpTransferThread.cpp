/*
 * Runs HTTP GET transfers on one worker thread through a libcurl multi handle. Other threads hand
 * transfers in with Start and ask for cancellation with Cancel; both only append to lists under
 * QueueLock and wake the multi handle's poll. The thread's Run loop moves those lists out, begins
 * or cancels transfers, lets libcurl progress, then completes finished ones. Each transfer's
 * OnFinished callback runs on the worker thread and receives ownership of the transfer. Stop ends
 * the loop; transfers still active or queued then are dropped without their callbacks.
 */
#include "HttpTransferThread.h"

#include "HAL/RunnableThread.h"
#include "Misc/ScopeLock.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <string>

// One transfer in progress: the transfer itself, its easy handle and the buffers libcurl points
// into (header list, URL text, error text). These must live as long as the handle does.
struct FHttpTransferThread::FActive
{
    TUniquePtr<FHttpTransfer> Transfer;
    CURL* Easy = nullptr;
    curl_slist* HeaderList = nullptr;
    std::string Url;
    char ErrorBuffer[CURL_ERROR_SIZE] = {};

    ~FActive()
    {
        // The header list is freed only here, after the easy handle has been cleaned up in Finish
        // or EndAll, because libcurl uses the list without copying it.
        curl_slist_free_all(HeaderList);
    }
};

namespace
{
CURLM* AsMulti(void* Multi)
{
    return static_cast<CURLM*>(Multi);
}

// Body callback. It refuses a chunk that would pass MaxBodySize: with a 1000-byte limit, 900 bytes
// held and a 200-byte chunk, 1100 > 1000. The flag is set so that Finish reports the limit rather
// than libcurl's write error.
size_t WriteBody(char* Data, size_t Size, size_t Count, void* User)
{
    auto* Active = static_cast<FHttpTransfer*>(User);
    const size_t Bytes = Size * Count;
    if (static_cast<int64>(Active->Body.Num()) + static_cast<int64>(Bytes) > Active->MaxBodySize)
    {
        Active->bBodyTooLarge = true;
        // Anything other than Bytes makes libcurl end the transfer with a write error.
        return 0;
    }
    Active->Body.Append(reinterpret_cast<const uint8*>(Data), static_cast<int32>(Bytes));
    return Bytes;
}

// Header callback, given one line at a time. The trailing CR/LF is stripped, and the blank line
// that ends a header block is skipped.
size_t WriteHeader(char* Data, size_t Size, size_t Count, void* User)
{
    auto* Transfer = static_cast<FHttpTransfer*>(User);
    const size_t Bytes = Size * Count;
    std::string Line(Data, Bytes);
    while (!Line.empty() && (Line.back() == '\n' || Line.back() == '\r'))
    {
        Line.pop_back();
    }
    if (Line.rfind("HTTP/", 0) == 0)
    {
        // A new response begins (after a redirect or an interim response): its headers only.
        Transfer->ResponseHeaders.Reset();
    }
    else if (!Line.empty())
    {
        Transfer->ResponseHeaders.Add(FString::FromUTF8(Line));
    }
    return Bytes;
}

} // namespace

// Multi may stay null here. Launch reports that case instead of the constructor.
FHttpTransferThread::FHttpTransferThread()
{
    // libcurl counts its initialisations; the last cleanup ends it.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    Multi = curl_multi_init();
}

FHttpTransferThread::~FHttpTransferThread()
{
    // The thread is stopped and joined before any handle is torn down. EndAll here covers a runner
    // whose thread never ran, and does nothing after Run's own EndAll.
    Shutdown();
    EndAll();
    if (Multi != nullptr)
    {
        curl_multi_cleanup(AsMulti(Multi));
    }
    curl_global_cleanup();
}

bool FHttpTransferThread::Launch(FString& OutError)
{
    if (Multi == nullptr)
    {
        OutError = TEXT("libcurl could not make a multi handle");
        return false;
    }
    Thread = FRunnableThread::Create(this, TEXT("HttpTransfers"));
    if (Thread == nullptr)
    {
        OutError = TEXT("the transfer thread could not be started");
        return false;
    }
    // Set only once the thread exists, so Start refuses transfers until now.
    bRunning.store(true);
    return true;
}

void FHttpTransferThread::Shutdown()
{
    bRunning.store(false);
    if (Thread != nullptr)
    {
        Thread->Kill(true);
        delete Thread;
        Thread = nullptr;
    }
}

bool FHttpTransferThread::Start(TUniquePtr<FHttpTransfer> Transfer)
{
    {
        FScopeLock Lock(&QueueLock);
        if (!bRunning.load() || bStopping.load())
        {
            return false;
        }
        Queued.Add(MoveTemp(Transfer));
    }
    // Wakes curl_multi_poll so the transfer begins now rather than after the poll's one-second
    // timeout.
    curl_multi_wakeup(AsMulti(Multi));
    return true;
}

void FHttpTransferThread::Cancel(uint64 TransferId)
{
    {
        FScopeLock Lock(&QueueLock);
        // An id that matches no active transfer when the worker thread reaches it is dropped.
        CancelIds.Add(TransferId);
    }
    curl_multi_wakeup(AsMulti(Multi));
}

void FHttpTransferThread::Stop()
{
    bStopping.store(true);
    curl_multi_wakeup(AsMulti(Multi));
}

uint32 FHttpTransferThread::Run()
{
    while (!bStopping.load())
    {
        TakeQueued();
        int Running = 0;
        curl_multi_perform(AsMulti(Multi), &Running);
        FinishDone();
        // Sleeps until socket activity, a wakeup from Start, Cancel or Stop, or one second has
        // passed.
        curl_multi_poll(AsMulti(Multi), nullptr, 0, 1000, nullptr);
    }
    // Active transfers are torn down without their callbacks being called.
    EndAll();
    return 0;
}

void FHttpTransferThread::TakeQueued()
{
    TArray<TUniquePtr<FHttpTransfer>> Starting;
    TArray<uint64> Cancelling;
    {
        // Both lists are taken out under the lock, so Begin, Finish and the callbacks they run do
        // not hold QueueLock.
        FScopeLock Lock(&QueueLock);
        Starting = MoveTemp(Queued);
        Queued.Reset();
        Cancelling = MoveTemp(CancelIds);
        CancelIds.Reset();
    }
    // New transfers are begun before cancellations are applied. A transfer queued and cancelled in
    // the same cycle is therefore begun and then finished as cancelled.
    for (TUniquePtr<FHttpTransfer>& Transfer : Starting)
    {
        Begin(MoveTemp(Transfer));
    }
    for (const uint64 Id : Cancelling)
    {
        for (int32 Index = 0; Index < Active.Num(); ++Index)
        {
            if (Active[Index]->Transfer->Id == Id)
            {
                Active[Index]->Transfer->FailureReason = TEXT("cancelled");
                Finish(Active[Index].Get(), CURLE_ABORTED_BY_CALLBACK);
                break;
            }
        }
    }
}

void FHttpTransferThread::Begin(TUniquePtr<FHttpTransfer> Transfer)
{
    TUniquePtr<FActive> Entry = MakeUnique<FActive>();
    // Converted before Transfer is moved into the entry.
    Entry->Url = Transfer->URL.ToUTF8();
    Entry->Transfer = MoveTemp(Transfer);
    FHttpTransfer* Data = Entry->Transfer.Get();
    CURL* Easy = curl_easy_init();
    if (Easy == nullptr)
    {
        // No entry joins Active here. The callback gets the failed transfer at once.
        Data->Status = EHttpRequestStatus::Failed;
        Data->FailureReason = TEXT("libcurl could not make a transfer handle");
        TUniqueFunction<void(TUniquePtr<FHttpTransfer>)> Done = MoveTemp(Data->OnFinished);
        Done(MoveTemp(Entry->Transfer));
        return;
    }
    Entry->Easy = Easy;
    for (const FString& Header : Data->Headers)
    {
        Entry->HeaderList = curl_slist_append(Entry->HeaderList, Header.ToUTF8().c_str());
    }
    // The timeout is in milliseconds. For example, 30 seconds gives 30000 for the whole transfer
    // and a connect timeout capped at 10000, while 2.5 seconds gives 2500 for both.
    const long TimeoutMs = static_cast<long>(Data->TimeoutSeconds * 1000.0f);
    curl_easy_setopt(Easy, CURLOPT_URL, Entry->Url.c_str());
    curl_easy_setopt(Easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(Easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(Easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(Easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(Easy, CURLOPT_MAXREDIRS, static_cast<long>(Data->MaxRedirects));
    curl_easy_setopt(Easy, CURLOPT_TIMEOUT_MS, TimeoutMs);
    curl_easy_setopt(Easy, CURLOPT_CONNECTTIMEOUT_MS, std::min(TimeoutMs, 10000L));
    curl_easy_setopt(Easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(Easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // libcurl must not use signals for timeouts in a multithreaded process.
    curl_easy_setopt(Easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(Easy, CURLOPT_USERAGENT, "Quorvin");
    curl_easy_setopt(Easy, CURLOPT_HTTPHEADER, Entry->HeaderList);
    curl_easy_setopt(Easy, CURLOPT_ERRORBUFFER, Entry->ErrorBuffer);
    curl_easy_setopt(Easy, CURLOPT_WRITEFUNCTION, &WriteBody);
    // The body and header callbacks receive the transfer itself, while CURLOPT_PRIVATE below
    // carries the entry so FinishDone can find it.
    curl_easy_setopt(Easy, CURLOPT_WRITEDATA, Data);
    curl_easy_setopt(Easy, CURLOPT_HEADERFUNCTION, &WriteHeader);
    curl_easy_setopt(Easy, CURLOPT_HEADERDATA, Data);
    // A declared length over the limit fails the transfer before any of the body is taken.
    curl_easy_setopt(Easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(Data->MaxBodySize));
    curl_easy_setopt(Easy, CURLOPT_PRIVATE, Entry.Get());
    if (curl_multi_add_handle(AsMulti(Multi), Easy) != CURLM_OK)
    {
        Data->FailureReason = TEXT("libcurl refused the transfer");
        // The entry is added to Active first, because Finish looks it up there, removes it and
        // cleans up its easy handle.
        Active.Add(MoveTemp(Entry));
        Finish(Active.Last().Get(), CURLE_FAILED_INIT);
        return;
    }
    Active.Add(MoveTemp(Entry));
}

void FHttpTransferThread::FinishDone()
{
    int Left = 0;
    while (CURLMsg* Message = curl_multi_info_read(AsMulti(Multi), &Left))
    {
        if (Message->msg != CURLMSG_DONE)
        {
            continue;
        }
        FActive* Entry = nullptr;
        // Recovers the FActive pointer stored with CURLOPT_PRIVATE in Begin.
        curl_easy_getinfo(Message->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&Entry));
        if (Entry != nullptr)
        {
            Finish(Entry, Message->data.result);
        }
    }
}

void FHttpTransferThread::Finish(FActive* Entry, int CurlCode)
{
    FHttpTransfer* Data = Entry->Transfer.Get();
    const CURLcode Code = static_cast<CURLcode>(CurlCode);
    // Any HTTP status completes as Succeeded, 404 included; callers read ResponseCode, which is
    // the final response's after redirects.
    if (Code == CURLE_OK)
    {
        long ResponseCode = 0;
        curl_easy_getinfo(Entry->Easy, CURLINFO_RESPONSE_CODE, &ResponseCode);
        char* Effective = nullptr;
        curl_easy_getinfo(Entry->Easy, CURLINFO_EFFECTIVE_URL, &Effective);
        Data->ResponseCode = static_cast<int32>(ResponseCode);
        Data->EffectiveURL = Effective != nullptr ? FString::FromUTF8(Effective) : Data->URL;
        Data->Status = EHttpRequestStatus::Succeeded;
    }
    else
    {
        // Failures to connect or resolve are reported apart from other errors.
        Data->Status = (Code == CURLE_COULDNT_CONNECT || Code == CURLE_COULDNT_RESOLVE_HOST ||
                        Code == CURLE_COULDNT_RESOLVE_PROXY)
                           ? EHttpRequestStatus::Failed_ConnectionError
                           : EHttpRequestStatus::Failed;
        // The reason is chosen in this order: the body limit first, then a reason already set
        // (cancelled or refused), then libcurl's message plus the detail in its error buffer.
        if (Data->bBodyTooLarge || Code == CURLE_FILESIZE_EXCEEDED)
        {
            Data->FailureReason = FString::Printf(TEXT("the response body exceeds the limit of %lld bytes"),
                                                  static_cast<long long>(Data->MaxBodySize));
        }
        else if (Data->FailureReason.IsEmpty())
        {
            Data->FailureReason = FString::FromUTF8(curl_easy_strerror(Code));
            if (Entry->ErrorBuffer[0] != '\0')
            {
                Data->FailureReason += TEXT(" (") + FString::FromUTF8(Entry->ErrorBuffer) + TEXT(")");
            }
        }
        // The partial body is never handed on.
        Data->Body.Empty();
    }
    curl_multi_remove_handle(AsMulti(Multi), Entry->Easy);
    curl_easy_cleanup(Entry->Easy);
    Entry->Easy = nullptr;
    // The callback and the transfer are moved out before the entry is removed, since removing the
    // entry destroys the FActive that owns them.
    TUniqueFunction<void(TUniquePtr<FHttpTransfer>)> Done = MoveTemp(Data->OnFinished);
    TUniquePtr<FHttpTransfer> Whole = MoveTemp(Entry->Transfer);
    for (int32 Index = 0; Index < Active.Num(); ++Index)
    {
        if (Active[Index].Get() == Entry)
        {
            Active.RemoveAt(Index);
            break;
        }
    }
    if (Done)
    {
        // Runs last, on the worker thread, after this transfer has left Active.
        Done(MoveTemp(Whole));
    }
}

void FHttpTransferThread::EndAll()
{
    for (TUniquePtr<FActive>& Entry : Active)
    {
        if (Entry->Easy != nullptr)
        {
            curl_multi_remove_handle(AsMulti(Multi), Entry->Easy);
            curl_easy_cleanup(Entry->Easy);
            Entry->Easy = nullptr;
        }
    }
    // Destroys the entries, which frees their header lists and transfers.
    Active.Empty();
}

// Exported creation entry point. It returns a running runner, or null with OutError set when the
// multi handle or the thread could not be made.
extern "C" __attribute__((visibility("default"))) IHttpTransferRunner* QvCreateHttpTransferRunner(FString& OutError)
{
    FHttpTransferThread* Runner = new FHttpTransferThread();
    if (!Runner->Launch(OutError))
    {
        delete Runner;
        return nullptr;
    }
    return Runner;
}
