/*
 * A string of UTF-16 units stored in a TArray<TCHAR>. When the string is not empty the array ends
 * with one NUL after the text; when it is empty the array has no elements at all. Append,
 * SetLenUnchecked, InsertAt and RemoveAt each keep that rule. Most piece methods clamp counts and
 * build a new string, while the Inline versions shorten in place through SetLenUnchecked or
 * RemoveAt. Searching and comparing go through UnitsEqual, which folds case one unit at a time.
 * UTF-8 and code-point conversion go through the StringConv helpers.
 */
#include "Containers/UnrealString.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ostream>

namespace
{
    // Clamps to [0, Max], so Left(-3) gives "" and Left(100) on "abc" gives "abc".
    int32 ClampCount(int32 Count, int32 Max) { return std::clamp(Count, 0, Max); }

    // Compares exactly Count units. Without case, each unit is folded on its own by
    // FChar::ToLower, so matching works on single UTF-16 units, not code points.
    bool UnitsEqual(const TCHAR* A, const TCHAR* B, int32 Count, ESearchCase::Type SearchCase)
    {
        if (SearchCase == ESearchCase::CaseSensitive)
        {
            return std::char_traits<TCHAR>::compare(A, B, static_cast<SIZE_T>(Count)) == 0;
        }
        for (int32 I = 0; I < Count; ++I)
        {
            if (FChar::ToLower(A[I]) != FChar::ToLower(B[I])) { return false; }
        }
        return true;
    }
}

// The Count constructor does the copying; Strlen16 supplies the length of the NUL-terminated
// input.
FString::FString(const TCHAR* Str) : FString(StringConv::Strlen16(Str), Str) {}

// Decodes Str as UTF-8 through FromUTF8. A null or empty Str leaves the string empty.
FString::FString(const ANSICHAR* Str)
{
    if (Str && *Str) { *this = FromUTF8(Str); }
}

FString::FString(const UTF8CHAR* Str) : FString(reinterpret_cast<const ANSICHAR*>(Str)) {}

// A Count of zero, or a null Str, gives an empty string that holds no elements at all, not even a
// terminator.
FString::FString(int32 Count, const TCHAR* Str)
{
    checkf(Count >= 0, TEXT("FString: negative length %d"), Count);
    if (Count > 0 && Str) { Append(Str, Count); }
}

FString::FString(int32 Count, const ANSICHAR* Str)
{
    checkf(Count >= 0, TEXT("FString: negative length %d"), Count);
    // Exactly Count bytes are decoded as UTF-8, so Str need not be NUL-terminated.
    if (Count > 0 && Str) { *this = FromUTF8(std::string_view(Str, static_cast<SIZE_T>(Count))); }
}

FString::FString(std::u16string_view View) : FString(static_cast<int32>(View.size()), View.data()) {}

// Str may point into this string's own buffer. Reset would discard those units before Append reads
// them, so they are copied out first.
FString& FString::operator=(const TCHAR* Str)
{
    if (Str >= Data.GetData() && Str < Data.GetData() + Data.Num())
    {
        FString Copy(Str); // Str points into this string
        return *this = std::move(Copy);
    }
    Data.Reset();
    return Append(Str);
}

// Goes through checkf before indexing, so a bad index stops there instead of reading past the
// text.
TCHAR& FString::operator[](int32 Index)
{
    checkf(IsValidIndex(Index), TEXT("FString index %d out of bounds (length %d)"), Index, Len());
    return Data[Index];
}

const TCHAR& FString::operator[](int32 Index) const
{
    checkf(IsValidIndex(Index), TEXT("FString index %d out of bounds (length %d)"), Index, Len());
    return Data[Index];
}

// Slack counts characters, so one more element is requested for the terminator. A Slack of zero or
// less requests none.
void FString::Empty(int32 Slack)
{
    Data.Empty(Slack > 0 ? Slack + 1 : 0);
}

// As with Empty, the reserved size gets one extra element for the terminator.
void FString::Reset(int32 NewReservedSize)
{
    Data.Reset(NewReservedSize > 0 ? NewReservedSize + 1 : 0);
}

