/*
 * Calls reflected functions from text. CallFunctionByNameWithArguments splits a command into
 * words, finds the function named by the first word on the object's class, and passes the rest to
 * UFunction::Invoke. Invoke checks the target object and argument count, appends default-value
 * text for trailing omitted parameters and hands the full list to the function's generated
 * TextInvoker. The QvFunctionText parsers convert one text each into a bool, integer, float,
 * string-like, vector, rotator, color or enum value, refusing malformed or out-of-range input with
 * a reason. Each failure ends in one message, sent to the caller's error string or, without one,
 * to a warning log.
 */
#include "UObject/FunctionInvoker.h"

#include <cmath>
#include <limits>

namespace
{
    // Stores the reason and returns false, so callers can finish with return Fail(...).
    bool Fail(FString& OutError, const FString& Reason)
    {
        OutError = Reason;
        return false;
    }

    // The number parsers below read C strings, which end at the first NUL: "12<NUL>junk" must not
    // pass as 12.
    bool HasNul(const FString& Text)
    {
        for (int32 Index = 0; Index < Text.Len(); ++Index)
        {
            if (Text[Index] == TCHAR(0))
            {
                return true;
            }
        }
        return false;
    }

    template <typename IntType>
    bool ParseInteger(const FString& Text, IntType& Out, FString& OutError)
    {
        // Parsed as int64 from the trimmed text, then narrowed; the error message quotes the
        // untrimmed text.
        int64 Value = 0;
        if (HasNul(Text) || !LexTryParseString(Value, *Text.TrimStartAndEnd()))
        {
            return Fail(OutError, FString::Printf(TEXT("'%s' is not a whole number"), *Text));
        }
        // For unsigned types the minimum is 0, so "-1" into uint8 is out of range; "200" into int8
        // exceeds 127. The upper test is skipped when the type's max does not fit in int64
        // (uint64), where casting it would wrap negative.
        if (Value < int64(std::numeric_limits<IntType>::min()) ||
            (std::numeric_limits<IntType>::max() <= uint64(std::numeric_limits<int64>::max()) &&
             Value > int64(std::numeric_limits<IntType>::max())))
        {
            return Fail(OutError, FString::Printf(TEXT("%s is out of range"), *Text.TrimStartAndEnd()));
        }
        Out = static_cast<IntType>(Value);
        return true;
    }

    bool ParseFinite(const FString& Text, double& Out, FString& OutError)
    {
        FString Trimmed = Text.TrimStartAndEnd();
        // A C++ float literal ("1.5f"), as defaults are written. A hexadecimal text ("0x1f") is no
        // float literal: its last digit is not a suffix, and the whole text is refused below.
        const bool bHex = Trimmed.Contains(TEXT("x"), ESearchCase::IgnoreCase);
        // Example: "1.5f" becomes "1.5"; a lone "f" is too short, and "1.f" keeps its f because
        // the character before it is not a digit.
        if (!bHex && Trimmed.EndsWith(TEXT("f")) && Trimmed.Len() > 1 && FChar::IsDigit(Trimmed[Trimmed.Len() - 2]))
        {
            Trimmed.LeftChopInline(1);
        }
        // An x or X anywhere refuses the text, and results that are infinite or NaN are refused
        // too, so later range checks only see finite numbers.
        if (bHex || HasNul(Trimmed) || !LexTryParseString(Out, *Trimmed) || !std::isfinite(Out))
        {
            return Fail(OutError, FString::Printf(TEXT("'%s' is not a number"), *Text));
        }
        return true;
    }

    // Bounds of every component (whole numbers only for FIntPoint and FColor; within float for
    // FLinearColor, whose components are converted to float).
    struct FComponentRange
    {
        double Min;
        double Max;
        // When true, each component must also have no fractional part; FLinearColor sets it false.
        bool bWholeOnly = true;
    };

