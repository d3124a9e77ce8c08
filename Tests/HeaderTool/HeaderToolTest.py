"""The header tool: broken headers are rejected with file, line and reason and leave no output;
tricky but valid headers generate what the build needs."""

import os
import random
import subprocess
import sys
import tempfile
import textwrap
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
TOOL = os.path.join(ROOT, "Programs", "HeaderTool", "HeaderTool.py")

PROLOGUE = '#pragma once\n#include "UObject/Object.h"\n#include "Case.generated.h"\n'


# Every folder the tests write goes into one scratch folder, removed once the module's tests ran,
# whether they passed or not.
SCRATCH = None


def setUpModule():
    global SCRATCH
    SCRATCH = tempfile.TemporaryDirectory(prefix="headertool")


def tearDownModule():
    SCRATCH.cleanup()


def run_tool(header_text, name="Case.h", prologue=True):
    """Writes the header to a fresh folder and runs the tool; returns (result, out dir, path)."""
    folder = tempfile.mkdtemp(prefix="case", dir=SCRATCH.name)
    path = os.path.join(folder, name)
    with open(path, "w", encoding="utf-8") as header:
        header.write((PROLOGUE if prologue else "") + textwrap.dedent(header_text))
    out_dir = os.path.join(folder, "out")
    result = subprocess.run([sys.executable, TOOL, "--output-dir", out_dir, path],
                            capture_output=True, text=True, check=False)
    return result, out_dir, path


def read(out_dir, file_name):
    with open(os.path.join(out_dir, file_name), encoding="utf-8") as generated:
        return generated.read()