void FString::Reserve(int32 CharacterCount)
{
    if (CharacterCount > 0) { Data.Reserve(CharacterCount + 1); }
}

// Sets the length without writing the new units, so any units past the old length are
// uninitialized until the caller fills them (ChrN does this). It also places the NUL at NewLen. A
// length of zero or less drops every element, so an empty string has no terminator left behind.
void FString::SetLenUnchecked(int32 NewLen)
{
    if (NewLen <= 0) { Data.Reset(); return; }
    Data.SetNumUninitialized(NewLen + 1);
    Data[NewLen] = 0;
}

// Pops the old terminator, appends Count units and adds a new NUL. A null Str or a Count of zero
// or less changes nothing.
FString& FString::Append(const TCHAR* Str, int32 Count)
{
    if (!Str || Count <= 0) { return *this; }
    // Data.Append may reallocate and leave Str dangling when Str points into this buffer, so those
    // units are copied into a separate string first.
    if (Data.Num() && Str >= Data.GetData() && Str < Data.GetData() + Data.Num())
    {
        const FString Copy(Count, Str); // appending part of this string to itself
        return Append(Copy);
    }
    // An empty string has no terminator to pop.
    if (Data.Num()) { Data.Pop(); }
    Data.Append(Str, Count);
    Data.Add(0);
    return *this;
}

FString& FString::Append(const TCHAR* Str)
{
    return Append(Str, StringConv::Strlen16(Str));
}

// Overwrites the terminator with Char and adds a new one. A NUL is refused because it would end
// the C string before Len().
FString& FString::AppendChar(TCHAR Char)
{
    checkf(Char != 0, TEXT("FString::AppendChar: a NUL cannot be part of the text"));
    if (Data.Num()) { Data.Last() = Char; } else { Data.Add(Char); }
    Data.Add(0);
    return *this;
}

FString& FString::AppendInt(int32 Value)
{
    return Append(FromInt(Value));
}

// Joins path parts with a single '/'. "Dir" /= "File" gives "Dir/File", "Dir/" /= "File" gives
// "Dir/File", and "" /= "File" gives "File". A null or empty Str adds nothing.
FString& FString::operator/=(const TCHAR* Str)
{
    const bool bHasSeparator = IsEmpty() || Data[Len() - 1] == TEXT('/') || Data[Len() - 1] == TEXT('\\');
    if (Str && *Str && !bHasSeparator && *Str != TEXT('/')) { AppendChar(TEXT('/')); }
    return Append(Str);
}

// --- pieces ---

FString FString::Left(int32 Count) const { return FString(ClampCount(Count, Len()), Data.GetData()); }

// Keeps Len() - Count units, clamped. "abcde".LeftChop(2) gives "abc", a Count above Len() gives
// "", and a negative Count keeps the whole string.
FString FString::LeftChop(int32 Count) const { return FString(ClampCount(Len() - Count, Len()), Data.GetData()); }

// Takes the last N units, with N clamped to [0, Len()]. "abcde".Right(2) gives "de".
FString FString::Right(int32 Count) const
{
    const int32 N = ClampCount(Count, Len());
    return FString(N, Data.GetData() + Len() - N);
}

// Drops the first Count units, clamped. "abcde".RightChop(2) gives "cde".
FString FString::RightChop(int32 Count) const
{
    const int32 Start = ClampCount(Count, Len());
    return FString(Len() - Start, Data.GetData() + Start);
}

FString FString::Mid(int32 Start, int32 Count) const
{
    // Clamp both ends in 64 bits so Start + Count cannot overflow.
    const int64 End = std::clamp<int64>(static_cast<int64>(Start) + std::max(Count, 0), 0, Len());
    // Example: "abcdef".Mid(-2, 5) gives End = clamp(3, 0, 6) = 3 and First = 0, so the result is
    // "abc". A negative Count is treated as zero.
    const int32 First = ClampCount(Start, Len());
    return FString(static_cast<int32>(std::max<int64>(End - First, 0)), Data.GetData() + First);
}

