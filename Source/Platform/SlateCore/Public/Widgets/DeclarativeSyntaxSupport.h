/*
 * Each widget's FArguments derives from TSlateBaseNamedArgs<FArguments>, so the shared setters
 * return the widget's own argument type and a chain can go on into its own arguments. SNew and
 * SAssignNew start from a default FArguments, the caller chains setters on it, and
 * TSlateDecl::operator<<= then creates the widget from the finished arguments.
 */
#pragma once

// Building widgets in one expression:
//
//   TSharedRef<SImage> Image = SNew(SImage).Image(&Brush).Visibility(EVisibility::HitTestInvisible);
//   SAssignNew(MyCanvas, SCanvas);
//
// Each widget declares its arguments between SLATE_BEGIN_ARGS and SLATE_END_ARGS; SNew makes the
// widget, applies the arguments every widget has (visibility, render opacity, cursor) and then
// calls the widget's Construct with the rest.

#include "CoreMinimal.h"
#include "GenericPlatform/ICursor.h"
#include "Layout/Visibility.h"
#include "Templates/Function.h"

/** The arguments every widget takes. */
template <typename ArgsType>
struct TSlateBaseNamedArgs
{
    // Each setter returns Me(), so chaining continues with the derived FArguments rather than this
    // base.
    ArgsType& Visibility(EVisibility InVisibility) { _Visibility = InVisibility; return Me(); }
    ArgsType& RenderOpacity(float InOpacity) { _RenderOpacity = InOpacity; return Me(); }
    // bHasCursor records that a cursor was given, so a widget built without a Cursor call is never
    // passed to SetCursor at all.
    ArgsType& Cursor(EMouseCursor::Type InCursor) { _Cursor = InCursor; bHasCursor = true; return Me(); }

    EVisibility _Visibility = EVisibility::Visible;
    float _RenderOpacity = 1.0f;
    EMouseCursor::Type _Cursor = EMouseCursor::Default;
    bool bHasCursor = false;

private:
    // This cast is valid only because each FArguments derives from
    // TSlateBaseNamedArgs<FArguments>, as SLATE_BEGIN_ARGS declares it.
    ArgsType& Me() { return static_cast<ArgsType&>(*this); }
};

// Leaves the FArguments constructor open, so the widget writes its initializer list and body right
// after the macro, as in SLATE_BEGIN_ARGS(SWindow) : _ClientSize(...) {}.
#define SLATE_BEGIN_ARGS(WidgetType)                                       \
public:                                                                    \
    struct FArguments : public TSlateBaseNamedArgs<FArguments>             \
    {                                                                      \
        typedef FArguments WidgetArgsType;                                 \
        FArguments()

// Declares the stored member _ArgName and a setter named ArgName that assigns it and returns the
// arguments for chaining.
#define SLATE_ARGUMENT(ArgType, ArgName)                                   \
    ArgType _##ArgName;                                                    \
    WidgetArgsType& ArgName(ArgType InArg)                                 \
    {                                                                      \
        _##ArgName = InArg;                                                \
        return *this;                                                      \
    }

// Attributes are plain stored values here, set once like any argument.
#define SLATE_ATTRIBUTE(ArgType, ArgName) SLATE_ARGUMENT(ArgType, ArgName)

#define SLATE_DEFAULT_SLOT(DeclarationType, SlotName)                      \
    TSharedPtr<SWidget> _##SlotName;                                       \
    DeclarationType& operator[](const TSharedRef<SWidget>& InChild)        \
    {                                                                      \
        _##SlotName = InChild;                                             \
        return *this;                                                      \
    }

// Closes the FArguments struct that SLATE_BEGIN_ARGS opened.
#define SLATE_END_ARGS() };

/** Makes the widget from its arguments; optionally stores it in a variable as well. */
template <typename WidgetType>
struct TSlateDecl
{
    TSlateDecl() = default;
    // The lambda captures ExposeTo by reference, so the variable must still exist when operator<<=
    // runs; within one SAssignNew expression it does.
    template <typename PointerType>
    explicit TSlateDecl(PointerType& ExposeTo)
        : Assign([&ExposeTo](const TSharedRef<WidgetType>& Widget) { ExposeTo = Widget; })
    {
    }

    // Visibility, opacity and the optional cursor are applied before Construct, so Construct sees
    // them and may change them; Assign runs last, so the exposed variable only ever receives a
    // constructed widget.
    TSharedRef<WidgetType> operator<<=(const typename WidgetType::FArguments& Args) const
    {
        TSharedRef<WidgetType> Widget = MakeShared<WidgetType>();
        Widget->SetVisibility(Args._Visibility);
        Widget->SetRenderOpacity(Args._RenderOpacity);
        if (Args.bHasCursor)
        {
            Widget->SetCursor(Args._Cursor);
        }
        Widget->Construct(Args);
        if (Assign)
        {
            Assign(Widget);
        }
        return Widget;
    }

    TFunction<void(const TSharedRef<WidgetType>&)> Assign;
};

// Extra macro arguments are dropped; because <<= binds more loosely than member calls, every
// chained setter is applied to the FArguments before operator<<= makes the widget.
#define SNew(WidgetType, ...) TSlateDecl<WidgetType>() <<= WidgetType::FArguments()
#define SAssignNew(ExposeAs, WidgetType, ...) TSlateDecl<WidgetType>(ExposeAs) <<= WidgetType::FArguments()
