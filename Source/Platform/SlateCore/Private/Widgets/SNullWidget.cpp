#include "Widgets/SNullWidget.h"

namespace
{
class SNullWidgetContent final : public SWidget
{
public:
    // Takes no space, paints nothing and is never hit.
    SNullWidgetContent() { SetVisibility(EVisibility::Collapsed); }
    FName GetType() const override { return FName(TEXT("SNullWidget")); }
};
} // namespace

TSharedRef<SWidget> SNullWidget::NullWidget = MakeShared<SNullWidgetContent>();
