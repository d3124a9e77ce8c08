#include "CellBuffer/QVFontDataCache.h"

#include "CellBuffer/QVFontData.h"
#include "Misc/ScopeLock.h"

namespace
{
// The process-wide cache is remembered weakly: it lives as long as somebody holds it. Both the
// weak pointer and its guard are function-local statics, so they exist before the first use
// from any thread. The pointer is only read and written under the guard: a weak pointer is not
// safe to read while another thread assigns it.
FCriticalSection& GetCreationLock()
{
    static FCriticalSection CreationLock;
    return CreationLock;
}

TWeakPtr<FQVFontDataCache>& GetWeakInstance()
{
    static TWeakPtr<FQVFontDataCache> WeakInstance;
    return WeakInstance;
}
} // namespace

TSharedPtr<FQVFontDataCache> FQVFontDataCache::Get()
{
    FScopeLock ScopeLock(&GetCreationLock());
    TWeakPtr<FQVFontDataCache>& WeakInstance = GetWeakInstance();
    if (TSharedPtr<FQVFontDataCache> Existing = WeakInstance.Pin())
    {
        return Existing;
    }
    TSharedPtr<FQVFontDataCache> Created = MakeShared<FQVFontDataCache>();
    WeakInstance = Created;
    return Created;
}

TSharedPtr<FQVFontData> FQVFontDataCache::GetOrLoad(const FString& Path)
{
    FScopeLock ScopeLock(&Lock);
    if (const TWeakPtr<FQVFontData>* Found = FontDataMap.Find(Path))
    {
        if (TSharedPtr<FQVFontData> Existing = Found->Pin())
        {
            return Existing;
        }
    }
    TSharedPtr<FQVFontData> Loaded = MakeShared<FQVFontData>(Path);
    if (!Loaded->bLoaded)
    {
        return nullptr;
    }
    FontDataMap.Add(Path, Loaded);
    LoadedFonts.Add(Loaded);
    return Loaded;
}

FString FQVFontDataCache::ToString() const
{
    FScopeLock ScopeLock(&Lock);
    FString Lines;
    int64 TotalBytes = 0;
    for (const auto& Entry : FontDataMap)
    {
        if (TSharedPtr<FQVFontData> FontData = Entry.Value.Pin())
        {
            Lines += FString::Printf(TEXT("%s [%d using :: %d bytes]\n"), *FontData->GetFileName(),
                                     FontData.GetSharedReferenceCount(), FontData->GetSize());
            TotalBytes += FontData->GetSize();
        }
    }
    return FString::Printf(TEXT("FONT DATA CACHE\n\nTotal Size: %.2f MiB\nNum Fonts: %d\n\n"),
                           (double)TotalBytes * 9.536743e-07, FontDataMap.Num()) +
           Lines;
}

void FQVFontDataCache::Clear()
{
    FScopeLock ScopeLock(&Lock);
    FontDataMap.Empty();
    for (TSharedPtr<FQVFontData>& FontData : LoadedFonts)
    {
        FontData.Reset();
    }
    LoadedFonts.Empty();
}
