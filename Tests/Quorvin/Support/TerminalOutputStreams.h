#pragma once

// Six kinds of generated terminal output, the same bytes on every run: plain ASCII text with line
// feeds, dense SGR colour changes, cursor addressing all over the screen, UTF-8 box drawing,
// scroll-heavy short lines, and the plain text's lines scrolling a region of all rows but the last
// under a status row (as a terminal multiplexer with its status line scrolls). The emulator
// benchmark measures them; the tests replay them.

#include "CoreMinimal.h"

#include <string>

namespace QVTerminalOutputStreams
{
enum class EStream : int
{
    PlainText,
    DenseColour,
    CursorAddressing,
    BoxDrawing,
    ScrollHeavy,
    RegionScroll,
};
constexpr int32 NumStreams = 6;

inline const char* GetStreamName(EStream Kind)
{
    static const char* const Names[NumStreams] = {"plain text", "dense colour", "cursor addressing", "box drawing",
                                                  "scroll-heavy", "region scroll"};
    return Names[static_cast<int>(Kind)];
}

/** At least Bytes bytes of output of the given kind for a terminal of Columns x Rows cells. */
inline std::string MakeStream(EStream Kind, size_t Bytes, int32 Columns, int32 Rows)
{
    std::string Out;
    Out.reserve(Bytes + 256);
    uint32 Seed = 12345;
    // Deterministic pseudo-random numbers.
    const auto Next = [&Seed]()
    {
        Seed = Seed * 1664525u + 1013904223u;
        return Seed >> 8;
    };
    if (Kind == EStream::RegionScroll)
    {
        // The region, the status row below it, and the cursor on the region's bottom row.
        Out += "\x1b[1;" + std::to_string(Rows - 1) + "r\x1b[" + std::to_string(Rows) + ";1H\x1b[7m status \x1b[m\x1b[" +
               std::to_string(Rows - 1) + ";1H";
    }
    int32 Line = 0;
    while (Out.size() < Bytes)
    {
        switch (Kind)
        {
        case EStream::PlainText:
            for (int32 Column = 0; Column < Columns - 2; ++Column)
            {
                Out += static_cast<char>(' ' + Next() % 95);
            }
            Out += "\r\n";
            break;
        case EStream::DenseColour:
            if (Next() % 8 == 0)
            {
                Out += "\x1b[38;2;" + std::to_string(Next() % 256) + ";" + std::to_string(Next() % 256) + ";" +
                       std::to_string(Next() % 256) + "m";
            }
            else
            {
                Out += "\x1b[" + std::to_string(30 + Next() % 8) + ";" + std::to_string(40 + Next() % 8) + "m";
            }
            Out += static_cast<char>('A' + Next() % 26);
            Out += static_cast<char>('a' + Next() % 26);
            break;
        case EStream::CursorAddressing:
            Out += "\x1b[" + std::to_string(1 + Next() % Rows) + ";" + std::to_string(1 + Next() % Columns) + "H";
            Out += static_cast<char>('0' + Next() % 10);
            break;
        case EStream::BoxDrawing:
            Out += "\xe2\x94\x8c";
            for (int32 Column = 0; Column < Columns - 4; ++Column)
            {
                Out += "\xe2\x94\x80";
            }
            Out += "\xe2\x94\x90\r\n\xe2\x94\x82";
            for (int32 Column = 0; Column < Columns - 4; ++Column)
            {
                Out += Column % 2 == 0 ? "\xe2\x96\x91" : " ";
            }
            Out += "\xe2\x94\x82\r\n";
            break;
        case EStream::ScrollHeavy:
            Out += "line " + std::to_string(Next() % 100000) + "\r\n";
            break;
        case EStream::RegionScroll:
            for (int32 Column = 0; Column < Columns - 2; ++Column)
            {
                Out += static_cast<char>(' ' + Next() % 95);
            }
            Out += "\r\n";
            // Now and then the status row is written anew, the cursor saved and restored around it.
            if (++Line % Rows == 0)
            {
                Out += "\x1b" "7\x1b[" + std::to_string(Rows) + ";1H\x1b[7m line " + std::to_string(Line) + " \x1b[m\x1b" "8";
            }
            break;
        }
    }
    return Out;
}
} // namespace QVTerminalOutputStreams
