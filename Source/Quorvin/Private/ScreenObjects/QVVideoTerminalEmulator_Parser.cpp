// Video-terminal emulator: input entry points, baud-rate pacing and the escape-sequence state
// machine with its control functions, escape sequences and operating-system commands.

#include "ScreenObjects/QVVideoTerminalEmulator.h"

#if defined(__SSE2__)
#include <cstring>
#include <emmintrin.h>
#endif

namespace
{
bool IsWithin(uint32 C, uint32 Low, uint32 High)
{
    return C >= Low && C <= High;
}

/** A C0 control the parser executes: below 0x20, except CAN, SUB and ESC. */
bool IsExecChar(uint32 C)
{
    return C < 0x20 && C != 0x18 && C != 0x1A && C != 0x1B;
}

bool IsParamChar(uint32 C)
{
    return IsWithin(C, '0', '9') || C == ';';
}

bool IsPrintableASCII(uint32 C)
{
    return C >= 0x20 && C < 0x7F;
}

/**
 * A 16-bit unit the state machine prints on the ground state: printable ASCII, or a character
 * past the C1 controls that is not half of a pair.
 */
bool IsPrintableUnit(uint32 C)
{
    return IsPrintableASCII(C) || (C >= 0xA0 && (C < 0xD800 || C > 0xDFFF));
}

/** The number of printable ASCII bytes at the start of Bytes, at most Limit. */
FORCEINLINE int32 CountPrintableASCII(const uint8* Bytes, int32 Limit)
{
    // The first two bytes one at a time: a run of a single glyph (a digit drawn after a cursor
    // move) is frequent, and a branch the processor predicts settles it sooner than a vector's
    // result would.
    if (Limit <= 0 || !IsPrintableASCII(Bytes[0]))
    {
        return 0;
    }
    if (Limit == 1 || !IsPrintableASCII(Bytes[1]))
    {
        return 1;
    }
    int32 Count = 2;
#if defined(__SSE2__)
    // Then sixteen bytes at a time. As signed bytes, printable ASCII lies above 0x1F and below 0x7F
    // (the bytes from 0x80 on are negative). Besides its speed on long lines, this keeps the
    // scan from hanging on where the compiler happens to place a byte-wise loop: such a tight loop
    // runs at half speed when it straddles a 64-byte boundary of the code.
    const __m128i AboveControls = _mm_set1_epi8(0x1F);
    const __m128i BelowDelete = _mm_set1_epi8(0x7F);
    while (Limit - Count >= 16)
    {
        const __m128i Chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Bytes + Count));
        const __m128i Printable = _mm_and_si128(_mm_cmpgt_epi8(Chunk, AboveControls), _mm_cmplt_epi8(Chunk, BelowDelete));
        const uint32 Mask = static_cast<uint32>(_mm_movemask_epi8(Printable));
        if (Mask != 0xFFFFu)
        {
            return Count + static_cast<int32>(FMath::CountTrailingZeros(~Mask));
        }
        Count += 16;
    }
#endif
    while (Count < Limit && IsPrintableASCII(Bytes[Count]))
    {
        ++Count;
    }
    return Count;
}

/** The glyph a cell shows for a character: a cell holds one 16-bit character, U+FFFD for those beyond. */
TCHAR CellGlyphOf(uint32 CodePoint)
{
    return static_cast<TCHAR>(CodePoint > 0xFFFF ? StringConv::ReplacementChar : CodePoint);
}

/**
 * The whole UTF-8 character at the start of Bytes (at most Count of them) when ParseUTF8 would
 * print it on the ground state: its cell glyph in Glyph and its length; 0 for anything else (an
 * ASCII byte, a broken or incomplete sequence, a C1 control).
 */
int32 DecodePrintableUTF8(const uint8* Bytes, int32 Count, TCHAR& Glyph)
{
    uint32 CodePoint = 0;
    const int32 Length = FUtf8Decoder::DecodeWhole(Bytes, Count, CodePoint);
    // C1 controls (below U+00A0) are not printed here.
    if (Length < 2 || CodePoint < 0xA0)
    {
        return 0;
    }
    Glyph = CellGlyphOf(CodePoint);
    return Length;
}
} // namespace

// -------------------------------------------------------------------------------------------------
// Entry points and pacing

