/*
 * Gives the host's terminal actor a body mesh as its root and a screen mesh attached to it.
 */
#include "HostWorldTerminal.h"

AQuorvinHostWorldTerminal::AQuorvinHostWorldTerminal()
{
    Body = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("Body"));
    SetRootComponent(Body);
    Screen = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("Screen"));
    Screen->SetupAttachment(Body);
}
