#pragma once

// FCompilerResultsLog: the messages of one Blueprint compile. Each "@@" in a message's text
// stands for the next object given with it (a node shows as its full title).

#include "CoreMinimal.h"

enum class EMessageSeverity : uint8
{
    Error,
    Warning,
    Note,
};

struct FCompilerResultsMessage
{
    EMessageSeverity Severity = EMessageSeverity::Note;
    // The text as given, with the "@@" placeholders.
    FString Format;
    // The text with each placeholder replaced.
    FString Text;
    TArray<const UObject*> Objects;
};

class KISMETCOMPILER_API FCompilerResultsLog
{
public:
    TArray<FCompilerResultsMessage> Messages;
    int32 NumErrors = 0;
    int32 NumWarnings = 0;

    template <typename... ObjectTypes>
    void Error(const TCHAR* Format, ObjectTypes*... Objects)
    {
        Add(EMessageSeverity::Error, Format, {static_cast<const UObject*>(Objects)...});
    }
    template <typename... ObjectTypes>
    void Warning(const TCHAR* Format, ObjectTypes*... Objects)
    {
        Add(EMessageSeverity::Warning, Format, {static_cast<const UObject*>(Objects)...});
    }
    template <typename... ObjectTypes>
    void Note(const TCHAR* Format, ObjectTypes*... Objects)
    {
        Add(EMessageSeverity::Note, Format, {static_cast<const UObject*>(Objects)...});
    }

private:
    void Add(EMessageSeverity Severity, const TCHAR* Format, std::initializer_list<const UObject*> Objects);
};
