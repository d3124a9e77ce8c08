/*
 * Builds a prefix tree of layer key chains. Each node holds one link, its children are keyed by
 * the next link's key value, and a marked node ends a chain that was added. AddChain inserts a
 * chain, GetMarkedChains rebuilds the marked chains by walking the tree, and Reset empties the
 * node.
 */
#include "CellBuffer/QVLayerChainNode.h"

void FQVLayerChainNode::AddChain(const FQVLayerKeyChain& Chain, int32 StartIndex)
{
    if (StartIndex < 0 || StartIndex >= Chain.Num())
    {
        return;
    }
    const FQVLayerKeyLink& ChainLink = Chain.Links[StartIndex];
    // A node whose link has ScreenObjectID -1 is unused and takes on the first link offered to it.
    if (Link.ScreenObjectID == -1)
    {
        Link = ChainLink;
    }
    // A chain whose key differs from this node's own key is dropped rather than stored.
    if (Link.Key != ChainLink.Key)
    {
        return;
    }
    if (StartIndex == Chain.GetMaxIndex())
    {
        bMarked = true;
        return;
    }
    if (!Children.IsValid())
    {
        Children = MakeShared<TMap<int32, FQVLayerChainNode>>();
    }
    const int32 NextKey = Chain.Links[StartIndex + 1].Key.Value;
    // FindOrAdd creates the child on first use, so chains that share a prefix also share its
    // nodes.
    Children->FindOrAdd(NextKey).AddChain(Chain, StartIndex + 1);
}

TArray<FQVLayerKeyChain> FQVLayerChainNode::GetMarkedChains(bool bDescendMarked) const
{
    TArray<FQVLayerKeyChain> Result;
    CollectMarkedChains(FQVLayerKeyChain(), bDescendMarked, Result);
    return Result;
}

void FQVLayerChainNode::CollectMarkedChains(FQVLayerKeyChain Chain, bool bDescendMarked,
                                            TArray<FQVLayerKeyChain>& Out) const
{
    // Chain arrives as a copy, so each branch extends its own prefix. Example: after adding A-B
    // and A-B-C, passing false returns only A-B, while passing true returns both.
    Chain.AddKey(Link);
    if (bMarked)
    {
        // The returned chain's RootID comes from the marked node's link.
        Chain.RootID = Link.RootID;
        Out.Add(Chain);
        if (!bDescendMarked)
        {
            return;
        }
    }
    if (Children.IsValid())
    {
        for (const auto& Pair : *Children)
        {
            Pair.Value.CollectMarkedChains(Chain, bDescendMarked, Out);
        }
    }
}

bool FQVLayerChainNode::HasMarkedChain() const
{
    if (bMarked)
    {
        return true;
    }
    if (Children.IsValid())
    {
        for (const auto& Pair : *Children)
        {
            if (Pair.Value.HasMarkedChain())
            {
                return true;
            }
        }
    }
    return false;
}

void FQVLayerChainNode::Reset()
{
    bMarked = false;
    Link = FQVLayerKeyLink::Invalid();
    Children.Reset();
}
