// Screen object: the layer key among siblings, the key chain that addresses the object's layer,
// the layer operations sent to the cell buffer, master opacity and brightness, and moving
// children to the front.

#include "ScreenObjects/QuorvinScreenObject.h"

#include "Debug/QVLogUtils.h"
#include "ScreenObjects/QuorvinScreen.h"

// The first field is the object's own identifier when it is flagged as root and the stored RootID
// otherwise. The link is always the last entry of the object's key chain: SetLayerKey swaps it in
// with ReplaceLastKey, and SetParentLayerKeyChain appends it with AddKey.
FQVLayerKeyLink UQuorvinScreenObject::GetLayerKeyLink() const
{
    const int32 OwnRoot = bIsRootObject ? GetID().GetID() : RootID.GetID();
    return FQVLayerKeyLink(OwnRoot, GetID().GetID(), LayerKey);
}

void UQuorvinScreenObject::SetLayerKey(const FQVLayerKey& Key)
{
    QV_STACK_GATE_VOID();
    // A root keeps its key on this path. Setting the key it already holds returns before any layer
    // move, dirty mark or hook.
    if (bIsRootObject || Key == LayerKey)
    {
        return;
    }
    // A layer move onto a sibling's key would replace that sibling's layer in the cell buffer.
    if (const UQuorvinScreenObject* Parent = GetParentScreenObject())
    {
        // Siblings are found through the parent's array; null entries and this object are skipped.
        // Without a parent there is no check. A refusal logs a warning and leaves the key, the
        // chain and the cell-buffer layer as they were.
        for (const UQuorvinScreenObject* Sibling : Parent->ChildScreenObjects)
        {
            if (Sibling != nullptr && Sibling != this && Sibling->LayerKey == Key)
            {
                QVLogUtils::Warning(FString::Printf(TEXT("WARNING :: QuorvinScreenObject::SetLayerKey() :: Layer key %d is held by a sibling; key unchanged."), Key.Value));
                return;
            }
        }
    }
    // The key is stored first because GetLayerKeyLink reads LayerKey. ReplaceLastKey keeps the
    // parent's part of the chain. The true flag makes SetLayerKeyChain send MoveLayer from the old
    // chain, which is still in LayerKeyChain, to the new one.
    LayerKey = Key;
    FQVLayerKeyChain NewChain = LayerKeyChain;
    NewChain.ReplaceLastKey(GetLayerKeyLink());
    SetLayerKeyChain(NewChain, true);
    MarkRenderDirty();
    OnSetLayerKey();
}

// This works like SetLayerKey but has no gate, no sibling check and no MoveLayer. The stored chain
// and the subtree's chains take the new key, while the cell-buffer layer stays under the old
// chain. AddScreenObject uses it for an object that still hangs under another parent.
void UQuorvinScreenObject::SetLayerKeyWithoutMove(const FQVLayerKey& Key)
{
    if (bIsRootObject || Key == LayerKey)
    {
        return;
    }
    LayerKey = Key;
    FQVLayerKeyChain NewChain = LayerKeyChain;
    NewChain.ReplaceLastKey(GetLayerKeyLink());
    SetLayerKeyChain(NewChain, false);
    MarkRenderDirty();
    OnSetLayerKey();
}

void UQuorvinScreenObject::SetLayerKeyChain(const FQVLayerKeyChain& Chain, bool bMoveLayer)
{
    QV_STACK_GATE_VOID();
    // MoveLayer takes its source chain from LayerKeyChain, so it must be sent before the field is
    // overwritten; reversing these steps would move from the new chain to itself.
    if (bMoveLayer)
    {
        MoveLayer(Chain);
    }
    LayerKeyChain = Chain;
    // The loop walks a copy because a child's hooks may change ChildScreenObjects. Children get
    // false, so only this object's MoveLayer is dispatched. Root children are skipped because
    // their chains start at themselves.
    for (UQuorvinScreenObject* Child : TArray<UQuorvinScreenObject*>(ChildScreenObjects))
    {
        if (Child != nullptr && !Child->IsRootObject())
        {
            Child->SetParentLayerKeyChain(LayerKeyChain, false);
        }
    }
    OnSetLayerKeyChain();
    MarkRenderDirty();
}

void UQuorvinScreenObject::SetParentLayerKeyChain(const FQVLayerKeyChain& ParentChain, bool bMoveLayer)
{
    // An invalid parent chain changes nothing, and neither does a call on a root. Otherwise the
    // chain is the parent's chain with this object's link appended. For example, a parent chain
    // [A] gives [A, B] for child B and [A, B, C] for its child C.
    if (bIsRootObject || !ParentChain.IsValid())
    {
        return;
    }
    FQVLayerKeyChain NewChain = ParentChain;
    NewChain.AddKey(GetLayerKeyLink());
    SetLayerKeyChain(NewChain, bMoveLayer);
    MarkRenderDirty();
    OnSetParentLayerKeyChain();
}

