/*
 * Stores the one base application pointer; Get fails a check while it is null.
 */
#include "Application/SlateApplicationBase.h"

FSlateApplicationBase* FSlateApplicationBase::CurrentBaseApplication = nullptr;

FSlateApplicationBase& FSlateApplicationBase::Get()
{
    checkf(CurrentBaseApplication != nullptr, TEXT("FSlateApplicationBase::Get: no Slate application was created"));
    return *CurrentBaseApplication;
}
