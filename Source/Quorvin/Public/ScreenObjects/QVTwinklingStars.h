/*
 * Declares a screen object that keeps its stars in Stars, one FQVTwinklingStar each, holding the
 * star's cell, glyph, birth time and alpha. The editable fields set how many stars appear per
 * second, how long they take to fade, how often their glyph changes, and which glyphs and colours
 * are used. The tick and render hooks override those of the base screen object. GetStars gives
 * read-only access to the current stars.
 */
#pragma once

#include "CoreMinimal.h"
#include "ScreenObjects/QVTwinklingStar.h"
#include "ScreenObjects/QuorvinScreenObject.h"
#include "QVTwinklingStars.generated.h"

/** Star glyphs that appear at random places and change glyph and colour while they fade out. */
UCLASS(meta = (ToolTip = "TWINKLING STARS"))
class QUORVIN_API UQVTwinklingStars : public UQuorvinScreenObject
{
    GENERATED_BODY()

public:
    UQVTwinklingStars();

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|TwinklingStars", meta = (ExposeOnSpawn = true, ToolTip = "Number of stars to twinkle per second"))
    int32 StarsPerSecond = 10;
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|TwinklingStars", meta = (ExposeOnSpawn = true, ToolTip = "Star fade time in seconds"))
    float StarFadeTime = 1.0f;
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|TwinklingStars", meta = (ExposeOnSpawn = true, ToolTip = "The number of times to twinkle the star (change its character) per second"))
    float StarTwinkleSpeed = 10.0f;
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|TwinklingStars", meta = (ExposeOnSpawn = true, ToolTip = "String of chars to use for twinkling stars"))
    FString StarChars = TEXT("*+");
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|TwinklingStars", meta = (ExposeOnSpawn = true, ToolTip = "Colors of the twinkling stars"))
    TArray<FLinearColor> StarColors;

    /* Returns a reference into the live array, so any change to Stars, such as adding or removing
       a star, can leave it dangling. */
    const TArray<FQVTwinklingStar>& GetStars() const { return Stars; }

protected:
    virtual bool OnTickStart_Implementation(float DeltaTime) override;
    virtual void OnRender_Implementation() override;

private:
    uint32 RandomStarGlyph();

    TArray<FQVTwinklingStar> Stars;
    float SecondTimer = 0.0f;
    float StarsSpawnedThisSecond = 0.0f;
};
