/*
 * Checks FString together with FCString, FChar, FCharAnsi and the conversion macros. FString
 * stores text as UTF-16 code units followed by a terminating zero. The tests run from storage and
 * Unicode handling through pieces, searching, splitting and Printf, then on to number parsing and
 * character classes. Most are tables of inputs and expected results checked in one loop, with the
 * case index or input printed on failure. The expectations fix rules that callers rely on:
 * equality and ordering ignore case unless asked, out-of-range counts are clamped rather than
 * rejected, and malformed input becomes U+FFFD rather than being dropped.
 */
#include "Containers/StringConv.h"
#include "Containers/UnrealString.h"
#include "Misc/CString.h"
#include "Misc/Char.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <string>

namespace
{
    // The code points of UTF-8 bytes after a round through FString.
    std::u32string CodePointsOf(std::string_view Utf8)
    {
        // FromUTF8 decodes the bytes into UTF-16, and ToCodePoints joins surrogate pairs back
        // together, so the caller sees whole code points.
        const TArray<UTF32CHAR> Points = FString::FromUTF8(Utf8).ToCodePoints();
        return std::u32string(Points.begin(), Points.end());
    }
}

// --- UTF-16 storage and UTF-8 conversion ---

TEST(StringUnicode, NonBmpCharacterIsTwoUnitsAndSurvivesUtf8RoundTrip)
{
    const std::string Utf8 = "a\xF0\x9F\x98\x80" "b\xC3\xA9\xE2\x82\xAC"; // a, U+1F600, b, e-acute, euro
    // Constructing from a narrow C string decodes it as UTF-8.
    const FString Str(Utf8.c_str());
    // There are six UTF-16 units for five characters, because the emoji takes a high and a low
    // surrogate at indices 1 and 2.
    ASSERT_EQ(Str.Len(), 6);
    EXPECT_EQ(Str[1], 0xD83D);
    EXPECT_EQ(Str[2], 0xDE00);
    EXPECT_EQ(Str[4], 0x00E9);
    EXPECT_EQ(Str[5], 0x20AC);
    EXPECT_EQ(Str.ToUTF8(), Utf8);
    // The TCHAR_TO_UTF8 and UTF8_TO_TCHAR macros must agree with the member conversions.
    EXPECT_EQ(std::string(TCHAR_TO_UTF8(*Str)), Utf8);
    EXPECT_TRUE(FString(UTF8_TO_TCHAR(Utf8.c_str())).Equals(Str));
    EXPECT_EQ(CodePointsOf(Utf8), (std::u32string{ U'a', 0x1F600, U'b', 0xE9, 0x20AC }));

    const FString Emoji = FString::FromCodePoint(0x1F600);
    EXPECT_EQ(Emoji.Len(), 2);
    // Mid(1, 2) cuts out both surrogates, which matches the emoji built from its code point.
    EXPECT_TRUE(Emoji.Equals(Str.Mid(1, 2)));
    EXPECT_EQ(FString::FromCodePoint(0x41).Len(), 1);
    // A lone surrogate code point and anything above U+10FFFF cannot be stored, so each becomes
    // U+FFFD.
    EXPECT_EQ(FString::FromCodePoint(0xD800)[0], 0xFFFD);
    EXPECT_EQ(FString::FromCodePoint(0x110000)[0], 0xFFFD);
    const UTF32CHAR Points[] = { U'x', 0x10FFFF, U'y' };
    // U+10FFFF, the largest code point, must survive the trip through a surrogate pair and out to
    // UTF-8.
    EXPECT_EQ(FString::FromCodePoints(Points, 3).ToUTF8(), "x\xF4\x8F\xBF\xBFy");
}

TEST(StringUnicode, MalformedUtf8BecomesReplacementCharacters)
{
    // Each case lists the code points expected after decoding. A valid prefix cut short yields a
    // single U+FFFD. A sequence that can never be valid, such as an overlong or surrogate form,
    // yields one U+FFFD per byte. Any ASCII byte after a broken sequence is kept as itself.
    const char32_t R = 0xFFFD;
    struct FCase { std::string Bytes; std::u32string Expected; };
    const FCase Cases[] = {
        { "\xC0\x80", { R, R } },                          // overlong NUL
        { "\xE2\x82", { R } },                             // truncated at the end
        { "\xE2\x82x", { R, U'x' } },                      // truncated before ASCII
        { "\xED\xA0\x80", { R, R, R } },                   // encoded surrogate
        { "\xF4\x90\x80\x80", { R, R, R, R } },            // above U+10FFFF
        { "\xF0\x8F\xBF\xBF", { R, R, R, R } },            // overlong 4-byte form
        { "\x80\xBF", { R, R } },                          // stray continuation bytes
        { "\xFF\xFEok", { R, R, U'o', U'k' } },
        { "\xE2\x28\xA1", { R, U'(', R } },
        { "\xEF\xBF\xBD", { R } },                         // a real U+FFFD stays one
    };
    for (const FCase& Case : Cases)
    {
        // Only the length of the input is printed, because the raw bytes are not valid text.
        EXPECT_EQ(CodePointsOf(Case.Bytes), Case.Expected) << "bytes of length " << Case.Bytes.size();
    }
}

