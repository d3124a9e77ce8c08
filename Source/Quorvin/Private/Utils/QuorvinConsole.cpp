#include "Utils/QuorvinConsole.h"

#include "Async/TaskGraphInterfaces.h"
#include "Misc/ScopeLock.h"
#include "ScreenObjects/QuorvinScreenObject.h"

#include <atomic>

namespace
{
// The instance is owned by Holder (written only under the creation lock) and published through
// an atomic raw pointer: readers that find it take a shared reference from the object itself
// without the lock; only the calls that find none serialise on the creation lock.
std::atomic<FQuorvinConsole*> GPublishedInstance{nullptr};

TSharedPtr<FQuorvinConsole>& Holder()
{
    static TSharedPtr<FQuorvinConsole> Instance;
    return Instance;
}

FCriticalSection& CreationLock()
{
    static FCriticalSection Lock;
    return Lock;
}
}

TSharedPtr<FQuorvinConsole> FQuorvinConsole::Get()
{
    if (FQuorvinConsole* Published = GPublishedInstance.load(std::memory_order_acquire))
    {
        return Published->AsShared();
    }
    FScopeLock ScopeLock(&CreationLock());
    if (!Holder().IsValid())
    {
        Holder() = MakeShared<FQuorvinConsole>();
        GPublishedInstance.store(Holder().Get(), std::memory_order_release);
    }
    return Holder();
}

void FQuorvinConsole::Shutdown()
{
    FScopeLock ScopeLock(&CreationLock());
    GPublishedInstance.store(nullptr, std::memory_order_release);
    Holder().Reset();
}

void FQuorvinConsole::Hook(const FQuorvinID& ID, UQuorvinScreenObject* Object)
{
    if (!ID.IsValid() || Object == nullptr)
    {
        return;
    }
    FScopeLock ScopeLock(&Lock);
    HookedObjects.FindOrAdd(ID).AddUnique(Object);
}

void FQuorvinConsole::Unhook(const FQuorvinID& ID, UQuorvinScreenObject* Object)
{
    if (!ID.IsValid() || Object == nullptr)
    {
        return;
    }
    FScopeLock ScopeLock(&Lock);
    if (TArray<UQuorvinScreenObject*>* Objects = HookedObjects.Find(ID))
    {
        Objects->Remove(Object);
        if (Objects->Num() == 0)
        {
            HookedObjects.Remove(ID);
        }
    }
}

void FQuorvinConsole::WriteStyledLine(const FQuorvinID& ID, const FQuorvinString& Line)
{
    if (!ID.IsValid() || Line.String.IsEmpty())
    {
        return;
    }
    FScopeLock ScopeLock(&Lock);
    if (!HookedObjects.Contains(ID))
    {
        return;
    }
    // The task keeps the hub alive, so a line in flight survives a shut-down of the hub.
    TSharedPtr<FQuorvinConsole> Self = AsShared();
    AsyncTask(ENamedThreads::GameThread, [Self, ID, Line]() { Self->Deliver(ID, Line); });
}

namespace
{
FQuorvinString MakeConsoleLine(const FString& Text, bool bUseCustomColors, const FLinearColor& Foreground)
{
    FQuorvinString Line;
    Line.String = Text;
    Line.Style.CellStyle = EQuorvinCellStyle::Normal;
    Line.Style.FontName = FName(TEXT("DEFAULT"));
    Line.Style.bUseCustomColors = bUseCustomColors;
    Line.Style.ForegroundColor = Foreground;
    Line.Style.BackgroundColor = FLinearColor::Transparent;
    Line.Style.Brightness = 1.0f;
    return Line;
}
}

void FQuorvinConsole::WriteLine(const FQuorvinID& ID, const FString& Text)
{
    WriteStyledLine(ID, MakeConsoleLine(Text, false, FLinearColor::White));
}

void FQuorvinConsole::WriteErrorLine(const FQuorvinID& ID, const FString& Text)
{
    WriteStyledLine(ID, MakeConsoleLine(Text, true, ErrorColor));
}

TArray<UQuorvinScreenObject*> FQuorvinConsole::GetHookedObjects(const FQuorvinID& ID) const
{
    FScopeLock ScopeLock(&Lock);
    const TArray<UQuorvinScreenObject*>* Objects = HookedObjects.Find(ID);
    return Objects ? *Objects : TArray<UQuorvinScreenObject*>();
}

void FQuorvinConsole::Deliver(const FQuorvinID& ID, const FQuorvinString& Line) const
{
    // Handlers run outside the lock: they may write further lines or hook and unhook objects.
    // An object unhooked by an earlier handler of this same line is still called; objects being
    // destroyed are skipped.
    const TArray<UQuorvinScreenObject*> Objects = GetHookedObjects(ID);
    for (UQuorvinScreenObject* Object : Objects)
    {
        if (IsValid(Object))
        {
            Object->ReceiveConsoleMessage(Line);
        }
    }
}