# (header text after the prologue, line of the error counted in the whole file, reason part)
BROKEN_HEADERS = [
    ("UCLASS()\nclass UFoo : public UObject\n{\n    UPROPERTY()\n    int32 A;\n};\n",
     5, "has no GENERATED_BODY()"),
    ("UCLASS()\nclass UFoo : public UObject\n{\n    GENERATED_BODY()\n    UPROPERTY()\n    int32 A, B;\n};\n",
     9, "only one variable may be declared per UPROPERTY"),
    ("UCLASS()\nclass UFoo : public UObject\n{\n    GENERATED_BODY()\n    UPROPERTY()\n    int32 A = 1, B = 2;\n};\n",
     9, "only one variable may be declared per UPROPERTY"),
    ("UCLASS()\nclass UFoo : public UObject\n{\n    GENERATED_BODY()\n    UPROPERTY()\n    int32 A\n};\n",
     8, "expected ';'"),
    ("UCLASS()\nclass UFoo\n{\n    GENERATED_BODY()\n};\n", 5, "must derive from a UObject class"),
    ("UCLASS()\nclass Foo : public UObject\n{\n    GENERATED_BODY()\n};\n", 5, "must begin with U or A"),
    ("USTRUCT()\nstruct Bar\n{\n    GENERATED_BODY()\n};\n", 5, "must begin with F"),
    ("UCLASS()\nclass UFoo;\n", 5, "must be followed by a definition"),
    ("UCLASS(Blueprintable\nclass UFoo : public UObject\n{\n    GENERATED_BODY()\n};\n",
     4, "unclosed '('"),
    ("UCLASS(meta=(DisplayName=\"x\")\nclass UFoo : public UObject {};\n", 4, "unclosed '('"),
    ("UCLASS(, Blueprintable)\nclass UFoo : public UObject\n{\n    GENERATED_BODY()\n};\n",
     4, "empty item in specifier list"),
    ("UCLASS(Category=)\nclass UFoo : public UObject\n{\n    GENERATED_BODY()\n};\n",
     4, "missing value for specifier 'Category'"),
    ("UCLASS()\nclass UFoo : public UObject\n{\n    GENERATED_BODY()\n    UFUNCTION(BlueprintNativeEvent)\n"
     "    virtual void Go();\n};\n", 9, "must not be virtual"),
    ("UCLASS()\nclass UFoo : public UObject\n{\n    GENERATED_BODY()\n    UFUNCTION(BlueprintImplementableEvent)\n"
     "    void Go() {}\n};\n", 9, "must not have a body"),
    ("UCLASS()\nclass UFoo : public UObject\n{\n    GENERATED_BODY()\n    UFUNCTION(BlueprintImplementableEvent)\n"
     "    FString& Get();\n};\n", 9, "cannot return a reference"),
    ("UCLASS()\nclass UFoo : public UObject\n{\n    GENERATED_BODY()\n    UFUNCTION(BlueprintNativeEvent)\n"
     "    static void Go();\n};\n", 9, "cannot be static"),
    ("UCLASS()\nclass UFoo : public UObject\n{\n    GENERATED_BODY()\n    UPROPERTY()\n    uint8 bFlag : 1;\n};\n",
     9, "bit-field"),
    ("UCLASS()\nclass UFoo : public UObject\n{\n    GENERATED_BODY()\n    UPROPERTY()\n    static int32 Count;\n};\n",
     9, "static variables cannot be UPROPERTYs"),
    ("struct FThing;\nUCLASS()\nclass UFoo : public UObject\n{\n    GENERATED_BODY()\n    UPROPERTY()\n    FThing* Thing;\n};\n",
     10, "pointer to 'FThing' is not an object reference"),
    ("UCLASS()\nclass UFoo : public UObject\n{\n    GENERATED_BODY()\n    UPROPERTY()\n    TArray<const IThing*> Things;\n};\n",
     9, "pointer to 'IThing' is not an object reference"),
    ("UCLASS()\nclass UFoo : public UObject\n{\n    GENERATED_BODY()\n    UPROPERTY()\n    void Go();\n};\n",
     9, "use UFUNCTION"),
    ("USTRUCT()\nstruct FBar\n{\n    GENERATED_BODY()\n    UFUNCTION()\n    void Go();\n};\n",
     8, "UFUNCTION is not allowed in struct"),
    ("UCLASS()\nclass UFoo : public UObject\n{\n    GENERATED_BODY()\n    GENERATED_BODY()\n};\n",
     8, "more than one GENERATED_BODY"),
    ("UPROPERTY()\nint32 Loose;\n", 4, "outside a reflected class"),
    ("namespace N\n{\nUCLASS()\nclass UFoo : public UObject\n{\n    GENERATED_BODY()\n};\n}\n",
     6, "must be declared at global scope"),
    ("UCLASS()\nclass UFoo : public UObject\n{\n    GENERATED_BODY()\n    USTRUCT()\n    struct FInner {};\n};\n",
     8, "cannot be nested"),
    ("UENUM()\nenum class EFoo : uint8\n{\n    A,\n    A,\n};\n", 8, "appears twice"),
    ("UENUM()\nenum class EFoo : uint8\n{\n};\n", 5, "has no enumerators"),
    ("UENUM()\nenum class EFoo : uint8;\n", 5, "must be followed by a definition"),
    ("UENUM()\nenum class EFoo : uint8\n{\n    A = 1\n    B\n};\n", 8, "expected ',' after enumerator 'A'"),
    ("UCLASS()\nclass UFoo : public UObject\n{\n    GENERATED_BODY()\n    const char* S = \"abc;\n};\n",
     8, "unterminated string literal"),
    ("/* never closed\nUCLASS()\n", 4, "unterminated block comment"),
    ("UCLASS()\nclass UFoo : public UObject\n{\n    GENERATED_BODY()\n", 6, "unclosed '{'"),
    ("UCLASS()\nclass UFoo : public UObject\n{\n    GENERATED_BODY()\n    UFUNCTION()\n    void Go(int32 X) &;\n};\n",
     9, "reference-qualified"),
    ("UCLASS()\nclass UFoo : public UObject\n{\n    GENERATED_BODY()\n    UFUNCTION()\n    UFoo();\n};\n",
     9, "needs a return type"),
    ("UCLASS()\nclass UFoo : public UObject\n{\n    GENERATED_BODY()\n    UFUNCTION()\n    void Go(...);\n};\n",
     9, "variadic"),
    ("#include \"Other.h\"\nUCLASS()\nclass UFoo : public UObject\n{\n    GENERATED_BODY()\n};\n",
     4, "must be the last include"),
    # Misspelt or foreign specifiers would otherwise vanish without a word.
    ("UCLASS(Blueprintable, Placable)\nclass UFoo : public UObject\n{\n    GENERATED_BODY()\n};\n",
     4, "unknown UCLASS specifier 'Placable'"),
    ("USTRUCT(Abstract)\nstruct FBar\n{\n    GENERATED_BODY()\n};\n", 4,
     "unknown USTRUCT specifier 'Abstract'"),
    ("UENUM(Blueprintable)\nenum class EFoo : uint8\n{\n    A,\n};\n", 4,
     "unknown UENUM specifier 'Blueprintable'"),
    ("UCLASS()\nclass UFoo : public UObject\n{\n    GENERATED_BODY()\n"
     "    UPROPERTY(EditAnywhere, BlueprintReadWirte)\n    int32 A;\n};\n",
     8, "unknown UPROPERTY specifier 'BlueprintReadWirte'"),
    ("UCLASS()\nclass UFoo : public UObject\n{\n    GENERATED_BODY()\n"
     "    UFUNCTION(BlueprintCallable,\n              Pure)\n    void Go();\n};\n",
     9, "unknown UFUNCTION specifier 'Pure'"),
    ("UCLASS()\nclass UFoo : public UObject\n{\n    GENERATED_BODY()\n"
     "    UFUNCTION()\n    void Go(UPARAM(Label = \"X\") int32 A);\n};\n",
     9, "unknown UPARAM specifier 'Label'"),
    # Interfaces are reflected as classes only.
    ("UINTERFACE()\nclass UFooInterface : public UInterface\n{\n    GENERATED_BODY()\n};\n"
     "class IFooInterface\n{\n    GENERATED_BODY()\npublic:\n    UFUNCTION(BlueprintCallable)\n"
     "    virtual void Go() = 0;\n};\n",
     13, "UFUNCTION is not supported in interface 'IFooInterface'"),
    ("UINTERFACE()\nclass UFooInterface : public UInterface\n{\n    GENERATED_BODY()\n"
     "    UFUNCTION()\n    void Go();\n};\n",
     8, "UFUNCTION is not supported in interface 'UFooInterface'"),
    # Branches the tool cannot evaluate: it takes unknown conditions as true, so a reflected
    # member in the other branch would silently disappear.
    ("UCLASS()\nclass UFoo : public UObject\n{\n    GENERATED_BODY()\n#if WITH_EDITOR\n"
     "    int32 A;\n#else\n    UPROPERTY()\n    int32 B;\n#endif\n};\n",
     11, "UPROPERTY in a conditional branch the header tool cannot evaluate (the branch taken "
     "depends on the condition of line 8)"),
    ("UCLASS()\nclass UFoo : public UObject\n{\n    GENERATED_BODY()\n#ifdef FOO\n#elif BAR\n"
     "    UFUNCTION()\n    void Go();\n#endif\n};\n",
     10, "UFUNCTION in a conditional branch the header tool cannot evaluate"),
    ("UCLASS()\nclass UFoo : public UObject\n{\n    GENERATED_BODY()\n#if 0\n#elif FOO\n#else\n"
     "#if 1\n    UPROPERTY()\n    int32 A;\n#endif\n#endif\n};\n",
     12, "UPROPERTY in a conditional branch the header tool cannot evaluate (the branch taken "
     "depends on the condition of line 9)"),
    ("#if FOO\n#else\nUCLASS()\nclass UFoo : public UObject\n{\n    GENERATED_BODY()\n};\n#endif\n",
     6, "UCLASS in a conditional branch the header tool cannot evaluate"),
]

