// ANSI file renderer: loading from disk or HTTP into the cache, code page 437 conversion, drawing
// from memory, and the renderer's own printing, erasing and sizing.

#include "ScreenObjects/QVANSIFileRenderer.h"

#include "Debug/QVLogUtils.h"
#include "Glyph/QVCodePage437.h"
#include "HttpModule.h"
#include "Interfaces/IHttpRequest.h"
#include "Interfaces/IHttpResponse.h"
#include "Misc/Paths.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool IsWebURL(const FString& Path)
{
    return Path.Left(7).ToUpper() == TEXT("HTTP://") || Path.Left(8).ToUpper() == TEXT("HTTPS://");
}

// Reads a whole regular file of at most MaxBytes. Opened without blocking and checked on the open
// descriptor, so a FIFO or device put in the file's place cannot stall the game thread.
bool ReadRegularFile(const FString& Path, int64 MaxBytes, TArray<uint8>& Out, FString& OutReason)
{
    const int Fd = open(Path.ToUTF8().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (Fd < 0)
    {
        OutReason = FString::FromUTF8(std::strerror(errno));
        return false;
    }
    struct stat Info;
    bool bOk = fstat(Fd, &Info) == 0;
    if (bOk && !S_ISREG(Info.st_mode))
    {
        OutReason = TEXT("not a regular file");
        bOk = false;
    }
    else if (bOk && Info.st_size > MaxBytes)
    {
        OutReason = FString::Printf(TEXT("larger than %lld bytes"), static_cast<long long>(MaxBytes));
        bOk = false;
    }
    if (bOk)
    {
        Out.SetNumUninitialized(static_cast<int32>(Info.st_size));
        int64 Done = 0;
        while (Done < Info.st_size)
        {
            const ssize_t Count = read(Fd, Out.GetData() + Done, static_cast<size_t>(Info.st_size - Done));
            if (Count < 0 && errno == EINTR)
            {
                continue;
            }
            if (Count <= 0)
            {
                break;
            }
            Done += Count;
        }
        // A file that shrank while it was read keeps what was there.
        Out.SetNum(static_cast<int32>(Done));
    }
    close(Fd);
    return bOk;
}
} // namespace

UQVANSIFileRenderer::UQVANSIFileRenderer()
{
    ColumnMode = EQuorvinColumnMode::Mode80;
    // Art that sets a column mode is drawn at that width too, wider than the renderer or not.
    bFitProgramColumnModeToScreen = false;
    // Art is a canvas: the rows a line feed brings in stay empty, whatever background the line
    // before it ended in (most art leaves one set at the end of its lines).
    bFillRowsBroughtIn = false;
    // Its default background is the palette's black, which its text and its erases paint (a
    // theme's background shows only where the picture draws nothing).
    bDefaultBackgroundShowsThrough = false;
    AuthorName = TEXT("HALVEX");
    // Every glyph goes through this class's PrintGlyph, which wraps at the margin its own way.
    bPrintGlyphRuns = false;
}

bool UQVANSIFileRenderer::LoadFile(FString _FilePath)
{
    FilePath = _FilePath;
    const bool bURL = IsWebURL(FilePath);
    if (!bURL && bFilePathRelative)
    {
        FilePath = FPaths::ConvertRelativePathToFull(FPaths::ProjectContentDir()) + FilePath;
    }
    if (bCacheLoadedFiles)
    {
        if (const TSharedPtr<TArray<uint8>>* Cached = ANSIFileCache.Find(FilePath))
        {
            CurrentFileData = *Cached;
            ResetSizingCaches();
            MarkRenderDirty();
            bNeedsRedraw = true;
            return true;
        }
    }
    if (bURL)
    {
        FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
        Request->SetURL(FilePath);
        Request->OnProcessRequestComplete().BindUObject(this, &UQVANSIFileRenderer::OnHTTPRequestComplete);
        // Every request completes, a refused one too: the completion ends the fetch.
        URLsFetching.Add(FilePath);
        FetchErrors.Remove(FilePath);
        Request->ProcessRequest();
        InitRenderData(FilePath);
        return true;
    }
    if (!FPaths::FileExists(FilePath))
    {
        UE_LOG(LogQuorvin, Warning, TEXT("QVANSIFileRenderer::LoadFile() :: Could not open file: %s"), *FilePath);
        return false;
    }
    TArray<uint8> Bytes;
    FString Reason;
    if (!ReadRegularFile(FilePath, MaxFileSize, Bytes, Reason))
    {
        UE_LOG(LogQuorvin, Warning, TEXT("QVANSIFileRenderer::LoadFile() :: Could not open file: %s (%s)"), *FilePath, *Reason);
        return false;
    }
    InitRenderData(FilePath);
    *CurrentFileData = MoveTemp(Bytes);
    bNeedsRedraw = true;
    MarkRenderDirty();
    ResetSizingCaches();
    return true;
}

void UQVANSIFileRenderer::InitRenderData(const FString& Key)
{
    if (!bCacheLoadedFiles)
    {
        ANSIFileCache.Empty();
    }
    CurrentFileData = MakeShared<TArray<uint8>>();
    ANSIFileCache.Add(Key, CurrentFileData);
}

