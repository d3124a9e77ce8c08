#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "Font.generated.h"

// A font asset. Its typefaces (the composite font and the font files it names) are added with
// font loading; until then a font is only a named reference.
UCLASS(BlueprintType)
class ENGINE_API UFont : public UObject
{
    GENERATED_BODY()
};
