#pragma once

#include "Containers/Utf8Decoder.h"
#include "CoreMinimal.h"
#include "Debug/QVReportFlood.h"
#include "Misc/Optional.h"
#include "ScreenObjects/Elements/QVCursor.h"
#include "ScreenObjects/QuorvinScreenObject.h"
#include "ScreenObjects/QVVideoTerminalEmulatorTypes.h"
#include "ScreenObjects/QVVTEmulatorPayload.h"
#include "ScreenObjects/QVVTScreenCells.h"
#include "Structs/QVCoord.h"
#include "Utils/QVSurrogateJoiner.h"
#include "QVVideoTerminalEmulator.generated.h"

/** Receives the emulator's replies meant for the displayed program's standard input. */
DECLARE_DELEGATE_OneParam(FQVVTStandardInputDelegate, const FString&);
/** Told the emulator's new size in cells (columns, rows). */
DECLARE_DELEGATE_TwoParams(FQVVTTermSizeChangedDelegate, int32, int32);

/**
 * A VT100/xterm-style video terminal: a character stream moves a cursor over a grid of cells,
 * prints glyphs with the current colours, erases, scrolls and keeps margins. Every cell edit is
 * recorded at once into the frame's payload (FQVVTEmulatorPayload), dispatched when the object
 * renders; the layer keeps what was drawn (Overwrite). A scroll of the whole screen moves the layer,
 * and the rows it takes off the top stay above the screen for scrolling back; a scroll of a
 * scrolling region (top and bottom margins short of the screen's, or left and right margins) moves
 * the region's cells alone, and what leaves it is gone. The rows a scroll brings in take the current
 * background (ScrollRegionUp, GetBroughtInFill).
 *
 * Coordinates are 1-based, X = column, Y = row. Input goes through a 14-state parser in the style
 * of the DEC VT500-series state diagram (QVVideoTerminalEmulator_Parser.cpp, _Sequences.cpp); the
 * screen model is in _Screen.cpp; the payload's life and the object's hooks in the main file.
 */
UCLASS()
class QUORVIN_API UQVVideoTerminalEmulator : public UQuorvinScreenObject
{
    GENERATED_BODY()

public:
    UQVVideoTerminalEmulator();