    // "1, 2, 3", "(1 2 3)" or "(X=1, Y=2, Z=3)": one number per label, labels (when given) in
    // that order; then Make turns the numbers into the value.
    template <typename ValueType, int32 Count, typename MakeType>
    bool ParseComponents(const FString& Text, const TCHAR* const (&Labels)[Count], ValueType& Out, FString& OutError,
                         MakeType&& Make, const FComponentRange* Range = nullptr)
    {
        FString Body = Text.TrimStartAndEnd();
        // Only one outer pair of parentheses is removed.
        if (Body.StartsWith(TEXT("(")) && Body.EndsWith(TEXT(")")))
        {
            Body = Body.Mid(1, Body.Len() - 2);
        }
        TArray<FString> Parts;
        // ParseIntoArrayWS splits at white space as well as commas and drops empty parts, so "(1 2
        // 3)" gives three parts, while "X = 1" would give three parts for a single component.
        Body.ParseIntoArrayWS(Parts, TEXT(","));
        if (Parts.Num() != Count)
        {
            return Fail(OutError, FString::Printf(TEXT("expected %d numbers, got '%s'"), Count, *Text));
        }
        double Values[Count];
        for (int32 Index = 0; Index < Count; ++Index)
        {
            FString Part = Parts[Index];
            FString Label;
            FString Number;
            // A label is optional for each component, but when present it must name this position,
            // case ignored: "(Y=1, X=2)" fails at component 1.
            if (Part.Split(TEXT("="), &Label, &Number))
            {
                if (!Label.TrimStartAndEnd().Equals(Labels[Index], ESearchCase::IgnoreCase))
                {
                    return Fail(OutError, FString::Printf(TEXT("expected %s= as component %d of '%s'"), Labels[Index],
                                                          Index + 1, *Text));
                }
                Part = Number;
            }
            if (!ParseFinite(Part, Values[Index], OutError))
            {
                return false;
            }
            // Whole-only ranges (FIntPoint, FColor) reject both fractions and out-of-bounds values
            // with one message, e.g. "1.5" or "256" for FColor; other ranges only get the bounds
            // check below.
            if (Range != nullptr && Range->bWholeOnly &&
                (Values[Index] != std::trunc(Values[Index]) || Values[Index] < Range->Min || Values[Index] > Range->Max))
            {
                return Fail(OutError, FString::Printf(TEXT("'%s' needs %d whole numbers from %.0f to %.0f"), *Text, Count,
                                                      Range->Min, Range->Max));
            }
            if (Range != nullptr && (Values[Index] < Range->Min || Values[Index] > Range->Max))
            {
                return Fail(OutError, FString::Printf(TEXT("component %d of '%s' is out of range"), Index + 1, *Text));
            }
        }
        // Out is written only after every component has passed, so a failure leaves it untouched.
        Out = Make(Values);
        return true;
    }

    // The text of a default value as the header wrote it, as an argument: TEXT("x") and "x"
    // give x, FString() and NAME_None give nothing; anything else is used as it is.
    FString DefaultArgumentText(const FString& Default)
    {
        // Example: TEXT("a b") gives a b; the quotes are dropped without decoding any escapes
        // inside them. Text such as 1.5f or EFoo::Bar passes through unchanged.
        FString Text = Default.TrimStartAndEnd();
        if (Text.StartsWith(TEXT("TEXT(")) && Text.EndsWith(TEXT(")")))
        {
            Text = Text.Mid(5, Text.Len() - 6).TrimStartAndEnd();
        }
        if (Text.Len() >= 2 && Text.StartsWith(TEXT("\"")) && Text.EndsWith(TEXT("\"")))
        {
            return Text.Mid(1, Text.Len() - 2);
        }
        if (Text == TEXT("FString()") || Text == TEXT("NAME_None") || Text == TEXT("FName()") ||
            Text == TEXT("FText()") || Text == TEXT("FText::GetEmpty()"))
        {
            return FString();
        }
        return Text;
    }

    bool ReportFailure(const UFunction& Function, const FString& Reason, FString* OutError)
    {
        // Prefixes the function name; the message goes to OutError when one is given, otherwise to
        // the warning log, never both.
        const FString Message = FString::Printf(TEXT("Cannot call %s: %s"), *Function.GetName(), *Reason);
        if (OutError != nullptr)
        {
            *OutError = Message;
        }
        else
        {
            UE_LOG(LogUObjectGlobals, Warning, TEXT("%s"), *Message);
        }
        return false;
    }
}

