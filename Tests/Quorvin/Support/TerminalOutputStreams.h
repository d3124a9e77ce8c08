#pragma once

// Ten kinds of generated terminal output, the same bytes on every run: plain ASCII text with line
// feeds, dense SGR colour changes, cursor addressing all over the screen, UTF-8 box drawing,
// scroll-heavy short lines, the plain text's lines scrolling a region of all rows but the last
// under a status row (as a terminal multiplexer with its status line scrolls), lines of at most 78
// columns (an 80-column program's) scrolling a region of 2 or of 12 rows under a header on an
// otherwise empty screen (a new terminal, a pane under a header), and the region stream and the
// plain text on a blue background (the rows each scroll brings in are blue). The emulator
// benchmark measures them; the tests replay them.

#include "CoreMinimal.h"

#include <algorithm>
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
    EmptyScreenRegion2,
    EmptyScreenRegion12,
    BlueRegion,
    BlueScreen,
};
constexpr int32 NumStreams = 10;

inline const char* GetStreamName(EStream Kind)
{
    static const char* const Names[NumStreams] = {"plain text", "dense colour", "cursor addressing", "box drawing",
                                                  "scroll-heavy", "region scroll", "empty screen, 2-row region",
                                                  "empty screen, 12-row region", "blue region", "blue screen"};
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
    const auto AddLine = [&Out, &Next](int32 Length)
    {
        for (int32 Column = 0; Column < Length; ++Column)
        {
            Out += static_cast<char>(' ' + Next() % 95);
        }
        Out += "\r\n";
    };
    const bool bRegionUnderStatus = Kind == EStream::RegionScroll || Kind == EStream::BlueRegion;
    if (bRegionUnderStatus)
    {
        // The region, the status row below it, and the cursor on the region's bottom row.
        Out += "\x1b[1;" + std::to_string(Rows - 1) + "r\x1b[" + std::to_string(Rows) + ";1H\x1b[7m status \x1b[m\x1b[" +
               std::to_string(Rows - 1) + ";1H";
    }
    const bool bEmptyScreen = Kind == EStream::EmptyScreenRegion2 || Kind == EStream::EmptyScreenRegion12;
    // An 80-column program's lines.
    const int32 ShortLine = std::min(Columns - 2, 78);
    if (bEmptyScreen)
    {
        // A header on the first row, the region right below it, and the cursor on its bottom row.
        const int32 Bottom = std::min(1 + (Kind == EStream::EmptyScreenRegion2 ? 2 : 12), Rows);
        Out += "\x1b[H\x1b[7m header \x1b[m\x1b[2;" + std::to_string(Bottom) + "r\x1b[" + std::to_string(Bottom) + ";1H";
    }
    if (Kind == EStream::BlueRegion || Kind == EStream::BlueScreen)
    {
        Out += "\x1b[44m";
    }
    int32 Line = 0;
    while (Out.size() < Bytes)
    {
        switch (Kind)
        {
        case EStream::PlainText:
        case EStream::BlueScreen:
            AddLine(Columns - 2);
            break;
        case EStream::EmptyScreenRegion2:
        case EStream::EmptyScreenRegion12:
            AddLine(ShortLine);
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
        case EStream::BlueRegion:
            AddLine(Columns - 2);
            // Now and then the status row is written anew, the cursor saved and restored around it
            // (with the rendition, so that the blue region's text stays blue).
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
