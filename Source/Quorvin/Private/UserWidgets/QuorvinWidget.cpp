#include "UserWidgets/QuorvinWidget.h"

#include "Filters/QuorvinFilter.h"
#include "ScreenObjects/QuorvinScreenObject.h"

#include <cmath>

namespace
{
bool IsFocusable(const UQuorvinScreenObject* Object)
{
    return Object != nullptr && Object->CanReceiveFocus();
}

/**
 * Adds every loaded, non-abstract subclass of Base whose class default object yields a name to
 * Registry; a name already present keeps its first class.
 */
template <typename NameOfT>
void RegisterSubclasses(UClass* Base, TMap<FName, UClass*>& Registry, NameOfT NameOf)
{
    TArray<UClass*> Derived;
    GetDerivedClasses(Base, Derived, true);
    for (UClass* Class : Derived)
    {
        if (Class == nullptr || Class->HasAnyClassFlags(CLASS_Abstract))
        {
            continue;
        }
        const FName Name = NameOf(Class->GetDefaultObject());
        if (!Name.IsNone() && !Registry.Contains(Name))
        {
            Registry.Add(Name, Class);
        }
    }
}
}

// -------------------------------------------------------------------------------------------------
// Focus stack

UQuorvinScreenObject* UQuorvinWidget::GetFocusedScreenObject()
{
    if (FocusStack.Num() == 0)
    {
        return nullptr;
    }
    UQuorvinScreenObject* Top = FocusStack.Pop().Get();
    if (IsFocusable(Top))
    {
        FocusStack.Add(Top);
        return Top;
    }
    if (Top != nullptr)
    {
        Top->LoseFocus();
    }
    while (FocusStack.Num() > 0)
    {
        UQuorvinScreenObject* Candidate = FocusStack.Last().Get();
        if (IsFocusable(Candidate))
        {
            Candidate->ReceiveFocus();
            return Candidate;
        }
        FocusStack.Pop();
    }
    return nullptr;
}

void UQuorvinWidget::FocusScreenObject(UQuorvinScreenObject* ScreenObject)
{
    UQuorvinScreenObject* Previous = GetFocusedScreenObject();
    if (!IsFocusable(ScreenObject) || ScreenObject == Previous)
    {
        return;
    }
    FocusStack.Add(ScreenObject);
    if (Previous != nullptr)
    {
        Previous->LoseFocus();
    }
    ScreenObject->ReceiveFocus();
}

bool UQuorvinWidget::IsScreenObjectFocused(const UQuorvinScreenObject* ScreenObject)
{
    return ScreenObject == GetFocusedScreenObject();
}

UQuorvinScreenObject* UQuorvinWidget::MaybePopScreenObjectFocusStack()
{
    return GetFocusedScreenObject();
}

TArray<UQuorvinScreenObject*> UQuorvinWidget::GetFocusStackForDebug() const
{
    TArray<UQuorvinScreenObject*> Entries;
    for (const TWeakObjectPtr<UQuorvinScreenObject>& Entry : FocusStack)
    {
        Entries.Add(Entry.Get());
    }
    return Entries;
}

// -------------------------------------------------------------------------------------------------
// Theme, statistics, registries

const FQuorvinTheme& UQuorvinWidget::GetDefaultTermTheme()
{
    static const FQuorvinTheme DefaultTheme;
    return DefaultTheme;
}

const FQuorvinTheme& UQuorvinWidget::GetTermTheme() const
{
    // The root screen's current theme takes over here once the widget holds a root screen.
    return GetDefaultTermTheme();
}

const FQVDebugStats& UQuorvinWidget::GetDebugStats() const
{
    static const FQVDebugStats DefaultStats;
    return DebugStats.IsValid() ? *DebugStats : DefaultStats;
}

void UQuorvinWidget::BuildRegistries()
{
    FilterRegistry.Empty();
    RegisterSubclasses(UQuorvinFilter::StaticClass(), FilterRegistry,
                       [](const UObject* Default) { return static_cast<const UQuorvinFilter*>(Default)->GetParamName(); });
    // The applet registry is filled the same way from the applet base class's command names.
    AppRegistry.Empty();
}

UClass* UQuorvinWidget::GetFilterClass(const FName& Name) const
{
    UClass* const* Found = FilterRegistry.Find(Name);
    return Found != nullptr ? *Found : nullptr;
}

UClass* UQuorvinWidget::GetTerminalAppClass(const FName& Name) const
{
    UClass* const* Found = AppRegistry.Find(Name);
    return Found != nullptr ? *Found : nullptr;
}

// -------------------------------------------------------------------------------------------------
// Mouse

FIntPoint UQuorvinWidget::GetCellSizeInPixels() const
{
    return FIntPoint(1, 1);
}

FIntPoint UQuorvinWidget::GetTermSizeInCells() const
{
    return FIntPoint(1, 1);
}

FIntPoint UQuorvinWidget::GetMousePosition() const
{
    const FIntPoint CellSize = GetCellSizeInPixels();
    const double Scale = GetCachedGeometryScale();
    const double CellW = CellSize.X * Scale;
    const double CellH = CellSize.Y * Scale;
    if (CellW <= 0.0 || CellH <= 0.0)
    {
        return FIntPoint(-1, -1);
    }
    const auto ToCell = [](double Value)
    {
        const double Truncated = std::trunc(Value);
        if (!(Truncated > static_cast<double>(MIN_int32)))
        {
            return MIN_int32;
        }
        return Truncated < static_cast<double>(MAX_int32) ? static_cast<int32>(Truncated) : MAX_int32;
    };
    return FIntPoint(ToCell(MousePositionInScreenImage.X / CellW), ToCell(MousePositionInScreenImage.Y / CellH));
}

void UQuorvinWidget::ClearMouseHover()
{
    UQuorvinScreenObject* Focused = GetFocusedScreenObject();
    const FIntPoint TermSize = GetTermSizeInCells();
    const FIntPoint Cell = CachedHoverCell;
    if (Focused != nullptr && Cell.X >= 0 && Cell.X < TermSize.X && Cell.Y >= 0 && Cell.Y < TermSize.Y)
    {
        Focused->ReceiveMouseUnhover(Cell, false);
    }
    CachedHoverCell = FIntPoint(-1, -1);
}