namespace QvFunctionText
{
    bool ParseArgument(const FString& Text, bool& Out, FString& OutError)
    {
        const FString Trimmed = Text.TrimStartAndEnd();
        // Only true or false in any case, or exactly 1 or 0 after trimming; "yes" or "2" fail.
        if (Trimmed.Equals(TEXT("true"), ESearchCase::IgnoreCase) || Trimmed == TEXT("1"))
        {
            Out = true;
            return true;
        }
        if (Trimmed.Equals(TEXT("false"), ESearchCase::IgnoreCase) || Trimmed == TEXT("0"))
        {
            Out = false;
            return true;
        }
        return Fail(OutError, FString::Printf(TEXT("'%s' is not true, false, 1 or 0"), *Text));
    }

    // Every integer width shares ParseInteger, which bounds the value to that type.
    bool ParseArgument(const FString& Text, int8& Out, FString& OutError) { return ParseInteger(Text, Out, OutError); }
    bool ParseArgument(const FString& Text, int16& Out, FString& OutError) { return ParseInteger(Text, Out, OutError); }
    bool ParseArgument(const FString& Text, int32& Out, FString& OutError) { return ParseInteger(Text, Out, OutError); }
    bool ParseArgument(const FString& Text, int64& Out, FString& OutError) { return ParseInteger(Text, Out, OutError); }
    bool ParseArgument(const FString& Text, uint8& Out, FString& OutError) { return ParseInteger(Text, Out, OutError); }
    bool ParseArgument(const FString& Text, uint16& Out, FString& OutError) { return ParseInteger(Text, Out, OutError); }
    bool ParseArgument(const FString& Text, uint32& Out, FString& OutError) { return ParseInteger(Text, Out, OutError); }
    bool ParseArgument(const FString& Text, uint64& Out, FString& OutError) { return ParseInteger(Text, Out, OutError); }

    bool ParseArgument(const FString& Text, double& Out, FString& OutError) { return ParseFinite(Text, Out, OutError); }

    bool ParseArgument(const FString& Text, float& Out, FString& OutError)
    {
        double Value = 0.0;
        if (!ParseFinite(Text, Value, OutError))
        {
            return false;
        }
        // Finite doubles beyond float's largest magnitude, such as 1e39, are refused rather than
        // converted.
        if (std::fabs(Value) > double(std::numeric_limits<float>::max()))
        {
            return Fail(OutError, FString::Printf(TEXT("%s is out of range"), *Text.TrimStartAndEnd()));
        }
        Out = static_cast<float>(Value);
        return true;
    }

    // These three text-like parsers take the text as given, untrimmed, and cannot fail; the error
    // parameter is unused.
    bool ParseArgument(const FString& Text, FString& Out, FString&)
    {
        Out = Text;
        return true;
    }

    bool ParseArgument(const FString& Text, FName& Out, FString&)
    {
        Out = FName(*Text);
        return true;
    }

    bool ParseArgument(const FString& Text, FText& Out, FString&)
    {
        Out = FText::FromString(Text);
        return true;
    }

    bool ParseArgument(const FString& Text, FVector& Out, FString& OutError)
    {
        static const TCHAR* const Labels[] = {TEXT("X"), TEXT("Y"), TEXT("Z")};
        return ParseComponents(Text, Labels, Out, OutError, [](const double* V) { return FVector(V[0], V[1], V[2]); });
    }

    bool ParseArgument(const FString& Text, FVector2D& Out, FString& OutError)
    {
        static const TCHAR* const Labels[] = {TEXT("X"), TEXT("Y")};
        return ParseComponents(Text, Labels, Out, OutError, [](const double* V) { return FVector2D(V[0], V[1]); });
    }

    bool ParseArgument(const FString& Text, FRotator& Out, FString& OutError)
    {
        // Components are read in P, Y, R order and passed as FRotator's pitch, yaw and roll.
        static const TCHAR* const Labels[] = {TEXT("P"), TEXT("Y"), TEXT("R")};
        return ParseComponents(Text, Labels, Out, OutError, [](const double* V) { return FRotator(V[0], V[1], V[2]); });
    }

    bool ParseArgument(const FString& Text, FIntPoint& Out, FString& OutError)
    {
        static const TCHAR* const Labels[] = {TEXT("X"), TEXT("Y")};
        // Whole numbers within int32, so the int32 casts in Make are exact.
        static constexpr FComponentRange Range{double(MIN_int32), double(MAX_int32)};
        return ParseComponents(
            Text, Labels, Out, OutError, [](const double* V) { return FIntPoint(int32(V[0]), int32(V[1])); }, &Range);
    }

