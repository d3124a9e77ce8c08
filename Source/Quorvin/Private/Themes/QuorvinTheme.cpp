#include "Themes/QuorvinTheme.h"

FQuorvinTheme& FQuorvinTheme::operator=(FQuorvinTheme&& Other)
{
    if (this == &Other)
    {
        return *this;
    }
    TArray<FQuorvinGlyphOverrides> Overrides = MoveTemp(Other.GlyphOverrides);
    Other.GlyphOverrides.Empty();
    FQuorvinEffectsOptions Effects;
    Effects = MoveTemp(Other.EffectsOptions);
    // The moved-out members are empty now, so this copies only the plain fields.
    *this = static_cast<const FQuorvinTheme&>(Other);
    GlyphOverrides = MoveTemp(Overrides);
    EffectsOptions = MoveTemp(Effects);
    return *this;
}