void UQVANSIFileRenderer::OnHTTPRequestComplete(FHttpRequestPtr Request, FHttpResponsePtr Response, bool bSucceeded)
{
    if (!Request.IsValid())
    {
        return;
    }
    const FString URL = Request->GetURL();
    URLsFetching.Remove(URL);
    if (!bSucceeded || !Response.IsValid())
    {
        FetchErrors.Add(URL, TEXT("the request failed"));
    }
    else if (Response->GetResponseCode() < 200 || Response->GetResponseCode() > 299)
    {
        FetchErrors.Add(URL, FString::Printf(TEXT("the server answered with status %d"), Response->GetResponseCode()));
    }
    if (!Response.IsValid())
    {
        return;
    }
    // The body belongs to the entry of the URL it was asked for, whichever file is shown now; an
    // entry dropped meanwhile (caching off, or the cache emptied) takes nothing.
    const TSharedPtr<TArray<uint8>>* Entry = ANSIFileCache.Find(URL);
    if (Entry == nullptr || !Entry->IsValid())
    {
        return;
    }
    if (Response->GetContent().Num() > MaxFileSize)
    {
        UE_LOG(LogQuorvin, Warning, TEXT("QVANSIFileRenderer: the body of %s is larger than %lld bytes and is not drawn"), *URL,
               static_cast<long long>(MaxFileSize));
        FetchErrors.Add(URL, FString::Printf(TEXT("its body is larger than %lld bytes"), static_cast<long long>(MaxFileSize)));
        return;
    }
    **Entry = Response->GetContent();
    if (*Entry != CurrentFileData)
    {
        return;
    }
    ContentSize = FIntPoint(GetScreenRect().Width(), GetScreenRect().Height());
    CachedSizingModes[0] = CachedSizingModes[1] = 0;
    MarkRenderDirty();
    bNeedsRedraw = true;
}

bool UQVANSIFileRenderer::FileIsLoaded() const
{
    return CurrentFileData.IsValid() && CurrentFileData->Num() > 0;
}

void UQVANSIFileRenderer::Redraw()
{
    bNeedsRedraw = true;
    MarkRenderDirty();
}

void UQVANSIFileRenderer::Reset(bool bIncludeCache)
{
    ClearLayer_();
    FilePath.Empty();
    ResetEmulator();
    ResetBaudRateToParseCache();
    if (bIncludeCache)
    {
        ANSIFileCache.Empty();
        FetchErrors.Empty();
        CurrentFileData.Reset();
    }
}

void UQVANSIFileRenderer::ResetSizingCaches()
{
    ContentSize = FIntPoint(GetScreenRect().Width(), GetScreenRect().Height());
    CachedSizingModes[0] = CachedSizingModes[1] = 0;
}

// -------------------------------------------------------------------------------------------------
// Code page 437 input

void UQVANSIFileRenderer::ParseCodePage437(const TArray<char>& Bytes, const FQVCodePage437Options& Options)
{
    if (Bytes.Num() > 0)
    {
        ParseCodePage437(reinterpret_cast<const uint8*>(Bytes.GetData()), Bytes.Num(), Options);
    }
}

void UQVANSIFileRenderer::ParseCodePage437(const TArray<uint8>& Bytes, const FQVCodePage437Options& Options)
{
    if (Bytes.Num() > 0)
    {
        ParseCodePage437(Bytes.GetData(), Bytes.Num(), Options);
    }
}

void UQVANSIFileRenderer::ParseCodePage437(const uint8* Bytes, int32 Count, const FQVCodePage437Options& Options)
{
    if (Bytes == nullptr || Count < 1)
    {
        return;
    }
    const auto Glyph = [](uint8 Byte) { return static_cast<TCHAR>(QVGlyphUtils::CodePage437ToUnicode(Byte)); };
    FCursorUpdateBatch Batch(*this);
    uint8 Previous = 0;
    for (int32 Index = 0; Index < Count; ++Index)
    {
        const uint8 Byte = Bytes[Index];
        switch (Byte)
        {
        case 0x1B:
            Feed(0x1B);
            break;
        case 0x09:
            Feed(Options.bParseTab ? TCHAR(0x09) : Glyph(Byte));
            break;
        case 0x0D:
            Feed(Options.bParseCarriageReturn ? TCHAR(0x0D) : Glyph(Byte));
            break;
        case 0x0A:
            if (Options.bParseLinefeed)
            {
                if (Options.bForceWindowsLineEndings && Previous != 0x0D)
                {
                    Feed(0x0D);
                }
                Feed(0x0A);
            }
            else
            {
                Feed(Glyph(Byte));
            }
            break;
        case 0x1A:
            if (!Options.bParseSubstitute)
            {
                // End of file: what follows (often a metadata record) is not part of the picture.
                return;
            }
            Feed(0x1A);
            break;
        default:
            Feed(Glyph(Byte));
            break;
        }
        Previous = Byte;
        if (VTEmuPayload.IsValid() && VTEmuPayload->Operations.Num() >= MaxOperationsPerPayload)
        {
            UE_LOG(LogQuorvin, Warning, TEXT("QVANSIFileRenderer: drawing of %s stopped after %d cell edits in one frame"),
                   *FilePath, MaxOperationsPerPayload);
            return;
        }
    }
}

