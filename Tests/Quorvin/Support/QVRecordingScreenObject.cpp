/*
 * Filters the shared event log by suffix, substring and prefix, turns payload records into
 * readable names, and writes hooks and dispatched payloads into that log. Record and
 * OnDispatchPayload return at once when Log is null, so an object without a log records nothing
 * and never runs its OnEvent callback.
 */
#include "QVRecordingScreenObject.h"

#include "CoreGlobals.h"

#include <typeinfo>

TArray<FString> FQVScreenObjectLog::EventsWithoutDirtyMarks() const
{
    TArray<FString> Result;
    for (const FString& Event : Events)
    {
        // Dirty marks are recorded as Label.OnMarkRenderDirty, so matching the dot-led suffix
        // drops the marks of every object at once.
        if (!Event.EndsWith(TEXT(".OnMarkRenderDirty")))
        {
            Result.Add(Event);
        }
    }
    return Result;
}

TArray<FString> FQVScreenObjectLog::EventsWith(const FString& Hook) const
{
    TArray<FString> Result;
    for (const FString& Event : Events)
    {
        // Plain substring match, so a Hook text such as "Focus" catches OnTryFocus,
        // OnReceiveFocus, OnLoseFocus and OnFocusChanged together.
        if (Event.Contains(Hook))
        {
            Result.Add(Event);
        }
    }
    return Result;
}

TArray<FString> FQVScreenObjectLog::EventsOf(const FString& Prefix) const
{
    TArray<FString> Result;
    for (const FString& Event : Events)
    {
        if (Event.StartsWith(Prefix))
        {
            Result.Add(Event);
        }
    }
    return Result;
}

TArray<FString> FQVScreenObjectLog::OperationNames() const
{
    TArray<FString> Result;
    for (const FQVPayloadRecord& Record : Payloads)
    {
        const UEnum* Enum = StaticEnum<EQuorvinCellBufferOperation>();
        // Layer operations show their enum name as Label:Name; other payloads keep the typeid
        // name, whose exact spelling is compiler-specific.
        const FString Name = Record.Type == TEXT("Operation")
                                 ? Enum->GetNameStringByValue(static_cast<int64>(Record.Operation))
                                 : Record.Type;
        Result.Add(Record.Object + TEXT(":") + Name);
    }
    return Result;
}

FString UQVRecordingScreenObject::NameOf(const UObject* Object)
{
    if (const UQVRecordingScreenObject* Recording = Cast<UQVRecordingScreenObject>(Object))
    {
        return Recording->Label;
    }
    // Recording objects are named by their test label, not their UObject name; a null object
    // prints as "null" so the format strings stay valid.
    return Object != nullptr ? Object->GetName() : FString(TEXT("null"));
}

void UQVRecordingScreenObject::Record(const FString& Event)
{
    if (Log == nullptr)
    {
        return;
    }
    // Events read as Label.Hook, e.g. an object labelled A getting OnShow logs A.OnShow, which
    // EventsOf("A.") then picks out.
    const FString Text = Label + TEXT(".") + Event;
    Log->Events.Add(Text);
    // OnEvent runs after the append, so the callback already finds its own event in the log when
    // it calls back into the tree.
    if (OnEvent)
    {
        OnEvent(Text);
    }
}

void UQVRecordingScreenObject::OnDispatchPayload(TSharedRef<FQVCellBufferPayload> Payload)
{
    if (Log == nullptr)
    {
        return;
    }
    FQVPayloadRecord Record;
    // dynamic_cast picks out layer operations, which carry an operation kind and a target chain;
    // other payload types leave Operation at None and Target at its default.
    if (const FQVCellBufferOperationPayload* Operation = dynamic_cast<const FQVCellBufferOperationPayload*>(&Payload.Get()))
    {
        Record.Type = TEXT("Operation");
        Record.Operation = Operation->Operation;
        Record.Target = Operation->TargetKeyChain;
    }
    else
    {
        const FQVCellBufferPayload& Base = Payload.Get();
        Record.Type = FString(typeid(Base).name());
    }
    Record.Object = Label;
    Record.Chain = Payload->LayerKeyChain;
    Record.Settings = Payload->LayerSettings;
    // Read at dispatch time, so a test can check which engine frame produced each payload.
    Record.Frame = GFrameCounter.load();
    Record.RootID = Payload->RootID.GetID();
    Record.Payload = Payload;
    // Appended in dispatch order across every object sharing this log, which is the order
    // OperationNames later lists.
    Log->Payloads.Add(Record);
}
