/*
 * A styled run of glyphs held by a text element, which draws it; the fragment dispatches no cells
 * itself. Inverting or replacing the text edits only its style and glyphs. Colours come from the
 * style when custom colours are set, otherwise from the parent.
 */
#include "ScreenObjects/Elements/QVTextFrag.h"

UQVTextFrag::UQVTextFrag()
{
    // The owning text element draws the fragment's cells.
    bCanDispatchPayloadsToCellBuffer = false;
}

void UQVTextFrag::Init(const FQVGlyphString& InText)
{
    Text = InText;
}

void UQVTextFrag::Invert()
{
    Text.Style.CellStyle =
        Text.Style.CellStyle == EQuorvinCellStyle::Invert ? EQuorvinCellStyle::Normal : EQuorvinCellStyle::Invert;
}

void UQVTextFrag::SetInvert(bool bSet)
{
    Text.Style.CellStyle = bSet ? EQuorvinCellStyle::Invert : EQuorvinCellStyle::Normal;
}

void UQVTextFrag::SetText(FString _Text)
{
    // The style is saved and restored, so replacing the text keeps its colours and inversion.
    const FQuorvinStringStyle Style = Text.Style;
    Text.Set(_Text);
    Text.Style = Style;
}

FLinearColor UQVTextFrag::GetForegroundColor() const
{
    if (Text.Style.bUseCustomColors)
    {
        return Text.Style.ForegroundColor;
    }
    const UQuorvinScreenObject* Parent = GetParentScreenObject();
    // With no custom colours and no parent, the colour is fully transparent black.
    return Parent != nullptr ? Parent->GetForegroundColor() : FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

FLinearColor UQVTextFrag::GetBackgroundColor() const
{
    if (Text.Style.bUseCustomColors)
    {
        return Text.Style.BackgroundColor;
    }
    const UQuorvinScreenObject* Parent = GetParentScreenObject();
    return Parent != nullptr ? Parent->GetBackgroundColor() : FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);
}
