/*
 * Routes the process's clipboard calls to one clipboard: the installed one while set, else an
 * in-process text holder. A single lazily built state picks between them under its own lock. Each
 * copy or paste takes the current clipboard under that lock, then calls it after the lock is
 * released. The in-process holder also guards its text with a lock of its own.
 */
#include "HAL/PlatformApplicationMisc.h"

#include "HAL/CriticalSection.h"
#include "Misc/ScopeLock.h"

namespace
{
class FInProcessClipboard final : public IPlatformClipboard
{
public:
    void Copy(const FString& InText) override
    {
        FScopeLock Lock(&Guard);
        Text = InText;
    }
    FString Paste() override
    {
        FScopeLock Lock(&Guard);
        return Text;
    }

private:
    FCriticalSection Guard;
    FString Text;
};

struct FClipboardState
{
    FCriticalSection Guard;
    // Built once with the state and never replaced, so text copied before a desktop clipboard is
    // installed is still there after SetClipboard(null) brings this one back.
    TSharedPtr<IPlatformClipboard> InProcess = MakeShared<FInProcessClipboard>();
    TSharedPtr<IPlatformClipboard> Installed;
};

FClipboardState& State()
{
    static FClipboardState Instance;
    return Instance;
}

TSharedPtr<IPlatformClipboard> Current()
{
    FClipboardState& S = State();
    FScopeLock Lock(&S.Guard);
    // A shared pointer is returned, so a clipboard swapped out by SetClipboard meanwhile stays
    // alive until the copy or paste on it finishes.
    return S.Installed.IsValid() ? S.Installed : S.InProcess;
}
} // namespace

void FPlatformApplicationMisc::ClipboardCopy(const TCHAR* Text)
{
    Current()->Copy(FString(Text ? Text : TEXT("")));
}

void FPlatformApplicationMisc::ClipboardPaste(FString& Dest)
{
    Dest = Current()->Paste();
}

void FPlatformApplicationMisc::SetClipboard(TSharedPtr<IPlatformClipboard> Clipboard)
{
    FClipboardState& S = State();
    FScopeLock Lock(&S.Guard);
    S.Installed = MoveTemp(Clipboard);
}

bool FPlatformApplicationMisc::HasDesktopClipboard()
{
    FClipboardState& S = State();
    FScopeLock Lock(&S.Guard);
    return S.Installed.IsValid();
}
