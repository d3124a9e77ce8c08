/*
 * A window element that takes itself off its parent as soon as its last child leaves, and draws
 * its title on the top row in the border's colour, centred in the width inside its margins.
 */
#include "ScreenObjects/Elements/QVWindowElement.h"

UQVWindowElement::UQVWindowElement() = default;

void UQVWindowElement::OnRemoveScreenObject_Implementation(UQuorvinScreenObject* RemovingObject)
{
    if (GetNumChildScreenObjects() == 0)
    {
        MakeOrphan();
    }
}

void UQVWindowElement::OnRender_Implementation()
{
    Super::OnRender_Implementation();

    FQuorvinString Title;
    Title.String = WindowTitle;
    Title.Style.CellStyle = EQuorvinCellStyle::Normal;
    Title.Style.FontName = FName(TEXT("DEFAULT"));
    Title.Style.bUseCustomColors = true;
    Title.Style.ForegroundColor = WindowTitleColor;
    Title.Style.BackgroundColor = BoxOptions.BorderColor;
    Title.Style.Brightness = 1.0f;

    // Centred in the width inside the margins; a title wider than that starts left of the box.
    const FQVIntMargin Margin = GetMargin();
    // A box narrower than its margins counts as zero wide. For example, a width of 44 with margins
    // of 2 and 2 gives 40, and a 10-character title then starts at column (40 - 10) / 2 = 15.
    const int64 Inner = FMath::Max<int64>(static_cast<int64>(GetAbsoluteSize().X) - Margin.Left - Margin.Right, 0);
    const int64 Column = (Inner - WindowTitle.Len()) / 2;
    DrawText(Title, FQVCoord(static_cast<int32>(Column), 0), EQuorvinTextWrapMode::None, MAX_int32, false);
}