FQVLayerKey UQuorvinScreenObject::GetHighestChildLayerKey() const
{
    QV_STACK_GATE(FQVLayerKey());
    // The first non-null child replaces the starting key while it still holds NoKey; after that
    // only a strictly greater key does. For keys 3, 7 and 5 the result is 7. With no non-null
    // child the default key comes back.
    FQVLayerKey Highest;
    for (const UQuorvinScreenObject* Child : ChildScreenObjects)
    {
        if (Child != nullptr && (Highest.Value == FQVLayerKey::NoKey || Child->LayerKey.Value > Highest.Value))
        {
            Highest = Child->LayerKey;
        }
    }
    return Highest;
}

FQVLayerKey UQuorvinScreenObject::GetRootLayerKey() const
{
    QV_STACK_GATE(FQVLayerKey());
    // This is the nearest UQuorvinScreen above the object. Without one the default key is
    // returned.
    const UQuorvinScreen* RootScreen = FindParentScreenObjectOfClass<UQuorvinScreen>();
    if (RootScreen == nullptr)
    {
        return FQVLayerKey();
    }
    // Walk up from the parent; the last ancestor visited before the root screen holds the key.
    FQVLayerKey Result;
    // For this → A → B → Screen, Result holds A's key and then B's key, and the loop returns B's
    // key on meeting the screen. When the parent is the screen itself, the default key is
    // returned, never this object's own key. A chain that ends without meeting the screen also
    // gives the default key.
    for (const UQuorvinScreenObject* Ancestor = GetParentScreenObject(); Ancestor != nullptr;
         Ancestor = Ancestor->GetParentScreenObject())
    {
        if (Ancestor == RootScreen)
        {
            return Result;
        }
        Result = Ancestor->LayerKey;
    }
    return FQVLayerKey();
}

// -------------------------------------------------------------------------------------------------
// Moving to the front

void UQuorvinScreenObject::MoveChildToFrontRule(UQuorvinScreenObject* Child)
{
    // Callers have already checked that Child is non-null and is a child. Only a child strictly
    // below the highest key moves; one holding the highest key keeps it. For sibling keys 2, 5 and
    // 9, the child at 2 gets 10.
    const int64 Highest = GetHighestChildLayerKey().Value;
    if (Child->LayerKey.Value < Highest)
    {
        // H + 1 in 64 bits, saturated: at the largest key the move is refused as a shared key.
        const int64 Front = Highest + 1;
        Child->SetLayerKey(FQVLayerKey(Front > MAX_int32 ? MAX_int32 : static_cast<int32>(Front)));
    }
}

void UQuorvinScreenObject::MoveChildToFront(UQuorvinScreenObject* Child)
{
    if (Child != nullptr && ChildScreenObjects.Contains(Child))
    {
        MoveChildToFrontRule(Child);
    }
}

void UQuorvinScreenObject::MoveChildToFront_ByIndex(int32 MovingChildIndex)
{
    if (ChildScreenObjects.IsValidIndex(MovingChildIndex) && ChildScreenObjects[MovingChildIndex] != nullptr)
    {
        MoveChildToFrontRule(ChildScreenObjects[MovingChildIndex]);
    }
}

void UQuorvinScreenObject::MoveToFront()
{
    // Nothing happens for an object without a parent or one missing from its parent's array.
    UQuorvinScreenObject* Parent = GetParentScreenObject();
    if (Parent != nullptr && Parent->ChildScreenObjects.Contains(this))
    {
        Parent->MoveChildToFrontRule(this);
    }
}

void UQuorvinScreenObject::MoveChildToFrontBySubChildID(const FQuorvinID& ObjID)
{
    // With fewer than two children there is nothing to reorder. The search covers the whole
    // subtree and stops at the first object whose identifier matches.
    if (!ObjID.IsValid() || ChildScreenObjects.Num() < 2)
    {
        return;
    }
    for (UQuorvinScreenObject* Object : GetChildScreenObjects(true))
    {
        if (Object->GetID() == ObjID)
        {
            // Only an immediate child moves; a deeper descendant's identifier changes nothing.
            if (ChildScreenObjects.Contains(Object))
            {
                MoveChildToFrontRule(Object);
            }
            return;
        }
    }
}

// -------------------------------------------------------------------------------------------------
// Layer operations

TSharedRef<FQVCellBufferOperationPayload> UQuorvinScreenObject::MakeLayerOperation(EQuorvinCellBufferOperation Operation,
                                                                                    const FQVLayerKeyChain& Chain) const
{
    // Every layer operation is built here with just the operation and the addressed chain. Callers
    // fill in their extra fields before dispatching.
    TSharedRef<FQVCellBufferOperationPayload> Payload = MakePayload<FQVCellBufferOperationPayload>(0, false);
    Payload->Operation = Operation;
    Payload->LayerKeyChain = Chain;
    return Payload;
}

