#pragma once

#include "CoreMinimal.h"
#include "Glyph/QVCodePage437Options.h"
#include "QuorvinDelegates.h"
#include "ScreenObjects/QVVideoTerminalEmulator.h"
#include "QVANSIFileRenderer.generated.h"

class IHttpRequest;
class IHttpResponse;

/**
 * Shows ANSI art: code page 437 bytes with escape sequences, read from a file or fetched over
 * HTTP/HTTPS, converted to Unicode glyphs and fed to the terminal emulator. Every loaded file is
 * kept in a cache by path or URL, so a resize, font or theme change redraws from memory. Drawing
 * wraps after column 80 (the Mode80 right margin), can be paced to a baud rate, and Auto sizing
 * measures the picture in a silent pass first.
 *
 * Hostile input stays bounded: files over MaxFileSize bytes (and bodies over it) are refused, only
 * regular files are opened, and a drawing stops after MaxOperationsPerPayload recorded edits (a paced
 * one goes on in the next frames, the emulator's pacing keeping each frame within the same bound).
 */
UCLASS()
class QUORVIN_API UQVANSIFileRenderer : public UQVVideoTerminalEmulator
{
    GENERATED_BODY()

public:
    UQVANSIFileRenderer();

    /** Largest file or response body drawn. */
    static constexpr int64 MaxFileSize = 8ll * 1024 * 1024;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ANSIFileRenderer",
              meta = (ExposeOnSpawn = "true", ToolTip = "Path to the ANSI file"))
    FString FilePath;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ANSIFileRenderer",
              meta = (ExposeOnSpawn = "true", ToolTip = "If true, the file path will be relative to the projects Content directory.\n\nTo package .ANS files with your game, place them in a directory inside\nof your project's content directory, and add the directory to the list of\n\"additional non-asset directories to package\" in Project Settings."))
    bool bFilePathRelative = false;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ANSIFileRenderer",
              meta = (ExposeOnSpawn = "true", ToolTip = "Set special Code Page 437 parsing options, e.g. whether or not to parse ASCII TAB, LF, CR, and SUB as ASCII control codes or Code Page 437 characters."))
    FQVCodePage437Options CodePageOptions;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ANSIFileRenderer",
              meta = (ExposeOnSpawn = "true", ToolTip = "If true, all files loaded will be cached in memory.\n\ni.e. If you switch between loading different files, they won't be reloaded from disk or the network each time.\n\nFile data is cached based on file path / URL."))
    bool bCacheLoadedFiles = true;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Gadget",
              meta = (ToolTip = "Called each time a file completes drawing when bLimitBaudRate is true"))
    FQVDynamicDelegate OnDrawCompleteDelegate;

    UFUNCTION(BlueprintCallable, Category = "Quorvin|ANSIFileRenderer", meta = (ToolTip = "Returns true if file loaded"))
    bool LoadFile(FString _FilePath);

    UFUNCTION(BlueprintPure, Category = "Quorvin|ANSIFileRenderer", meta = (ToolTip = "Returns true if a file has been loaded into memory"))
    bool FileIsLoaded() const;

    UFUNCTION(BlueprintCallable, Category = "Quorvin|ANSIFileRenderer",
              meta = (ToolTip = "Redraws the file from the cache in memory.\nCan be used to e.g. restart an ANSIMation."))
    void Redraw();

    UFUNCTION(BlueprintCallable, Category = "Quorvin|ANSIFileRenderer",
              meta = (ToolTip = "Resets the state and clears the layer, optionally emptying the cache.\n\nDoes not reset CodePageOptions and options booleans."))
    void Reset(bool bIncludeCache = false);

    /** Feeds bytes as code page 437 to the parser (or to the pacing cache while pacing). */
    void ParseCodePage437(const TArray<char>& Bytes, const FQVCodePage437Options& Options);
    void ParseCodePage437(const TArray<uint8>& Bytes, const FQVCodePage437Options& Options);
    /** Resets the emulator, clears the layer and parses the current file again. */
    void RedrawFromCache();

    virtual FIntPoint GetAbsoluteSize() const override;

    /** A loaded file still has to be drawn: a redraw is due or paced output is waiting. */
    bool IsDrawing() const { return FileIsLoaded() && (bNeedsRedraw || HasPendingPacedOutput()); }
    /** The file loaded last is a URL whose answer has not come yet. */
    bool IsFetching() const { return URLsFetching.Contains(FilePath); }
    /**
     * Why the URL loaded last could not be fetched: the request failed, the server answered with a
     * status other than success (the body it sent is drawn all the same), or the body was too
     * large. Empty while the answer is on its way, once a good one came, and for a file from disk.
     */
    FString GetFetchError() const { return FetchErrors.FindRef(FilePath); }

    /** Read access for hosts and tests. */
    FIntPoint GetContentSize() const { return ContentSize; }
    int32 GetNumCachedFiles() const { return ANSIFileCache.Num(); }

protected:
    void OnHTTPRequestComplete(TSharedPtr<IHttpRequest, ESPMode::ThreadSafe> Request,
                               TSharedPtr<IHttpResponse, ESPMode::ThreadSafe> Response, bool bSucceeded);
    void ResetSizingCaches();

    virtual void ExtraScreenObjectInit_Implementation() override;
    virtual void ExtraOnTermResize_Implementation() override { bNeedsRedraw = true; }
    virtual void ExtraOnFontSizeChanged_Implementation() override { bNeedsRedraw = true; }
    virtual void ExtraOnTermThemeChanged_Implementation() override { bNeedsRedraw = true; }
    virtual bool OnTickStart_Implementation(float DeltaTime) override;
    virtual void OnRender_Implementation() override;

    virtual void PrintGlyph(TCHAR Glyph) override;
    virtual void EraseInDisplay() override;
    virtual void OnBaudRateLimitDrawComplete() override;

    /** Bytes by path or URL; an entry is shared with CurrentFileData while it is shown. */
    TMap<FString, TSharedPtr<TArray<uint8>>> ANSIFileCache;
    /** URLs whose request is on its way, and why those whose request ended badly did. */
    TSet<FString> URLsFetching;
    TMap<FString, FString> FetchErrors;
    TSharedPtr<TArray<uint8>> CurrentFileData;
    bool bNeedsRedraw = false;
    FIntPoint ContentSize = FIntPoint(0, 0);
    /** Horizontal and vertical sizing modes at the last measurement; 0 after a reset. */
    uint8 CachedSizingModes[2] = {0, 0};

private:
    void InitRenderData(const FString& Key);
    void ParseCodePage437(const uint8* Bytes, int32 Count, const FQVCodePage437Options& Options);
    /** One character to the parser, or to the pacing cache while pacing. */
    void Feed(TCHAR Character);
    /** The measuring pass of Auto sizing. */
    void MeasureContent();
};
