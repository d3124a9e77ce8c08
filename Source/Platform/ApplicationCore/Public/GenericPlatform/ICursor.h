#pragma once

// The mouse cursor: its shape and its place on the screen. The engine layer keeps a generic cursor
// in memory; a host with a real window installs a cursor that moves and shapes the system's.

#include "CoreMinimal.h"
#include "ApplicationCoreExport.h"

namespace EMouseCursor
{
enum Type : uint8
{
    /** No cursor is shown. */
    None,
    Default,
    TextEditBeam,
    ResizeLeftRight,
    ResizeUpDown,
    Hand,
    GrabHand,
    Crosshairs,
};
} // namespace EMouseCursor

class APPLICATIONCORE_API ICursor
{
public:
    virtual ~ICursor() = default;

    /** Position in screen pixels. */
    virtual FVector2D GetPosition() const = 0;
    virtual void SetPosition(int32 X, int32 Y) = 0;
    virtual EMouseCursor::Type GetType() const = 0;
    virtual void SetType(EMouseCursor::Type InType) = 0;
};

/** A cursor that only remembers what it was told: the one used when no window runs. */
class APPLICATIONCORE_API FGenericCursor : public ICursor
{
public:
    FVector2D GetPosition() const override { return Position; }
    void SetPosition(int32 X, int32 Y) override { Position = FVector2D(X, Y); }
    EMouseCursor::Type GetType() const override { return CursorType; }
    void SetType(EMouseCursor::Type InType) override { CursorType = InType; }

private:
    FVector2D Position = FVector2D(0.0, 0.0);
    EMouseCursor::Type CursorType = EMouseCursor::Default;
};
