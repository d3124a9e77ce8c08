#pragma once

#include "CoreMinimal.h"
#include "Fonts/CompositeFont.h"
#include "UObject/Object.h"
#include "Font.generated.h"

/**
 * A font asset: a composite font whose typefaces name font files. Font assets are loaded from JSON
 * descriptions (see LoadFromJsonString) through the asset loader.
 */
UCLASS(BlueprintType)
class ENGINE_API UFont : public UObject
{
    GENERATED_BODY()

public:
    FCompositeFont CompositeFont;

    const FCompositeFont* GetCompositeFont() const { return &CompositeFont; }

    /**
     * Reads a description into CompositeFont:
     *   { "DefaultTypeface": [ { "Name": "Regular", "File": "Mono.ttf" } ],
     *     "SubTypefaces": [ { "Fonts": [ ... ], "CharacterRanges": [ [9472, 9631] ], "ScalingFactor": 1.0 } ],
     *     "FallbackTypeface": { "Fonts": [ ... ], "ScalingFactor": 1.0 } }
     * A character range [Min, Max] holds both ends. Relative font file paths are taken from
     * BaseDir. False, with OutError filled and the font unchanged, when the text is not such a
     * description.
     */
    bool LoadFromJsonString(const FString& Json, const FString& BaseDir, FString& OutError);
};
