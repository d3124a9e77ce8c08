/*
 * Holds the settings of a gradient and hands them to a payload that draws it on the worker. Each
 * setter marks the object for rendering only when the value really changes; OnRender copies the
 * four settings into a payload and dispatches it.
 */
#include "ScreenObjects/QVFastGradient.h"

#include "ScreenObjects/QVFastGradientPayload.h"

namespace
{
// Stores Value and reports whether it changed (colours component by component, exactly).
template <typename T>
bool StoreIfChanged(T& Target, const T& Value)
{
    if (Target == Value)
    {
        return false;
    }
    Target = Value;
    return true;
}
} // namespace

UQVFastGradient::UQVFastGradient()
{
    AuthorName = TEXT("HALVEX");
}

void UQVFastGradient::SetGradientType(EQuorvinColorGradient _GradientType)
{
    // Setting the current value again causes no render.
    if (StoreIfChanged(GradientType, _GradientType))
    {
        MarkRenderDirty();
    }
}

void UQVFastGradient::SetDirection(EQuorvinDirection _Direction)
{
    if (StoreIfChanged(Direction, _Direction))
    {
        MarkRenderDirty();
    }
}

void UQVFastGradient::SetStartColor(FLinearColor _StartColor)
{
    if (StoreIfChanged(StartColor, _StartColor))
    {
        MarkRenderDirty();
    }
}

void UQVFastGradient::SetEndColor(FLinearColor _EndColor)
{
    if (StoreIfChanged(EndColor, _EndColor))
    {
        MarkRenderDirty();
    }
}

void UQVFastGradient::OnRender_Implementation()
{
    // The settings are copied, so the payload never reads this object.
    TSharedRef<FQVFastGradientPayload> Payload = MakePayload<FQVFastGradientPayload>(0, false);
    Payload->GradientType = GradientType;
    Payload->Direction = Direction;
    Payload->StartColor = StartColor;
    Payload->EndColor = EndColor;
    DispatchPayload(Payload);
}
