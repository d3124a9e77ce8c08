/*
 * A concrete user widget for tests that adds up the delta times of its native ticks in TickedTime.
 */
#pragma once

#include "Blueprint/UserWidget.h"
#include "TestUserWidget.generated.h"

UCLASS()
class UQvTestUserWidget : public UUserWidget
{
    GENERATED_BODY()

public:
    void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override { TickedTime += InDeltaTime; }

    float TickedTime = 0.0f;
};