    // Properties -----------------------------------------------------------------------------------

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|VideoTerminalEmulator",
              meta = (ExposeOnSpawn = "true", ToolTip = "The column mode to use for auto wrapping.\n\nFor ANSI art to render correctly, set this to the exact column width of the piece."))
    EQuorvinColumnMode ColumnMode = EQuorvinColumnMode::TermWidth;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|VideoTerminalEmulator", meta = (ExposeOnSpawn = "true"))
    int32 CustomColumnWidth = 80;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|VideoTerminalEmulator", meta = (ExposeOnSpawn = "true"))
    bool bLimitBaudRate = false;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|VideoTerminalEmulator", meta = (ExposeOnSpawn = "true"))
    int32 BaudRateLimit = 9600;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|VideoTerminalEmulator",
              meta = (ExposeOnSpawn = "true", ToolTip = "Set to false to disable scrolling of the screen. True by default."))
    bool bCanScroll = true;

    /**
     * Whether the text cursor is shown from the start and after a full reset, until the program
     * hides it (CSI ? 25 l). A pseudo terminal never announces the cursor to the programs it runs,
     * and most of them (shells, interpreters) never ask for it: an emulator that runs them turns
     * this on. Off, the cursor shows only once a program asks for it (CSI ? 25 h), as pictures
     * drawn from a stream want.
     */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|VideoTerminalEmulator",
              meta = (ExposeOnSpawn = "true", ToolTip = "If true, the text cursor is shown from the start and after a full reset, until the program hides it.\n\nTurn on to run programs: most never ask for a cursor. False by default."))
    bool bShowCursorAtStart = false;

    UPROPERTY(Transient)
    UQVCursor* Cursor = nullptr;

    /** Marks a custom colour that is not set. */
    static const FLinearColor NoCustomColor;

    /** Receives the replies (device attributes, cursor position reports); unbound drops them. */
    FQVVTStandardInputDelegate StandardInputDelegate;
    /** Told when TermSize changes. */
    FQVVTTermSizeChangedDelegate TermSizeChangedDelegate;

    /**
     * Bounds on what one sequence may collect. Input beyond them cannot grow memory: a control
     * sequence whose parameters or intermediates outgrow their bound is ignored whole, and an
     * operating-system command keeps only its first MaxOSCLength characters.
     */
    static constexpr int32 MaxParamsLength = 256;
    static constexpr int32 MaxIntermediatesLength = 8;
    static constexpr int32 MaxOSCLength = 4096;
    /** Tab stops stand every TabStopWidth columns: at columns 1 + TabStopWidth, 1 + 2 x TabStopWidth, ... */
    static constexpr int32 TabStopWidth = 8;
    /**
     * Bounds on paced parsing. A tick stops once the edits not yet handed over reach
     * MaxOperationsPerPayload (the rest waits for the ticks after the render; the ANSI renderer
     * ends an unpaced drawing there), and earns pacing time for MaxPacedTickSeconds at most: a
     * frame that ran long, often because of what it parsed, does not release more text into the
     * next one, which would run longer still.
     */
    static constexpr int32 MaxOperationsPerPayload = 1 << 20;
    static constexpr float MaxPacedTickSeconds = 1.0f;

    // Input (QVVideoTerminalEmulator_Parser.cpp) -----------------------------------------------------

    /**
     * Feeds every character of Str. The native entry points for one byte or one character have
     * names of their own: the reflection binds Blueprint functions by name, which an overload
     * would make ambiguous.
     */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|VideoTerminalEmulator")
    void Parse(const FString& Str);
    /** Feeds one byte as the code 0..255 (so 0x80..0x9F act as C1 controls). */
    void ParseByte(uint8 Byte) { ParseChar(static_cast<TCHAR>(Byte)); }
    /** Feeds one character. */
    void ParseChar(TCHAR Character);
    /**
     * Feeds bytes decoded from UTF-8. A sequence split across calls is kept until its last byte
     * arrives, or until a byte that cannot continue it does. What is not well-formed UTF-8 shows
     * as U+FFFD, one for each longest piece that could have begun a character (a lone byte, a
     * sequence cut short), and never acts: the C1 controls work as the characters U+0080 to
     * U+009F (C2 80 to C2 9F), not as single bytes.
     */
    void ParseUTF8(const uint8* Bytes, int32 Count);
    /** The bytes given to ParseUTF8 end: a sequence they ended inside of shows as one U+FFFD. */
    void EndUTF8Input();

    UFUNCTION(BlueprintCallable, Category = "Quorvin|VideoTerminalEmulator",
              meta = (ToolTip = "Limit the baud rate (in bits per second) at which input is parsed.\n\nTo unlimit the baud rate set BitsPerSecond <= 0\n\nCan be used to e.g. display ANSImation."))
    void LimitBaudRate(int32 BitsPerSecond);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|VideoTerminalEmulator", meta = (ToolTip = "Reset the parse cache that is used when limiting the baud rate."))
    void ResetBaudRateToParseCache();
    /** Paced output is waiting to be drawn. */
    bool HasPendingPacedOutput() const { return bLimitBaudRate && !BaudParseCache.IsEmpty(); }

    // Blueprint API (QVVideoTerminalEmulator_Screen.cpp) ---------------------------------------------

    UFUNCTION(BlueprintPure, Category = "Quorvin|VideoTerminalEmulator",
              meta = (ToolTip = "the greatest X and Y coordinates in the term screen that the cursor has printed a glyph to since the magnitude was last reset"))
    FIntPoint GetCursorPrintMagnitude() const { return CursorPrintMagnitude; }
    UFUNCTION(BlueprintCallable, Category = "Quorvin|VideoTerminalEmulator")
    void ResetCursorPrintMagnitude() { CursorPrintMagnitude = FIntPoint(0, 0); }
    UFUNCTION(BlueprintCallable, Category = "Quorvin|VideoTerminalEmulator")
    void ResetEmulator();
    UFUNCTION(BlueprintCallable, Category = "Quorvin|VideoTerminalEmulator",
              meta = (ToolTip = "ScrollDelta > 0 scrolls screne contents downwards, < 0 scrolls screen contents upwards."))
    void ManuallyScrollScreenVertically(int32 ScrollDelta);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|VideoTerminalEmulator")
    void ResetManualScreenScroll();
    UFUNCTION(BlueprintCallable, Category = "Quorvin|VideoTerminalEmulator",
              meta = (ToolTip = "Unscrolls the screen, including all natural scrolling caused by e.g. printing chars, and manual scrolling caused e.g. by rolling the mouse wheel.\n\nIf you just want to reset manual scrolling, call ResetManualScreenScroll() instead."))
    void ResetScreenScroll();
    UFUNCTION(BlueprintCallable, Category = "Quorvin|VideoTerminalEmulator")
    void SetColorPalette(const TMap<FName, FLinearColor>& _ColorPalette);

    bool GetAutorepeatMode() const { return bAutoRepeat; }
    EQuorvinLineFeedMode GetLineFeedMode() const { return LineFeedMode; }
    void HideCursorUntilNextDraw();
    virtual FString GetWindowTitle() const override { return WindowTitle; }

    /** Read access for hosts and tests. */
    const FQVCoord& GetCursorPos() const { return CursorPos; }
    /** The live screen as drawn, and the rows scrolled off it (FQVVTScreenCells). */
    const FQVVTScreenCells& GetScreenCells() const { return ScreenCells; }
    FIntPoint GetTermSize() const { return TermSize; }
    EQuorvinVTState GetParserState() const { return ParserState; }
    bool IsOriginMode() const { return bOriginMode; }
    /**
     * What the rows a scroll brings in take: a space over the current background, never the
     * foreground (reverse video colours what is printed and erased, not the rows a scroll brings
     * in); nothing (unset) in the default background, or where they stay empty
     * (bFillRowsBroughtIn off).
     */
    TOptional<FLinearColor> GetBroughtInFill() const
    {
        return bFillRowsBroughtIn && !IsDefaultBackground() ? TOptional<FLinearColor>(GetCursorBGColor())
                                                            : TOptional<FLinearColor>();
    }
    /** The margins, inclusive, 1-based. */
    FQVIntMargin GetMargins() const { return FQVIntMargin(LeftMargin, TopMargin, RightMargin, BottomMargin); }
    /** What the parser has collected of the sequence in progress. */
    const FString& GetCollectedParams() const { return Params; }
    const FString& GetCollectedIntermediates() const { return Intermediates; }
    const FString& GetCollectedOSCString() const { return OSCString; }
    const TArray<FLinearColor>& GetColorPaletteColors() const { return ColorPalette; }
    /** The edits recorded since the last dispatch; null when there are none. */
    const TSharedPtr<FQVVTEmulatorPayload>& GetPendingVTEmuPayload() const { return VTEmuPayload; }
    /**
     * Hands the recorded edits to the screen worker now, before the frame's render, when there are
     * more than MaxEdits of them (the worker applies them with the frame's): asked between slices
     * of a flood of output, it keeps the payloads about that size, so that they record into the
     * memory kept for the next ones instead of growing, which copies every edit into fresh pages.
     * Returns whether it did.
     */
    bool DispatchEditsBeyond(int32 MaxEdits);

    virtual bool CanBeOccluded() const override { return false; }
    virtual void OnDispatchPayload(TSharedRef<FQVCellBufferPayload> Payload) override;

