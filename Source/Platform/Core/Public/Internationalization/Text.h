#pragma once

// FText: display text. The layer has no localisation: a localizable text keeps its namespace
// and key and shows its source string; numbers are formatted for English ("1,234").
// Copies share one immutable body.

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "UObject/NameTypes.h"

#include <iosfwd>
#include <memory>

class CORE_API FText
{
public:
    FText();

    static FText FromString(const FString& String);
    static FText FromString(FString&& String);
    static FText FromName(const FName& Name);
    static FText AsCultureInvariant(const FString& String);
    // Made by NSLOCTEXT and LOCTEXT.
    static FText AsLocalizable_Advanced(const TCHAR* Namespace, const TCHAR* Key, const TCHAR* Source);
    static FText AsNumber(int32 Value);
    static FText AsNumber(int64 Value);
    static const FText& GetEmpty();

    const FString& ToString() const;
    bool IsEmpty() const { return ToString().IsEmpty(); }
    bool IsEmptyOrWhitespace() const;
    bool IsCultureInvariant() const;
    // The namespace and key of a localizable text; empty for any other.
    const FString& GetNamespace() const;
    const FString& GetKey() const;

    // Same display string, with case.
    bool EqualTo(const FText& Other) const;
    bool EqualToCaseIgnored(const FText& Other) const;
    // True when both are the same text body (copies of one another).
    bool IdenticalTo(const FText& Other) const { return Body == Other.Body; }

private:
    struct FBody;
    explicit FText(std::shared_ptr<const FBody> InBody) : Body(std::move(InBody)) {}

    std::shared_ptr<const FBody> Body;
};

CORE_API void PrintTo(const FText& Text, std::ostream* Os);

// The literals are narrow, as in the engine; they become TCHAR text here.
#define QV_TEXT_LITERAL(Literal) TEXT(Literal)
#define NSLOCTEXT(InNamespace, InKey, InTextLiteral) \
    FText::AsLocalizable_Advanced(QV_TEXT_LITERAL(InNamespace), QV_TEXT_LITERAL(InKey), QV_TEXT_LITERAL(InTextLiteral))
// Needs LOCTEXT_NAMESPACE defined (as a string literal) where it is used.
#define LOCTEXT(InKey, InTextLiteral) NSLOCTEXT(LOCTEXT_NAMESPACE, InKey, InTextLiteral)
#define INVTEXT(InTextLiteral) FText::AsCultureInvariant(FString(QV_TEXT_LITERAL(InTextLiteral)))
