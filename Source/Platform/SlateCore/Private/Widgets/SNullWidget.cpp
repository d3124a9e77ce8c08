#include "Widgets/SNullWidget.h"

namespace
{
class SNullWidgetContent final : public SWidget
{
public:
    FName GetType() const override { return FName(TEXT("SNullWidget")); }
};
} // namespace

TSharedRef<SWidget> SNullWidget::NullWidget = MakeShared<SNullWidgetContent>();