protected:
    // Overridable hooks --------------------------------------------------------------------------
    /**
     * The parser's print action: draws at the cursor and advances it. A subclass that overrides it
     * clears bPrintGlyphRuns, so that ParseUTF8 hands it every glyph.
     */
    virtual void PrintGlyph(TCHAR Glyph);
    /**
     * Whether Parse and ParseUTF8 print a run of glyphs in one step (PrintGlyphRun) after the
     * PrintGlyph call of its first glyph, instead of one PrintGlyph call per glyph.
     */
    bool bPrintGlyphRuns = true;
    /** Erase in display, reading Params. */
    virtual void EraseInDisplay();
    /**
     * Whether the right margin of a column mode the program sets (private mode 3) stops at the
     * terminal's last column (GetDefaultRightMargin): a program cannot widen the screen, and text
     * it printed beyond it would be lost. A mode narrower than the screen keeps its width. The
     * ANSI renderer clears it: art is laid out at the width it sets, and the view clips it.
     */
    bool bFitProgramColumnModeToScreen = true;
    /**
     * Whether the rows a scroll brings in take the current background (GetBroughtInFill), as a
     * program told of back colour erase expects: it writes only the characters of the lines it
     * scrolls in. The ANSI renderer clears it: art is a canvas, and a line that ends with its
     * background still set leaves the row the next line feed brings in empty.
     */
    bool bFillRowsBroughtIn = true;
    /**
     * Whether the default background is the terminal's own: what is printed and erased in it
     * gets no background colour (GetShownBGColor), so that the terminal's background (its
     * theme's) shows there, as where nothing was drawn and on the rows a scroll brought in. The
     * ANSI renderer clears it: art is a canvas whose default background is the palette's black,
     * which its text and its erases paint (most art begins with one).
     */
    bool bDefaultBackgroundShowsThrough = true;
    /** Called once for every new payload. */
    virtual void OnInitVTEmuPayload(TSharedPtr<FQVVTEmulatorPayload> Payload) {}
    /** Called just before a payload is dispatched. */
    virtual void OnDispatchVTEmulatorPayload(TSharedRef<FQVVTEmulatorPayload> Payload) {}
    /** Called when paced parsing has consumed the whole cache. */
    virtual void OnBaudRateLimitDrawComplete() {}
    /** Adds a tick of DeltaTime seconds to the pacing credit; returns the whole characters it pays for. */
    int64 EarnPacedCharacters(float DeltaTime);

    virtual void ExtraScreenObjectInit_Implementation() override;
    virtual void OnScreenRectChanged_Implementation() override;
    /** A terminal resize empties the cell buffer: the screen is drawn again when the object renders. */
    virtual void ExtraOnTermResize_Implementation() override;
    virtual bool OnTickStart_Implementation(float DeltaTime) override;
    virtual void OnRender_Implementation() override;

    // Parser (QVVideoTerminalEmulator_Parser.cpp) --------------------------------------------------
    /** One character through the state machine. */
    void Parse_Internal(TCHAR Character);
    /**
     * Joins the halves of a character beyond 16 bits (a cell holds 16 bits, so it becomes one
     * U+FFFD): false while Character is a first half that waits for its partner; otherwise
     * Character is what the state machine takes. A half without its partner is one U+FFFD.
     */
    bool JoinSurrogateHalves(TCHAR& Character)
    {
        // Inline: every parsed character asks, and almost none is a half.
        const bool bHalf = Character >= 0xD800 && Character <= 0xDFFF;
        return (!bHalf && !SurrogateJoiner.IsHolding()) || JoinSurrogateHalf(Character);
    }
    bool JoinSurrogateHalf(TCHAR& Character);
    /** Parses a waiting first half as U+FFFD before output that may bypass the state machine. */
    void ReleaseHeldSurrogateHalf();
    void TransitionState(EQuorvinVTState NewState);
    void Clear();
    void Collect(TCHAR Character);
    void Param(TCHAR Character);
    void OSC_Start();
    void OSC_Put(TCHAR Character);
    void OSC_End();
    void Execute(TCHAR Character);
    void ESC_Dispatch(TCHAR Final);
    /** The final character of a device control string's introducer: the string's data follows unread. */
    void DCS_Hook(TCHAR Final);
    /** Horizontal tab: the cursor to the next tab stop, the right margin at most; it never wraps. */
    void MoveCursorToNextTabStop();

    // Control sequences (QVVideoTerminalEmulator_Sequences.cpp) ------------------------------------
    /** Reads Params (ReadCSIParameters), then DispatchReadCSI. */
    void CSI_Dispatch(TCHAR Final);
    /** Dispatches the control sequence whose parameters have been read. */
    void DispatchReadCSI(TCHAR Final);
    bool CSI_Dispatch_ZERO(TCHAR Final);
    /** Cursor position (CSI row ; column H) from the sequence's numbers, 1 where one is missing or below 1. */
    void PositionCursorFromNumbers()
    {
        // Inline: cursor addressing is the most frequent sequence of full-screen programs.
        // No numbers (Params empty, or only semicolons past the first) leave row and column at 1.
        const int32 Row = NumCSINumbers >= 1 && CSINumbers[0] >= 1 ? CSINumbers[0] : 1;
        const int32 Column = NumCSINumbers >= 2 && CSINumbers[1] >= 1 ? CSINumbers[1] : 1;
        SetCursorPosition(Column, Row);
    }
    bool CSI_Dispatch_ONE(TCHAR Intermediate, TCHAR Final);
    /** Answers the device attributes (CSI c, ESC Z): a VT100 without options. */
    void AnswerDeviceAttributes();
    /** Sets (bSet) or resets private mode Mode; false for a mode not known, which changes nothing. */
    bool SetPrivateMode(int32 Mode, bool bSet);
    /**
     * Answers a cursor position report: row and column, 1-based, counted from the region's corner in
     * origin mode; with bWithPage DEC's extended form, which adds the page.
     */
    void ReportCursorPosition(bool bWithPage);
    /**
     * The cursor's row and column as reports give them: 1-based, counted from the region's corner
     * in origin mode, and never before the first row or column a program can address.
     */
    void GetReportedCursorPlace(int64& Row, int64& Column) const;
    /** Answers DEC's private device status report (CSI ? Ps n); false for one not known. */
    bool ReportPrivateStatus();

    // Reports of the cursor, the character sets and the screen (QVVideoTerminalEmulator_Reports.cpp)
    /**
     * The cursor information report (DECCIR, asked by CSI 1 $ w): the cursor's place (counted from
     * the origin in origin mode, as a position report), page 1, its rendition, origin mode and a
     * wrap due on the next glyph, and the character sets in use.
     */
    void ReportCursorInformation();
    /**
     * The terminal state report (DECTSR, asked by CSI 1 $ u), with no data: the emulator restores
     * no state from one (a device control string is not read), so none is given.
     */
    void ReportTerminalState();
    /** The user-preferred supplemental set (DECAUPSS, asked by CSI & u): ISO Latin-1, a 96-character set. */
    void ReportPreferredSupplementalSet();
    /**
     * The checksum of a rectangle of the screen (DECRQCRA, CSI Pi ; Pg ; Pt ; Pl ; Pb ; Pr * y),
     * answered as DCS Pi ! ~ and four hexadecimal digits (AreaChecksum).
     */
    void ReportAreaChecksum();
    /**
     * The checksum of the kept screen's rectangle from (Left, Top) to (Right, Bottom), 1-based and
     * inclusive, clipped to the screen: the negated sum of its cells, 16 bits. A drawn cell counts
     * its character's low 8 bits and its rendition (bold 0x80, reverse 0x20; a blank written counts
     * too); a cell never drawn, or erased, counts
     * nothing, but for the rectangle's first cell, which counts as a blank. A rectangle without
     * cells counts 0.
     */
    uint16 AreaChecksum(int32 Left, int32 Top, int32 Right, int32 Bottom) const;
    /**
     * Answers a request for the state of one mode (CSI Ps $ p, or a private mode's CSI ? Ps $ p):
     * set or reset where the emulator keeps the mode, not recognized where it does not carry it out.
     */
    bool ReportMode(bool bPrivate);
    /** Select graphic rendition; true when handled. */
    bool SelectGraphicRendition();
    /**
     * The colour after a 38 (foreground) or 48 (background) of a graphic rendition, from the
     * numbers from CSINumbers[First] on: kind 5 and an index into the 256-colour table, or kind 2
     * and red, green and blue. Returns how many numbers the colour took, so that none of them is
     * read as a code.
     */
    int32 SelectExtendedColor(bool bForeground, int32 First);
    /** Colour Index of the 256-colour table (0 to 15 the palette's entries); any other changes nothing. */
    void SetTableColor(bool bForeground, int32 Index);
    void SetCustomColor(bool bForeground, const FLinearColor& Color);
    void SetPaletteForeground(int32 Entry, bool bBoldBrightens)
    {
        FGIndex = static_cast<uint8>(Entry);
        bBoldBrightensFG = bBoldBrightens;
    }
    /** A background the program chose from the palette (black too), never the terminal's own. */
    void SetPaletteBackground(int32 Entry)
    {
        BGIndex = static_cast<uint8>(Entry);
        bDefaultBackground = false;
    }
    /** Entry 16 to 255 of the 256-colour table: the 6 x 6 x 6 colour cube, then the grey ramp. */
    static FLinearColor ColorTableEntry(int32 Index);
    /** Whether CSINumbers[Position] was read from an empty piece of Params (which reads as 0). */
    bool IsCSINumberEmpty(int32 Position) const;
    /** Decimal value of Str; 0 when empty, -1 when it does not fit 32 bits. */
    int32 Atoi(const FString& Str) const;
    /**
     * Reads Params into CSINumbers, NumCSINumbers, bCSIParamsNumeric and bCSIParamsOverflow, once
     * per dispatched control sequence.
     */
    void ReadCSIParameters();
    /** The decimal value of the digits Chars starts with (0 when none); -1 when it does not fit 32 bits. */
    static int32 AtoiPiece(const TCHAR* Chars, int32 Count);
    /** Executes StandardInputDelegate with Text when it is bound. */
    void WriteToStandardInput(const FString& Text);
    /**
     * Reports a control, escape or control sequence the emulator does not handle; a flood of
     * them is coalesced into a count (FQVReportFlood), and MakeMessage runs only for a report
     * that is shown whole.
     */
    void ReportUnhandled(TFunctionRef<FString()> MakeMessage);
    /** ReportUnhandled for the control sequence being dispatched, ending in Final. */
    void ReportUnhandledCSI(TCHAR Final);

    // Screen model (QVVideoTerminalEmulator_Screen.cpp) --------------------------------------------
    void CarriageReturn();
    void CursorIndex(int32 N);
    void CursorNextLine(int32 N);
    void CursorPreviousLine(int32 N);
    void MoveCursorUp(int32 N);
    void MoveCursorDown(int32 N);
    void MoveCursorForward(int32 N);
    void MoveCursorBackward(int32 N);
    void MoveCursorToOrigin();
    /** Addressed placement: origin mode offsets the values by the margins, then absolute placement. */
    void SetCursorPosition(int32 X, int32 Y)
    {
        int64 Column = X;
        int64 Row = Y;
        if (bOriginMode)
        {
            Column = Column - 1 + LeftMargin;
            Row = Row - 1 + TopMargin;
        }
        PlaceCursor(Column, Row);
    }
    void SetCursorPosition(const FQVCoord& Position) { SetCursorPosition(Position.X, Position.Y); }
    void SetCursorColumn(int32 X);
    void SetCursorRow(int32 Y);
    /**
     * Absolute placement, clamped to the right margin and to the screen's rows, or in origin mode to
     * the margins (rows unbounded below when scrolling is off): outside origin mode a program
     * reaches the rows above and below a scrolling region, where a status line lives.
     */
    void PlaceCursor(int64 X, int64 Y)
    {
        // Inline: every cursor move and every printed glyph places the cursor.
        CursorPos = ClampedPlace(X, Y);
        bPendingWrap = false;
        UpdateCursorPosition();
    }
    /** Where PlaceCursor puts the cursor asked to go to (X, Y): the placement rule, in one place. */
    FQVCoord ClampedPlace(int64 X, int64 Y) const
    {
        const int64 MinColumn = bOriginMode ? LeftMargin : 1;
        const int64 MinRow = bOriginMode ? TopMargin : 1;
        const int64 MaxRow = bOriginMode ? BottomMargin : LastScreenRow;
        X = FMath::Min<int64>(X, RightMargin);
        X = FMath::Max<int64>(X, MinColumn);
        if (bCanScroll)
        {
            Y = FMath::Min<int64>(Y, MaxRow);
            Y = FMath::Max<int64>(Y, MinRow);
        }
        else
        {
            Y = FMath::Max<int64>(Y, 1);
        }
        const auto ClampToInt32 = [](int64 Value)
        { return static_cast<int32>(FMath::Clamp<int64>(Value, TNumericLimits<int32>::Min(), TNumericLimits<int32>::Max())); };
        return FQVCoord(ClampToInt32(X), ClampToInt32(Y));
    }
    /**
     * PlaceCursor, except that a wrap still pending stays pending when the cursor keeps its column:
     * the next glyph then goes to the next line rather than over the last one printed.
     */
    void PlaceCursorKeepingPendingWrap(int64 X, int64 Y);
    /**
     * Saves the cursor's place on the screen (a row and a column of the live screen, which no
     * scroll moves: a program saves a place, prints lines that scroll, and comes back to it), with
     * the rendition and origin mode in effect there.
     */
    void SaveCursor();
    /**
     * Brings back the rendition and origin mode saved with the cursor, then places the cursor at
     * the saved place, clamped as every placement is: on the screen outside origin mode, within the
     * margins in it. With nothing saved (since the start or a reset): home, origin mode off, the
     * default rendition.
     */
    void RestoreCursor();
    void ResetCursor();
    void ResetCursorAttributes();
    /**
     * The graphic rendition: what the SGR codes set, what a save of the cursor keeps, and by
     * default what a rendition reset gives.
     */
    struct FRendition
    {
        bool bInverse = false;
        bool bBold = false;
        bool bBoldBrightensFG = true;
        uint8 FGIndex = 7;
        uint8 BGIndex = 0;
        bool bDefaultBackground = true;
        FLinearColor CustomFGColor = NoCustomColor;
        FLinearColor CustomBGColor = NoCustomColor;
    };
    FRendition GetRendition() const
    {
        return FRendition{bInverse, bBold, bBoldBrightensFG, FGIndex, BGIndex, bDefaultBackground, CustomFGColor, CustomBGColor};
    }
    void SetRendition(const FRendition& Rendition);
    /**
     * A program's full reset (ESC c), as a terminal's own: ResetTerminalModes, the column mode the
     * program set given back to the owner's, the screen erased in the default colours and the
     * cursor home. Unlike ResetEmulator it keeps the rows scrolled off for scrolling back, the edits
     * already recorded and the input still waiting to be parsed.
     */
    void ResetToInitialState();
    /**
     * What ResetEmulator and a program's full reset share: the margins, the rendition and the saved
     * cursor as a new emulator has them, the modes at their defaults (but auto-repeat and the
     * column mode, which each treats its own way), the cursor shown as at the start, and the
     * parser's collections emptied on the ground state. The cursor does not move.
     */
    void ResetTerminalModes();
    void EraseInLine(int32 Mode);
    void EraseCharacter(int32 N);
    void ResetMargins();
    void SetLeftAndRightMargins();
    /**
     * The scrolling region's top and bottom rows, 1-based (a missing or 0 value: the screen's first
     * or last row); refused unless the top lies above the bottom. Sets the cursor home.
     */
    void SetTopAndBottomMargins(const int32* Values, int32 NumValues);
    void SetWindowTitle(const FString& Title);
    /** Moves the cursor element to the cursor and restarts its blink; once per batch inside one. */
    void UpdateCursorPosition()
    {
        // Inline: every cursor move comes here, and within a batch (all parsing) it only notes.
        if (CursorBatchDepth > 0)
        {
            bCursorUpdatePending = true;
            return;
        }
        MoveCursorElement();
    }
    /** UpdateCursorPosition's move, outside a batch. */
    void MoveCursorElement();
    /**
     * Shows the cursor element when the cursor is on (bCursorVisible) and its row is in view,
     * else hides it.
     */
    void UpdateCursorVisibility();
    /** UpdateCursorVisibility, unless the element waits hidden for the next draw. */
    void RefreshCursorVisibility();
    /**
     * Whether the cursor's row shows: always on the live screen; scrolled back by hand, while the
     * row is above the view's bottom.
     */
    bool IsCursorRowInView() const;

    /**
     * While one lives, the cursor element is moved once, when the outermost one ends, instead of on
     * every placement: a burst of output costs one move and one blink restart (which reads the
     * clock) rather than one per glyph. What the element shows after the burst is the same.
     */
    class FCursorUpdateBatch
    {
    public:
        explicit FCursorUpdateBatch(UQVVideoTerminalEmulator& InEmulator) : Emulator(InEmulator) { ++Emulator.CursorBatchDepth; }
        ~FCursorUpdateBatch()
        {
            if (--Emulator.CursorBatchDepth == 0 && Emulator.bCursorUpdatePending)
            {
                Emulator.bCursorUpdatePending = false;
                Emulator.UpdateCursorPosition();
            }
        }
        FCursorUpdateBatch(const FCursorUpdateBatch&) = delete;
        FCursorUpdateBatch& operator=(const FCursorUpdateBatch&) = delete;

    private:
        UQVVideoTerminalEmulator& Emulator;
    };
    /**
     * Takes the draw rect's size. The first size sets the screen up (cursor home, rendition
     * reset); a later one keeps what is on it (KeepScreenThroughResize).
     */
    void UpdateTermSize();
    /** After a size change: margins for the new size, the text and the cursor's place on it kept. */
    void KeepScreenThroughResize();
    /**
     * The one scroll: the scrolling region's content moves Lines rows up, as line feeds on its
     * bottom row move it. For the whole screen the layer moves and the rows leaving the top are
     * kept for scrolling back; a region short of the screen (top and bottom margins, or left and
     * right ones) moves as one recorded rectangle, and what leaves it is gone. With bFillBroughtIn
     * the rows brought in take GetBroughtInFill (empty without one). Decided, applied to
     * the kept screen and recorded here; the cursor does not move.
     */
    void ScrollRegionUp(int32 Lines, bool bFillBroughtIn);
    /** Whether the region spans the screen's width: no left and right margins short of it. */
    bool IsRegionFullWidth() const;

    // Inline: every printed glyph asks for both colours.
    FLinearColor GetColor(int32 Index, bool bBoldColor) const
    {
        int32 Entry = Index;
        if (bBoldColor && Index < 8)
        {
            Entry += 8;
        }
        Entry = ((Entry % 256) + 256) % 256;
        return ColorPalette.IsValidIndex(Entry) ? ColorPalette[Entry] : FLinearColor::Transparent;
    }
    FLinearColor GetCursorFGColor() const { return FGIndex == 255 ? CustomFGColor : GetColor(FGIndex, IsFGBrightened()); }
    FLinearColor GetCursorBGColor() const { return BGIndex == 255 ? CustomBGColor : GetColor(BGIndex, false); }
    /**
     * The current background as a cell shows it: GetCursorBGColor, or no colour (transparent) in
     * the default background where it shows through (bDefaultBackgroundShowsThrough).
     */
    FLinearColor GetShownBGColor() const
    {
        return bDefaultBackgroundShowsThrough && IsDefaultBackground() ? FLinearColor::Transparent : GetCursorBGColor();
    }
    /** The background erases use: the current background as shown, or the foreground under inverse. */
    FLinearColor GetEraseColor() const;
    /**
     * Whether the current background is the terminal's own (bDefaultBackground): none chosen since
     * the last reset or SGR 49. Black a program chose (SGR 40) is palette entry 0 as the default
     * is, but it is a colour of its own, drawn as black whatever the terminal shows behind.
     */
    bool IsDefaultBackground() const { return bDefaultBackground; }
    int32 GetDefaultTopMargin() const { return 1; }
    int32 GetDefaultLeftMargin() const { return 1; }
    /**
     * The right margin ResetMargins gives: the column mode's width (the terminal's for TermWidth),
     * the terminal's at most for a mode the program set (IsColumnModeFromProgram,
     * bFitProgramColumnModeToScreen).
     */
    int32 GetDefaultRightMargin() const;
    int32 GetDefaultBottomMargin() const;

    // Recording (QVVideoTerminalEmulator.cpp) ------------------------------------------------------
    void CellBuffer_DrawGlyph(TCHAR Glyph, const FQVCoord& Position);
    /** CellBuffer_DrawGlyph for Count glyphs from Position rightwards (glyph types uint8 and TCHAR). */
    template <typename GlyphType>
    void CellBuffer_DrawGlyphRun(const GlyphType* Glyphs, int32 Count, const FQVCoord& Position);
    /** Records an erase from From to To (1-based, inclusive), clipped to the terminal. */
    void CellBuffer_EraseInLine(const FQVCoord& From, const FQVCoord& To);
    /**
     * Records the fill of row Y (1-based, a row of the view) that a scroll brought in: a space over
     * Fill across the terminal, whose first cells the text printed next into the row takes the
     * place of (FQVVTEmulatorPayload::RecordBroughtInFill).
     */
    void CellBuffer_FillBroughtInRow(int32 Y, const FLinearColor& Fill);
    void CellBuffer_Scroll(const FQVCoord& Delta);
    void CellBuffer_SetScroll(const FQVCoord& Offset);
    TSharedRef<FQVVTEmulatorPayload> GetVTEmuPayload();
    void DispatchVTEmulatorPayload();
    /**
     * Clears the layer and records the live screen and its history again (ScreenCells) under the
     * offset the emulator takes the layer to have, for a cell buffer that was emptied: the text a
     * program printed stays through a terminal resize, and so does what scrolled off.
     */
    void RepaintScreen();

    // State ----------------------------------------------------------------------------------------
    TArray<FLinearColor> ColorPalette;
    FIntPoint NaturalScroll = FIntPoint(0, 0);
    FIntPoint ManualScroll = FIntPoint(0, 0);
    /**
     * Rows above the live screen that the layer holds, as far as the emulator drew them: each row
     * output scrolls off adds one, and a repaint leaves those of the kept history alone. The mouse
     * wheel goes no further up, so it never scrolls over rows a repaint did not draw again.
     */
    int64 RowsDrawnAboveScreen = 0;
    bool bHideCursorUntilNextDraw = false;
    bool bCursorVisible = false;
    FQVCoord CursorPos = FQVCoord(1, 1);
    FQVCoord SavedCursorPos = FQVCoord(1, 1);
    /** The rendition and origin mode saved with the cursor (SaveCursor); a restore brings them back. */
    FRendition SavedRendition;
    bool bSavedOriginMode = false;
    bool bCursorSaved = false;
    FIntPoint TermSize = FIntPoint(0, 0);

    EQuorvinVTState ParserState = EQuorvinVTState::Ground;
    FString OSCString;
    FString Intermediates;
    FString Params;

    int32 TopMargin = 0;
    int32 BottomMargin = 0;
    /**
     * The screen's last row (GetDefaultBottomMargin), taken whenever the margins are set: the
     * lowest a placement outside origin mode reaches.
     */
    int32 LastScreenRow = 0;
    int32 LeftMargin = 0;
    int32 RightMargin = 0;
    /**
     * The column mode the program set last (private mode 3); none since the last full reset, or
     * since a mode the owner wrote took effect. ColumnMode is the program's only while it still
     * holds that mode (IsColumnModeFromProgram): the owner sets ColumnMode by writing the property,
     * and another mode it writes ends the program's once the margins take it
     * (EndProgramColumnModeIfOwnersTookOver), so that a later write of the program's old mode is
     * the owner's too.
     */
    TOptional<EQuorvinColumnMode> ProgramColumnMode;
    /**
     * The owner's column mode, taken when the program set one over it: a program's full reset
     * (ESC c) gives it back. Read only while the program's mode holds.
     */
    EQuorvinColumnMode OwnerColumnMode = EQuorvinColumnMode::TermWidth;
    bool IsColumnModeFromProgram() const { return ProgramColumnMode == ColumnMode; }
    /** Forgets the program's column mode when ColumnMode holds another: the owner's, which the margins now take. */
    void EndProgramColumnModeIfOwnersTookOver();
    EQuorvinLineFeedMode LineFeedMode = EQuorvinLineFeedMode::LineFeed;
    bool bAutoWrap = true;
    bool bReverseWrap = false;
    bool bAutoRepeat = true;
    bool bOriginMode = false;
    bool bLeftRightMarginMode = false;
    bool bInverse = false;
    bool bBold = false;
    /**
     * Whether bold brightens the foreground's palette entries 0 to 7: for the colours of the
     * 16-colour codes (30 to 37, 39), not for an entry a 256-colour index names.
     */
    bool bBoldBrightensFG = true;
    bool IsFGBrightened() const { return bBold && bBoldBrightensFG; }
    uint8 FGIndex = 15;
    uint8 BGIndex = 0;
    /**
     * The background is the terminal's own (a reset, SGR 49): BGIndex is then 0, the palette's
     * black, which reverse video and the ANSI renderer draw, where other cells show the terminal's.
     */
    bool bDefaultBackground = true;
    FLinearColor CustomFGColor = NoCustomColor;
    FLinearColor CustomBGColor = NoCustomColor;
    FIntPoint CursorPrintMagnitude = FIntPoint(0, 0);
    FString WindowTitle;
    bool bPendingWrap = false;
    /**
     * The pending wrap was left with auto-wrap on, so the cursor stands, in effect, right of the
     * glyph that left it. With auto-wrap off the cursor stays on that glyph's cell, where the next
     * glyph goes, whatever the mode becomes afterwards. Read only while bPendingWrap holds.
     */
    bool bPendingWrapFromAutoWrap = false;

    /**
     * Characters waiting for paced parsing. An array, not a string: a NUL from the program is a
     * character to parse like any other, and a string cannot hold one.
     */
    TArray<TCHAR> BaudParseCache;
    /**
     * Pacing time earned and not yet spent, in millionths of a bit (whole microseconds of ticks
     * times bits per second): integers keep whole-character amounts exact, so 80 bit/s for 1.0 s
     * parses 10 characters, where accumulated seconds in floating point gave 9.
     */
    int64 BaudMicroBitCredit = 0;
    int32 BaudParseIndex = 0;

    /** The unhandled-input reports of this emulator, and the key of their on-screen count. */
    FQVReportFlood UnhandledReports{TEXT("UNHANDLED")};
    int32 UnhandledReportKey() const
    {
        return static_cast<int32>(0x40000000u | (static_cast<uint32>(GetUniqueID()) & 0x3FFFFFFFu));
    }

    TSharedPtr<FQVVTEmulatorPayload> VTEmuPayload;
    /** Edit arrays of the payloads replayed, handed to new payloads with their memory. */
    TSharedRef<FQVVTEditStorageRecycler> EditRecycler = MakeShared<FQVVTEditStorageRecycler>();
    /** The live screen as drawn, kept for RepaintScreen. */
    FQVVTScreenCells ScreenCells;
    /** The terminal or the emulator was resized: the next render draws the screen again first. */
    bool bRepaintScreen = false;
    /** RepaintScreen clears the layer itself: the kept copy stays. */
    bool bClearingForRepaint = false;
    /**
     * Edits the last payload carried when it was handed over: the next one reserves room for as
     * many (up to a bound), so a busy stream does not regrow and copy its edits frame after frame.
     */
    int32 LastPayloadOperations = 0;
    /** The colour pairs the last payload was drawn in: the next one makes room for as many. */
    int32 LastPayloadDrawStylePairs = 0;
    /** Hands the pending payload over (null when there is none), remembering its size. */
    TSharedPtr<FQVVTEmulatorPayload> TakeVTEmuPayload();