TEST(StringUnicode, UnpairedSurrogatesBecomeReplacementInUtf8)
{
    // Builds the string straight from UTF-16 units, bypassing the UTF-8 decoder, so unpaired
    // surrogates actually reach storage.
    const TCHAR Units[] = { u'a', 0xD800, u'b', 0xDC00 };
    const FString Str(4, Units);
    // Each lone surrogate becomes one U+FFFD in the UTF-8 output, and each counts as one code
    // point.
    EXPECT_EQ(Str.ToUTF8(), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
    EXPECT_EQ(Str.ToCodePoints().Num(), 4);
    EXPECT_EQ(Str.ToCodePoints()[1], 0xFFFDu);
}

// --- storage invariants ---

TEST(StringBasics, EmptyStringHasNoStorageAndNonNullText)
{
    // A default FString owns no buffer, yet dereferencing it still gives a pointer to an empty
    // terminated string, so it can be passed where C text is expected.
    FString Str;
    EXPECT_TRUE(Str.IsEmpty());
    EXPECT_EQ(Str.Len(), 0);
    ASSERT_NE(*Str, nullptr);
    EXPECT_EQ(**Str, 0);
    EXPECT_EQ(Str.GetCharArray().Num(), 0);

    Str.AppendChar(TEXT('x'));
    // Once text exists, the array holds the characters plus a terminating zero: one character
    // gives 2 elements, and "xyz!" gives 5.
    ASSERT_EQ(Str.GetCharArray().Num(), 2);
    EXPECT_EQ(Str.GetCharArray()[1], 0);
    Str += TEXT("yz");
    Str += FString(TEXT("!"));
    EXPECT_EQ(Str.GetCharArray().Num(), 5);
    EXPECT_STREQ(TCHAR_TO_UTF8(*Str), "xyz!");

    // After Empty the string reads as an empty terminated string again.
    Str.Empty();
    EXPECT_TRUE(Str.IsEmpty());
    EXPECT_EQ(**Str, 0);
}

TEST(StringBasics, ConcatenationAndSelfAppend)
{
    const FString A(TEXT("ab"));
    EXPECT_TRUE((A + TEXT("cd")).Equals(TEXT("abcd")));
    // A TCHAR literal works on either side of +.
    EXPECT_TRUE((TEXT("cd") + A).Equals(TEXT("cdab")));
    EXPECT_TRUE((A + TEXT('!')).Equals(TEXT("ab!")));
    EXPECT_TRUE((A + A).Equals(TEXT("abab")));
    EXPECT_TRUE((FString(TEXT("x")) + A + TEXT("y")).Equals(TEXT("xaby")));

    FString Self(TEXT("123"));
    // Appending the string to itself has to read the source before the buffer can move. "123"
    // becomes "123123", and then the two characters starting at index 1 of its own text, "23", are
    // appended.
    Self += Self;
    Self.Append(*Self + 1, 2); // part of itself
    EXPECT_TRUE(Self.Equals(TEXT("12312323")));
    // Assigning a pointer into the string's own buffer keeps the text from index 3 on, so
    // "12312323" becomes "12323".
    Self = *Self + 3;
    EXPECT_TRUE(Self.Equals(TEXT("12323")));

    FString Num(TEXT("n="));
    Num.AppendInt(-42);
    EXPECT_TRUE(Num.Equals(TEXT("n=-42")));

    // Operator / joins with exactly one slash. It adds none when the left side already ends in
    // one, and none when the left side is empty.
    EXPECT_TRUE((FString(TEXT("a")) / TEXT("b")).Equals(TEXT("a/b")));
    EXPECT_TRUE((FString(TEXT("a/")) / TEXT("b")).Equals(TEXT("a/b")));
    EXPECT_TRUE((FString() / TEXT("b")).Equals(TEXT("b")));
}

TEST(StringBasics, EqualityHashAndOrderIgnoreCaseUnlessAsked)
{
    const FString Lower(TEXT("hello")), Mixed(TEXT("HeLLo")), Other(TEXT("help"));
    // == and < ignore case, while Equals and Compare are case-sensitive unless told otherwise. The
    // hash ignores case too, so strings that are equal under == hash alike.
    EXPECT_TRUE(Lower == Mixed);
    EXPECT_TRUE(Lower == TEXT("HELLO"));
    EXPECT_TRUE(TEXT("HELLO") == Lower);
    EXPECT_FALSE(Lower != Mixed);
    EXPECT_FALSE(Lower.Equals(Mixed));
    EXPECT_TRUE(Lower.Equals(Mixed, ESearchCase::IgnoreCase));
    EXPECT_EQ(GetTypeHash(Lower), GetTypeHash(Mixed));
    EXPECT_NE(GetTypeHash(Lower), GetTypeHash(Other));
    EXPECT_FALSE(Lower < Mixed);
    EXPECT_FALSE(Mixed < Lower);
    EXPECT_TRUE(Mixed < Other);       // "hello" < "help" without case
    EXPECT_FALSE(FString(TEXT("B")) < FString(TEXT("a")));
    EXPECT_LT(FString(TEXT("B")).Compare(FString(TEXT("a"))), 0); // with case 'B' < 'a'
    EXPECT_GT(FString(TEXT("B")).Compare(FString(TEXT("a")), ESearchCase::IgnoreCase), 0);
    EXPECT_TRUE(FString(TEXT("\u00C9t\u00C9")) == FString(TEXT("\u00E9t\u00E9"))); // Latin-1 folds
}

// --- pieces ---

TEST(StringPieces, LeftRightMidClampOutOfRangeCounts)
{
    const FString S(TEXT("abcdef"));
    struct FCase { FString Actual; const TCHAR* Expected; };
    // Counts are clamped into the string instead of failing. A negative count gives nothing, and a
    // count past the end stops at the end. A negative Mid start moves to 0 and shortens the count
    // by the same amount, so Mid(-2, 4) covers indices 0 and 1. Mid(1, 0x7fffffff) checks that a
    // start plus count beyond the int32 limit still ends at the end of the string.
    const FCase Cases[] = {
        { S.Left(2), TEXT("ab") }, { S.Left(-1), TEXT("") }, { S.Left(99), TEXT("abcdef") },
        { S.LeftChop(2), TEXT("abcd") }, { S.LeftChop(99), TEXT("") }, { S.LeftChop(-3), TEXT("abcdef") },
        { S.Right(2), TEXT("ef") }, { S.Right(99), TEXT("abcdef") }, { S.Right(0), TEXT("") },
        { S.RightChop(2), TEXT("cdef") }, { S.RightChop(99), TEXT("") },
        { S.Mid(2), TEXT("cdef") }, { S.Mid(2, 2), TEXT("cd") }, { S.Mid(-2, 4), TEXT("ab") },
        { S.Mid(5, 100), TEXT("f") }, { S.Mid(9, 1), TEXT("") }, { S.Mid(1, -1), TEXT("") },
        { S.Mid(1, 0x7fffffff), TEXT("bcdef") },
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_TRUE(Case.Actual.Equals(Case.Expected)) << Case.Actual.ToUTF8() << " vs " << TCHAR_TO_UTF8(Case.Expected);
    }

    FString Inline(S);
    // The in-place forms follow the same rules: "abcdef" becomes "abcd" after LeftInline(4) and
    // "bcd" after RightChopInline(1).
    Inline.LeftInline(4);
    Inline.RightChopInline(1);
    EXPECT_TRUE(Inline.Equals(TEXT("bcd")));
    Inline.MidInline(1, 1);
    EXPECT_TRUE(Inline.Equals(TEXT("c")));
    Inline = S;
    Inline.LeftChopInline(1);
    Inline.RightInline(2);
    EXPECT_TRUE(Inline.Equals(TEXT("de")));
    // Chopping more than the length empties the string, and the character array ends up with no
    // elements, not even a terminator.
    Inline.LeftChopInline(5);
    EXPECT_TRUE(Inline.IsEmpty());
    EXPECT_EQ(Inline.GetCharArray().Num(), 0);
}

TEST(StringPieces, InsertRemovePadReverseJoin)
{
    FString S(TEXT("ace"));
    // Each InsertAt index is a position in the current text. After "ace" becomes "abce", "d" goes
    // in at 3 and "f" at the end, index 5.
    S.InsertAt(1, TEXT('b'));
    S.InsertAt(3, FString(TEXT("d")));
    S.InsertAt(5, FString(TEXT("f")));
    EXPECT_TRUE(S.Equals(TEXT("abcdef")));
    // RemoveAt(1, 3) removes three characters starting at index 1, which takes out "bcd".
    S.RemoveAt(1, 3);
    EXPECT_TRUE(S.Equals(TEXT("aef")));
    S.RemoveAt(0, 3);
    EXPECT_TRUE(S.IsEmpty());
    S.InsertAt(0, TEXT('z'));
    EXPECT_TRUE(S.Equals(TEXT("z")));

    // Padding adds spaces up to the given length and never shortens a longer string.
    EXPECT_TRUE(FString(TEXT("ab")).LeftPad(4).Equals(TEXT("  ab")));
    EXPECT_TRUE(FString(TEXT("ab")).RightPad(4).Equals(TEXT("ab  ")));
    EXPECT_TRUE(FString(TEXT("abc")).LeftPad(2).Equals(TEXT("abc")));

    // Reversing keeps each surrogate pair in order.
    const FString Mixed = FString(TEXT("ab")) + FString::FromCodePoint(0x1F600) + TEXT("c");
    const FString Reversed = Mixed.Reverse();
    EXPECT_EQ(Reversed.ToUTF8(), "c\xF0\x9F\x98\x80" "ba");

    TArray<FString> Parts{ FString(TEXT("x")), FString(TEXT("y")), FString(TEXT("z")) };
    // Join puts the separator only between elements, and an empty array gives an empty string.
    EXPECT_TRUE(FString::Join(Parts, TEXT(", ")).Equals(TEXT("x, y, z")));
    EXPECT_TRUE(FString::Join(TArray<FString>(), TEXT(",")).IsEmpty());
    EXPECT_TRUE(FString::ChrN(3, TEXT('-')).Equals(TEXT("---")));
    EXPECT_TRUE(FString::ChrN(0, TEXT('-')).IsEmpty());
    EXPECT_TRUE(FString::Chr(TEXT('q')).Equals(TEXT("q")));
}

// --- searching and transforming ---

TEST(StringSearch, FindWithCaseDirectionAndStart)
{
    const FString S(TEXT("abcABCabc"));
    struct FCase { int32 Actual; int32 Expected; };
    // Find ignores case unless told otherwise. Searching forward, the start index is where a match
    // may begin. Searching from the end, a match must occupy only indices below the start: with 8,
    // the "abc" at 6 reaches 8 and is skipped, so the one at 3 is found; with 2, nothing fits. An
    // empty needle finds nothing, and a start past the end gives INDEX_NONE.
    const FCase Cases[] = {
        { S.Find(TEXT("ABC")), 0 },
        { S.Find(TEXT("ABC"), ESearchCase::CaseSensitive), 3 },
        { S.Find(TEXT("abc"), ESearchCase::CaseSensitive, ESearchDir::FromEnd), 6 },
        { S.Find(TEXT("abc"), ESearchCase::IgnoreCase, ESearchDir::FromStart, 1), 3 },
        { S.Find(TEXT("abc"), ESearchCase::CaseSensitive, ESearchDir::FromStart, 1), 6 },
        { S.Find(TEXT("abc"), ESearchCase::IgnoreCase, ESearchDir::FromEnd, 8), 3 },   // must end by 8
        { S.Find(TEXT("abc"), ESearchCase::IgnoreCase, ESearchDir::FromEnd, 2), INDEX_NONE },
        { S.Find(TEXT("xyz")), INDEX_NONE },
        { S.Find(TEXT("")), INDEX_NONE },
        { S.Find(TEXT("abcABCabcX")), INDEX_NONE },
        { S.Find(TEXT("c"), ESearchCase::CaseSensitive, ESearchDir::FromStart, 100), INDEX_NONE },
        { FString().Find(TEXT("a")), INDEX_NONE },
    };
    for (int32 I = 0; I < static_cast<int32>(std::size(Cases)); ++I)
    {
        EXPECT_EQ(Cases[I].Actual, Cases[I].Expected) << "case " << I;
    }

    int32 Index = 0;
    // FindChar is case-sensitive, so 'B' is found at 4 and not at 1.
    EXPECT_TRUE(S.FindChar(TEXT('B'), Index));
    EXPECT_EQ(Index, 4);
    EXPECT_TRUE(S.FindLastChar(TEXT('a'), Index));
    EXPECT_EQ(Index, 6);
    // On failure the out index is set to INDEX_NONE rather than being left as it was.
    EXPECT_FALSE(S.FindChar(TEXT('z'), Index));
    EXPECT_EQ(Index, INDEX_NONE);

    // Like Find, these ignore case unless CaseSensitive is passed.
    EXPECT_TRUE(S.Contains(TEXT("CAB")));
    EXPECT_FALSE(S.Contains(TEXT("CAB"), ESearchCase::CaseSensitive));
    EXPECT_TRUE(S.StartsWith(TEXT("ABC")));
    EXPECT_FALSE(S.StartsWith(TEXT("ABC"), ESearchCase::CaseSensitive));
    EXPECT_TRUE(S.EndsWith(FString(TEXT("BC"))));
    EXPECT_FALSE(S.EndsWith(TEXT("BC"), ESearchCase::CaseSensitive));
    // An empty prefix does not count as a match.
    EXPECT_FALSE(S.StartsWith(TEXT("")));
    EXPECT_FALSE(FString(TEXT("ab")).EndsWith(TEXT("xab")));
}

TEST(StringSearch, ReplaceCountsNonOverlappingMatches)
{
    FString S(TEXT("aaaa"));
    // Matches are taken left to right without overlap, so "aaaa" holds two "aa" rather than three.
    EXPECT_EQ(S.ReplaceInline(TEXT("aa"), TEXT("b")), 2);
    EXPECT_TRUE(S.Equals(TEXT("bb")));

    EXPECT_TRUE(FString(TEXT("Cat cat CAT")).Replace(TEXT("cat"), TEXT("dog")).Equals(TEXT("dog dog dog")));
    EXPECT_TRUE(FString(TEXT("Cat cat CAT")).Replace(TEXT("cat"), TEXT("dog"), ESearchCase::CaseSensitive)
                    .Equals(TEXT("Cat dog CAT")));
    EXPECT_TRUE(FString(TEXT("a.b.c")).Replace(TEXT("."), TEXT("")).Equals(TEXT("abc")));
    EXPECT_TRUE(FString(TEXT("x")).Replace(TEXT("x"), TEXT("xx")).Equals(TEXT("xx"))); // no re-scan of output
    FString Unchanged(TEXT("abc"));
    // An empty search string replaces nothing and returns 0.
    EXPECT_EQ(Unchanged.ReplaceInline(TEXT(""), TEXT("z")), 0);
    EXPECT_EQ(Unchanged.ReplaceInline(TEXT("q"), TEXT("z")), 0);
    EXPECT_TRUE(Unchanged.Equals(TEXT("abc")));

    FString Chars(TEXT("a-A-a"));
    Chars.ReplaceCharInline(TEXT('a'), TEXT('o'), ESearchCase::CaseSensitive);
    EXPECT_TRUE(Chars.Equals(TEXT("o-A-o")));
    // ReplaceCharInline ignores case by default, so this call also changes the 'A' that the
    // case-sensitive call left alone.
    Chars.ReplaceCharInline(TEXT('a'), TEXT('e'));
    EXPECT_TRUE(Chars.Equals(TEXT("o-e-o")));
}

TEST(StringTransform, CaseAndTrim)
{
    // Case mapping covers Latin-1 letters such as e-acute as well as ASCII.
    EXPECT_TRUE(FString(TEXT("Mixed 1\u00E9")).ToUpper().Equals(TEXT("MIXED 1\u00C9")));
    EXPECT_TRUE(FString(TEXT("Mixed 1\u00C9")).ToLower().Equals(TEXT("mixed 1\u00E9")));
    FString Inline(TEXT("aB"));
    Inline.ToUpperInline();
    EXPECT_TRUE(Inline.Equals(TEXT("AB")));
    Inline.ToLowerInline();
    EXPECT_TRUE(Inline.Equals(TEXT("ab")));

    // Trimming removes space, tab, CR and LF, and also U+3000, which TrimEnd drops. The no-break
    // space U+00A0 is not trimmed.
    const FString Padded(TEXT(" \t\r\n x y \n\u3000"));
    EXPECT_TRUE(Padded.TrimStart().Equals(TEXT("x y \n\u3000")));
    EXPECT_TRUE(Padded.TrimEnd().Equals(TEXT(" \t\r\n x y")));
    EXPECT_TRUE(Padded.TrimStartAndEnd().Equals(TEXT("x y")));
    EXPECT_TRUE(FString(TEXT(" \t ")).TrimStartAndEnd().IsEmpty());
    EXPECT_TRUE(FString(TEXT("\u00A0x")).TrimStart().Equals(TEXT("\u00A0x"))); // no-break space stays
}

// --- splitting ---

TEST(StringSplit, SplitFirstLastAndMissing)
{
    const FString Path(TEXT("dir/sub/File.Ext"));
    FString Left, Right;
    // Split ignores case and searches from the start by default. Left and Right receive the text
    // on either side of the first match, and the separator itself is dropped.
    ASSERT_TRUE(Path.Split(TEXT("/"), &Left, &Right));
    EXPECT_TRUE(Left.Equals(TEXT("dir")));
    EXPECT_TRUE(Right.Equals(TEXT("sub/File.Ext")));
    ASSERT_TRUE(Path.Split(TEXT("/"), &Left, &Right, ESearchCase::IgnoreCase, ESearchDir::FromEnd));
    EXPECT_TRUE(Left.Equals(TEXT("dir/sub")));
    EXPECT_TRUE(Right.Equals(TEXT("File.Ext")));
    // A null output is skipped, so only the left side is filled here; "FILE." matches "File."
    // without case.
    ASSERT_TRUE(Path.Split(TEXT("FILE."), &Left, nullptr));
    EXPECT_TRUE(Left.Equals(TEXT("dir/sub/")));
    EXPECT_FALSE(Path.Split(TEXT("FILE."), &Left, &Right, ESearchCase::CaseSensitive));

    FString KeptLeft(TEXT("keep")), KeptRight(TEXT("me"));
    // When the separator is missing, Split returns false and leaves both outputs as they were.
    EXPECT_FALSE(Path.Split(TEXT("#"), &KeptLeft, &KeptRight));
    EXPECT_TRUE(KeptLeft.Equals(TEXT("keep")));
    EXPECT_TRUE(KeptRight.Equals(TEXT("me")));

    // The separator at either end gives an empty side; the output may be the source itself.
    FString Self(TEXT("=v"));
    ASSERT_TRUE(Self.Split(TEXT("="), &Left, &Self));
    EXPECT_TRUE(Left.IsEmpty());
    EXPECT_TRUE(Self.Equals(TEXT("v")));
}

TEST(StringSplit, ParseIntoArrayTable)
{
    // With bCull set, empty pieces are dropped. Without it, every delimiter marks a boundary, so
    // ",a,,b," gives five pieces with empty ones at both ends. An empty source gives no pieces
    // when culling and one empty piece otherwise.
    struct FCase { const TCHAR* Source; const TCHAR* Delim; bool bCull; TArray<FString> Expected; };
    const FCase Cases[] = {
        { TEXT("a,b,c"), TEXT(","), true, { TEXT("a"), TEXT("b"), TEXT("c") } },
        { TEXT(",a,,b,"), TEXT(","), true, { TEXT("a"), TEXT("b") } },
        { TEXT(",a,,b,"), TEXT(","), false, { TEXT(""), TEXT("a"), TEXT(""), TEXT("b"), TEXT("") } },
        { TEXT("a::b:c"), TEXT("::"), true, { TEXT("a"), TEXT("b:c") } },
        { TEXT("abc"), TEXT(","), true, { TEXT("abc") } },
        { TEXT(""), TEXT(","), true, {} },
        { TEXT(""), TEXT(","), false, { TEXT("") } },
        { TEXT(",,"), TEXT(","), true, {} },
        { TEXT("aXbxc"), TEXT("x"), true, { TEXT("aXb"), TEXT("c") } }, // delimiters match with case
    };
    for (const FCase& Case : Cases)
    {
        // Out starts with a stale entry to show that ParseIntoArray clears the array before
        // filling it, and the returned count must equal its size.
        TArray<FString> Out{ FString(TEXT("stale")) };
        const int32 Count = FString(Case.Source).ParseIntoArray(Out, Case.Delim, Case.bCull);
        EXPECT_EQ(Count, Out.Num());
        EXPECT_EQ(Out, Case.Expected) << "source '" << TCHAR_TO_UTF8(Case.Source) << "' cull " << Case.bCull;
    }
}

TEST(StringSplit, LinesAndWhitespace)
{
    TArray<FString> Out;
    // CRLF, a lone CR and a lone LF each end a line, and empty lines are dropped by default.
    FString(TEXT("one\r\ntwo\rthree\n\nfour")).ParseIntoArrayLines(Out);
    EXPECT_EQ(Out, (TArray<FString>{ TEXT("one"), TEXT("two"), TEXT("three"), TEXT("four") }));
    // With culling off, the blank line between the two CRLFs stays as an empty element, and Out is
    // replaced rather than appended to.
    FString(TEXT("one\r\n\r\ntwo")).ParseIntoArrayLines(Out, false);
    EXPECT_EQ(Out, (TArray<FString>{ TEXT("one"), TEXT(""), TEXT("two") }));

    // ParseIntoArrayWS splits on whitespace, and an extra delimiter such as ";" is added to the
    // set of splitting characters.
    FString(TEXT("  a\tb \n c;d ")).ParseIntoArrayWS(Out);
    EXPECT_EQ(Out, (TArray<FString>{ TEXT("a"), TEXT("b"), TEXT("c;d") }));
    FString(TEXT("  a\tb \n c;d ")).ParseIntoArrayWS(Out, TEXT(";"));
    EXPECT_EQ(Out, (TArray<FString>{ TEXT("a"), TEXT("b"), TEXT("c"), TEXT("d") }));
}

// --- Printf ---

TEST(StringPrintf, ConversionTable)
{
    struct FCase { FString Actual; std::string Expected; };
    const FString Name(TEXT("W\u00F6rld"));
    int Marker = 0;
    // The expected pointer text comes from the C library's %p for the same address, so Printf's %p
    // must match snprintf exactly.
    const std::string PointerText = [&] { char B[64]; std::snprintf(B, sizeof B, "%p", static_cast<void*>(&Marker)); return std::string(B); }();
    // Each row pairs a Printf result with the UTF-8 text it must produce. Flags, widths and
    // precisions follow C printf: "%05d" of -42 pads after the sign to "-0042", "%hd" of 70000
    // keeps the low 16 bits, giving 4464, and "%hhu" of 300 keeps the low 8 bits, giving 44. %s
    // takes TCHAR text and %hs narrow UTF-8, and a null pointer for either prints "(null)". %c
    // takes a whole code point. A * reads the width or precision from the arguments, and a
    // negative width left-justifies, so -3 puts "a" first.
    const FCase Cases[] = {
        { FString::Printf(TEXT("plain")), "plain" },
        { FString::Printf(TEXT("%d|%i|%d"), 42, -7, 0), "42|-7|0" },
        { FString::Printf(TEXT("%5d|%-5d|%05d|%+d|% d"), 42, 42, -42, 42, 42), "   42|42   |-0042|+42| 42" },
        { FString::Printf(TEXT("%u %x %X %o %#x %#o"), 4000000000u, 255, 255, 8, 255, 8), "4000000000 ff FF 10 0xff 010" },
        { FString::Printf(TEXT("%lld %llu"), static_cast<long long>(INT64_MIN), ~0ull), "-9223372036854775808 18446744073709551615" },
        { FString::Printf(TEXT("%ld %zu %hd %hhu"), 1L << 40, SIZE_T(7), 70000, 300), "1099511627776 7 4464 44" },
        { FString::Printf(TEXT("%.3d|%8.3d"), 7, -7), "007|    -007" },
        { FString::Printf(TEXT("%f|%.2f|%8.3f|%-8.1f|"), 1.5, 3.14159, -2.5, 0.25), "1.500000|3.14|  -2.500|0.2     |" },
        { FString::Printf(TEXT("%e|%.2E|%g|%g|%G"), 12345.678, 0.000123, 0.0001, 1e20, 1e-10), "1.234568e+04|1.23E-04|0.0001|1e+20|1E-10" },
        { FString::Printf(TEXT("%f %f"), 1.0f, std::numeric_limits<double>::infinity()), "1.000000 inf" },
        { FString::Printf(TEXT("[%s] [%8s] [%-8s] [%.2s]"), *Name, TEXT("ab"), TEXT("ab"), TEXT("abc")), "[W\xC3\xB6rld] [      ab] [ab      ] [ab]" },
        { FString::Printf(TEXT("%hs|%5hs"), "n\xC3\xA4rrow", "ab"), "n\xC3\xA4rrow|   ab" },
        { FString::Printf(TEXT("%s %hs"), static_cast<const TCHAR*>(nullptr), static_cast<const char*>(nullptr)), "(null) (null)" },
        { FString::Printf(TEXT("%c%c|%3c|%-3c|"), TEXT('o'), TEXT('k'), TEXT('x'), TEXT('y')), "ok|  x|y  |" },
        { FString::Printf(TEXT("%c"), 0x1F600), "\xF0\x9F\x98\x80" },
        { FString::Printf(TEXT("%*d|%-*d|%.*f|%*s"), 4, 1, 3, 2, 2, 1.0, -3, TEXT("a")), "   1|2  |1.00|a  " },
        { FString::Printf(TEXT("100%% %d%%"), 5), "100% 5%" },
        { FString::Printf(TEXT("%p"), static_cast<void*>(&Marker)), PointerText },
        { FString::Printf(TEXT("%q %d"), 3), "%q 3" },                     // unknown conversion kept as written
        { FString::Printf(TEXT("tail %")), "tail %" },
        { FString::Printf(TEXT("%s"), *FString::ChrN(300, TEXT('z'))), std::string(300, 'z') },
        { FString::Printf(TEXT("%300d"), 1).Right(2), " 1" },
    };
    for (int32 I = 0; I < static_cast<int32>(std::size(Cases)); ++I)
    {
        EXPECT_EQ(Cases[I].Actual.ToUTF8(), Cases[I].Expected) << "case " << I;
    }
    // The width-300 row above checks only the tail, so the full length is checked here.
    EXPECT_EQ(FString::Printf(TEXT("%300d"), 1).Len(), 300);
}

namespace
{
    // Hands its variadic arguments on as a va_list, the way a wrapper would call PrintfV; va_end
    // must come after PrintfV has finished with Args.
    FString FormatThroughVaList(const TCHAR* Fmt, ...)
    {
        va_list Args;
        va_start(Args, Fmt);
        FString Result = FString::PrintfV(Fmt, Args);
        va_end(Args);
        return Result;
    }
}

TEST(StringPrintf, PrintfVAndAppendf)
{
    EXPECT_EQ(FormatThroughVaList(TEXT("%s=%d"), TEXT("x"), 3).ToUTF8(), "x=3");
    FString S(TEXT("a"));
    // Appendf formats onto the end and keeps the existing text.
    S.Appendf(TEXT("%d%s"), 1, TEXT("b"));
    EXPECT_TRUE(S.Equals(TEXT("a1b")));
}

// --- numbers ---

TEST(StringNumbers, SanitizeFloatTable)
{
    // SanitizeFloat writes a plain decimal with at least MinFractional digits after the point, so
    // 2.5 with 3 gives "2.500" and 1.0 with 0 gives "1". Both 1e21 and 1e-7 are written out in
    // full, negative zero keeps its sign, and NaN prints without a sign whatever its sign bit.
    struct FCase { double Value; int32 MinFractional; const char* Expected; };
    const FCase Cases[] = {
        { 1.0, 1, "1.0" }, { 0.5, 1, "0.5" }, { -2.25, 1, "-2.25" }, { 100.0, 1, "100.0" },
        { 0.1, 1, "0.1" }, { 1.0 / 3.0, 1, "0.3333333333333333" }, { 1e-7, 1, "0.0000001" },
        { 123456789012.0, 1, "123456789012.0" }, { 1e21, 1, "1000000000000000000000.0" },
        { 1.0, 0, "1" }, { 2.5, 0, "2.5" }, { 2.5, 3, "2.500" }, { 0.0, 1, "0.0" }, { -0.0, 1, "-0.0" },
        { static_cast<double>(0.1f), 1, "0.10000000149011612" },
        { std::numeric_limits<double>::infinity(), 1, "inf" },
        { -std::numeric_limits<double>::infinity(), 1, "-inf" },
        { std::numeric_limits<double>::quiet_NaN(), 1, "nan" },
        { -std::numeric_limits<double>::quiet_NaN(), 1, "nan" },
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(FString::SanitizeFloat(Case.Value, Case.MinFractional).ToUTF8(), Case.Expected);
    }
    // The text reads back as the same value.
    for (const double Value : { 0.1, 1.0 / 3.0, 6.02214076e23, 5e-324, -1.7976931348623157e308 })
    {
        // Atod of the text must give back exactly the same double, including the smallest
        // subnormal and the most negative finite value.
        EXPECT_EQ(FCString::Atod(*FString::SanitizeFloat(Value)), Value);
    }
    EXPECT_TRUE(std::isinf(FCString::Atod(*FString::SanitizeFloat(-std::numeric_limits<double>::infinity()))));
    EXPECT_TRUE(std::isnan(FCString::Atod(*FString::SanitizeFloat(std::numeric_limits<double>::quiet_NaN()))));
}

TEST(StringNumbers, IsNumericTable)
{
    struct FCase { const TCHAR* Text; bool bExpected; };
    // Only an optional sign, ASCII digits and at most one point count, with at least one digit
    // required. So ".5" and "5." pass while "." and "-." fail. Exponents, hex prefixes and
    // surrounding spaces are all rejected.
    const FCase Cases[] = {
        { TEXT("0"), true }, { TEXT("123"), true }, { TEXT("-5"), true }, { TEXT("+5"), true },
        { TEXT("1.5"), true }, { TEXT(".5"), true }, { TEXT("5."), true }, { TEXT("-.5"), true },
        { TEXT(""), false }, { TEXT("-"), false }, { TEXT("+"), false }, { TEXT("."), false },
        { TEXT("-."), false }, { TEXT("1.2.3"), false }, { TEXT("1e5"), false }, { TEXT(" 1"), false },
        { TEXT("1 "), false }, { TEXT("--1"), false }, { TEXT("0x10"), false }, { TEXT("1-"), false },
        { TEXT("\u0661"), false }, // Arabic-Indic digit one: only ASCII digits count
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(FString(Case.Text).IsNumeric(), Case.bExpected) << "'" << TCHAR_TO_UTF8(Case.Text) << "'";
        EXPECT_EQ(FCString::IsNumeric(Case.Text), Case.bExpected);
    }
    // A null pointer counts as not numeric.
    EXPECT_FALSE(FCString::IsNumeric(nullptr));
}

TEST(StringNumbers, AtoiAndAtofMatchTheCLibrary)
{
    // Every input must parse exactly as the C library parses it. That includes leading whitespace,
    // trailing junk, hex, exponents and the inf and infinity words for the floating forms.
    const char* Inputs[] = { "42", "  -17xyz", "+8", "\t\n 12", "abc", "", "3.9", "-", "0x1A", "2147483647",
                             "1e3", " -0.5e-2tail", ".5", "inf", "-infinity", "9\xC3\xA9", "007", "0x1p4", "0x", "-0XAg" };
    for (const char* Input : Inputs)
    {
        const FString Text(Input);
        EXPECT_EQ(FCString::Atoi(*Text), std::atoi(Input)) << Input;
        EXPECT_EQ(FCString::Atoi64(*Text), std::atoll(Input)) << Input;
        EXPECT_EQ(FCString::Atod(*Text), std::atof(Input)) << Input;
        // Atof must equal the double result rounded to float.
        EXPECT_EQ(FCString::Atof(*Text), static_cast<float>(std::atof(Input))) << Input;
    }
    EXPECT_EQ(FCString::Atoi(TEXT("99999999999")), 2147483647); // clamped, not wrapped
    EXPECT_EQ(FCString::Atoi64(TEXT("-9223372036854775808")), INT64_MIN);
    EXPECT_TRUE(std::isnan(FCString::Atod(TEXT("nan"))));
    // Overflow gives infinity, and underflow gives zero.
    EXPECT_EQ(FCString::Atod(TEXT("1e999")), std::numeric_limits<double>::infinity());
    EXPECT_EQ(FCString::Atod(TEXT("1e-999")), 0.0);

    TCHAR* End = nullptr;
    const TCHAR* Source = TEXT("  ff\u00E9");
    // Base 16 reads "ff" after the leading spaces, and End stops at the first character that is
    // not a hex digit, 4 units in.
    EXPECT_EQ(FCString::Strtoi(Source, &End, 16), 255);
    EXPECT_EQ(End, Source + 4);
    EXPECT_EQ(FCString::Strtoi(TEXT("zz"), &End, 10), 0);
    // A null end pointer is accepted, and the full uint64 range is reached.
    EXPECT_EQ(FCString::Strtoui64(TEXT("18446744073709551615"), nullptr, 10), ~0ull);
}

TEST(StringNumbers, LexConversions)
{
    // LexToString of a float uses six fixed decimals, while LexToSanitizedString uses the
    // SanitizeFloat form.
    EXPECT_TRUE(LexToString(-12).Equals(TEXT("-12")));
    EXPECT_TRUE(LexToString(uint64(~0ull)).Equals(TEXT("18446744073709551615")));
    EXPECT_TRUE(LexToString(true).Equals(TEXT("true")));
    EXPECT_TRUE(LexToString(1.5f).Equals(TEXT("1.500000")));
    EXPECT_TRUE(LexToSanitizedString(1.5).Equals(TEXT("1.5")));
    EXPECT_TRUE(FString::FromInt(INT32_MIN).Equals(TEXT("-2147483648")));

    int32 I = 0; double D = 0; bool B = false; uint8 U8 = 0;
    // LexFromString skips leading whitespace and stops at the first non-digit, so " 31x" gives 31.
    LexFromString(I, TEXT(" 31x"));
    EXPECT_EQ(I, 31);
    LexFromString(D, TEXT("2.5"));
    EXPECT_EQ(D, 2.5);
    LexFromString(B, TEXT("Yes"));
    EXPECT_TRUE(B);
    LexFromString(U8, TEXT("200"));
    EXPECT_EQ(U8, 200);

    // Unlike LexFromString, LexTryParseString needs the whole text to be a valid value within
    // range of the target type, and it leaves the target unchanged on failure. "3000000000" fails
    // for int32 but fits int64, and "1e3" is accepted for a double.
    EXPECT_TRUE(LexTryParseString(I, TEXT("-77")));
    EXPECT_EQ(I, -77);
    EXPECT_FALSE(LexTryParseString(I, TEXT("77x")));
    EXPECT_FALSE(LexTryParseString(I, TEXT("3000000000")));
    EXPECT_FALSE(LexTryParseString(I, TEXT("")));
    EXPECT_FALSE(LexTryParseString(I, TEXT("-")));
    EXPECT_EQ(I, -77); // untouched on failure
    int64 I64 = 0;
    EXPECT_TRUE(LexTryParseString(I64, TEXT("3000000000")));
    EXPECT_EQ(I64, 3000000000ll);
    EXPECT_TRUE(LexTryParseString(D, TEXT("1e3")));
    EXPECT_EQ(D, 1000.0);
    EXPECT_FALSE(LexTryParseString(D, TEXT("1.5.")));
    // Words such as "off" parse as a bool, while an unknown word fails.
    EXPECT_TRUE(LexTryParseString(B, TEXT("off")));
    EXPECT_FALSE(B);
    EXPECT_FALSE(LexTryParseString(B, TEXT("maybe")));
}

// --- C strings and characters ---

TEST(CString, ComparisonsSearchesAndCopies)
{
    EXPECT_EQ(FCString::Strlen(TEXT("abc")), 3);
    EXPECT_EQ(FCString::Strlen(TEXT("")), 0);
    EXPECT_LT(FCString::Strcmp(TEXT("ab"), TEXT("abc")), 0);
    // Strcmp compares code values, so lowercase 'b' is above 'B'.
    EXPECT_GT(FCString::Strcmp(TEXT("b"), TEXT("B")), 0);
    EXPECT_EQ(FCString::Stricmp(TEXT("HeLLo"), TEXT("hello")), 0);
    EXPECT_LT(FCString::Stricmp(TEXT("_"), TEXT("A")), 0); // folds to lower case: '_' < 'a'
    EXPECT_EQ(FCString::Strncmp(TEXT("abcX"), TEXT("abcY"), 3), 0);
    EXPECT_NE(FCString::Strncmp(TEXT("abcX"), TEXT("abcY"), 4), 0);
    EXPECT_EQ(FCString::Strnicmp(TEXT("ABCx"), TEXT("abcy"), 3), 0);
    // A count longer than both strings stops at their terminators.
    EXPECT_EQ(FCString::Strnicmp(TEXT("ab"), TEXT("AB"), 10), 0);

    const TCHAR* Hay = TEXT("one Two three");
    EXPECT_EQ(FCString::Strstr(Hay, TEXT("Two")), Hay + 4);
    EXPECT_EQ(FCString::Strstr(Hay, TEXT("two")), nullptr);
    EXPECT_EQ(FCString::Stristr(Hay, TEXT("TWO")), Hay + 4);
    // An empty needle matches at the start.
    EXPECT_EQ(FCString::Strstr(Hay, TEXT("")), Hay);
    EXPECT_EQ(FCString::Strchr(Hay, TEXT('e')), Hay + 2);
    // Strrchr finds the last 'e', the final character of "three".
    EXPECT_EQ(FCString::Strrchr(Hay, TEXT('e')), Hay + 12);
    EXPECT_EQ(FCString::Strchr(Hay, TEXT('z')), nullptr);

    TCHAR Buffer[4];
    // Strncpy writes at most 4 units including the terminator, leaving "abc" in the 4-unit buffer.
    FCString::Strncpy(Buffer, TEXT("abcdef"), 4);
    EXPECT_EQ(FCString::Strcmp(Buffer, TEXT("abc")), 0);
    FCString::Strcpy(Buffer, TEXT("xy"));
    EXPECT_EQ(FCString::Strcmp(Buffer, TEXT("xy")), 0);
}

TEST(CString, CharacterClasses)
{
    // Character classes reach into Latin-1 for letters and case, and beyond it for whitespace and
    // line breaks. U+2003 is whitespace and U+2028 is a line break, while the no-break space is
    // not whitespace.
    EXPECT_TRUE(FChar::IsDigit(TEXT('7')));
    EXPECT_FALSE(FChar::IsDigit(TEXT('a')));
    EXPECT_TRUE(FChar::IsAlpha(TEXT('q')));
    EXPECT_TRUE(FChar::IsAlpha(0x00E9));
    EXPECT_FALSE(FChar::IsAlpha(0x00D7)); // multiplication sign
    EXPECT_TRUE(FChar::IsAlnum(TEXT('Z')));
    EXPECT_FALSE(FChar::IsAlnum(TEXT('_')));
    EXPECT_TRUE(FChar::IsUpper(TEXT('Q')));
    EXPECT_FALSE(FChar::IsUpper(TEXT('q')));
    EXPECT_TRUE(FChar::IsLower(0x00FF));
    EXPECT_EQ(FChar::ToUpper(TEXT('a')), TEXT('A'));
    EXPECT_EQ(FChar::ToUpper(0x00E9), 0x00C9);
    EXPECT_EQ(FChar::ToUpper(0x00FF), 0x00FF); // no upper case within Latin-1
    EXPECT_EQ(FChar::ToUpper(0x00F7), 0x00F7); // division sign
    EXPECT_EQ(FChar::ToLower(TEXT('Z')), TEXT('z'));
    EXPECT_EQ(FChar::ToLower(TEXT('[')), TEXT('['));
    EXPECT_EQ(FChar::ToLower(0x0410), 0x0410); // beyond Latin-1 is left alone
    EXPECT_TRUE(FChar::IsHexDigit(TEXT('f')));
    EXPECT_TRUE(FChar::IsHexDigit(TEXT('F')));
    EXPECT_FALSE(FChar::IsHexDigit(TEXT('g')));
    EXPECT_TRUE(FChar::IsWhitespace(TEXT('\v')));
    EXPECT_TRUE(FChar::IsWhitespace(0x2003));
    EXPECT_FALSE(FChar::IsWhitespace(0x00A0));
    EXPECT_FALSE(FChar::IsWhitespace(TEXT('x')));
    EXPECT_TRUE(FChar::IsLinebreak(TEXT('\n')));
    EXPECT_TRUE(FChar::IsLinebreak(0x2028));
    EXPECT_FALSE(FChar::IsLinebreak(TEXT(' ')));
    // IsPunct holds for printable ASCII symbols at both ends of the range, '!' and '~', but not
    // for space or letters.
    EXPECT_TRUE(FChar::IsPunct(TEXT('!')));
    EXPECT_TRUE(FChar::IsPunct(TEXT('~')));
    EXPECT_FALSE(FChar::IsPunct(TEXT(' ')));
    EXPECT_FALSE(FChar::IsPunct(TEXT('a')));
    EXPECT_TRUE(FCharAnsi::IsUpper('\xC9')); // signed char input still maps to Latin-1
}

TEST(StringUnicode, AnsiConversionKeepsAsciiAndMarksTheRest)
{
    // a, e-acute, U+1F600 (a surrogate pair, one character), tab, z
    const FString Str = FString(TEXT("a")) + FString::FromCodePoint(0xE9) + FString::FromCodePoint(0x1F600) + TEXT("\tz");
    EXPECT_STREQ(TCHAR_TO_ANSI(*Str), "a??\tz");
    EXPECT_STREQ(TCHAR_TO_ANSI(TEXT("")), "");

    const char Bytes[] = "A\xC3\xA9~";
    const FString Back(ANSI_TO_TCHAR(Bytes));
    EXPECT_TRUE(Back.Equals(TEXT("A??~")));
    // A null narrow pointer converts to an empty string.
    EXPECT_EQ(FString(ANSI_TO_TCHAR(static_cast<const char*>(nullptr))).Len(), 0);
}