void UQVVideoTerminalEmulator::Parse(const FString& Str)
{
    if (bLimitBaudRate)
    {
        BaudParseCache.Append(*Str, Str.Len());
        return;
    }
    FCursorUpdateBatch Batch(*this);
    const TCHAR* Chars = *Str;
    const int32 Count = Str.Len();
    for (int32 Index = 0; Index < Count; ++Index)
    {
        const TCHAR Character = Chars[Index];
        // The shortcuts below take what the state machine would take the same way.
        if (!SurrogateJoiner.IsHolding() && MayBypassStateMachine())
        {
            if (ParserState == EQuorvinVTState::Ground && IsPrintableUnit(Character))
            {
                const int32 Printed = bPrintGlyphRuns ? PrintUnitRun(Chars + Index, Count - Index) : 0;
                if (Printed > 0)
                {
                    Index += Printed - 1;
                    continue;
                }
                PrintGlyph(Character);
                if (bPrintGlyphRuns && Index + 1 < Count && IsPrintableUnit(Chars[Index + 1]))
                {
                    Index += PrintUnitRun(Chars + Index + 1, Count - Index - 1);
                }
                continue;
            }
            if (Character == 0x1B)
            {
                const int32 Used = DispatchWholeCSI(Chars + Index, Count - Index);
                if (Used > 0)
                {
                    Index += Used - 1;
                    continue;
                }
            }
        }
        Parse_Internal(Character);
    }
}

void UQVVideoTerminalEmulator::ParseChar(TCHAR Character)
{
    if (bLimitBaudRate)
    {
        BaudParseCache.Add(Character);
        return;
    }
    Parse_Internal(Character);
}

void UQVVideoTerminalEmulator::ParseUTF8(const uint8* Bytes, int32 Count)
{
    if (Bytes == nullptr)
    {
        return;
    }
    FCursorUpdateBatch Batch(*this);
    ReleaseHeldSurrogateHalf();
    for (int32 Index = 0; Index < Count; ++Index)
    {
        const uint8 Byte = Bytes[Index];
        if (UTF8Decoder.IsWaiting())
        {
            uint32 CodePoint = 0;
            const FUtf8Decoder::EStep Step = UTF8Decoder.Take(Byte, CodePoint);
            if (Step == FUtf8Decoder::EStep::Waiting)
            {
                continue;
            }
            if (Step == FUtf8Decoder::EStep::Character)
            {
                const TCHAR Character = CellGlyphOf(CodePoint);
                if (CodePoint >= 0xA0 && MayPrintDirectly())
                {
                    // Past the C1 controls, a character on the ground state is printed, and the
                    // glyphs after it on the same line go in one step.
                    PrintGlyph(Character);
                    if (bPrintGlyphRuns && Index + 1 < Count)
                    {
                        Index += PrintUTF8Run(Bytes + Index + 1, Count - Index - 1);
                    }
                }
                else
                {
                    ParseChar(Character);
                }
                continue;
            }
            // This byte cannot continue the sequence, which is one broken piece; the byte is read
            // afresh below.
            ParseChar(static_cast<TCHAR>(StringConv::ReplacementChar));
        }
        // Printable ASCII, tested on the byte itself: IsPrintableASCII widens it first, and the
        // compiler then keeps the wide copy through the loop, an instruction more on every byte.
        if (Byte >= 0x20 && Byte < 0x7F && MayPrintDirectly())
        {
            // Printable ASCII on the ground state is printed, whatever else the state machine checks;
            // the glyphs from it to the end of the line go in one step.
            const int32 Used = bPrintGlyphRuns ? PrintUTF8Run(Bytes + Index, Count - Index) : 0;
            if (Used > 0)
            {
                Index += Used - 1;
                continue;
            }
            PrintGlyph(static_cast<TCHAR>(Byte));
            if (bPrintGlyphRuns && Index + 1 < Count && (IsPrintableASCII(Bytes[Index + 1]) || Bytes[Index + 1] >= 0xC2))
            {
                Index += PrintUTF8Run(Bytes + Index + 1, Count - Index - 1);
            }
        }
        else if (Byte < 0x80)
        {
            // A whole control sequence in the buffer is dispatched without the state machine.
            int32 Used = 0;
            if (Byte == 0x1B && MayBypassStateMachine())
            {
#if defined(__SSE2__)
                // A short one (most are) read eight bytes at a time; the others (long parameters,
                // such as a colour given as red, green and blue) by the general reading.
                Used = Count - Index >= 2 + ShortParamsWidth && Bytes[Index + 1] == '[' ? DispatchShortCSI(Bytes + Index) : -1;
                if (Used < 0)
#endif
                {
                    Used = DispatchWholeCSI(Bytes + Index, Count - Index);
                }
            }
            if (Used > 0)
            {
                Index += Used - 1;
                // The glyphs after the sequence (a cursor move and what is drawn there), printed
                // here as the next pass through the loop would print them, without that pass.
                if (bPrintGlyphRuns && Index + 1 < Count && IsPrintableASCII(Bytes[Index + 1]) && MayPrintDirectly())
                {
                    Index += PrintUTF8Run(Bytes + Index + 1, Count - Index - 1);
                }
            }
            else
            {
                ParseChar(static_cast<TCHAR>(Byte));
            }
        }
        else
        {
            // A whole character printed on the ground state starts a run like printable ASCII.
            const int32 Used = Byte >= 0xC2 && bPrintGlyphRuns && MayPrintDirectly() ? PrintUTF8Run(Bytes + Index, Count - Index) : 0;
            if (Used > 0)
            {
                Index += Used - 1;
                continue;
            }
            // Otherwise the byte starts a sequence that waits for its continuation bytes, or no
            // sequence starts with it (a stray continuation byte, 0xC0, 0xC1, 0xF5 to 0xFF): that
            // shows as U+FFFD and never acts; the C1 controls come as characters (C2 80 to C2 9F).
            uint32 CodePoint = 0;
            if (UTF8Decoder.Take(Byte, CodePoint) == FUtf8Decoder::EStep::Broken)
            {
                ParseChar(static_cast<TCHAR>(StringConv::ReplacementChar));
            }
        }
    }
}