void UQuorvinScreenObject::InitLayer(const FQVLayerKeyChain& Chain)
{
    // InitCellBufPayload has filled the layer settings from the object's current state.
    DispatchPayload(MakeLayerOperation(EQuorvinCellBufferOperation::InitLayer, Chain));
}

void UQuorvinScreenObject::ClearLayer(const FQVLayerKeyChain& Chain)
{
    DispatchPayload(MakeLayerOperation(EQuorvinCellBufferOperation::ClearLayer, Chain));
}

void UQuorvinScreenObject::DeleteLayer(const FQVLayerKeyChain& Chain)
{
    DispatchPayload(MakeLayerOperation(EQuorvinCellBufferOperation::DeleteLayer, Chain));
}

void UQuorvinScreenObject::ShowLayer(const FQVLayerKeyChain& Chain)
{
    DispatchPayload(MakeLayerOperation(EQuorvinCellBufferOperation::ShowLayer, Chain));
}

void UQuorvinScreenObject::HideLayer(const FQVLayerKeyChain& Chain)
{
    DispatchPayload(MakeLayerOperation(EQuorvinCellBufferOperation::HideLayer, Chain));
}

void UQuorvinScreenObject::SoftShowLayer(const FQVLayerKeyChain& Chain)
{
    DispatchPayload(MakeLayerOperation(EQuorvinCellBufferOperation::SoftShowLayer, Chain));
}

void UQuorvinScreenObject::SoftHideLayer(const FQVLayerKeyChain& Chain)
{
    DispatchPayload(MakeLayerOperation(EQuorvinCellBufferOperation::SoftHideLayer, Chain));
}

void UQuorvinScreenObject::MoveLayer(const FQVLayerKeyChain& NewChain)
{
    // The source is always the object's current chain, not a parameter. This is why callers must
    // send it before LayerKeyChain changes.
    TSharedRef<FQVCellBufferOperationPayload> Payload =
        MakeLayerOperation(EQuorvinCellBufferOperation::MoveLayer, LayerKeyChain);
    Payload->TargetKeyChain = NewChain;
    DispatchPayload(Payload);
}

void UQuorvinScreenObject::ScrollLayer(const FQVLayerKeyChain& Chain, const FQVCoord& Offset)
{
    TSharedRef<FQVCellBufferOperationPayload> Payload = MakeLayerOperation(EQuorvinCellBufferOperation::ScrollLayer, Chain);
    Payload->ScrollOffset = Offset;
    DispatchPayload(Payload);
}

void UQuorvinScreenObject::SetLayerOpacity(const FQVLayerKeyChain& Chain, float Opacity)
{
    TSharedRef<FQVCellBufferOperationPayload> Payload = MakeLayerOperation(EQuorvinCellBufferOperation::SetLayerOpacity, Chain);
    Payload->Opacity = Opacity;
    DispatchPayload(Payload);
}

void UQuorvinScreenObject::SetLayerBrightness(const FQVLayerKeyChain& Chain, float Brightness)
{
    TSharedRef<FQVCellBufferOperationPayload> Payload =
        MakeLayerOperation(EQuorvinCellBufferOperation::SetLayerBrightness, Chain);
    Payload->Brightness = Brightness;
    DispatchPayload(Payload);
}

void UQuorvinScreenObject::SetCellBufferMode(EQuorvinCellBufferMode Mode)
{
    // The mode is stored and sent on every call, even when it is unchanged, and is addressed to
    // the object's own chain.
    CellBufferMode = Mode;
    TSharedRef<FQVCellBufferOperationPayload> Payload =
        MakeLayerOperation(EQuorvinCellBufferOperation::SetCellBufferMode, LayerKeyChain);
    Payload->CellBufferMode = Mode;
    DispatchPayload(Payload);
}

void UQuorvinScreenObject::SetMasterOpacity(float Opacity)
{
    // The comparison is made after clamping, so passing 1.5 when the opacity is already 1 sends
    // nothing and fires no hook.
    const float Clamped = FMath::Clamp(Opacity, 0.0f, 1.0f);
    if (Clamped == MasterOpacity)
    {
        return;
    }
    MasterOpacity = Clamped;
    SetLayerOpacity(LayerKeyChain, MasterOpacity);
    OnMasterOpacityChanged();
}

void UQuorvinScreenObject::SetMasterBrightness(float Brightness)
{
    // Brightness is only floored at 0 and has no upper bound; for example, -2 becomes 0 while 3
    // stays 3.
    const float Clamped = FMath::Max(Brightness, 0.0f);
    if (Clamped == MasterBrightness)
    {
        return;
    }
    MasterBrightness = Clamped;
    SetLayerBrightness(LayerKeyChain, MasterBrightness);
    OnMasterBrightnessChanged();
}