# Conditionals the tool can evaluate, or that hide nothing reflected: (header text, properties
# that must be reflected, properties that must not).
CONDITIONAL_HEADERS = [
    ("#if 0\n    UPROPERTY()\n    int32 A;\n#else\n    UPROPERTY()\n    int32 B;\n#endif\n",
     ["B"], ["A"]),
    ("#if 1\n    UPROPERTY()\n    int32 A;\n#elif FOO\n    UPROPERTY()\n    int32 B;\n#else\n"
     "    UPROPERTY()\n    int32 C;\n#endif\n", ["A"], ["B", "C"]),
    ("#if WITH_EDITORONLY_DATA\n    UPROPERTY()\n    int32 A;\n#else\n    int32 B;\n#endif\n",
     ["A"], ["B"]),
    ("#if FOO\n#elif 0\n    UPROPERTY()\n    int32 A;\n#endif\n    UPROPERTY()\n    int32 B;\n",
     ["B"], ["A"]),
    ("#if 0\n#if FOO\n#else\n    UPROPERTY()\n    int32 A;\n#endif\n#endif\n    UPROPERTY()\n"
     "    int32 B;\n", ["B"], ["A"]),
]


class BrokenHeadersTest(unittest.TestCase):
    def test_each_broken_header_is_rejected_with_its_line_and_reason(self):
        for text, line, reason in BROKEN_HEADERS:
            with self.subTest(reason=reason, text=text):
                result, out_dir, path = run_tool(text)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn("%s:%d: error: " % (path, line), result.stderr)
                self.assertIn(reason, result.stderr)
                self.assertNotIn("Traceback", result.stderr)
                self.assertFalse(os.path.exists(out_dir) and os.listdir(out_dir),
                                 "a failed header must leave no output")

    def test_conditionals_the_tool_can_evaluate_are_followed(self):
        for body, kept, dropped in CONDITIONAL_HEADERS:
            with self.subTest(body=body):
                result, out_dir, _ = run_tool("UCLASS()\nclass UFoo : public UObject\n{\n"
                                              "    GENERATED_BODY()\n" + body + "};\n")
                self.assertEqual(result.returncode, 0, result.stderr)
                source = read(out_dir, "Case.gen.cpp")
                for name in kept:
                    self.assertIn("offsetof(UFoo, %s)" % name, source)
                for name in dropped:
                    self.assertNotIn("offsetof(UFoo, %s)" % name, source)

    def test_missing_generated_include_is_an_error(self):
        result, out_dir, path = run_tool(
            '#include "UObject/Object.h"\nUCLASS()\nclass UFoo : public UObject\n{\n'
            '    GENERATED_BODY()\n};\n', prologue=False)
        self.assertEqual(result.returncode, 1)
        self.assertIn('%s:2: error: reflected header must include "Case.generated.h"' % path,
                      result.stderr)

    def test_header_with_nothing_to_reflect_is_an_error(self):
        result, _, path = run_tool("// UCLASS() in a comment only\nclass UPlain {};\n")
        self.assertEqual(result.returncode, 1)
        self.assertIn("no UCLASS, USTRUCT, UENUM or UINTERFACE", result.stderr)

    def test_a_header_that_breaks_removes_the_outputs_of_its_last_good_run(self):
        good = "UCLASS()\nclass UFoo : public UObject\n{\n    GENERATED_BODY()\n};\n"
        result, out_dir, path = run_tool(good)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(os.path.exists(os.path.join(out_dir, "Case.gen.cpp")))
        with open(path, "w", encoding="utf-8") as header:
            header.write(PROLOGUE + good.replace("GENERATED_BODY()", ""))
        result = subprocess.run([sys.executable, TOOL, "--output-dir", out_dir, path],
                                capture_output=True, text=True, check=False)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(os.listdir(out_dir), [])

    def test_mutated_headers_never_crash_the_tool(self):
        # Random damage to a valid header: the tool either accepts it or reports an error, but
        # never fails with a Python exception.
        source = TRICKY_HEADER
        generator = random.Random(20240611)
        for _ in range(60):
            chars = list(source)
            for _ in range(generator.randint(1, 4)):
                position = generator.randrange(len(chars))
                action = generator.choice(("delete", "duplicate", "insert"))
                if action == "delete":
                    del chars[position]
                elif action == "duplicate":
                    chars.insert(position, chars[position])
                else:
                    chars.insert(position, generator.choice('(){}<>;,="/*#\n'))
            result, _, _ = run_tool("".join(chars), prologue=False)
            self.assertIn(result.returncode, (0, 1))
            self.assertNotIn("Traceback", result.stderr)
            if result.returncode:
                self.assertRegex(result.stderr, r"Case\.h:\d+: error: ")


