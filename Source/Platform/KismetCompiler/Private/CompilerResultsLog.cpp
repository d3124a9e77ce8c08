/*
 * Builds each compile message from its format and objects, replacing each "@@" with a description
 * of the next object. Errors and warnings are counted and written to the log. Every message, notes
 * included, is kept in Messages in the order added.
 */
#include "CompilerResultsLog.h"

#include "EdGraph/EdGraphNode.h"

DEFINE_LOG_CATEGORY_STATIC(LogK2Compiler, Log, All)

namespace
{
    // A null object prints as None, a graph node as its full title, and any other object as its
    // name.
    FString DescribeObject(const UObject* Object)
    {
        if (Object == nullptr)
        {
            return TEXT("None");
        }
        if (const UEdGraphNode* Node = Cast<UEdGraphNode>(Object))
        {
            return Node->GetNodeTitle(ENodeTitleType::FullTitle).ToString();
        }
        return Object->GetName();
    }
}

void FCompilerResultsLog::Add(EMessageSeverity Severity, const TCHAR* Format, std::initializer_list<const UObject*> Objects)
{
    FCompilerResultsMessage Message;
    Message.Severity = Severity;
    Message.Format = Format;
    for (const UObject* Object : Objects)
    {
        Message.Objects.Add(Object);
    }
    const FString Placeholder(TEXT("@@"));
    int32 Next = 0;
    // Scans one character at a time, and a "@@" is replaced only while objects remain. Extra
    // placeholders stay as literal text, and extra objects are kept in Objects but never shown.
    // Example: "Bad @@ in @@" with one node gives "Bad <title> in @@".
    for (int32 Index = 0; Index < Message.Format.Len();)
    {
        if (Next < Message.Objects.Num() && Message.Format.Mid(Index, 2) == Placeholder)
        {
            Message.Text += DescribeObject(Message.Objects[Next++]);
            Index += 2;
        }
        else
        {
            Message.Text.AppendChar(Message.Format[Index++]);
        }
    }
    // Notes are neither counted nor written to the log; they are only kept in Messages.
    if (Severity == EMessageSeverity::Error)
    {
        ++NumErrors;
        UE_LOG(LogK2Compiler, Error, TEXT("%s"), *Message.Text);
    }
    else if (Severity == EMessageSeverity::Warning)
    {
        ++NumWarnings;
        UE_LOG(LogK2Compiler, Warning, TEXT("%s"), *Message.Text);
    }
    Messages.Add(MoveTemp(Message));
}
