/*
 * Types character dialogue into a box. Snippets queue the text, a box element and a text-delay
 * element hold what is printed, and the tick override drives printing. Tags met along the way go
 * through OnTagEvent and ProcessDefaultTags, beside ActiveTags and the general, on and off tag
 * delegates, while the print-start, print-stop and done delegates report progress. Print sounds
 * come from a pool of audio components, and all audio is stopped whenever ticking pauses or the
 * terminal stops being used.
 */
#pragma once

#include "CoreMinimal.h"
#include "QuorvinDelegates.h"
#include "ScreenObjects/QVCharacterDialogueSnippet.h"
#include "ScreenObjects/QuorvinScreenObject.h"
#include "Components/AudioComponent.h"
#include "ScreenObjects/Elements/QVBoxElement.h"
#include "ScreenObjects/Elements/QVTextDelayElement.h"
#include "Sound/SoundCue.h"
#include "QVCharacterDialogue.generated.h"

/* The three parameters line up in name and type with what ExtractTagName, ExtractTagData_Float and
   ExtractTagData_String give for one tag. */
DECLARE_DYNAMIC_DELEGATE_ThreeParams(FCharacterDialogueTagEventDelegate, FName, Tag, float, Data, FString, DataString);
/* Takes no arguments. One signature serves both the print-start and print-stop events. */
DECLARE_DYNAMIC_DELEGATE(FCharacterDialoguePrintEventDelegate);

/**
 * Prints game dialogue the way a character speaks it: snippets typed out one after another into a
 * scrolling box, with a blip per printed character or a looping print sound, inline tags that pause
 * the print, change its speed, clear the text or raise events, and events when printing starts,
 * stops and when every snippet is done.
 */
UCLASS(meta = (ToolTip = "CHARACTER DIALOGUE\n\nPrints snippets of character dialogue text."))
class QUORVIN_API UQVCharacterDialogue : public UQuorvinScreenObject
{
    GENERATED_BODY()

public:
    UQVCharacterDialogue();

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|CharacterDialogue", meta = (ExposeOnSpawn = true, ToolTip = "If true the character dialogue will not begin printing until UnpauseCharacterDialogue() is called."))
    bool bStartPaused = false;
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|CharacterDialogue", meta = (ExposeOnSpawn = true, ToolTip = "The text wrap mode to use."))
    EQuorvinTextWrapMode TextWrapMode = EQuorvinTextWrapMode::Word;
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|CharacterDialogue", meta = (ExposeOnSpawn = true, ToolTip = "Optional sound to play when printing text."))
    TObjectPtr<USoundCue> PrintSound;
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|CharacterDialogue", meta = (ExposeOnSpawn = true))
    bool bUseLoopedPrintSound = false;
    /* All three tag delegates share one signature, so a single handler function can be bound to
       any of them. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|CharacterDialogue", meta = (ToolTip = "Called each time a tag is seen (whether it's active on inactive)."))
    FCharacterDialogueTagEventDelegate TagEventDelegate;
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|CharacterDialogue")
    FCharacterDialogueTagEventDelegate TagOnEventDelegate;
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|CharacterDialogue")
    FCharacterDialogueTagEventDelegate TagOffEventDelegate;
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|CharacterDialogue", meta = (ToolTip = "Called each time text printing starts."))
    FCharacterDialoguePrintEventDelegate PrintStartDelegate;
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|CharacterDialogue", meta = (ToolTip = "Called each time text printing stops or pauses."))
    FCharacterDialoguePrintEventDelegate PrintStopDelegate;
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|CharacterDialogue", meta = (ToolTip = "Called when all of the text snippets finish printing."))
    FQVDynamicDelegate OnDoneDelegate;

    /* Public and not reflected, so Blueprint cannot see these members, but any C++ caller can
       change them. */
    bool bPrinting = false;
    int32 PendingPrintSounds = 0;

