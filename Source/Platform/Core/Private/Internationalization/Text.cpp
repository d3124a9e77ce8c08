/*
 * Implements FText as a shared pointer to a body holding the display string, an optional namespace
 * and key, and a culture-invariant flag. Copies share one body. Every factory builds a fresh body,
 * and the default constructor shares the body of the single empty text. Accessors treat a null
 * body as empty. Comparisons look only at the display string.
 */
#include "Internationalization/Text.h"

#include <ostream>

struct FText::FBody
{
    FString Display;
    FString Namespace;
    FString Key;
    bool bCultureInvariant = false;
};

namespace
{
    const FString EmptyString;
}

FText::FText() : Body(GetEmpty().Body) {}

FText FText::FromString(const FString& String) { return FromString(FString(String)); }

// Takes the string by move; the const-reference overload copies once and forwards here.
FText FText::FromString(FString&& String)
{
    auto NewBody = std::make_shared<FBody>();
    NewBody->Display = std::move(String);
    return FText(std::move(NewBody));
}

FText FText::FromName(const FName& Name) { return FromString(Name.ToString()); }

FText FText::AsCultureInvariant(const FString& String)
{
    auto NewBody = std::make_shared<FBody>();
    NewBody->Display = String;
    NewBody->bCultureInvariant = true;
    return FText(std::move(NewBody));
}

FText FText::AsLocalizable_Advanced(const TCHAR* Namespace, const TCHAR* Key, const TCHAR* Source)
{
    auto NewBody = std::make_shared<FBody>();
    NewBody->Display = Source;
    NewBody->Namespace = Namespace;
    NewBody->Key = Key;
    return FText(std::move(NewBody));
}

FText FText::AsNumber(int32 Value) { return AsNumber(static_cast<int64>(Value)); }

// The magnitude is taken in unsigned arithmetic, so the smallest int64 converts without overflow.
// Example: -1234567 gives the digits 1234567 (length 7). A comma goes before indices 1 and 4,
// where 6 and 3 digits remain, giving -1,234,567.
FText FText::AsNumber(int64 Value)
{
    // Digits in groups of three, separated by ',' as English shows them.
    const FString Digits = FString::Printf(TEXT("%llu"), Value < 0 ? 0ull - static_cast<unsigned long long>(Value)
                                                                     : static_cast<unsigned long long>(Value));
    FString Grouped;
    if (Value < 0) { Grouped.AppendChar(TEXT('-')); }
    for (int32 I = 0; I < Digits.Len(); ++I)
    {
        if (I > 0 && (Digits.Len() - I) % 3 == 0) { Grouped.AppendChar(TEXT(',')); }
        Grouped.AppendChar(Digits[I]);
    }
    return FromString(std::move(Grouped));
}

const FText& FText::GetEmpty()
{
    // Built once; never destroyed, so texts made during shutdown stay valid.
    static const FText* Empty = new FText(std::make_shared<FBody>());
    return *Empty;
}

const FString& FText::ToString() const { return Body ? Body->Display : EmptyString; }

// An empty text has nothing to reject, so it counts as empty-or-whitespace.
bool FText::IsEmptyOrWhitespace() const
{
    for (const TCHAR Unit : ToString())
    {
        if (!FChar::IsWhitespace(Unit)) { return false; }
    }
    return true;
}

bool FText::IsCultureInvariant() const { return Body && Body->bCultureInvariant; }
const FString& FText::GetNamespace() const { return Body ? Body->Namespace : EmptyString; }
const FString& FText::GetKey() const { return Body ? Body->Key : EmptyString; }

// Namespace, key and the culture-invariant flag are ignored, so two texts with the same display
// string compare equal.
bool FText::EqualTo(const FText& Other) const { return ToString().Equals(Other.ToString(), ESearchCase::CaseSensitive); }

bool FText::EqualToCaseIgnored(const FText& Other) const
{
    return ToString().Equals(Other.ToString(), ESearchCase::IgnoreCase);
}

void PrintTo(const FText& Text, std::ostream* Os)
{
    *Os << '"' << Text.ToString().ToUTF8() << '"';
}
