#pragma once

// The ANSI file renderer with its protected state opened for tests; it keeps the text of every
// payload it dispatches (as the emulator tests write operations) and counts its draw completions.

#include "ScreenObjects/QVANSIFileRenderer.h"

#include <string>

#include "QVTestANSIFileRenderer.generated.h"

UCLASS()
class UQVTestANSIFileRenderer : public UQVANSIFileRenderer
{
    GENERATED_BODY()

public:
    using UQVANSIFileRenderer::BaudParseCache;
    using UQVANSIFileRenderer::bAutoWrap;
    using UQVANSIFileRenderer::bNeedsRedraw;
    using UQVANSIFileRenderer::CursorPos;
    using UQVANSIFileRenderer::CurrentFileData;
    using UQVANSIFileRenderer::ExtraOnFontSizeChanged;
    using UQVANSIFileRenderer::ExtraOnTermResize;
    using UQVANSIFileRenderer::ExtraOnTermThemeChanged;

    /** The payloads dispatched to the cell buffer, as text. */
    TArray<std::string> Dispatched;
    /** The edits those payloads carried, all together. */
    int64 DispatchedOperations = 0;
    int32 DrawCompletes = 0;

    UFUNCTION()
    void CountDrawComplete() { ++DrawCompletes; }

    bool Tick(float DeltaTime) { return OnTickStart_Implementation(DeltaTime); }
    void Render() { OnRender_Implementation(); }
    /** The edits recorded and not yet dispatched, as text. */
    std::string Pending() const;
    /** The bytes of the file shown, as text. */
    std::string Shown() const;
    /** The cached bytes of Key, as text; empty when it has no entry. */
    std::string Cached(const FString& Key) const;

protected:
    void OnDispatchVTEmulatorPayload(TSharedRef<FQVVTEmulatorPayload> Payload) override;
};