// Count is clamped to Len(), so this only shortens the string. SetLenUnchecked just moves the
// terminator.
void FString::LeftInline(int32 Count, bool bAllowShrinking)
{
    SetLenUnchecked(ClampCount(Count, Len()));
    if (bAllowShrinking) { Shrink(); }
}

void FString::LeftChopInline(int32 Count, bool bAllowShrinking)
{
    LeftInline(Len() - ClampCount(Count, Len()), bAllowShrinking);
}

// Removes the front Len() - N units. "abcde".RightInline(2) removes 3 units and leaves "de".
void FString::RightInline(int32 Count, bool bAllowShrinking)
{
    RemoveAt(0, Len() - ClampCount(Count, Len()), bAllowShrinking);
}

void FString::RightChopInline(int32 Count, bool bAllowShrinking)
{
    RemoveAt(0, ClampCount(Count, Len()), bAllowShrinking);
}

// Builds the substring as a new string and assigns it back, instead of moving units in place.
void FString::MidInline(int32 Start, int32 Count, bool bAllowShrinking)
{
    *this = Mid(Start, Count);
    if (bAllowShrinking) { Shrink(); }
}

void FString::InsertAt(int32 Index, TCHAR Char)
{
    TCHAR Units[1] = { Char };
    InsertAt(Index, FString(1, Units));
}

// Index may equal Len(), which appends. An empty target is assigned directly because it has no
// terminator to insert in front of. Otherwise Str's units go in before Index without its NUL, and
// since Index <= Len(), this string's terminator stays last.
void FString::InsertAt(int32 Index, const FString& Str)
{
    checkf(Index >= 0 && Index <= Len(), TEXT("FString::InsertAt: index %d out of bounds (length %d)"), Index, Len());
    if (Str.IsEmpty()) { return; }
    if (IsEmpty()) { *this = Str; return; }
    TArray<TCHAR> Units(Str.Data.GetData(), Str.Len());
    Data.Insert(Units, Index);
}

// When the whole text is removed, the string is reset to zero elements instead of keeping a lone
// terminator, so it matches every other empty string.
void FString::RemoveAt(int32 Index, int32 Count, bool bAllowShrinking)
{
    checkf(Index >= 0 && Count >= 0 && Index + Count <= Len(),
           TEXT("FString::RemoveAt: range %d+%d out of bounds (length %d)"), Index, Count, Len());
    if (Count == 0) { return; }
    if (Count == Len()) { Data.Reset(); }
    else { Data.RemoveAt(Index, Count); }
    if (bAllowShrinking) { Shrink(); }
}

// --- searching ---

int32 FString::Find(const TCHAR* SubStr, ESearchCase::Type SearchCase, ESearchDir::Type SearchDir,
                    int32 StartPosition) const
{
    // An empty SubStr, or one longer than this string, never matches. FromStart begins at
    // StartPosition, and INDEX_NONE or a negative value means 0. FromEnd only returns matches that
    // end at or before StartPosition. Example: "abcabc" searched for "bc" FromEnd with
    // StartPosition 4 gives EndLimit 4 and tries I = 2 ("ca"), then I = 1 ("bc"), and returns 1.
    const int32 SubLen = StringConv::Strlen16(SubStr);
    const int32 MyLen = Len();
    if (SubLen == 0 || SubLen > MyLen) { return INDEX_NONE; }
    const TCHAR* Units = Data.GetData();
    if (SearchDir == ESearchDir::FromStart)
    {
        const int32 First = StartPosition == INDEX_NONE ? 0 : std::max(StartPosition, 0);
        for (int32 I = First; I <= MyLen - SubLen; ++I)
        {
            if (UnitsEqual(Units + I, SubStr, SubLen, SearchCase)) { return I; }
        }
        return INDEX_NONE;
    }
    const int32 EndLimit = (StartPosition == INDEX_NONE || StartPosition > MyLen) ? MyLen : StartPosition;
    for (int32 I = EndLimit - SubLen; I >= 0; --I)
    {
        if (UnitsEqual(Units + I, SubStr, SubLen, SearchCase)) { return I; }
    }
    return INDEX_NONE;
}