TRICKY_HEADER = PROLOGUE + r'''
// UCLASS(NotThis) in a line comment; "UPROPERTY(" in a string below.
/* A block comment with UFUNCTION( and GENERATED_BODY() inside. */
#define SOME_MACRO(X) UCLASS(X)
#if 0
UCLASS(Broken
#endif

UENUM(BlueprintType, meta = (Bitflags, UseEnumValuesAsMaskValuesInEditor = "true"))
enum class ETrickyMode : uint8
{
    None = 0 UMETA(Hidden),
    First = 1 << 0 UMETA(DisplayName = "First (one)", ToolTip = "a, b"),
    Second = (1 << 1) | 0,
    Last,
};

UENUM()
namespace EOldStyle
{
    enum Type
    {
        Alpha,
        Beta = 5
    };
}

UENUM()
enum EPlain
{
    PlainA,
    PlainB,
};

USTRUCT(BlueprintType)
struct QUORVIN_API FTrickyRow : public FTableRowBase
{
    GENERATED_BODY()

    UPROPERTY(EditAnywhere, Category = "Quorvin|Row", meta = (ClampMin = "0", ClampMax = "10"))
    TMap<FString, TArray<TPair<int32, float>>> Nested = {};

    UPROPERTY()
    TFunction<void(int32, float)> Callback;

    UPROPERTY()
    FString Text = TEXT("UPROPERTY(;) { , }");

    UPROPERTY()
    int32 Values[4] = {1, 2, 3, 4};

    UPROPERTY()
    FVector Point{1.0f, 2.0f, 3.0f};

    UPROPERTY()
    TArray<TArray<int32>> Grid;
};

UCLASS(Blueprintable, Abstract, ClassGroup = (Quorvin, Terminal), meta = (BlueprintSpawnableComponent))
class QUORVIN_API UTrickyBase final : public UObject, public ITrickyInterface
{
    GENERATED_BODY()

    template <typename T>
    struct TInner { T Value; };

public:
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TObjectPtr<class UTexture2D> Texture;

    UPROPERTY() mutable int32 Cache = 0;

    UFUNCTION(BlueprintCallable, Category = "Quorvin|Tricky", meta = (WorldContext = "WorldContextObject"))
    static UTrickyBase* Create(UObject* WorldContextObject, TSubclassOf<UTrickyBase> Class,
                               const TMap<FName, TArray<int32>>& Options = {}, int32 Count = (1 + 2), unsigned int);

    UFUNCTION(BlueprintNativeEvent)
    TMap<int32, FString> Compute(UPARAM(ref) TArray<int32>& Values, const FString& Label = TEXT("a,b")) const;
    virtual TMap<int32, FString> Compute_Implementation(TArray<int32>& Values, const FString& Label) const;

    UFUNCTION(BlueprintImplementableEvent, BlueprintCallable)
    TInner<int32> MakeInner(int32 X) noexcept;

    UFUNCTION()
    virtual bool Tick(float DeltaTime) override { return DeltaTime > 0.0f && Cache < 3; }

    UFUNCTION(BlueprintPure)
    int32 GetCache() const { return Cache; }

    UFUNCTION(BlueprintCallable)
    UPARAM(DisplayName = "Moved") static bool UPARAM(meta = (Hint = "r")) Move(
        UPARAM(DisplayName = "Where To") FVector Target, UPARAM(ref, meta = (Units = "s")) float& Time);

    int32 NotReflected(int32 A) { return A < 2 ? A > 1 : 0; }

private:
    GENERATED_NOTHING_HERE_int32 Field;
};

UINTERFACE(MinimalAPI)
class UTrickyInterface : public UInterface
{
    GENERATED_BODY()
};

class ITrickyInterface
{
    GENERATED_BODY()

public:
    virtual void Ping() = 0;
};

UCLASS()
class ATrickyActor : public AActor
{
    GENERATED_UCLASS_BODY()
};
'''


