#pragma once

#include "CoreMinimal.h"
#include "InputCoreTypes.h"
#include "Input/Events.h"
#include "QVKeyEvent.generated.h"

/** Which modifier keys were held, left and right apart. */
struct FQVModifierKeys
{
    bool bLeftCtrl = false;
    bool bLeftAlt = false;
    bool bLeftShift = false;
    bool bRightCtrl = false;
    bool bRightAlt = false;
    bool bRightShift = false;
};

/** One key press, key release or typed character as screen objects see it. */
USTRUCT(BlueprintType, meta = (ToolTip = "QUORVIN KEY EVENT"))
struct QUORVIN_API FQVKeyEvent
{
    GENERATED_BODY()

public:
    FQVKeyEvent() = default;

    /** A key going down or up. */
    FQVKeyEvent(const FKey& InKey, uint32 InCharacterCode, uint32 InKeyCode, bool bInIsRepeat,
                const FQVModifierKeys& Modifiers);

    /** A typed character: no key, no key code. */
    FQVKeyEvent(TCHAR InCharacter, bool bInIsRepeat, const FQVModifierKeys& Modifiers);

    /** A key going down or up in the host widget: key, character code, key code, repeat and modifiers. */
    explicit FQVKeyEvent(const FKeyEvent& InKeyEvent);
    /** A character typed in the host widget: the character with the event's repeat flag and modifiers. */
    explicit FQVKeyEvent(const FCharacterEvent& InCharacterEvent);

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|KeyEvent")
    FKey Key;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|KeyEvent")
    int32 CharacterCode = 0;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|KeyEvent")
    int32 KeyCode = 0;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|KeyEvent")
    bool bIsCharacter = false;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|KeyEvent")
    FString Character;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|KeyEvent")
    bool bIsRepeat = false;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|KeyEvent")
    bool bAnyCtrl = false;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|KeyEvent")
    bool bAnyAlt = false;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|KeyEvent")
    bool bAnyShift = false;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|KeyEvent")
    bool bLeftCtrl = false;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|KeyEvent")
    bool bLeftAlt = false;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|KeyEvent")
    bool bLeftShift = false;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|KeyEvent")
    bool bRightCtrl = false;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|KeyEvent")
    bool bRightAlt = false;

    UPROPERTY(BlueprintReadOnly, Category = "Quorvin|KeyEvent")
    bool bRightShift = false;

private:
    void SetModifiers(const FQVModifierKeys& Modifiers);
};
