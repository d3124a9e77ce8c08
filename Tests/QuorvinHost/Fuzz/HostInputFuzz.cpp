// Fuzz target for the host's outside input: a scripted key string (from the command line) and
// desktop text input (UTF-8 bytes from the window system). Any bytes are either refused with a
// reason or give at most one step per character; text becomes well-formed UTF-16 characters.

#include "HostInputTranslation.h"
#include "HostKeyScript.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const FString Script = FString::FromUTF8(std::string_view(reinterpret_cast<const char*>(Data), Size));
    FHostKeyScript Parsed;
    FString Error;
    if (ParseHostKeyScript(Script, Parsed, Error))
    {
        if (Parsed.Steps.Num() > Script.Len())
        {
            std::abort();
        }
    }
    else if (Error.IsEmpty())
    {
        std::abort();
    }

    SDL_Event Event{};
    Event.type = SDL_TEXTINPUT;
    const size_t Length = Size < sizeof(Event.text.text) - 1 ? Size : sizeof(Event.text.text) - 1;
    std::memcpy(Event.text.text, Data, Length);
    FHostInputState State;
    bool bHighPending = false;
    for (const FHostEvent& Record : TranslateSDLEvent(Event, State))
    {
        const uint32 Unit = static_cast<uint32>(Record.Char.GetCharacter());
        const bool bHigh = Unit >= 0xD800 && Unit <= 0xDBFF;
        const bool bLow = Unit >= 0xDC00 && Unit <= 0xDFFF;
        if (Record.Type != EHostEventType::Char || Unit == 0 || bLow != bHighPending)
        {
            std::abort();
        }
        bHighPending = bHigh;
    }
    if (bHighPending)
    {
        std::abort();
    }
    return 0;
}
