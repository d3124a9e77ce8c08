/*
 * Checks each --app command line against the terminal widget's applet registry. At the first line
 * whose first word is no registered applet, it returns one message naming that word and listing
 * every registered name in case-blind order. An empty result means every line passed.
 */
#include "HostStartupApps.h"

#include "UserWidgets/QuorvinWidget.h"

FString FindUnknownStartupApp(const UQuorvinWidget& Widget, const TArray<FString>& CommandLines)
{
    for (const FString& CommandLine : CommandLines)
    {
        // The applet opens by the line's first word, as the widget's own start-up does.
        TArray<FString> Words;
        CommandLine.ParseIntoArray(Words, TEXT(" "), true);
        const FString Name = Words.Num() > 0 ? Words[0] : FString();
        // A blank line gives an empty name, which counts as unknown and is reported as ''.
        if (!Name.IsEmpty() && Widget.GetTerminalAppClass(FName(*Name)) != nullptr)
        {
            continue;
        }
        TArray<FString> Known;
        for (const TPair<FName, UClass*>& Entry : Widget.GetTermAppMap())
        {
            Known.Add(Entry.Key.ToString());
        }
        Known.Sort([](const FString& A, const FString& B) { return A.Compare(B, ESearchCase::IgnoreCase) < 0; });
        return FString::Printf(TEXT("--app: no applet is named '%s'; the applets are %s"), *Name, *FString::Join(Known, TEXT(", ")));
    }
    return FString();
}
