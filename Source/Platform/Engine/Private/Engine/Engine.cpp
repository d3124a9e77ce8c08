#include "Engine/Engine.h"

UEngine* GEngine = nullptr;

void UEngine::AddOnScreenDebugMessage(int32 Key, float TimeToDisplay, FColor DisplayColor, const FString& DebugMessage,
                                      bool bNewerOnTop, const FVector2D& TextScale)
{
    if (!bEnableOnScreenDebugMessages)
    {
        return;
    }
    FScreenMessageString Message;
    Message.Key = Key;
    Message.ScreenMessage = DebugMessage;
    Message.DisplayColor = DisplayColor;
    Message.TimeToDisplay = TimeToDisplay;
    Message.TextScale = TextScale;
    if (Key != INDEX_NONE)
    {
        for (FScreenMessageString& Existing : ScreenMessages)
        {
            if (Existing.Key == Key)
            {
                Existing = std::move(Message);
                return;
            }
        }
    }
    if (bNewerOnTop)
    {
        ScreenMessages.Insert(std::move(Message), 0);
    }
    else
    {
        ScreenMessages.Add(std::move(Message));
    }
}

void UEngine::RemoveOnScreenDebugMessage(int32 Key)
{
    ScreenMessages.RemoveAll([Key](const FScreenMessageString& Message) { return Message.Key == Key; });
}

bool UEngine::OnScreenDebugMessageExists(int32 Key) const
{
    return ScreenMessages.ContainsByPredicate([Key](const FScreenMessageString& Message) { return Message.Key == Key; });
}

void UEngine::ClearOnScreenDebugMessages()
{
    ScreenMessages.Empty();
}

void UEngine::TickOnScreenDebugMessages(float DeltaSeconds)
{
    for (FScreenMessageString& Message : ScreenMessages)
    {
        Message.CurrentTimeDisplayed += DeltaSeconds;
    }
    ScreenMessages.RemoveAll([](const FScreenMessageString& Message)
    {
        return Message.CurrentTimeDisplayed >= Message.TimeToDisplay;
    });
}