private:
    /**
     * Records an erase from From to To (1-based, inclusive) with a space over Color, clipped to the
     * terminal, as a fill of a row brought in when bBroughtIn, and erases the kept screen alike.
     */
    void RecordErase(const FQVCoord& From, const FQVCoord& To, const FLinearColor& Color, bool bBroughtIn);
    /** GetVTEmuPayload without a shared reference made and dropped per recorded edit. */
    FQVVTEmulatorPayload& RecordingPayload()
    {
        if (!VTEmuPayload.IsValid() || !IsRenderDirty())
        {
            GetVTEmuPayload();
        }
        return *VTEmuPayload;
    }
    /**
     * How many glyphs from the cursor PrintGlyph would draw at consecutive columns of the cursor's
     * row, leaving the cursor right of the last (0 while a wrap is pending, at the right margin, or
     * where PlaceCursor would move the cursor elsewhere).
     */
    int32 GlyphRunRoom() const
    {
        // Inline: asked before every run printed, which is one glyph under cursor addressing.
        // PrintGlyph draws at the cursor and, left of the right margin, places it one column right.
        // Where the placement rule leaves that next column as it is, it leaves every column up to the
        // right margin on the same row as it is too (its clamps bound the column from both sides,
        // and the row alone), so every glyph of the run goes to the next column.
        if (bPendingWrap || CursorPos.X >= RightMargin)
        {
            return 0;
        }
        const int64 Next = static_cast<int64>(CursorPos.X) + 1;
        if (ClampedPlace(Next, CursorPos.Y) != FQVCoord(static_cast<int32>(Next), CursorPos.Y))
        {
            return 0;
        }
        return RightMargin - CursorPos.X;
    }
    /** Prints Count glyphs (at most GlyphRunRoom) exactly as that many PrintGlyph calls would. */
    template <typename GlyphType>
    void PrintGlyphRun(const GlyphType* Glyphs, int32 Count)
    {
        // Inline: a call less per run, which is one glyph under cursor addressing.
        CellBuffer_DrawGlyphRun(Glyphs, Count, CursorPos);
        const int32 LastColumn = CursorPos.X + Count - 1;
        CursorPrintMagnitude.X = FMath::Max(CursorPrintMagnitude.X, LastColumn);
        CursorPrintMagnitude.Y = FMath::Max(CursorPrintMagnitude.Y, CursorPos.Y);
        CursorPos.X = LastColumn + 1;
        UpdateCursorPosition();
    }
    /**
     * On the ground state: prints, as one run, the glyphs at the start of Bytes (at most Count
     * bytes) that ParseUTF8 would print one by one (printable ASCII, and whole UTF-8 characters
     * past the C1 controls), as far as GlyphRunRoom allows; returns the bytes it took.
     */
    int32 PrintUTF8Run(const uint8* Bytes, int32 Count);
    /** PrintUTF8Run for 16-bit units, as Parse would print them; returns the units it took. */
    int32 PrintUnitRun(const TCHAR* Chars, int32 Count);
    /**
     * Whether input may go past the state machine (a whole control sequence dispatched at once, a
     * run of glyphs printed in one step): not while pacing holds it back, nor while the view is
     * scrolled by hand (the state machine returns it to the live screen first). Text given as
     * UTF-16 (Parse) also waits while a first half waits for its partner, which goes first.
     */
    bool MayBypassStateMachine() const { return !bLimitBaudRate && ManualScroll == FIntPoint(0, 0); }
    /** MayBypassStateMachine on the ground state, where a printable glyph is printed at once. */
    bool MayPrintDirectly() const { return ParserState == EQuorvinVTState::Ground && MayBypassStateMachine(); }
    /**
     * At an ESC (Chars[0]): when Chars holds a whole control sequence of the plain form (ESC [,
     * digits and semicolons within their bound, a final), dispatches it exactly as the state
     * machine would and returns its length; otherwise 0, and nothing is done. ParseUTF8 asks
     * DispatchShortCSI first, and this only for what that leaves.
     */
    template <typename CharType>
    int32 DispatchWholeCSI(const CharType* Chars, int32 Count);
    /** Bytes DispatchShortCSI reads after ESC [ (the parameters must be fewer). */
    static constexpr int32 ShortParamsWidth = 8;
    /**
     * DispatchWholeCSI for bytes, at least 2 + ShortParamsWidth of them, when the parameters are
     * fewer than ShortParamsWidth: the sequence's length, or 0 for one the state machine must
     * take; -1 when the parameters are longer (DispatchWholeCSI takes them).
     */
    int32 DispatchShortCSI(const uint8* Chars);
    /**
     * The collections as the state machine leaves them after a plain control sequence: no
     * intermediates, and Params the NumParams parameter characters at Chars (of which NumReadable
     * may be read).
     */
    template <typename CharType>
    void CollectPlainParams(const CharType* Chars, int32 NumParams, int32 NumReadable);
    /**
     * The end of DispatchWholeCSI and DispatchShortCSI, with CSINumbers and the collections set:
     * dispatches the sequence (NumParams parameter characters, Final) and returns Length.
     */
    int32 DispatchCollectedCSI(TCHAR Final, int32 NumParams, int32 Length);
    int32 CursorBatchDepth = 0;
    /**
     * Colour pairs recently drawn in, by a hash of their bits: their style in the pending payload
     * (while PayloadSerial is that payload's) and their indices in the screen copy (while its index
     * generation stays). A program that changes colours every few glyphs mostly returns to pairs it
     * used before; one lookup here spares the payload's and the screen copy's own.
     */
    struct FPenEntry
    {
        FLinearColor Foreground;
        FLinearColor Background;
        uint32 PayloadSerial;
        int32 Style;
        uint32 ScreenGeneration;
        uint64 ScreenIndices;
        /** The palette rendition (PaletteRenditionKey) last resolved to these colours, 0 for none. */
        uint32 RenditionKey;
    };
    static constexpr int32 PenCacheBits = 8;
    FPenEntry PenCache[1 << PenCacheBits] = {};
    /**
     * The entries of palette renditions drawn in, by a hash of the rendition: a rendition whose
     * entry still names it skips resolving and hashing its colours (a program that switches among
     * a few palette colours every few glyphs).
     */
    uint8 PenByRendition[1 << PenCacheBits] = {};
    static uint32 RenditionSlot(uint32 Key) { return (Key * 0x9E3779B1u) >> (32 - PenCacheBits); }
    /** Forgets which renditions the entries stand for (the palette changed). */
    void ForgetPenRenditions();
    /** The entry of the colours drawn in last. */
    uint32 LastPen = 0;
    /**
     * The rendition LastPen was resolved from (PaletteRenditionKey), 0 for none: the same rendition
     * over the same palette gives the same colours.
     */
    uint32 LastPenKey = 0;
    /**
     * The palette indices, whether bold brightens the foreground, inverse and whether the
     * background is the terminal's own as one nonzero number; 0 when a colour is not the palette's.
     */
    uint32 PaletteRenditionKey() const
    {
        if (FGIndex == 255 || BGIndex == 255)
        {
            return 0;
        }
        return (1u << 18) | (static_cast<uint32>(bDefaultBackground) << 19) | (static_cast<uint32>(bInverse) << 17) |
               (static_cast<uint32>(IsFGBrightened()) << 16) | (static_cast<uint32>(BGIndex) << 8) | FGIndex;
    }
    /** Counts the payloads made (GetVTEmuPayload); 0 stands for none. */
    uint32 PayloadSerial = 0;
    /**
     * The numbers of the control sequence being dispatched: Params cut at its semicolons (an empty
     * piece before a semicolon is 0, an empty last piece adds none). A fixed array: Params holds at
     * most MaxParamsLength characters, so at most one number more than that.
     */
    int32 CSINumbers[MaxParamsLength + 1] = {};
    int32 NumCSINumbers = 0;
    /** Params is one number (not empty, no semicolon). */
    bool bCSIParamsNumeric = false;
    /** A run of digits in Params exceeds 32 bits: the sequence is refused. */
    bool bCSIParamsOverflow = false;
    /**
     * Reads parameter characters (digits and semicolons) into CSINumbers one at a time, as they
     * are scanned; Finish sets what ReadCSIParameters sets.
     */
    struct FCSINumberReader
    {
        int32* Numbers;
        int32 Num = 0;
        int64 Value = 0;
        bool bDigits = false;
        bool bSeparator = false;
        bool bOverflow = false;

        FORCEINLINE void Take(uint32 Character)
        {
            if (Character == ';')
            {
                Numbers[Num++] = static_cast<int32>(Value);
                Value = 0;
                bDigits = false;
                bSeparator = true;
                return;
            }
            Value = Value * 10 + (Character - '0');
            bDigits = true;
            if (Value > TNumericLimits<int32>::Max())
            {
                // The sequence is refused whole: what follows needs no value.
                bOverflow = true;
                Value = 0;
            }
        }
        FORCEINLINE void Finish(UQVVideoTerminalEmulator& Emulator)
        {
            if (bDigits)
            {
                Numbers[Num++] = static_cast<int32>(Value);
            }
            Emulator.NumCSINumbers = bOverflow ? 0 : Num;
            Emulator.bCSIParamsNumeric = !bOverflow && bDigits && !bSeparator;
            Emulator.bCSIParamsOverflow = bOverflow;
        }
    };
    bool bCursorUpdatePending = false;
    /** The parameters or intermediates outgrew their bound: the sequence is dropped at its final. */
    void DropOversizedSequence();
    /** ParseUTF8's decoder, which keeps a sequence waiting for its continuation bytes between calls. */
    FUtf8Decoder UTF8Decoder;
    /** A first half of a character beyond 16 bits, given as UTF-16, waiting for its partner. */
    FQVSurrogateJoiner SurrogateJoiner;
};
