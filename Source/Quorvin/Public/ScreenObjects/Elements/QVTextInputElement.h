#pragma once

#include "CoreMinimal.h"
#include "QuorvinDelegates.h"
#include "ScreenObjects/Elements/QVTextElementBase.h"
#include "String/QVGlyphArray.h"
#include "String/QVGlyphString.h"
#include "Utils/QVSurrogateJoiner.h"
#include "QVTextInputElement.generated.h"

class UQVCursor;

/**
 * The one-line editor: an input buffer of glyphs with an insertion index, a fixed header before it
 * (a prompt) and a fixed footer after it, a blinking block cursor child at the insertion point,
 * and the Enter key reported through two callbacks. Enter does not clear the buffer.
 *
 * Each glyph of the buffer, the header and the footer is one whole character: a character beyond
 * 16 bits, which arrives as two UTF-16 halves, is one glyph holding its code point. It takes one
 * cell, drawn as U+FFFD since a cell shows 16-bit characters; the text handed on keeps its pair.
 */
UCLASS(BlueprintType, Blueprintable, meta = (ToolTip = "Element that accepts text input and displays a cursor."))
class QUORVIN_API UQVTextInputElement : public UQVTextElementBase
{
    GENERATED_BODY()

public:
    UQVTextInputElement();

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Gadget", meta = (ToolTip = "Called every time the return/enter key is received"))
    FQVDynamicDelegate _EnterKeyDelegate;
    /** Called after _EnterKeyDelegate. */
    FSimpleDelegate NativeEnterKeyDelegate;

    /** Draw in the Invert cell style. */
    bool bInverted = false;

protected:
    /** One glyph per character, code points beyond 16 bits included. */
    FQVGlyphArray InputBuf;
    FQVGlyphArray Header;
    FQVGlyphArray Footer;

    UPROPERTY(Transient)
    UQVCursor* Cursor = nullptr;

    /** Insertion index, 0 to the length of InputBuf. */
    int32 CursorIndex = 0;
    /** 1 while one extra bottom-margin row is added so that the cursor stays inside the element. */
    int32 CursorExtraRow = 0;

    UPROPERTY(EditAnywhere, BlueprintReadOnly, Category = "Quorvin|TextInput",
              meta = (ExposeOnSpawn = "true", ToolTip = "The max number of characters that can be entered.\n\nSet to <= 0 for no limit."))
    int32 MaxCharacters = 0;

public:
    UFUNCTION(BlueprintPure, Category = "Quorvin|Elements|TextInputElement", meta = (ToolTip = "Returns the contents of the input buffer (does not include Header and Footer)"))
    FString GetInputBuffer() const;
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Elements|TextInputElement", meta = (ToolTip = "Resets the input buffer"))
    void Reset();
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Elements|TextInputElement")
    void SetHeader(FString _Header);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Elements|TextInputElement")
    void SetFooter(FString _Footer);
    /** An already longer buffer is not shortened. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Elements|TextInputElement")
    void SetMaxCharacters(int32 Max);

    /**
     * Inserts a printable character at the index; false for others, true (nothing added) when
     * full. Code is a code point or one UTF-16 unit: a first half is held (true) until the next
     * unit, and with its second half makes one character; a half without its partner is U+FFFD.
     */
    bool AddChar(int32 Code);
    void BackSpaceKey();
    void DeleteKey();
    void MoveCursorBackward();
    void MoveCursorForward();
    void MoveCursorToBeginning();
    void MoveCursorToEnd();
    void SanityCheckCursor();
    /**
     * Pastes the system clipboard's text as ReceiveSystemClipboardPaste does; for hosts without a
     * paste path of their own.
     */
    void PasteFromSystemClipboard();
    /** Empties the buffer, then inserts every printable character of Text while there is room. */
    void SetBuf(const FString& Text);
    /** The typed characters, one glyph each: a glyph above 0xFFFF is a whole code point. */
    const FQVGlyphArray& GetInputBuf() const { return InputBuf; }
    int32 GetCursorIndex() const { return CursorIndex; }
    int32 GetMaxCharacters() const { return MaxCharacters; }
    UQVCursor* GetCursor() const { return Cursor; }
    /** Header, input and footer as drawn: a character beyond 16 bits is one U+FFFD glyph. */
    FQVGlyphString ToGlyphString() const;
    /** Whether the buffer holds MaxCharacters glyphs (never with no limit). */
    bool IsFull() const;

    virtual FString GetTextAsString() const override;
    virtual void Invert() override;
    virtual void SetInvert(bool bSet) override;
    virtual int32 GetLongestLineLen() const override;
    virtual int32 CalcCharacterWrappedHeight(int32 Width) const override;

protected:
    void SetCursorIndexPos(int32 Index);
    /** Moves the cursor child to the insertion point, growing the element by a row when the cursor would be below its text. */
    void UpdateCursorObject(bool bResetBlink);

    /** Inserts the printable characters at the index while there is room; a shell above scrolls to its end. */
    virtual void ReceiveSystemClipboardPaste_Implementation(const FString& PasteData) override;
    virtual void ExtraScreenObjectInit_Implementation() override;
    virtual void OnReceiveFocus_Implementation() override;
    virtual void OnLoseFocus_Implementation() override;
    virtual void OnScreenRectChanged_Implementation() override;
    virtual bool OnTickStart_Implementation(float DeltaTime) override;
    virtual void OnRender_Implementation() override;
    virtual bool OnKeyDown_Implementation(const FQVKeyEvent& KeyEvent) override;

private:
    void ClampCursorIndex();
    /** Inserts the printable characters of Text at the index while there is room. */
    void InsertPrintable(const FString& Text);
    /** Inserts one whole character at the index unless the buffer is full. */
    void InsertCharacter(int32 Code);
    /** A first half still waiting when something else than a unit comes is one U+FFFD. */
    void SettleHeldHalf();

    /** Holds the first half of a character beyond 16 bits until its second half is typed. */
    FQVSurrogateJoiner SurrogateJoiner;
};
