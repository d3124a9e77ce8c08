// Fuzz target for the command-line splitter: any line splits without a crash into at least the
// program's name, and a program name written as the child process writes it (in quotes, a quote
// of it twice) comes back whole, whatever the arguments after it hold.

#include "WindowsCommandLine.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    // The first NUL byte ends the name; what follows is the argument text.
    std::u16string Name;
    std::u16string Rest;
    bool bInRest = false;
    for (size_t Index = 0; Index < Size; ++Index)
    {
        const char16_t Unit = static_cast<char16_t>(Data[Index]);
        if (!bInRest && Unit == u'\0')
        {
            bInRest = true;
            continue;
        }
        (bInRest ? Rest : Name) += Unit;
    }
    if (WindowsCommandLine::Split(Name + Rest).empty())
    {
        std::abort();
    }
    std::u16string Line = u"\"";
    for (const char16_t Unit : Name)
    {
        Line += Unit == u'"' ? u"\"\"" : std::u16string(1, Unit);
    }
    Line += u"\" ";
    Line += Rest;
    const std::vector<std::u16string> Words = WindowsCommandLine::Split(Line);
    if (Words.empty() || Words[0] != Name)
    {
        std::abort();
    }
    return 0;
}