    bool ParseArgument(const FString& Text, FLinearColor& Out, FString& OutError)
    {
        static const TCHAR* const Labels[] = {TEXT("R"), TEXT("G"), TEXT("B"), TEXT("A")};
        // Fractions are allowed, bounded by float's range so each float() conversion stays finite.
        static constexpr FComponentRange Range{-double(std::numeric_limits<float>::max()),
                                               double(std::numeric_limits<float>::max()), false};
        return ParseComponents(
            Text, Labels, Out, OutError,
            [](const double* V) { return FLinearColor(float(V[0]), float(V[1]), float(V[2]), float(V[3])); }, &Range);
    }

    bool ParseArgument(const FString& Text, FColor& Out, FString& OutError)
    {
        static const TCHAR* const Labels[] = {TEXT("R"), TEXT("G"), TEXT("B"), TEXT("A")};
        // Whole numbers from 0 to 255, so each uint8 cast is exact, e.g. "(R=255, G=128, B=0,
        // A=255)".
        static constexpr FComponentRange Range{0.0, 255.0};
        return ParseComponents(
            Text, Labels, Out, OutError,
            [](const double* V) { return FColor(uint8(V[0]), uint8(V[1]), uint8(V[2]), uint8(V[3])); }, &Range);
    }

    bool ParseEnumArgument(const FString& Text, const UEnum* Enum, int64& OutValue, FString& OutError)
    {
        if (Enum == nullptr)
        {
            return Fail(OutError, TEXT("the enum is not reflected"));
        }
        const FString Trimmed = Text.TrimStartAndEnd();
        // The generated "<Enum>_MAX" entry is not a value of the enum.
        const int32 Last = Enum->NumEnums() - 1;
        // Names are tried first, full or short with case ignored; only when none matches is the
        // text read as a number and looked up by value.
        int32 Index = Enum->GetIndexByNameString(Trimmed);
        int64 Number = 0;
        if (Index == INDEX_NONE && LexTryParseString(Number, *Trimmed))
        {
            Index = Enum->GetIndexByValue(Number);
        }
        // Example for EFoo {A=0, B=5} plus EFoo_MAX=6: "B" and "5" give 5, while "6" and
        // "EFoo_MAX" fail because they land on the last index, whose short name ends in _MAX.
        if (Index == INDEX_NONE || (Index == Last && Enum->GetNameStringByIndex(Last).EndsWith(TEXT("_MAX"))))
        {
            return Fail(OutError, FString::Printf(TEXT("'%s' is not an entry of %s"), *Text, *Enum->GetName()));
        }
        OutValue = Enum->GetValueByIndex(Index);
        return true;
    }

    FString DescribeArgumentError(const UFunction& Function, int32 Index, const FString& Reason)
    {
        const TArray<FFunctionParameterInfo>& Parameters = Function.GetParameters();
        // Index is zero-based but shown one-based; an index past the parameter list prints an
        // empty name, giving text like argument 2 ('Count'): reason.
        const FString Name = Parameters.IsValidIndex(Index) ? Parameters[Index].Name.ToString() : FString();
        return FString::Printf(TEXT("argument %d ('%s'): %s"), Index + 1, *Name, *Reason);
    }

    FString DescribeUnsupportedParameters(const UFunction& Function)
    {
        TArray<FString> Types;
        for (const FFunctionParameterInfo& Parameter : Function.GetParameters())
        {
            // Lists the C++ type of every parameter, not only the ones that cannot be parsed.
            Types.Add(Parameter.CppType);
        }
        return FString::Printf(TEXT("its parameters (%s) cannot all be given as text"), *FString::Join(Types, TEXT(", ")));
    }
}

