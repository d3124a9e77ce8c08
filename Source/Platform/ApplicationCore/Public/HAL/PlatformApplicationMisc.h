#pragma once

// The system clipboard. Without a desktop the clipboard lives in this process; a host with a real
// window installs a clipboard backed by the desktop's (SetClipboard).

#include "CoreMinimal.h"
#include "ApplicationCoreExport.h"

class APPLICATIONCORE_API IPlatformClipboard
{
public:
    virtual ~IPlatformClipboard() = default;
    virtual void Copy(const FString& Text) = 0;
    /** The clipboard's text; empty when it holds none (or holds no text). */
    virtual FString Paste() = 0;
};

struct APPLICATIONCORE_API FPlatformApplicationMisc
{
    static void ClipboardCopy(const TCHAR* Text);
    static void ClipboardPaste(FString& Dest);

    /** Installs the clipboard copies and pastes go to; null goes back to the in-process one. */
    static void SetClipboard(TSharedPtr<IPlatformClipboard> Clipboard);
    /** True while a desktop clipboard is installed. */
    static bool HasDesktopClipboard();
};
