#include "ScreenObjects/QuorvinScreen.h"

#include "CellBuffer/Payloads/QVCellBufferPayload.h"
#include "ScreenObjects/QVScreenWorker.h"

UQuorvinScreen::UQuorvinScreen()
{
    AuthorName = TEXT("HALVEX");
    FlagAsRootObject();
}

void UQuorvinScreen::DispatchPayload(TSharedRef<FQVCellBufferPayload> Payload)
{
    if (Worker.IsValid())
    {
        Worker->EnqueuePayload(Payload);
    }
}
