#pragma once

// The run applet with its program's output handed to it directly, slice by slice, and an output
// handler that keeps the text it got and hands its parent a copy (after ParentPrefix, when set).

#include "CoreMinimal.h"
#include "ScreenObjects/Apps/QVRunChildProcessApp.h"

#include <string>

#include "QVOutputCopyingRunApp.generated.h"

UCLASS()
class UQVOutputCopyingRunApp : public UQVRunChildProcessApp
{
    GENERATED_BODY()

public:
    /** The text OnReadStandardOutput got, joined, and how many times it was raised. */
    FString Read;
    int32 NumReads = 0;
    /** Put before the copy handed to the parent's handler. */
    FString ParentPrefix;

    /** One slice of output, as the intake hands it over. */
    void FeedOutput(const std::string& Bytes)
    {
        ReadStandardOutput(reinterpret_cast<const uint8*>(Bytes.data()), static_cast<int32>(Bytes.size()));
    }
    /** The end of the output. */
    void EndOutput() { EndStandardOutput(); }

    virtual void OnReadStandardOutput_Implementation(const FString& Text) override
    {
        Read += Text;
        ++NumReads;
        Super::OnReadStandardOutput_Implementation(ParentPrefix + Text);
    }
};
