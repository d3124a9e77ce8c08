#pragma once

// UTF-8 inputs and the characters they read as, for every reader of UTF-8 to run whole, cut and a
// byte at a time: characters at the edges of each length, and each kind of broken piece (one
// U+FFFD for each longest piece that could have begun a character). Each input reads as printable
// characters only (no controls, C1 ones included) and fits one row of 80 cells; where it ends
// inside a sequence, its reader must be told the end.

#include <string>
#include <vector>

namespace QvTest
{
struct FUtf8Case
{
    const char* Name;
    std::string Bytes;
    std::u32string Characters;
};

inline const std::vector<FUtf8Case>& Utf8Cases()
{
    static const std::vector<FUtf8Case> Cases = {
        {"ASCII", "Az ~", U"Az ~"},
        {"two-byte edges (past the C1 controls)", "\xC2\xA0\xC3\xA9\xDF\xBF", U"\u00A0\u00E9\u07FF"},
        {"three-byte edges", "\xE0\xA0\x80\xE2\x82\xAC\xEF\xBF\xBF", U"\u0800\u20AC\uFFFF"},
        // The narrow second-byte ranges still let their edges through.
        {"narrow second bytes' edges", "\xE0\xA0\x80\xED\x9F\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF\xEE\x80\x80",
         U"\u0800\uD7FF\U00010000\U0010FFFF\uE000"},
        {"four bytes", "<\xF0\x9F\x98\x80>", U"<\U0001F600>"},
        {"a real U+FFFD stays one", "<\xEF\xBF\xBD>", U"<\uFFFD>"},
        {"lone continuation", "<\x80>", U"<\uFFFD>"},
        {"two continuations", "<\x80\xBF>", U"<\uFFFD\uFFFD>"},
        {"C0 80 (overlong NUL)", "<\xC0\x80>", U"<\uFFFD\uFFFD>"},
        {"C1 BF (overlong)", "<\xC1\xBF>", U"<\uFFFD\uFFFD>"},
        {"E0 80 80 (overlong)", "<\xE0\x80\x80>", U"<\uFFFD\uFFFD\uFFFD>"},
        {"E0 9F BF (overlong)", "<\xE0\x9F\xBF>", U"<\uFFFD\uFFFD\uFFFD>"},
        {"ED A0 80 (surrogate)", "<\xED\xA0\x80>", U"<\uFFFD\uFFFD\uFFFD>"},
        {"F0 80 80 80 (overlong)", "<\xF0\x80\x80\x80>", U"<\uFFFD\uFFFD\uFFFD\uFFFD>"},
        {"F0 8F BF BF (overlong)", "<\xF0\x8F\xBF\xBF>", U"<\uFFFD\uFFFD\uFFFD\uFFFD>"},
        {"F4 90 80 80 (past U+10FFFF)", "<\xF4\x90\x80\x80>", U"<\uFFFD\uFFFD\uFFFD\uFFFD>"},
        {"F5 80", "<\xF5\x80>", U"<\uFFFD\uFFFD>"},
        {"FE FF", "<\xFE\xFF>", U"<\uFFFD\uFFFD>"},
        {"E2 80 cut short", "<\xE2\x80>", U"<\uFFFD>"},
        {"E2 28 A1 (ASCII breaks a sequence)", "\xE2(\xA1", U"\uFFFD(\uFFFD"},
        {"lead after lead", "<\xE2\xC3\xA9>", U"<\uFFFD\u00E9>"},
        {"mixed", "a\xF1\x80\x80\xE1\x80\xC2" "b", U"a\uFFFD\uFFFD\uFFFDb"},
        {"mixed, then ASCII", "\xE1\x80\xE2\xF0\x91\x92\xF1\xBF" "A", U"\uFFFD\uFFFD\uFFFD\uFFFDA"},
        {"cut by the end (two of four bytes)", "ab\xF0\x9F", U"ab\uFFFD"},
        {"cut by the end (three of four bytes)", "ab\xF0\x9F\x98", U"ab\uFFFD"},
        {"broken, then cut by the end", "\xF4\x90\xE2\x82", U"\uFFFD\uFFFD\uFFFD"},
    };
    return Cases;
}
} // namespace QvTest