void UQVVideoTerminalEmulator::EndUTF8Input()
{
    if (UTF8Decoder.End())
    {
        // The bytes taken so far are one broken piece, shown as one U+FFFD.
        FCursorUpdateBatch Batch(*this);
        ParseChar(static_cast<TCHAR>(StringConv::ReplacementChar));
    }
}

template <typename CharType>
FORCEINLINE void UQVVideoTerminalEmulator::CollectPlainParams(const CharType* Chars, int32 NumParams, int32 NumReadable)
{
    // Written in place (with the NUL a string keeps after its characters): two library calls per
    // sequence would cost more than the rest. The string keeps room for at least sixteen
    // characters, so that eight widened at once always fit.
    Intermediates.GetCharArray().Reset();
    TArray<TCHAR>& ParamChars = Params.GetCharArray();
    ParamChars.Reset(2 * ShortParamsWidth);
    if (NumParams == 0)
    {
        return;
    }
    ParamChars.SetNumUninitialized(NumParams + 1);
    TCHAR* Collected = ParamChars.GetData();
#if defined(__SSE2__)
    if constexpr (sizeof(CharType) == 1)
    {
        if (NumParams < ShortParamsWidth && NumReadable >= ShortParamsWidth)
        {
            // Short parameters (the usual case) widened eight bytes at once.
            const __m128i Bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(Chars));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(Collected), _mm_unpacklo_epi8(Bytes, _mm_setzero_si128()));
            Collected[NumParams] = 0;
            return;
        }
    }
#endif
    for (int32 Index = 0; Index < NumParams; ++Index)
    {
        Collected[Index] = static_cast<TCHAR>(Chars[Index]);
    }
    Collected[NumParams] = 0;
}

FORCEINLINE int32 UQVVideoTerminalEmulator::DispatchCollectedCSI(TCHAR Final, int32 NumParams, int32 Length)
{
    if (Final == 'H' && !bCSIParamsOverflow)
    {
        // Cursor addressing, the most frequent sequence of full-screen programs, goes straight to
        // its action (no intermediates here, and its numbers fit).
        PositionCursorFromNumbers();
        ParserState = EQuorvinVTState::Ground;
        return Length;
    }
    ParserState = NumParams > 0 ? EQuorvinVTState::CsiParam : EQuorvinVTState::CsiEntry;
    if (Final == 'm' && !bCSIParamsOverflow)
    {
        // So does a change of colours, the most frequent sequence of coloured output: what
        // DispatchReadCSI would do for it (there are no intermediates here).
        if (!SelectGraphicRendition())
        {
            ReportUnhandledCSI(Final);
        }
        ParserState = EQuorvinVTState::Ground;
        return Length;
    }
    DispatchReadCSI(Final);
    TransitionState(EQuorvinVTState::Ground);
    return Length;
}

template <typename CharType>
int32 UQVVideoTerminalEmulator::DispatchWholeCSI(const CharType* Chars, int32 Count)
{
    // Chars[0] is ESC. Only the plain form, whole: ESC [, parameters of digits and semicolons
    // within their bound, a final. Everything else (private markers, intermediates, controls
    // inside, a sequence cut by the end of the buffer) goes through the state machine.
    if (Count < 3 || Chars[1] != '[')
    {
        return 0;
    }
    const int32 Limit = static_cast<int32>(FMath::Min<int64>(Count, MaxParamsLength + 3));
    // The numbers are read while the end is looked for; a sequence handed back leaves them unused.
    FCSINumberReader Reader{CSINumbers};
    int32 End = 2;
    while (End < Limit && IsParamChar(Chars[End]))
    {
        Reader.Take(Chars[End]);
        ++End;
    }
    if (End >= Limit || !IsWithin(Chars[End], 0x40, 0x7E))
    {
        return 0;
    }
    Reader.Finish(*this);
    // What the state machine leaves: the sequence's collections, its state while it dispatches,
    // then the ground state.
    const int32 NumParams = End - 2;
    CollectPlainParams(Chars + 2, NumParams, Count - 2);
    return DispatchCollectedCSI(static_cast<TCHAR>(Chars[End]), NumParams, End + 1);
}