class ValidHeadersTest(unittest.TestCase):
    def setUp(self):
        self.result, self.out_dir, self.path = run_tool(TRICKY_HEADER, prologue=False)
        self.assertEqual(self.result.returncode, 0, self.result.stderr)
        self.header = read(self.out_dir, "Case.generated.h")
        self.source = read(self.out_dir, "Case.gen.cpp")

    def line_of(self, needle, occurrence=1):
        count = 0
        for number, text in enumerate(TRICKY_HEADER.splitlines(), start=1):
            if needle in text:
                count += 1
                if count == occurrence:
                    return number
        raise AssertionError(needle)

    def test_body_macros_are_keyed_by_file_and_line(self):
        self.assertIn("#define CURRENT_FILE_ID FID_Case_h_", self.header)
        for occurrence in (1, 2, 3):
            line = self.line_of("    GENERATED_BODY()", occurrence)
            self.assertRegex(self.header, r"#define FID_Case_h_\w+_%d_GENERATED_BODY" % line)
        line = self.line_of("GENERATED_UCLASS_BODY()")
        self.assertRegex(self.header, r"_%d_GENERATED_BODY" % line)
        self.assertIn("ATrickyActor(const FObjectInitializer& ObjectInitializer);", self.header)
        self.assertIn("using Super = UObject;", self.header)
        self.assertIn("using Super = FTableRowBase;", self.header)
        self.assertIn("static UScriptStruct* StaticStruct();", self.header)
        self.assertIn("friend struct Z_QvReflection_UTrickyBase;", self.header)
        self.assertIn("using UClassType = UTrickyInterface;", self.header)

    def test_names_drop_the_prefix_and_enums_keep_theirs(self):
        self.assertIn('u"TrickyBase", u"UTrickyBase"', self.source)
        self.assertIn('u"TrickyActor", u"ATrickyActor"', self.source)
        self.assertIn('u"TrickyRow", u"FTrickyRow"', self.source)
        self.assertIn('u"ETrickyMode::First", static_cast<int64>(ETrickyMode::First)', self.source)
        self.assertIn('u"EOldStyle::Beta", static_cast<int64>(EOldStyle::Beta)', self.source)
        self.assertIn('u"PlainB", static_cast<int64>(EPlain::PlainB)', self.source)
        self.assertIn("UEnum::ECppForm::Namespaced, &typeid(EOldStyle::Type)", self.source)

    def test_properties_keep_text_and_leave_types_to_the_compiler(self):
        self.assertIn("TPropertyTypeOf<decltype(FTrickyRow::Nested)>", self.source)
        self.assertIn('u"TMap<FString, TArray<TPair<int32, float>>>"', self.source)
        self.assertIn("std::remove_extent_t<decltype(FTrickyRow::Values)>", self.source)
        self.assertIn('u"TEXT(\\"UPROPERTY(;) { , }\\")"', self.source)
        self.assertIn('u"{1.0f, 2.0f, 3.0f}"', self.source)
        self.assertIn("offsetof(UTrickyBase, Cache)", self.source)
        self.assertIn('{u"ClampMax", u"10"}', self.source)
        self.assertIn('{u"ClassGroup", u"Quorvin, Terminal"}', self.source)
        self.assertIn("CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly", self.source)
        self.assertNotIn("NotReflected", self.source)
        self.assertNotIn("Field", self.source.replace("FReflectionPair", ""))

    def test_functions_keep_parameters_defaults_and_flags(self):
        self.assertIn('{u"Options", u"const TMap<FName, TArray<int32>>&", u"{}", ', self.source)
        self.assertIn('{u"Count", u"int32", u"(1 + 2)", ', self.source)
        self.assertIn('{u"Param4", u"unsigned int", nullptr, ', self.source)
        self.assertIn('{u"Label", u"const FString&", u"TEXT(\\"a,b\\")", ', self.source)
        self.assertIn("FUNC_Native | FUNC_BlueprintCallable | FUNC_Static", self.source)
        self.assertIn("FUNC_Native | FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const",
                      self.source)
        self.assertIn('{u"WorldContext", u"WorldContextObject"}', self.source)

    def test_uparam_display_names_become_metadata(self):
        # UPARAM on the return type (wherever it stands before the name) and on parameters:
        # DisplayName and meta=(...) are kept as metadata, the return type text stays clean.
        self.assertIn('{u"Move", u"bool", EFunctionFlags(FUNC_Native | FUNC_BlueprintCallable | '
                      'FUNC_Static)', self.source)
        pairs = self.source[:self.source.index("};")]
        for pair in ('{u"DisplayName", u"Moved"}', '{u"Hint", u"r"}', '{u"DisplayName", u"Where To"}',
                     '{u"Units", u"s"}'):
            self.assertIn(pair, pairs)
        self.assertIn('{u"Target", u"FVector", nullptr, ', self.source)
        self.assertIn('{u"Time", u"float&", nullptr, ', self.source)

    def test_each_function_gets_a_text_invoker(self):
        for function in ("Create", "Compute", "MakeInner", "Tick", "GetCache", "Move"):
            self.assertIn("&QvFunctionText::TInvoker<&UTrickyBase::%s>::Invoke" % function,
                          self.source)

    def test_untraceable_properties_are_refused_when_the_generated_code_compiles(self):
        line = self.line_of("TFunction<void(int32, float)> Callback;")
        self.assertIn('static_assert(TIsReflectableProperty<decltype(FTrickyRow::Callback)>::value, '
                      '"Case.h:%d: UPROPERTY \'FTrickyRow::Callback\' has a type the reflection '
                      'cannot trace (TFunction<void(int32, float)>)' % line, self.source)
        self.assertIn("static_assert(TIsReflectableProperty<std::remove_extent_t<"
                      "decltype(FTrickyRow::Values)>>::value", self.source)

    def test_event_thunks(self):
        self.assertIn("auto UTrickyBase::Compute(TArray<int32>& Values, const FString& Label) const"
                      " -> TMap<int32, FString>", self.source)
        self.assertIn("return Compute_Implementation(static_cast<decltype(Values)&&>(Values), "
                      "static_cast<decltype(Label)&&>(Label));", self.source)
        self.assertIn("auto UTrickyBase::MakeInner(int32 X) noexcept -> TInner<int32>", self.source)
        self.assertIn("using ReturnType = TInner<int32>;", self.source)
        self.assertNotIn("Ping", self.source)

    def test_an_unchanged_header_keeps_its_outputs_untouched(self):
        generated = os.path.join(self.out_dir, "Case.gen.cpp")
        before = os.stat(generated).st_mtime_ns
        result = subprocess.run([sys.executable, TOOL, "--output-dir", self.out_dir, self.path],
                                capture_output=True, text=True, check=False)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(read(self.out_dir, "Case.gen.cpp"), self.source)
        self.assertGreaterEqual(os.stat(generated).st_mtime_ns, before)


