/*
 * Keeps a chain of layer key links whose RootID comes from the first link it was built from.
 * Extending a chain copies it and appends a link. Index access is bounds-checked: GetLink reports
 * failure and SetLink ignores a bad index. Equality compares only the links' keys, in order, and
 * ignores RootID.
 */
#include "LayerKey/QVLayerKey.h"

FQVLayerKeyChain::FQVLayerKeyChain(const FQVLayerKeyLink& Link)
    : RootID(Link.RootID)
{
    Links.Add(Link);
}

// Delegating to the copy constructor keeps the source chain's RootID, not the new link's.
FQVLayerKeyChain::FQVLayerKeyChain(const FQVLayerKeyChain& Chain, const FQVLayerKeyLink& Link)
    : FQVLayerKeyChain(Chain)
{
    Links.Add(Link);
}

bool FQVLayerKeyChain::GetLink(int32 Index, FQVLayerKeyLink& OutLink) const
{
    if (!Links.IsValidIndex(Index))
    {
        return false;
    }
    OutLink = Links[Index];
    return true;
}

void FQVLayerKeyChain::SetLink(int32 Index, const FQVLayerKeyLink& Link)
{
    if (Links.IsValidIndex(Index))
    {
        Links[Index] = Link;
    }
}

void FQVLayerKeyChain::ReplaceLastKey(const FQVLayerKeyLink& Link)
{
    if (Links.Num() > 0)
    {
        Links.Last() = Link;
    }
}

FQVLayerKeyLink FQVLayerKeyChain::GetRootLink() const
{
    // An empty chain gives the Invalid link, which GetRootChain then wraps in a one-link chain.
    return Links.Num() > 0 ? Links[0] : FQVLayerKeyLink::Invalid();
}

FQVLayerKeyChain FQVLayerKeyChain::GetRootChain() const
{
    return FQVLayerKeyChain(GetRootLink());
}

FQVLayerKeyChain FQVLayerKeyChain::Chop(int32 N) const
{
    FQVLayerKeyChain Result(*this);
    Result.ChopInline(N);
    return Result;
}

void FQVLayerKeyChain::ChopInline(int32 N)
{
    if (N < 1)
    {
        return;
    }
    // N below 1 does nothing, and N at or above the link count empties the chain. For example, 5
    // links chopped by 2 keep 3.
    const int32 Keep = N >= Links.Num() ? 0 : Links.Num() - N;
    Links.SetNum(Keep);
}

FString FQVLayerKeyChain::ToString() const
{
    FString Result = FString::Printf(TEXT("ROOT ID: %d CHAIN: "), RootID);
    for (const FQVLayerKeyLink& Link : Links)
    {
        Result += FString::Printf(TEXT("%d "), Link.Key.Value);
    }
    return Result;
}

bool FQVLayerKeyChain::operator==(const FQVLayerKeyChain& Other) const
{
    if (Links.Num() != Other.Links.Num())
    {
        return false;
    }
    for (int32 Index = 0; Index < Links.Num(); ++Index)
    {
        if (Links[Index].Key != Other.Links[Index].Key)
        {
            return false;
        }
    }
    return true;
}
