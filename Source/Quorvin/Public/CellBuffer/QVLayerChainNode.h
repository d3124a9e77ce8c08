#pragma once

#include "CoreMinimal.h"
#include "LayerKey/QVLayerKey.h"

/**
 * A node of a tree of layer key chains: the buffer remembers with these which layers changed since
 * the last flatten and which layers each screen object got. A chain ends at a marked node.
 */
struct QUORVIN_API FQVLayerChainNode
{
    bool bMarked = false;
    FQVLayerKeyLink Link;
    /** The next links by key; made on the first need. */
    TSharedPtr<TMap<int32, FQVLayerChainNode>> Children;

    /**
     * Inserts Chain from the link at StartIndex down and marks its last node. A node that already
     * stands for another key takes nothing.
     */
    void AddChain(const FQVLayerKeyChain& Chain, int32 StartIndex);

    /** The marked chains; below a marked node nothing more unless bDescendMarked. */
    TArray<FQVLayerKeyChain> GetMarkedChains(bool bDescendMarked = false) const;

    /** True when a chain ends at this node or below it. */
    bool HasMarkedChain() const;

    /** Back to an unmarked node with the invalid link and no children. */
    void Reset();

private:
    void CollectMarkedChains(FQVLayerKeyChain Chain, bool bDescendMarked, TArray<FQVLayerKeyChain>& Out) const;
};
