// Screen object: stamping draw-command payloads, dispatching them, and the object's colours.

#include "ScreenObjects/QuorvinScreenObject.h"
#include "ScreenObjects/QuorvinScreen.h"
#include "ScreenObjects/QVScreenWorker.h"

#include "Themes/QuorvinTheme.h"

void UQuorvinScreenObject::InitCellBufPayload(TSharedRef<FQVCellBufferPayload> Payload, int32 ZIndex,
                                              bool bAbsoluteLocation) const
{
    const FQVIntRect DrawRect = GetDrawRect();
    const FQVIntRect ClippedDrawRect = DrawRect.Clip(GetOverflowClipRect());

    Payload->RootID = GetRootID();
    Payload->ScreenObjectID = GetID();
    Payload->ZIndex = ZIndex;
    Payload->OverflowData = GetDrawOverflowData(Payload->bClipToDrawRect);
    Payload->ScreenRect = ScreenRect;
    Payload->DrawRect = DrawRect;
    Payload->ClippedDrawRect = ClippedDrawRect;
    Payload->bAbsoluteLocation = bAbsoluteLocation;
    Payload->LayerKeyChain = LayerKeyChain;

    FQVCellBufLayerSettings& Settings = Payload->LayerSettings;
    Settings.bHidden = bHidden;
    Settings.bSoftHidden = bSoftHidden;
    Settings.MasterOpacity = MasterOpacity;
    Settings.MasterBrightness = MasterBrightness;
    Settings.LayerWriteMode = LayerWriteMode;
    Settings.OverflowMode = Options.OverflowMode;
    Settings.DrawRect = DrawRect;
    Settings.ClippedDrawRect = ClippedDrawRect;
    Settings.bClipToDrawRect = Payload->bClipToDrawRect;
    Settings.bBlendForegroundColors = Options.Style.bBlendForegroundColors;

    for (const TSharedPtr<FQVFilterPayload>& FilterPayload : GetFilterPayloadStack())
    {
        Payload->AddFilterPayload(FilterPayload);
    }
    ExtraInitCellBufPayload(Payload);
}

void UQuorvinScreenObject::DispatchPayload(TSharedRef<FQVCellBufferPayload> Payload)
{
    if (!bCanDispatchPayloadsToCellBuffer)
    {
        return;
    }
    OnDispatchPayload(Payload);
    for (const TSharedPtr<FQVFilterPayload>& FilterPayload : Payload->FilterPayloads)
    {
        if (FilterPayload.IsValid())
        {
            FilterPayload->OnDispatch(&Payload.Get());
        }
    }
    EnqueuePayloadOnRootWorker(Payload);
}

void UQuorvinScreenObject::EnqueuePayloadOnRootWorker(TSharedRef<FQVCellBufferPayload> Payload)
{
    if (FQVScreenWorker* RootWorker = GetScreenWorker())
    {
        RootWorker->EnqueuePayload(Payload);
    }
}

FQVScreenWorker* UQuorvinScreenObject::GetScreenWorker() const
{
    const UQuorvinScreen* Root = FindParentScreenObjectOfClass<UQuorvinScreen>();
    return Root != nullptr ? Root->GetWorker().Get() : nullptr;
}

// -------------------------------------------------------------------------------------------------
// Colours

FLinearColor UQuorvinScreenObject::GetForegroundColor() const
{
    switch (Options.Style.ForegroundColorMode)
    {
    case EQuorvinScreenObjectColorMode::Transparent:
        return FLinearColor::Transparent;
    case EQuorvinScreenObjectColorMode::Inherit:
        if (const UQuorvinScreenObject* Parent = GetParentScreenObject())
        {
            return Parent->GetForegroundColor();
        }
        return GetTermTheme_().FGColor;
    case EQuorvinScreenObjectColorMode::Custom:
        return Options.Style.ForegroundColor;
    default:
        return GetTermTheme_().FGColor;
    }
}

FLinearColor UQuorvinScreenObject::GetBackgroundColor() const
{
    switch (Options.Style.BackgroundColorMode)
    {
    case EQuorvinScreenObjectColorMode::Transparent:
        return FLinearColor::Transparent;
    case EQuorvinScreenObjectColorMode::Inherit:
        if (const UQuorvinScreenObject* Parent = GetParentScreenObject())
        {
            return Parent->GetBackgroundColor();
        }
        return GetTermTheme_().BGColor;
    case EQuorvinScreenObjectColorMode::Custom:
        return Options.Style.BackgroundColor;
    default:
        return GetTermTheme_().BGColor;
    }
}

void UQuorvinScreenObject::SetForegroundColor(FLinearColor Color, bool bRecursive)
{
    Options.Style.ForegroundColorMode = EQuorvinScreenObjectColorMode::Custom;
    Options.Style.ForegroundColor = Color;
    MarkRenderDirty();
    if (!bRecursive)
    {
        return;
    }
    QV_STACK_GATE_VOID();
    for (UQuorvinScreenObject* Descendant : GetChildScreenObjects(true))
    {
        Descendant->SetForegroundColor(Color, false);
    }
}

void UQuorvinScreenObject::SetBackgroundColor(FLinearColor Color, bool bRecursive)
{
    Options.Style.BackgroundColorMode = EQuorvinScreenObjectColorMode::Custom;
    Options.Style.BackgroundColor = Color;
    MarkRenderDirty();
    if (!bRecursive)
    {
        return;
    }
    QV_STACK_GATE_VOID();
    for (UQuorvinScreenObject* Descendant : GetChildScreenObjects(true))
    {
        Descendant->SetBackgroundColor(Color, false);
    }
}

void UQuorvinScreenObject::SetForegroundColorMode(EQuorvinScreenObjectColorMode Mode, bool bRecursive)
{
    Options.Style.ForegroundColorMode = Mode;
    MarkRenderDirty();
    if (!bRecursive)
    {
        return;
    }
    QV_STACK_GATE_VOID();
    for (UQuorvinScreenObject* Descendant : GetChildScreenObjects(true))
    {
        Descendant->SetForegroundColorMode(Mode, false);
    }
}

void UQuorvinScreenObject::SetBackgroundColorMode(EQuorvinScreenObjectColorMode Mode, bool bRecursive)
{
    Options.Style.BackgroundColorMode = Mode;
    MarkRenderDirty();
    if (!bRecursive)
    {
        return;
    }
    QV_STACK_GATE_VOID();
    for (UQuorvinScreenObject* Descendant : GetChildScreenObjects(true))
    {
        Descendant->SetBackgroundColorMode(Mode, false);
    }
}

void UQuorvinScreenObject::SetStyleOptions(FQuorvinScreenObjectStyleOptions StyleOptions)
{
    Options.Style = StyleOptions;
    MarkRenderDirty();
}

void UQuorvinScreenObject::SetBlendForegroundColors(bool bSet)
{
    if (Options.Style.bBlendForegroundColors == bSet)
    {
        return;
    }
    Options.Style.bBlendForegroundColors = bSet;
    MarkRenderDirty();
}