// Compares whole UTF-16 units exactly, with no case folding. OutIndex is INDEX_NONE when the unit
// is absent.
bool FString::FindChar(TCHAR Char, int32& OutIndex) const
{
    for (int32 I = 0; I < Len(); ++I)
    {
        if (Data[I] == Char) { OutIndex = I; return true; }
    }
    OutIndex = INDEX_NONE;
    return false;
}

bool FString::FindLastChar(TCHAR Char, int32& OutIndex) const
{
    for (int32 I = Len() - 1; I >= 0; --I)
    {
        if (Data[I] == Char) { OutIndex = I; return true; }
    }
    OutIndex = INDEX_NONE;
    return false;
}

bool FString::StartsWith(const TCHAR* Prefix, ESearchCase::Type SearchCase) const
{
    const int32 N = StringConv::Strlen16(Prefix);
    // An empty or null prefix gives false, not true.
    return N > 0 && N <= Len() && UnitsEqual(Data.GetData(), Prefix, N, SearchCase);
}

bool FString::StartsWith(const FString& Prefix, ESearchCase::Type SearchCase) const
{
    return StartsWith(*Prefix, SearchCase);
}

bool FString::EndsWith(const TCHAR* Suffix, ESearchCase::Type SearchCase) const
{
    const int32 N = StringConv::Strlen16(Suffix);
    return N > 0 && N <= Len() && UnitsEqual(Data.GetData() + Len() - N, Suffix, N, SearchCase);
}

bool FString::EndsWith(const FString& Suffix, ESearchCase::Type SearchCase) const
{
    return EndsWith(*Suffix, SearchCase);
}

// --- comparing ---

bool FString::Equals(const FString& Other, ESearchCase::Type SearchCase) const
{
    // A length mismatch rejects at once. Case-insensitive equality folds each unit separately with
    // FChar::ToLower.
    return Len() == Other.Len() && UnitsEqual(**this, *Other, Len(), SearchCase);
}

int32 FString::Compare(const FString& Other, ESearchCase::Type SearchCase) const
{
    return SearchCase == ESearchCase::CaseSensitive ? FCString::Strcmp(**this, *Other)
                                                    : FCString::Stricmp(**this, *Other);
}

// --- transforming ---

FString FString::Replace(const TCHAR* From, const TCHAR* To, ESearchCase::Type SearchCase) const
{
    FString Result(*this);
    Result.ReplaceInline(From, To, SearchCase);
    return Result;
}

// Builds the result in a new string. Each search resumes just after the previous match, so
// inserted text is never searched again and overlapping matches are not counted. Example: "aaa"
// with "aa" replaced by "b" matches at 0, resumes at 2, finds nothing more and gives "ba" with a
// count of 1.
int32 FString::ReplaceInline(const TCHAR* From, const TCHAR* To, ESearchCase::Type SearchCase)
{
    const int32 FromLen = StringConv::Strlen16(From);
    if (FromLen == 0 || IsEmpty()) { return 0; }
    FString Result;
    int32 Count = 0;
    int32 Copied = 0;
    for (int32 Found = Find(From, SearchCase); Found != INDEX_NONE; Found = Find(From, SearchCase, ESearchDir::FromStart, Copied))
    {
        Result.Append(Data.GetData() + Copied, Found - Copied);
        Result.Append(To);
        Copied = Found + FromLen;
        ++Count;
    }
    // With no match the string is left untouched, so nothing is reallocated.
    if (Count > 0)
    {
        Result.Append(Data.GetData() + Copied, Len() - Copied);
        *this = std::move(Result);
    }
    return Count;
}

void FString::ReplaceCharInline(TCHAR From, TCHAR To, ESearchCase::Type SearchCase)
{
    // From is folded once, outside the loop. Only the case-insensitive branch uses the folded
    // value.
    const TCHAR FoldedFrom = FChar::ToLower(From);
    for (TCHAR& Unit : *this)
    {
        const bool bMatch = SearchCase == ESearchCase::CaseSensitive ? Unit == From : FChar::ToLower(Unit) == FoldedFrom;
        if (bMatch) { Unit = To; }
    }
}

