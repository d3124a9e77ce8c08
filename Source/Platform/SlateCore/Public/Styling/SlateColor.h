#pragma once

// FSlateColor: a colour given to a widget (always a specified linear colour here).

#include "CoreMinimal.h"

struct FSlateColor
{
    FSlateColor() = default;
    FSlateColor(const FLinearColor& InColor) : SpecifiedColor(InColor) {}

    const FLinearColor& GetSpecifiedColor() const { return SpecifiedColor; }
    bool operator==(const FSlateColor& Other) const { return SpecifiedColor == Other.SpecifiedColor; }

private:
    FLinearColor SpecifiedColor = FLinearColor::White;
};
