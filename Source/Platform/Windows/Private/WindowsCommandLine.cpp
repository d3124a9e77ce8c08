/*
 * Splits a UTF-16 command line in one left-to-right pass. Index carries over from the program-name
 * phase into the argument loop. The name has its own quoting rules, and every later argument runs
 * through the backslash-and-quote state machine.
 */
#include "WindowsCommandLine.h"

namespace
{
bool IsBlank(char16_t Character)
{
    return Character == u' ' || Character == u'\t';
}
} // namespace

std::vector<std::u16string> WindowsCommandLine::Split(const std::u16string& CommandLine)
{
    std::vector<std::u16string> Arguments;
    size_t Index = 0;
    const size_t Length = CommandLine.size();

    // The program name: quotes delimit it, backslashes are plain characters. A file's name may
    // hold a quote here, written twice inside the quotes.
    std::u16string Program;
    if (Index < Length && CommandLine[Index] == u'"')
    {
        ++Index;
        while (Index < Length)
        {
            if (CommandLine[Index] == u'"')
            {
                // A lone quote closes the name and a doubled one keeps a single quote, so "a""b" c
                // gives the program a"b. An unclosed quote runs to the end of the line.
                if (Index + 1 >= Length || CommandLine[Index + 1] != u'"')
                {
                    ++Index;
                    break;
                }
                ++Index;
            }
            Program += CommandLine[Index++];
        }
    }
    else
    {
        while (Index < Length && !IsBlank(CommandLine[Index]))
        {
            Program += CommandLine[Index++];
        }
    }
    // Pushed even when empty, so an empty command line yields one empty argument.
    Arguments.push_back(Program);

    while (true)
    {
        // Blanks after the last argument produce no trailing empty argument.
        while (Index < Length && IsBlank(CommandLine[Index]))
        {
            ++Index;
        }
        if (Index >= Length)
        {
            break;
        }
        std::u16string Argument;
        bool bInQuotes = false;
        while (Index < Length && (bInQuotes || !IsBlank(CommandLine[Index])))
        {
            // Counts the run of backslashes, which only matters when a quote follows. With three
            // before a quote, \\\" gives one backslash and a literal quote; with two, \\" gives
            // one backslash and toggles quoting.
            size_t Backslashes = 0;
            while (Index < Length && CommandLine[Index] == u'\\')
            {
                ++Backslashes;
                ++Index;
            }
            if (Index < Length && CommandLine[Index] == u'"')
            {
                Argument.append(Backslashes / 2, u'\\');
                if (Backslashes % 2 == 1)
                {
                    Argument += u'"';
                }
                else if (bInQuotes && Index + 1 < Length && CommandLine[Index + 1] == u'"')
                {
                    Argument += u'"';
                    ++Index;
                }
                else
                {
                    bInQuotes = !bInQuotes;
                }
                ++Index;
                continue;
            }
            // Backslashes not followed by a quote are kept as they are, so a\\b stays a\\b.
            Argument.append(Backslashes, u'\\');
            // Stops at a blank outside quotes, leaving it for the skip loop. A trailing run of
            // backslashes at the end of the line simply ends the argument.
            if (Index < Length && (bInQuotes || !IsBlank(CommandLine[Index])))
            {
                Argument += CommandLine[Index++];
            }
        }
        Arguments.push_back(Argument);
    }
    return Arguments;
}