bool UFunction::Invoke(UObject* Object, const TArray<FString>& Args, FString* OutError) const
{
    // Checks run in order: generated invoker present, target object for non-static functions, too
    // many arguments, then missing arguments that have no default.
    if (TextInvoker == nullptr)
    {
        return ReportFailure(*this, TEXT("it has no generated invoker"), OutError);
    }
    // Static functions skip the object checks, so Object may be null for them.
    if (!HasAnyFunctionFlags(FUNC_Static))
    {
        if (!IsValid(Object))
        {
            return ReportFailure(*this, TEXT("no valid object to call it on"), OutError);
        }
        if (!Object->IsA(GetOwnerClass()))
        {
            return ReportFailure(*this, FString::Printf(TEXT("%s is not a %s"), *Object->GetName(), *GetOwnerClass()->GetName()),
                                 OutError);
        }
    }
    if (Args.Num() > Parameters.Num())
    {
        return ReportFailure(*this, FString::Printf(TEXT("it takes %d arguments, %d given"), Parameters.Num(), Args.Num()),
                             OutError);
    }
    TArray<FString> Complete = Args;
    // Omitted arguments are filled only after the given ones. Example: with three parameters and a
    // default only on the third, two arguments get the third's default text appended, while one
    // argument fails at argument 2. A middle argument cannot be skipped.
    for (int32 Index = Args.Num(); Index < Parameters.Num(); ++Index)
    {
        if (!Parameters[Index].bHasDefaultValue)
        {
            return ReportFailure(*this,
                                 FString::Printf(TEXT("argument %d ('%s') is missing (%d given)"), Index + 1,
                                                 *Parameters[Index].Name.ToString(), Args.Num()),
                                 OutError);
        }
        Complete.Add(DefaultArgumentText(Parameters[Index].DefaultValue));
    }
    FString Error;
    // The invoker's reason arrives without a prefix; ReportFailure adds "Cannot call <name>:".
    if (!TextInvoker(Object, *this, Complete, Error))
    {
        return ReportFailure(*this, Error, OutError);
    }
    return true;
}

bool UObject::CallFunctionByNameWithArguments(const TCHAR* Command, FString* OutError)
{
    // Same routing as ReportFailure, but the messages built here carry their own prefix.
    auto Fail = [OutError](const FString& Message)
    {
        if (OutError != nullptr)
        {
            *OutError = Message;
        }
        else
        {
            UE_LOG(LogUObjectGlobals, Warning, TEXT("%s"), *Message);
        }
        return false;
    };
    // Words split at white space; "double quotes" keep white space in a word, \" and \\ inside
    // them stand for " and \.
    TArray<FString> Words;
    // A null command is treated as empty and ends in the no-name failure below.
    const FString Text(Command != nullptr ? Command : TEXT(""));
    int32 Index = 0;
    while (Index < Text.Len())
    {
        if (FChar::IsWhitespace(Text[Index]))
        {
            ++Index;
            continue;
        }
        FString Word;
        // Only a quote at the start of a word opens a quoted word: a"b stays one word with its
        // quote, "ab"cd gives the two words ab and cd, and "" gives an empty word.
        if (Text[Index] == TCHAR('"'))
        {
            ++Index;
            bool bClosed = false;
            while (Index < Text.Len())
            {
                const TCHAR Char = Text[Index++];
                if (Char == TCHAR('"'))
                {
                    bClosed = true;
                    break;
                }
                // A backslash before any other character is kept as written, so \n stays two
                // characters.
                if (Char == TCHAR('\\') && Index < Text.Len() && (Text[Index] == TCHAR('"') || Text[Index] == TCHAR('\\')))
                {
                    Word.AppendChar(Text[Index++]);
                    continue;
                }
                Word.AppendChar(Char);
            }
            if (!bClosed)
            {
                return Fail(FString::Printf(TEXT("Cannot call '%s': unterminated quote"), *Text));
            }
        }
        else
        {
            while (Index < Text.Len() && !FChar::IsWhitespace(Text[Index]))
            {
                Word.AppendChar(Text[Index++]);
            }
        }
        Words.Add(Word);
    }
    if (Words.Num() == 0)
    {
        return Fail(TEXT("Cannot call a function: no function name given"));
    }
    // Looked up without adding the typed name to the name table.
    UFunction* Function = GetClass()->FindFunctionByName(FName(*Words[0], FNAME_Find));
    if (Function == nullptr)
    {
        return Fail(FString::Printf(TEXT("Cannot call %s: %s has no reflected function of that name"), *Words[0],
                                    *GetClass()->GetName()));
    }
    // The remaining words, in order, are the arguments; Invoke reports its own failures through
    // the same OutError.
    Words.RemoveAt(0);
    return Function->Invoke(this, Words, OutError);
}