FString FString::ToUpper() const { FString Result(*this); Result.ToUpperInline(); return Result; }
FString FString::ToLower() const { FString Result(*this); Result.ToLowerInline(); return Result; }
void FString::ToUpperInline() { for (TCHAR& Unit : *this) { Unit = FChar::ToUpper(Unit); } }
void FString::ToLowerInline() { for (TCHAR& Unit : *this) { Unit = FChar::ToLower(Unit); } }

FString FString::TrimStart() const { FString Result(*this); Result.TrimStartInline(); return Result; }
FString FString::TrimEnd() const { FString Result(*this); Result.TrimEndInline(); return Result; }
FString FString::TrimStartAndEnd() const { FString Result(*this); Result.TrimStartAndEndInline(); return Result; }

// RemoveAt returns early when Count is 0, and resets the string when every unit is whitespace.
void FString::TrimStartInline()
{
    int32 Count = 0;
    while (Count < Len() && FChar::IsWhitespace(Data[Count])) { ++Count; }
    RemoveAt(0, Count, false);
}

void FString::TrimEndInline()
{
    int32 NewLen = Len();
    while (NewLen > 0 && FChar::IsWhitespace(Data[NewLen - 1])) { --NewLen; }
    // An all-whitespace string reaches NewLen 0, which SetLenUnchecked turns into zero elements.
    SetLenUnchecked(NewLen);
}

void FString::TrimStartAndEndInline()
{
    // The end is trimmed first by moving the terminator, so the RemoveAt at the front has fewer
    // units to shift.
    TrimEndInline();
    TrimStartInline();
}

FString FString::Reverse() const { FString Result(*this); Result.ReverseString(); return Result; }

void FString::ReverseString()
{
    TCHAR* First = Data.GetData();
    // Reversing whole units turns each high,low surrogate pair into low,high. Example: 'a'
    // followed by the pair H L becomes L H 'a', and the loop below swaps this back to H L 'a'.
    std::reverse(First, First + Len());
    // Put each reversed pair back as high-then-low.
    for (int32 I = 0; I + 1 < Len(); ++I)
    {
        if (StringConv::IsLowSurrogate(Data[I]) && StringConv::IsHighSurrogate(Data[I + 1]))
        {
            std::swap(Data[I], Data[I + 1]);
            // Skips the second unit of the pair just restored so it is not checked again as the
            // start of a pair.
            ++I;
        }
    }
}

FString FString::LeftPad(int32 ChCount) const
{
    // ChCount is the total width in UTF-16 units. A string already that long or longer comes back
    // unchanged, never cut.
    const int32 Pad = ChCount - Len();
    return Pad > 0 ? ChrN(Pad, TEXT(' ')) + *this : *this;
}

FString FString::RightPad(int32 ChCount) const
{
    const int32 Pad = ChCount - Len();
    return Pad > 0 ? *this + ChrN(Pad, TEXT(' ')) : *this;
}

bool FString::Split(const FString& InS, FString* LeftS, FString* RightS, ESearchCase::Type SearchCase,
                    ESearchDir::Type SearchDir) const
{
    // An empty InS makes Find return INDEX_NONE, so Split returns false and leaves both outputs
    // untouched.
    const int32 Index = Find(InS, SearchCase, SearchDir);
    if (Index == INDEX_NONE) { return false; }
    // Compute both pieces before writing: an output may alias this string.
    FString LeftPart = Left(Index);
    FString RightPart = Mid(Index + InS.Len());
    if (LeftS) { *LeftS = std::move(LeftPart); }
    if (RightS) { *RightS = std::move(RightPart); }
    return true;
}

int32 FString::ParseIntoArray(TArray<FString>& OutArray, const TCHAR* Delim, bool bCullEmpty) const
{
    const TCHAR* Delims[] = { Delim };
    return ParseIntoArray(OutArray, Delims, 1, bCullEmpty);
}