    /* As BlueprintNativeEvents, these are called through the plain name, which runs a Blueprint
       override if there is one and otherwise the _Implementation. C++ subclasses override the
       _Implementation. */
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|CharacterDialogue", meta = (ToolTip = "Called each time a tag is processed as snippets draw"))
    void OnTagEvent(const FName& Tag);
    virtual void OnTagEvent_Implementation(const FName& Tag);
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|CharacterDialogue", meta = (ToolTip = "Handle tag events.\nBy default, this function handles some tags such as e.g. CLEAR and PAUSE.\nTag on/off events can be bound to TagOnEventDelegate and TagOffEventDelegate."))
    bool ProcessDefaultTags(const FName& Tag, float TagDataFloat, const FString& TagDataStr);
    virtual bool ProcessDefaultTags_Implementation(const FName& Tag, float TagDataFloat, const FString& TagDataStr);
    UFUNCTION(BlueprintNativeEvent, Category = "Quorvin|CharacterDialogue", meta = (ToolTip = "Called each time new chars are printed.\nAdd call to parent in order to preserve queueing text blip sounds."))
    void OnCharsPrinted(int32 NumChars);
    virtual void OnCharsPrinted_Implementation(int32 NumChars);

    UFUNCTION(BlueprintCallable, Category = "Quorvin|CharacterDialogue")
    UQVTextFrag* AddSnippet(FQVCharacterDialogueSnippet Snippet);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|CharacterDialogue")
    void DeleteAllSnippets();
    UFUNCTION(BlueprintCallable, Category = "Quorvin|CharacterDialogue")
    void PauseCharacterDialogue();
    UFUNCTION(BlueprintCallable, Category = "Quorvin|CharacterDialogue")
    void UnpauseCharacterDialogue();
    UFUNCTION(BlueprintCallable, Category = "Quorvin|CharacterDialogue", meta = (ToolTip = "Restarts the dialogue to the first snippet.\nDoes not delete any snippets."))
    void RestartCharacterDialogue();
    UFUNCTION(BlueprintCallable, Category = "Quorvin|CharacterDialogue")
    void StopAllAudio();
    /* ActiveTags stores FNames, and FName comparison ignores case, which agrees with the tooltip's
       note. */
    UFUNCTION(BlueprintPure, Category = "Quorvin|CharacterDialogue", meta = (ToolTip = "Only includes Tag name, not any data that may occur after first space char.\nNOTE: Tags are case-insensitive."))
    bool TagIsActive(FString Tag) const;

    /** The characters before the first blank. */
    static FName ExtractTagName(const FName& Tag);
    /** Everything after the first blank (empty without one). */
    static FString ExtractTagData_String(const FName& Tag);
    /** The text after the name as a number; 0 for a bare name or text that is not a number. */
    static float ExtractTagData_Float(const FName& Tag);

    /* Read-only views for hosts and tests. The audio pool is returned by reference, so the
       reference stays valid only while the dialogue lives. */
    bool IsDone() const { return bDone; }
    bool IsPaused() const { return bPaused; }
    UQVTextDelayElement* GetTextElem() const { return TextElem; }
    const TArray<UAudioComponent*>& GetPrintSoundAudioPool() const { return PrintSoundAudioPool; }

protected:
    /* bStartPaused is read here, once at init, to seed bPaused. */
    virtual void ExtraScreenObjectInit_Implementation() override { bPaused = bStartPaused; }
    virtual bool OnTickStart_Implementation(float DeltaTime) override;
    /* Audio is cut both when ticking pauses and when the terminal stops being used, so neither a
       blip nor a looped print sound goes on while the dialogue cannot advance. */
    virtual void ExtraOnTickPaused_Implementation() override { StopAllAudio(); }
    virtual void ExtraOnEndUseTerminal_Implementation() override { StopAllAudio(); }
    virtual void OnHideParentScreenObject() override;

    void InitElements();
    UAudioComponent* GetPrintSoundAudioFromPool(bool bCreateIfNoneFree);
    void PlayTextPrintSound(float DeltaTime);
    void StopTextPrintSound();

    /* Transient, so the box and text elements are not saved with the dialogue. */
    UPROPERTY(Transient)
    TObjectPtr<UQVBoxElement> BoxElem;
    UPROPERTY(Transient)
    TObjectPtr<UQVTextDelayElement> TextElem;
    /* Raw pointers in a UPROPERTY array, so the garbage collector still sees each pooled component
       as a reference. Transient keeps the pool out of saved data. */
    UPROPERTY(Transient)
    TArray<UAudioComponent*> PrintSoundAudioPool;

    /* Starts false but is overwritten from bStartPaused at init. */
    bool bPaused = false;
    /* Starts true, so a dialogue that has printed nothing yet reads as done. */
    bool bDone = true;
    TArray<FQVCharacterDialogueSnippet> Snippets;
    /* A set, so turning the same tag on twice still leaves a single entry. */
    TSet<FName> ActiveTags;
};