void UQVANSIFileRenderer::Feed(TCHAR Character)
{
    if (bLimitBaudRate)
    {
        BaudParseCache.Add(Character);
    }
    else
    {
        Parse_Internal(Character);
    }
}

// -------------------------------------------------------------------------------------------------
// Drawing

void UQVANSIFileRenderer::RedrawFromCache()
{
    if (!FileIsLoaded())
    {
        return;
    }
    ResetEmulator();
    bAutoWrap = false;
    ClearLayer_();
    ResetBaudRateToParseCache();
    // The cache entry may be replaced by a response while it is parsed; the parse keeps its bytes.
    const TSharedPtr<TArray<uint8>> Data = CurrentFileData;
    ParseCodePage437(*Data, CodePageOptions);
    if (!bLimitBaudRate && bCanDispatchPayloadsToCellBuffer)
    {
        OnDrawCompleteDelegate.ExecuteIfBound();
    }
}

void UQVANSIFileRenderer::OnBaudRateLimitDrawComplete()
{
    OnDrawCompleteDelegate.ExecuteIfBound();
}

void UQVANSIFileRenderer::OnRender_Implementation()
{
    if (bNeedsRedraw || LayerWriteMode == EQuorvinLayerWriteMode::ClearEveryFrame)
    {
        bNeedsRedraw = false;
        RedrawFromCache();
    }
    DispatchVTEmulatorPayload();
}

void UQVANSIFileRenderer::PrintGlyph(TCHAR Glyph)
{
    // The emulator's print never sees a pending wrap here (this print always clears it), so it only
    // draws and advances; its pending-wrap flag then tells whether the cursor stayed at the margin.
    bPendingWrap = false;
    Super::PrintGlyph(Glyph);
    const bool bAtRightMargin = bPendingWrap;
    bPendingWrap = false;
    if (!bAtRightMargin)
    {
        return;
    }
    // At the right margin: the next glyph goes to the start of the next line at once.
    if (bAutoWrap && CursorPos.Y == BottomMargin)
    {
        SetCursorPosition(1, 1);
    }
    else
    {
        CursorIndex(1);
        CarriageReturn();
    }
}

void UQVANSIFileRenderer::EraseInDisplay()
{
    Super::EraseInDisplay();
    if (Params.IsNumeric() && Atoi(Params) == 2)
    {
        SetCursorPosition(1, 1);
    }
}

// -------------------------------------------------------------------------------------------------
// Life and sizing

void UQVANSIFileRenderer::ExtraScreenObjectInit_Implementation()
{
    Super::ExtraScreenObjectInit_Implementation();
    if (!FilePath.IsEmpty())
    {
        LoadFile(FilePath);
    }
}

bool UQVANSIFileRenderer::OnTickStart_Implementation(float DeltaTime)
{
    const bool bResult = Super::OnTickStart_Implementation(DeltaTime);
    if (!FileIsLoaded())
    {
        return bResult;
    }
    const uint8 Horizontal = static_cast<uint8>(GetHorizontalSizingMode());
    const uint8 Vertical = static_cast<uint8>(GetVerticalSizingMode());
    if (Horizontal == CachedSizingModes[0] && Vertical == CachedSizingModes[1])
    {
        return bResult;
    }
    CachedSizingModes[0] = Horizontal;
    CachedSizingModes[1] = Vertical;
    if (GetHorizontalSizingMode() != EQuorvinSizingMode::Auto && GetVerticalSizingMode() != EQuorvinSizingMode::Auto)
    {
        return bResult;
    }
    MeasureContent();
    return true;
}

void UQVANSIFileRenderer::MeasureContent()
{
    const int32 Rate = bLimitBaudRate ? BaudRateLimit : 0;
    bLimitBaudRate = false;
    ContentSize = FIntPoint(GetScreenRect().Width(), GetScreenRect().Height());
    CursorPrintMagnitude = FIntPoint(0, 0);
    bCanDispatchPayloadsToCellBuffer = false;
    RedrawFromCache();
    // Discarded: dispatching is off.
    DispatchVTEmulatorPayload();
    ContentSize = CursorPrintMagnitude;
    bCanDispatchPayloadsToCellBuffer = true;
    if (Rate > 0)
    {
        LimitBaudRate(Rate);
    }
    bNeedsRedraw = true;
}

FIntPoint UQVANSIFileRenderer::GetAbsoluteSize() const
{
    FIntPoint Size = Super::GetAbsoluteSize();
    const FQVIntMargin Margin = GetMargin();
    if (GetHorizontalSizingMode() == EQuorvinSizingMode::Auto)
    {
        Size.X = ContentSize.X + Margin.Left + Margin.Right;
    }
    if (GetVerticalSizingMode() == EQuorvinSizingMode::Auto)
    {
        Size.Y = ContentSize.Y + Margin.Top + Margin.Bottom;
    }
    return Size;
}