// At each position the delimiters are tried in array order and the first match wins, so a longer
// delimiter must come before any delimiter that is its prefix. Empty delimiters never match.
// Example: "a,,b" split on "," gives "a", "", "b", or "a", "b" with bCullEmpty. Without culling,
// an empty string gives one empty piece and a trailing delimiter gives an empty last piece.
int32 FString::ParseIntoArray(TArray<FString>& OutArray, const TCHAR* const* DelimArray, int32 NumDelims,
                              bool bCullEmpty) const
{
    OutArray.Reset();
    const TCHAR* Units = **this;
    int32 PieceStart = 0;
    auto AddPiece = [&](int32 End)
    {
        if (End > PieceStart || !bCullEmpty) { OutArray.Emplace(End - PieceStart, Units + PieceStart); }
    };
    for (int32 I = 0; I < Len();)
    {
        int32 MatchLen = 0;
        for (int32 D = 0; D < NumDelims && MatchLen == 0; ++D)
        {
            const int32 DelimLen = StringConv::Strlen16(DelimArray[D]);
            if (DelimLen > 0 && DelimLen <= Len() - I && UnitsEqual(Units + I, DelimArray[D], DelimLen, ESearchCase::CaseSensitive))
            {
                MatchLen = DelimLen;
            }
        }
        if (MatchLen == 0) { ++I; continue; }
        AddPiece(I);
        I += MatchLen;
        PieceStart = I;
    }
    // The text after the last delimiter (or the whole string, if none matched) becomes the final
    // piece.
    AddPiece(Len());
    return OutArray.Num();
}

int32 FString::ParseIntoArrayLines(TArray<FString>& OutArray, bool bCullEmpty) const
{
    // "\r\n" is listed before "\r" so a CRLF is one line break, not a break followed by an empty
    // line.
    static const TCHAR* const LineEnds[] = { TEXT("\r\n"), TEXT("\r"), TEXT("\n") };
    return ParseIntoArray(OutArray, LineEnds, 3, bCullEmpty);
}

int32 FString::ParseIntoArrayWS(TArray<FString>& OutArray, const TCHAR* ExtraDelim, bool bCullEmpty) const
{
    const TCHAR* Delims[] = { TEXT(" "), TEXT("\t"), TEXT("\r"), TEXT("\n"), ExtraDelim };
    // A null or empty ExtraDelim is left out by passing only 4, so the fifth entry is never read.
    const int32 NumDelims = (ExtraDelim && *ExtraDelim) ? 5 : 4;
    return ParseIntoArray(OutArray, Delims, NumDelims, bCullEmpty);
}

bool FString::IsNumeric() const { return FCString::IsNumeric(**this); }

// --- making ---

FString FString::Chr(TCHAR Char) { return ChrN(1, Char); }

FString FString::ChrN(int32 Count, TCHAR Char)
{
    FString Result;
    // A NUL fill is refused, since it would end the text at once.
    if (Count <= 0 || Char == 0) { return Result; }
    Result.SetLenUnchecked(Count);
    // SetLenUnchecked leaves the units uninitialized; the fill writes every one of them before the
    // string is returned.
    std::fill(Result.Data.GetData(), Result.Data.GetData() + Count, Char);
    return Result;
}

FString FString::FromInt(int32 Value) { return Printf(TEXT("%d"), Value); }

FString FString::SanitizeFloat(double Value, int32 MinFractionalDigits)
{
    if (std::isnan(Value)) { return FString(TEXT("nan")); }
    if (std::isinf(Value)) { return FString(Value < 0 ? TEXT("-inf") : TEXT("inf")); }
    // Fixed notation, shortest digits that read back exactly (at most 309 integer digits, 1074
    // fractional ones for the smallest subnormal).
    char Buffer[1100];
    const std::to_chars_result Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value, std::chars_format::fixed);
    std::string Text(Buffer, Result.ptr);
    const SIZE_T Dot = Text.find('.');
    const int32 Fractional = Dot == std::string::npos ? 0 : static_cast<int32>(Text.size() - Dot - 1);
    // Example: 1.5 with MinFractionalDigits 3 becomes "1.500". 2.0 converts to "2", which becomes
    // "2.0" with a minimum of 1 and stays "2" with 0.
    if (MinFractionalDigits > Fractional)
    {
        if (Dot == std::string::npos) { Text += '.'; }
        Text.append(static_cast<SIZE_T>(MinFractionalDigits - Fractional), '0');
    }
    return FromUTF8(Text);
}

