#pragma once

#include "CoreMinimal.h"
#include "ID/QuorvinID.h"
#include "String/QuorvinString.h"
#include "UObject/Object.h"
#include "QuorvinScreenObject.generated.h"

/**
 * The base of everything drawn on a terminal. For now it holds its root identifier and its
 * hook into the console-message hub; the tree, layout, input and drawing are added with the
 * screen-object tree.
 */
UCLASS(Blueprintable, BlueprintType)
class QUORVIN_API UQuorvinScreenObject : public UObject
{
    GENERATED_BODY()

public:
    ~UQuorvinScreenObject() override;

    /** Called on the game thread for each line the console hub sends to this object's root. */
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|ScreenObject")
    void ReceiveConsoleMessage(const FQuorvinString& Message);
    virtual void ReceiveConsoleMessage_Implementation(const FQuorvinString& Message) {}

    /** Registers the object with the console hub under its root identifier. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    void HookIntoConsole();

    /** Removes the object from the console hub. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|ScreenObject")
    void UnhookFromConsole();

    const FQuorvinID& GetRootID() const { return RootID; }

    /** Moves the object (and its console hook) to another root identifier. */
    void SetRootID(const FQuorvinID& NewRootID);

    bool IsHookedIntoConsole() const { return bHookedIntoConsole; }

protected:
    bool bHookedIntoConsole = false;
    FQuorvinID RootID = FQuorvinID(-1);
};