class CheckoutIndependenceTest(unittest.TestCase):
    """Two checkouts of one tree must generate the same text, or the compiler cache of one never
    serves the other; two headers of one name in different folders must still get different ids."""

    def generate_in(self, root, folder):
        path = os.path.join(root, folder, "Case.h")
        os.makedirs(os.path.dirname(path))
        with open(path, "w", encoding="utf-8") as header:
            header.write(TRICKY_HEADER)
        out_dir = os.path.join(root, "build", folder)
        result = subprocess.run([sys.executable, TOOL, "--output-dir", out_dir, "--source-root", root,
                                 path], capture_output=True, text=True, check=False)
        self.assertEqual(result.returncode, 0, result.stderr)
        return read(out_dir, "Case.generated.h"), read(out_dir, "Case.gen.cpp")

    def test_outputs_name_no_checkout_path_and_ids_follow_the_folder(self):
        first = tempfile.mkdtemp(prefix="checkoutA", dir=SCRATCH.name)
        second = tempfile.mkdtemp(prefix="checkoutB", dir=SCRATCH.name)
        header_a, source_a = self.generate_in(first, "Public")
        header_b, source_b = self.generate_in(second, "Public")
        self.assertEqual(header_a, header_b)
        self.assertEqual(source_a, source_b)
        self.assertNotIn(first, source_a)
        self.assertIn('#include "../../Public/Case.h"', source_a)
        other_folder, _ = self.generate_in(first, "Private")
        self.assertNotEqual(header_a, other_folder)


if __name__ == "__main__":
    unittest.main()