FString FString::FromCodePoint(uint32 CodePoint)
{
    TCHAR Units[2];
    // EncodeUtf16 returns the number of units written to Units, so a code point outside the BMP
    // becomes a two-unit surrogate pair.
    const int32 Count = StringConv::EncodeUtf16(CodePoint, Units);
    return FString(Count, Units);
}

FString FString::FromCodePoints(const UTF32CHAR* CodePoints, int32 Count)
{
    FString Result;
    Result.Reserve(Count);
    for (int32 I = 0; I < Count; ++I)
    {
        TCHAR Units[2];
        Result.Append(Units, StringConv::EncodeUtf16(CodePoints[I], Units));
    }
    return Result;
}

TArray<UTF32CHAR> FString::ToCodePoints() const
{
    TArray<UTF32CHAR> Result;
    // Len() is an upper bound, because each code point takes at least one unit.
    Result.Reserve(Len());
    for (const TCHAR* It = begin(); It < end();)
    {
        // DecodeUtf16 moves It forward by the units it consumed (one, or two for a pair), which
        // ends the loop.
        Result.Add(static_cast<UTF32CHAR>(StringConv::DecodeUtf16(It, end())));
    }
    return Result;
}

std::string FString::ToUTF8() const { return StringConv::Utf16ToUtf8(Data.GetData(), Len()); }

FString FString::FromUTF8(std::string_view Utf8)
{
    const std::u16string Units = StringConv::Utf8ToUtf16(Utf8.data(), static_cast<int32>(Utf8.size()));
    return FString(std::u16string_view(Units));
}

// --- free functions ---

FString operator+(const FString& Lhs, const FString& Rhs)
{
    FString Result;
    // Reserving the combined length up front means the two appends below need no further growth.
    Result.Reserve(Lhs.Len() + Rhs.Len());
    Result += Lhs;
    Result += Rhs;
    return Result;
}
// The rvalue overloads append into Lhs's existing buffer instead of copying it.
FString operator+(FString&& Lhs, const FString& Rhs) { Lhs += Rhs; return std::move(Lhs); }
FString operator+(const FString& Lhs, const TCHAR* Rhs) { FString Result(Lhs); Result += Rhs; return Result; }
FString operator+(FString&& Lhs, const TCHAR* Rhs) { Lhs += Rhs; return std::move(Lhs); }
FString operator+(const TCHAR* Lhs, const FString& Rhs) { FString Result(Lhs); Result += Rhs; return Result; }
FString operator+(const FString& Lhs, TCHAR Rhs) { FString Result(Lhs); Result += Rhs; return Result; }
FString operator+(FString&& Lhs, TCHAR Rhs) { Lhs += Rhs; return std::move(Lhs); }
FString operator/(const FString& Lhs, const TCHAR* Rhs) { FString Result(Lhs); Result /= Rhs; return Result; }
FString operator/(const FString& Lhs, const FString& Rhs) { return Lhs / *Rhs; }

uint32 GetTypeHash(const FString& Str)
{
    // FNV-1a over the lower-cased units, so that strings equal without case hash alike.
    uint32 Hash = 2166136261u;
    for (const TCHAR Unit : Str)
    {
        const uint32 Folded = FChar::ToLower(Unit);
        // Each folded unit is fed as two bytes, low first, so the whole 16-bit value reaches the
        // hash. An empty string hashes to the FNV offset basis.
        Hash = (Hash ^ (Folded & 0xFF)) * 16777619u;
        Hash = (Hash ^ (Folded >> 8)) * 16777619u;
    }
    return Hash;
}

void PrintTo(const FString& Str, std::ostream* Os)
{
    *Os << '"' << Str.ToUTF8() << '"';
}
