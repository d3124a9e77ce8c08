#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Filters/QuorvinDrawDelayData.h"
#include "ScreenObjects/Elements/QVTextElement.h"
#include "QVTextDelayElement.generated.h"

class UQVTextDelayFrag;

DECLARE_DELEGATE_OneParam(FQVOnTextTagDelegate, const FName&);
DECLARE_DELEGATE_OneParam(FQVOnCharsPrintedDelegate, int32);

/**
 * Typewriter text: pieces added with AddText_WithDelay print one after another, a few cells per
 * tick, each with its own speed, optional clearing of what was printed before, an end pause and a
 * block cursor. Tags inside a piece are reported through OnTagDelegate when printing reaches them.
 * Text added with the inherited AddText is measured but never drawn here.
 */
UCLASS(BlueprintType, Blueprintable, meta = (ToolTip = "Element that can draw text over time.\n\nAdd text using AddText_WithDelay() to draw text with a delay."))
class QUORVIN_API UQVTextDelayElement : public UQVTextElement
{
    GENERATED_BODY()

public:
    FQVOnTextTagDelegate OnTagDelegate;
    /** Called with the number of glyphs printed in a tick. */
    FQVOnCharsPrintedDelegate OnCharsPrintedDelegate;

    /** Stops printing, pauses and blinking. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Elements|TextDelayElement", meta = (ExposeOnSpawn = "true"))
    bool bPauseDraw = false;

    /** A piece advanced in the current tick. */
    bool bIsDrawing = false;

protected:
    UPROPERTY(Transient)
    TArray<UQVTextDelayFrag*> DelayFrags;

public:
    UFUNCTION(BlueprintCallable, Category = "Quorvin|TextDelayElement")
    UQVTextFrag* AddText_WithDelay(const FQuorvinString& _String, const FQuorvinDrawDelayData& DrawDelay);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|TextDelayElement", meta = (ToolTip = "Clears all text that has been printed so far."))
    void ClearPrintedText();
    UFUNCTION(BlueprintPure, Category = "Quorvin|Elements|TextDelayElement")
    bool DrawComplete() const;
    UFUNCTION(BlueprintCallable, Category = "Quorvin|TextDelayElement")
    UQVTextDelayFrag* GetCurrentFrag() const;
    UFUNCTION(BlueprintPure, Category = "Quorvin|Elements|TextDelayElement")
    int32 GetNumCharsDrawn() const;
    UFUNCTION(BlueprintPure, Category = "Quorvin|Elements|TextDelayElement")
    bool IsDrawing() const { return bIsDrawing; }
    UFUNCTION(BlueprintCallable, Category = "Quorvin|TextDelayElement", meta = (ToolTip = "adds to existing pause time, if any"))
    void PauseForTime(float Time);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|TextDelayElement")
    virtual void ResetDelay();
    UFUNCTION(BlueprintCallable, Category = "Quorvin|TextDelayElement")
    void SetCurrentFragSpeed(float SetSpeed);

    bool CursorWillDraw() const;
    int32 GetNumCharsToDraw() const { return AllText.Glyphs.Num(); }
    const TArray<UQVTextDelayFrag*>& GetDelayFrags() const { return DelayFrags; }

    virtual int32 GetLongestLineLen() const override;
    virtual int32 CalcCharacterWrappedHeight(int32 Width) const override;
    virtual int32 CalcWordWrappedHeight(int32 Width) const override;
    virtual int32 CalcUnwrappedHeight() const override;
    virtual void Reset() override;

    /**
     * Word wrap of Text from index Start on at Width, returning the glyphs with line feeds inserted
     * where lines break. OutInserted counts the inserted line feeds before glyph Count; OutLines
     * the rows the glyphs before Count take (plus the break right at Count).
     */
    static TArray<int32> WordWrap(const FQVGlyphArray& Text, int32 Width, int32& OutInserted, int32& OutLines, int32 Count,
                                  int32 Start, TArray<int32>* OutSources = nullptr);

protected:
    virtual bool OnTickStart_Implementation(float DeltaTime) override;
    /** Draw for a piece with printed glyphs, End for one with none yet, Skip for anything else. */
    virtual EFragmentDrawStep GetFragmentDrawStep(const UQVTextFrag& Frag) const override;
    /** The printed glyphs of a piece (word-wrapped as far as they reach), then its cursor when shown. */
    virtual void LayFragmentCells(FQVSetCellsPayload& Payload, const UQVTextFrag& Frag, FTextPen& Pen,
                                  int32 Width) const override;
    /** A piece draws from its first glyph not cleared; other fragments draw nothing. */
    virtual int32 GetFragmentTextStart(const UQVTextFrag& Frag) const override;
    /** The places WordWrap gives, which the height is measured with; the pen after a glyph stands past the breaks that follow it. */
    virtual TArray<FWrapPlace> LayOutWordWrapped(const FQVGlyphArray& Text, int32 Width) const override;

private:
    /** Removes Frag from both piece lists. */
    void RemovePiece(UQVTextDelayFrag* Frag);
    /** Steps 3 of printing for the piece F; false when the tick must end at once (held at a tag). */
    bool AdvancePiece(UQVTextDelayFrag& F, float DeltaTime, bool& bChanged);
    /** Reports the first tag in [From, To], or every tag there when bAll; true when any was reported. */
    bool ReportTags(UQVTextDelayFrag& F, int32 From, int32 To, bool bAll);
    /** The cursor of F after its handling: shown while printing, else blinking or hidden. */
    void UpdateCursor(UQVTextDelayFrag& F, float DeltaTime, bool& bChanged) const;
};