#if defined(__SSE2__)
namespace
{
/**
 * The decimal value of the Length digits (at most seven) in the low bytes of DigitValues, the
 * first digit in the lowest byte, each byte a digit's value 0..9: the digits are moved to the top
 * of the word, behind zeros, and their pairs, quadruples and halves combined by multiplies.
 */
FORCEINLINE int32 ParseShortDecimal(uint64 DigitValues, int32 Length)
{
    if (Length == 0)
    {
        return 0;
    }
    uint64 Value = DigitValues << (8 * (8 - Length));
    Value = Value * 10 + (Value >> 8);
    Value = (((Value & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
             (((Value >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
            32;
    return static_cast<int32>(Value);
}
} // namespace

int32 UQVVideoTerminalEmulator::DispatchShortCSI(const uint8* Chars)
{
    // The parameter characters among the eight bytes after ESC [: their count is the number of
    // them before the first other byte (eight: too long for this path).
    const __m128i Bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(Chars + 2));
    const __m128i Digits = _mm_sub_epi8(Bytes, _mm_set1_epi8('0'));
    const __m128i IsDigit = _mm_cmpeq_epi8(_mm_min_epu8(Digits, _mm_set1_epi8(9)), Digits);
    const __m128i IsParam = _mm_or_si128(IsDigit, _mm_cmpeq_epi8(Bytes, _mm_set1_epi8(';')));
    const uint32 ParamMask = static_cast<uint32>(_mm_movemask_epi8(IsParam)) & 0xFFu;
    const int32 NumParams = static_cast<int32>(FMath::CountTrailingZeros(~ParamMask));
    if (NumParams >= ShortParamsWidth)
    {
        return -1;
    }
    const int32 End = 2 + NumParams;
    if (!IsWithin(Chars[End], 0x40, 0x7E))
    {
        return 0;
    }
    // The numbers as FCSINumberReader reads them: the pieces between the semicolons, each of at
    // most seven digits (so none overflows), read without a branch per digit.
    uint64 Word;
    std::memcpy(&Word, Chars + 2, sizeof(Word));
    const uint64 DigitValues = Word - 0x3030303030303030ull;
    uint32 Semicolons = static_cast<uint32>(_mm_movemask_epi8(_mm_cmpeq_epi8(Bytes, _mm_set1_epi8(';')))) &
                        ((1u << NumParams) - 1u);
    // The collections are built while the bytes just read are still at hand: the numbers' stores
    // below could reach them through the byte pointer, and would make the compiler read them again.
    CollectPlainParams(Chars + 2, NumParams, ShortParamsWidth);
    if (Semicolons != 0 && (Semicolons & (Semicolons - 1)) == 0)
    {
        // Two pieces (cursor addressing, row ; column, and many a change of colours): both read
        // at once. An empty first piece is 0, an empty last one adds none.
        const int32 Split = static_cast<int32>(FMath::CountTrailingZeros(Semicolons));
        const int32 LastLength = NumParams - Split - 1;
        CSINumbers[0] = ParseShortDecimal(DigitValues, Split);
        CSINumbers[1] = ParseShortDecimal(DigitValues >> (8 * (Split + 1)), LastLength);
        NumCSINumbers = LastLength > 0 ? 2 : 1;
        bCSIParamsNumeric = false;
    }
    else
    {
        const bool bSeparator = Semicolons != 0;
        int32 Num = 0;
        int32 Start = 0;
        int32 Value = 0;
        int32 Length = 0;
        for (;;)
        {
            const int32 PieceEnd = Semicolons != 0 ? static_cast<int32>(FMath::CountTrailingZeros(Semicolons)) : NumParams;
            Length = PieceEnd - Start;
            Value = ParseShortDecimal(DigitValues >> (8 * Start), Length);
            if (Semicolons == 0)
            {
                break;
            }
            // An empty piece before a semicolon is 0.
            CSINumbers[Num++] = Value;
            Start = PieceEnd + 1;
            Semicolons &= Semicolons - 1;
        }
        // An empty last piece adds none.
        const bool bDigits = Length > 0;
        if (bDigits)
        {
            CSINumbers[Num++] = Value;
        }
        NumCSINumbers = Num;
        bCSIParamsNumeric = bDigits && !bSeparator;
    }
    // Set last, so that the dispatch below knows it without reading it back.
    bCSIParamsOverflow = false;
    return DispatchCollectedCSI(static_cast<TCHAR>(Chars[End]), NumParams, End + 1);
}
#endif

int32 UQVVideoTerminalEmulator::PrintUTF8Run(const uint8* Bytes, int32 Count)
{
    const int32 Room = GlyphRunRoom();
    if (Room == 0 || Count <= 0)
    {
        return 0;
    }
    // Plain ASCII is printed from the bytes themselves.
    const int32 ASCIILimit = FMath::Min(Count, Room);
    const int32 NumASCII = CountPrintableASCII(Bytes, ASCIILimit);
    if (NumASCII == ASCIILimit || Bytes[NumASCII] < 0xC2)
    {
        if (NumASCII > 0)
        {
            PrintGlyphRun(Bytes, NumASCII);
        }
        return NumASCII;
    }
    // Characters beyond ASCII among them: decoded into cell glyphs, a bounded stretch at a time.
    constexpr int32 MaxDecoded = 256;
    TCHAR Glyphs[MaxDecoded];
    const int32 MaxGlyphs = FMath::Min(Room, MaxDecoded);
    int32 NumGlyphs = 0;
    int32 Used = 0;
    while (NumGlyphs < MaxGlyphs && Used < Count)
    {
        const uint8 Byte = Bytes[Used];
        if (IsPrintableASCII(Byte))
        {
            Glyphs[NumGlyphs++] = static_cast<TCHAR>(Byte);
            ++Used;
            continue;
        }
        const int32 Length = DecodePrintableUTF8(Bytes + Used, Count - Used, Glyphs[NumGlyphs]);
        if (Length == 0)
        {
            break;
        }
        ++NumGlyphs;
        Used += Length;
    }
    if (NumGlyphs > 0)
    {
        PrintGlyphRun(Glyphs, NumGlyphs);
    }
    return Used;
}

int32 UQVVideoTerminalEmulator::PrintUnitRun(const TCHAR* Chars, int32 Count)
{
    const int32 Limit = FMath::Min(Count, GlyphRunRoom());
    int32 Printed = 0;
    while (Printed < Limit && IsPrintableUnit(Chars[Printed]))
    {
        ++Printed;
    }
    if (Printed > 0)
    {
        PrintGlyphRun(Chars, Printed);
    }
    return Printed;
}

void UQVVideoTerminalEmulator::LimitBaudRate(int32 BitsPerSecond)
{
    bLimitBaudRate = BitsPerSecond > 0;
    BaudRateLimit = bLimitBaudRate ? BitsPerSecond : 0;
}

void UQVVideoTerminalEmulator::ResetBaudRateToParseCache()
{
    BaudMicroBitCredit = 0;
    BaudParseIndex = 0;
    BaudParseCache.Empty();
}

int64 UQVVideoTerminalEmulator::EarnPacedCharacters(float DeltaTime)
{
    // Eight bits a character, no start or stop bits; the credit counts millionths of a bit.
    constexpr int64 MicroBitsPerCharacter = 8 * 1000000;
    // The tick in whole microseconds: a float tick lies within a fraction of a microsecond of the
    // time it stands for (0.7 s arrives as 0.69999998...), and rounding gives that time back.
    // Ticks are limited to about eleven days, which keeps the products below within 64 bits.
    constexpr double MaxMicroseconds = 1.0e12;
    const double Microseconds = FMath::Min(static_cast<double>(DeltaTime) * 1.0e6, MaxMicroseconds);
    const int64 Ticked = Microseconds > 0.0 ? static_cast<int64>(Microseconds + 0.5) : 0;
    const int64 Rate = BaudRateLimit;
    // Ticked x Rate millionths of a bit were earned: split so that no product overflows.
    const int64 WholeBlocks = Ticked / MicroBitsPerCharacter;
    const int64 Rest = BaudMicroBitCredit + (Ticked % MicroBitsPerCharacter) * Rate;
    BaudMicroBitCredit = Rest % MicroBitsPerCharacter;
    return WholeBlocks * Rate + Rest / MicroBitsPerCharacter;
}

bool UQVVideoTerminalEmulator::OnTickStart_Implementation(float DeltaTime)
{
    UnhandledReports.Tick(UnhandledReportKey());
    if (!bLimitBaudRate || BaudParseCache.IsEmpty())
    {
        return false;
    }
    BaudRateLimit = FMath::Max(BaudRateLimit, 8);
    BaudParseIndex = FMath::Max(BaudParseIndex, 0);
    const int64 Count = EarnPacedCharacters(FMath::Min(DeltaTime, MaxPacedTickSeconds));
    for (int64 Step = 0; Step < Count; ++Step)
    {
        if (VTEmuPayload.IsValid() && VTEmuPayload->Operations.Num() >= MaxOperationsPerPayload)
        {
            // The frame's edits are at their bound: the rest is parsed after they are handed over,
            // and the time this tick earned beyond them is not kept.
            break;
        }
        if (BaudParseIndex < BaudParseCache.Num())
        {
            Parse_Internal(BaudParseCache[BaudParseIndex++]);
        }
        if (BaudParseIndex >= BaudParseCache.Num())
        {
            BaudParseCache.Empty();
            BaudParseIndex = 0;
            OnBaudRateLimitDrawComplete();
            break;
        }
    }
    return false;
}

// -------------------------------------------------------------------------------------------------
// State machine

void UQVVideoTerminalEmulator::Parse_Internal(TCHAR Character)
{
    if (!JoinSurrogateHalves(Character))
    {
        return;
    }
    const uint32 C = Character;
    if (C == 0x7F && ParserState != EQuorvinVTState::OscString)
    {
        return;
    }
    // Checked here first: the view is almost never scrolled by hand, and this runs per character.
    if (ManualScroll != FIntPoint(0, 0))
    {
        ResetManualScreenScroll();
    }

    // Transitions from any state.
    if (IsWithin(C, 0x18, 0x1B) || IsWithin(C, 0x80, 0x9F))
    {
        switch (C)
        {
        case 0x18: case 0x1A: case 0x99: case 0x9A:
            Execute(Character);
            TransitionState(EQuorvinVTState::Ground);
            return;
        case 0x1B: TransitionState(EQuorvinVTState::Escape); return;
        case 0x90: TransitionState(EQuorvinVTState::DcsEntry); return;
        case 0x98: case 0x9E: case 0x9F: TransitionState(EQuorvinVTState::SosPmApcString); return;
        case 0x9B: TransitionState(EQuorvinVTState::CsiEntry); return;
        case 0x9C:
            OSC_End();
            TransitionState(EQuorvinVTState::Ground);
            return;
        case 0x9D: TransitionState(EQuorvinVTState::OscString); return;
        case 0x19: break;
        default:
            Execute(Character);
            TransitionState(EQuorvinVTState::Ground);
            return;
        }
    }

    const bool bExec = IsExecChar(C);
    switch (ParserState)
    {
    case EQuorvinVTState::Ground:
        if (bExec)
        {
            Execute(Character);
        }
        else
        {
            PrintGlyph(Character);
        }
        return;

    case EQuorvinVTState::Escape:
        if (bExec)
        {
            Execute(Character);
        }
        else if (C == '[')
        {
            TransitionState(EQuorvinVTState::CsiEntry);
        }
        else if (C == ']')
        {
            TransitionState(EQuorvinVTState::OscString);
        }
        else if (C == 'P')
        {
            TransitionState(EQuorvinVTState::DcsEntry);
        }
        else if (C == 'X' || C == '^' || C == '_')
        {
            TransitionState(EQuorvinVTState::SosPmApcString);
        }
        else if (IsWithin(C, 0x30, 0x4F) || IsWithin(C, 0x51, 0x57) || C == 0x59 || C == 0x5A || C == 0x5C ||
                 IsWithin(C, 0x60, 0x7E))
        {
            ESC_Dispatch(Character);
            TransitionState(EQuorvinVTState::Ground);
        }
        else if (IsWithin(C, 0x20, 0x2F))
        {
            Collect(Character);
            TransitionState(EQuorvinVTState::EscapeIntermediate);
        }
        return;

    case EQuorvinVTState::EscapeIntermediate:
        if (bExec)
        {
            Execute(Character);
        }
        else if (IsWithin(C, 0x30, 0x7E))
        {
            ESC_Dispatch(Character);
            TransitionState(EQuorvinVTState::Ground);
        }
        else if (IsWithin(C, 0x20, 0x2F))
        {
            Collect(Character);
        }
        return;

    case EQuorvinVTState::CsiEntry:
        if (bExec)
        {
            Execute(Character);
        }
        else if (C == ':')
        {
            TransitionState(EQuorvinVTState::CsiIgnore);
        }
        else if (IsParamChar(C))
        {
            Param(Character);
            TransitionState(EQuorvinVTState::CsiParam);
        }
        else if (IsWithin(C, 0x3C, 0x3F))
        {
            Collect(Character);
            TransitionState(EQuorvinVTState::CsiParam);
        }
        else if (IsWithin(C, 0x40, 0x7E))
        {
            CSI_Dispatch(Character);
            TransitionState(EQuorvinVTState::Ground);
        }
        else if (IsWithin(C, 0x20, 0x2F))
        {
            Collect(Character);
            TransitionState(EQuorvinVTState::CsiIntermediate);
        }
        return;

    case EQuorvinVTState::CsiParam:
        if (bExec)
        {
            Execute(Character);
        }
        else if (IsParamChar(C))
        {
            Param(Character);
        }
        else if (C == ':' || IsWithin(C, 0x3C, 0x3F))
        {
            TransitionState(EQuorvinVTState::CsiIgnore);
        }
        else if (IsWithin(C, 0x40, 0x7E))
        {
            CSI_Dispatch(Character);
            TransitionState(EQuorvinVTState::Ground);
        }
        else if (IsWithin(C, 0x20, 0x2F))
        {
            Collect(Character);
            if (ParserState == EQuorvinVTState::CsiParam)
            {
                TransitionState(EQuorvinVTState::CsiIntermediate);
            }
        }
        return;

    case EQuorvinVTState::CsiIntermediate:
        if (bExec)
        {
            Execute(Character);
        }
        else if (IsWithin(C, 0x30, 0x3F))
        {
            TransitionState(EQuorvinVTState::CsiIgnore);
        }
        else if (IsWithin(C, 0x40, 0x7E))
        {
            CSI_Dispatch(Character);
            TransitionState(EQuorvinVTState::Ground);
        }
        else if (IsWithin(C, 0x20, 0x2F))
        {
            Collect(Character);
        }
        return;

    case EQuorvinVTState::CsiIgnore:
        if (bExec)
        {
            Execute(Character);
        }
        else if (IsWithin(C, 0x40, 0x7E))
        {
            TransitionState(EQuorvinVTState::Ground);
        }
        return;

    case EQuorvinVTState::OscString:
        if (C == 0x07)
        {
            OSC_End();
        }
        else if (IsWithin(C, 0x20, 0x7F))
        {
            OSC_Put(Character);
        }
        return;

    case EQuorvinVTState::DcsEntry:
        if (C == ':')
        {
            TransitionState(EQuorvinVTState::DcsIgnore);
        }
        else if (IsWithin(C, 0x20, 0x2F))
        {
            Collect(Character);
            if (ParserState == EQuorvinVTState::DcsEntry)
            {
                TransitionState(EQuorvinVTState::DcsIntermediate);
            }
        }
        else if (IsParamChar(C))
        {
            Param(Character);
            if (ParserState == EQuorvinVTState::DcsEntry)
            {
                TransitionState(EQuorvinVTState::DcsParam);
            }
        }
        else if (IsWithin(C, 0x3C, 0x3F))
        {
            Collect(Character);
            if (ParserState == EQuorvinVTState::DcsEntry)
            {
                TransitionState(EQuorvinVTState::DcsParam);
            }
        }
        else if (IsWithin(C, 0x40, 0x7E))
        {
            DCS_Hook(Character);
        }
        return;

    case EQuorvinVTState::DcsIntermediate:
        if (IsWithin(C, 0x20, 0x2F))
        {
            Collect(Character);
        }
        else if (IsWithin(C, 0x30, 0x3F))
        {
            TransitionState(EQuorvinVTState::DcsIgnore);
        }
        else if (IsWithin(C, 0x40, 0x7E))
        {
            DCS_Hook(Character);
        }
        return;

    case EQuorvinVTState::DcsParam:
        if (IsParamChar(C))
        {
            Param(Character);
        }
        else if (C == ':' || IsWithin(C, 0x3C, 0x3F))
        {
            TransitionState(EQuorvinVTState::DcsIgnore);
        }
        else if (IsWithin(C, 0x20, 0x2F))
        {
            Collect(Character);
            if (ParserState == EQuorvinVTState::DcsParam)
            {
                TransitionState(EQuorvinVTState::DcsIntermediate);
            }
        }
        else if (IsWithin(C, 0x40, 0x7E))
        {
            DCS_Hook(Character);
        }
        return;

    case EQuorvinVTState::DcsIgnore:
    case EQuorvinVTState::DcsPassthrough:
    case EQuorvinVTState::SosPmApcString:
        return;
    }
}

void UQVVideoTerminalEmulator::DCS_Hook(TCHAR Final)
{
    // The string's data is not read, whatever the function: it passes to its end unseen. A request
    // for the state of a setting (DCS $ q, DECRQSS) is answered as not valid, since no setting is
    // reported, and answered at once: its answer does not depend on what the string names, and a
    // program that asked waits for it.
    if (Final == 'q' && Params.IsEmpty() && Intermediates == TEXT("$"))
    {
        WriteToStandardInput(TEXT("\x1bP0$r\x1b\\"));
    }
    TransitionState(EQuorvinVTState::DcsPassthrough);
}

void UQVVideoTerminalEmulator::TransitionState(EQuorvinVTState NewState)
{
    ParserState = NewState;
    switch (NewState)
    {
    case EQuorvinVTState::Escape:
    case EQuorvinVTState::CsiEntry:
    case EQuorvinVTState::DcsEntry:
        Clear();
        break;
    case EQuorvinVTState::OscString:
        OSC_Start();
        break;
    default:
        break;
    }
}

void UQVVideoTerminalEmulator::Clear()
{
    Intermediates.Reset();
    Params.Reset();
}

void UQVVideoTerminalEmulator::Collect(TCHAR Character)
{
    if (Intermediates.Len() >= MaxIntermediatesLength)
    {
        DropOversizedSequence();
        return;
    }
    Intermediates.AppendChar(Character);
}

void UQVVideoTerminalEmulator::Param(TCHAR Character)
{
    if (Params.Len() >= MaxParamsLength)
    {
        DropOversizedSequence();
        return;
    }
    Params.AppendChar(Character);
}

void UQVVideoTerminalEmulator::DropOversizedSequence()
{
    switch (ParserState)
    {
    case EQuorvinVTState::CsiEntry:
    case EQuorvinVTState::CsiParam:
    case EQuorvinVTState::CsiIntermediate:
        TransitionState(EQuorvinVTState::CsiIgnore);
        break;
    case EQuorvinVTState::DcsEntry:
    case EQuorvinVTState::DcsParam:
    case EQuorvinVTState::DcsIntermediate:
        TransitionState(EQuorvinVTState::DcsIgnore);
        break;
    default:
        // An escape sequence does not read its intermediates: the surplus is simply not kept.
        break;
    }
}

// -------------------------------------------------------------------------------------------------
// Operating-system commands

void UQVVideoTerminalEmulator::OSC_Start()
{
    OSCString.Reset();
}

void UQVVideoTerminalEmulator::OSC_Put(TCHAR Character)
{
    if (OSCString.Len() < MaxOSCLength)
    {
        OSCString.AppendChar(Character);
    }
}

void UQVVideoTerminalEmulator::OSC_End()
{
    if (ParserState != EQuorvinVTState::OscString)
    {
        return;
    }
    TArray<FString> Fields;
    OSCString.ParseIntoArray(Fields, TEXT(";"), true);
    // A command without any field (ESC ] BEL, or only ";") ends here too; staying in the string
    // state would swallow all the output that follows.
    TransitionState(EQuorvinVTState::Ground);
    if (Fields.Num() < 2)
    {
        return;
    }
    const FString& Kind = Fields[0];
    const bool bTitleKind = (Kind.IsNumeric() && (Atoi(Kind) == 0 || Atoi(Kind) == 2)) || Kind.StartsWith(TEXT("l"), ESearchCase::CaseSensitive);
    if (bTitleKind)
    {
        SetWindowTitle(Fields[1]);
    }
}

// -------------------------------------------------------------------------------------------------
// Control functions and escape sequences

void UQVVideoTerminalEmulator::Execute(TCHAR Character)
{
    switch (static_cast<uint32>(Character))
    {
    case 0x00: PrintGlyph(0); return;
    case 0x08: MoveCursorBackward(1); return;
    case 0x0A: case 0x0B: case 0x0C: CursorIndex(1); return;
    case 0x0D: CarriageReturn(); return;
    case 0x09: MoveCursorToNextTabStop(); return;
    case 0x01: case 0x02: case 0x03: case 0x04: case 0x07:
    case 0x19: case 0x1A: case 0x80: case 0x94: case 0x99:
        return;
    default:
        ReportUnhandled([Character]
        {
            return FString(TEXT("UNHANDLED EXECUTE: ")) + FString::Chr(Character) + TEXT(": ") +
                   FString::FromInt(static_cast<int32>(Character));
        });
        return;
    }
}

void UQVVideoTerminalEmulator::MoveCursorToNextTabStop()
{
    // The stops are fixed, counted from column 1 whatever the margins. Placing the cursor keeps it
    // within the right margin, so past the last stop a tab goes to the margin and stays there. A
    // tab after a glyph printed on the margin moves nothing, and the line's wrap stays due: the next
    // glyph starts the next line instead of overwriting that one.
    const int64 Column = FMath::Max(CursorPos.X, 1);
    PlaceCursorKeepingPendingWrap((Column - 1) / TabStopWidth * TabStopWidth + TabStopWidth + 1, CursorPos.Y);
}

void UQVVideoTerminalEmulator::ESC_Dispatch(TCHAR Final)
{
    // Index and next line: a line feed, and a line feed after a carriage return (with an
    // intermediate, the same finals designate character sets).
    if ((Final == 'D' || Final == 'E') && Intermediates.IsEmpty())
    {
        if (Final == 'E')
        {
            CarriageReturn();
        }
        CursorIndex(1);
        return;
    }
    if (Final == '7')
    {
        SaveCursor();
    }
    else if (Final == '8')
    {
        RestoreCursor();
    }
    else if (Final == 'c' && Intermediates.IsEmpty())
    {
        ResetToInitialState();
    }
    else if (Final == 'Z' && Intermediates.IsEmpty())
    {
        // Identify terminal (DECID), a VT100's older form of the device attributes request: the
        // same answer, which a program that sent it waits for.
        AnswerDeviceAttributes();
    }
    else
    {
        ReportUnhandled([Final] { return FString(TEXT("UNHANLDED ESC DISPATCH: ")) + FString::Chr(Final); });
    }
}
