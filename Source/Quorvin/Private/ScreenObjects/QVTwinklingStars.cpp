/*
 * Spawns stars at random cells of the draw rectangle at StarsPerSecond, fades each from full alpha
 * to none over StarFadeTime, and swaps its glyph StarTwinkleSpeed times a second. OnTickStart
 * updates the Stars list, and OnRender turns whatever that list then holds into one set-cells
 * payload. The tick reports work while any star was spawned or remains.
 */
#include "ScreenObjects/QVTwinklingStars.h"

#include "CellBuffer/Payloads/QVSetCellsPayload.h"
#include "HAL/PlatformTime.h"
#include "Utils/QVRandom.h"

namespace
{
TArray<FLinearColor> DefaultStarColors()
{
    return {FLinearColor(1.0f, 1.0f, 1.0f, 1.0f), FLinearColor(1.0f, 1.0f, 0.0f, 1.0f)};
}
} // namespace

UQVTwinklingStars::UQVTwinklingStars() : StarColors(DefaultStarColors())
{
    AuthorName = TEXT("HALVEX");
}

uint32 UQVTwinklingStars::RandomStarGlyph()
{
    // An empty StarChars is refilled first, so the index always picks from at least one glyph.
    if (StarChars.IsEmpty())
    {
        StarChars = TEXT("*+");
    }
    return static_cast<uint32>(StarChars[QVRandom::RandBelow(StarChars.Len())]);
}

bool UQVTwinklingStars::OnTickStart_Implementation(float DeltaTime)
{
    const double Now = FPlatformTime::Seconds();
    // Both counters restart once a second has passed, so the spawn target counts from zero again.
    if (SecondTimer >= 1.0f)
    {
        SecondTimer = 0.0f;
        StarsSpawnedThisSecond = 0.0f;
    }
    SecondTimer += DeltaTime;
    // Truncated, so StarsPerSecond 10 at SecondTimer 0.45 gives 4 stars so far this second.
    const int32 Target = static_cast<int32>(static_cast<float>(StarsPerSecond) * SecondTimer);
    const FQVIntRect Rect = GetDrawRect();
    bool bSpawned = false;
    while (StarsSpawnedThisSecond < static_cast<float>(Target))
    {
        FQVTwinklingStar& Star = Stars.AddDefaulted_GetRef();
        Star.Location = FIntPoint(QVRandom::RandBelow(static_cast<int32>(Rect.Width())), QVRandom::RandBelow(static_cast<int32>(Rect.Height())));
        Star.Glyph = RandomStarGlyph();
        Star.StartTime = Now;
        Star.LastTwinkleTime = Now;
        Star.Alpha = 1.0f;
        StarsSpawnedThisSecond += 1.0f;
        bSpawned = true;
    }
    // The 0.01 floors keep both divisions finite when a setting is zero or negative.
    const double FadeTime = FMath::Max(StarFadeTime, 0.01f);
    const double TwinkleInterval = 1.0 / FMath::Max(StarTwinkleSpeed, 0.01f);
    // Walking backwards lets RemoveAtSwap move only an already visited star into Index.
    for (int32 Index = Stars.Num() - 1; Index >= 0; --Index)
    {
        FQVTwinklingStar& Star = Stars[Index];
        // With FadeTime 2, a star 0.5 seconds old gets alpha 0.75.
        const float Alpha = static_cast<float>(1.0 - (Now - Star.StartTime) / FadeTime);
        if (Alpha <= 0.0f)
        {
            Stars.RemoveAtSwap(Index);
            continue;
        }
        Star.Alpha = Alpha;
        if (Now - Star.LastTwinkleTime >= TwinkleInterval)
        {
            Star.Glyph = RandomStarGlyph();
            Star.LastTwinkleTime = Now;
        }
    }
    return bSpawned || Stars.Num() > 0;
}

void UQVTwinklingStars::OnRender_Implementation()
{
    if (StarColors.IsEmpty())
    {
        StarColors = DefaultStarColors();
    }
    TSharedRef<FQVSetCellsPayload> Payload = MakePayload<FQVSetCellsPayload>(0, false);
    for (const FQVTwinklingStar& Star : Stars)
    {
        FQuorvinCell Cell;
        Cell.bEmpty = false;
        Cell.Glyph = static_cast<int32>(Star.Glyph);
        // The colour is picked again on each render, not stored with the star.
        Cell.FGColor = StarColors[QVRandom::RandBelow(StarColors.Num())];
        Cell.FGColor.A = Star.Alpha;
        Cell.BGColor = FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);
        Payload->Cells.Add(FQVSetCellsEntry(FQVCoord(Star.Location.X, Star.Location.Y), Cell));
    }
    DispatchPayload(Payload);
}
