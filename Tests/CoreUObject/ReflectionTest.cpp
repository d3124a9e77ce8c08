// The class registry, property and function reflection, events and enums, as the header tool's
// generated code registers them.

#include "Support/ReflectionTestTypes.h"

#include "Logging/LogCapture.h"
#include "UObject/UObjectIterator.h"

#include <gtest/gtest.h>

namespace
{
    // Searches UQvTestConcrete's class. The Health lookups below show that properties inherited
    // from the base are found too, so the result is null only when neither class has the name.
    FProperty* FindProperty(const TCHAR* Name)
    {
        return UQvTestConcrete::StaticClass()->FindPropertyByName(FName(Name));
    }
}

TEST(ReflectionTest, ClassRegistryAnswersNamesSupersAndFlags)
{
    UClass* Base = UQvTestAbstractBase::StaticClass();
    UClass* Concrete = UQvTestConcrete::StaticClass();

    // GetName drops the U prefix, while GetCppName keeps it.
    EXPECT_EQ(Base->GetName(), FString(TEXT("QvTestAbstractBase")));
    EXPECT_EQ(Concrete->GetCppName(), FString(TEXT("UQvTestConcrete")));
    EXPECT_EQ(Base->GetSuperClass(), UObject::StaticClass());
    EXPECT_EQ(Concrete->GetSuperClass(), Base);
    EXPECT_TRUE(Base->HasAnyClassFlags(CLASS_Abstract));
    EXPECT_FALSE(Concrete->HasAnyClassFlags(CLASS_Abstract));
    EXPECT_TRUE(Concrete->IsChildOf(Base));
    EXPECT_FALSE(Base->IsChildOf(Concrete));
    // A class object is itself an instance of UClass.
    EXPECT_EQ(Concrete->GetClass(), UClass::StaticClass());

    // Specifiers and metadata are answered as the class declaration registered them.
    EXPECT_TRUE(Base->HasSpecifier(FName(TEXT("Blueprintable"))));
    EXPECT_EQ(Base->GetMetaData(FName(TEXT("ShortTooltip"))), FString(TEXT("base (abstract)")));

    TArray<UClass*> Derived;
    // GetDerivedClasses lists Concrete under Base but does not list the base class itself.
    GetDerivedClasses(Base, Derived);
    EXPECT_TRUE(Derived.Contains(Concrete));
    EXPECT_FALSE(Derived.Contains(Base));

    bool bSawConcrete = false;
    for (TObjectIterator<UClass> It; It; ++It)
    {
        bSawConcrete |= *It == Concrete;
    }
    EXPECT_TRUE(bSawConcrete);
    // Lookup takes the registered name without the U prefix.
    EXPECT_EQ(FindFirstObject<UClass>(TEXT("QvTestConcrete")), Concrete);
}

TEST(ReflectionTest, ClassDefaultObjectsHoldConstructorValues)
{
    // The class default object holds the values set by the constructor. Concrete's Health of 250
    // differs from the base's 100, which shows that each class's own constructor ran.
    const UQvTestConcrete* Default = GetDefault<UQvTestConcrete>();
    ASSERT_NE(Default, nullptr);
    EXPECT_EQ(Default->Health, 250);
    EXPECT_TRUE(Default->HasAnyFlags(RF_ClassDefaultObject));
    EXPECT_EQ(Default, UQvTestConcrete::StaticClass()->GetDefaultObject());
    // An abstract class still has its defaults.
    EXPECT_EQ(GetDefault<UQvTestAbstractBase>()->Health, 100);

    UQvTestConcrete* Made = NewObject<UQvTestConcrete>();
    EXPECT_EQ(Made->Health, 250);
    // The one tag comes from construction, and the reflection test below later resizes this array
    // from that starting size.
    EXPECT_EQ(Made->Tags.Num(), 1);
    EXPECT_FALSE(Made->HasAnyFlags(RF_ClassDefaultObject));
}

TEST(ReflectionTest, NewObjectRefusesAbstractAndUnrelatedClassesWithAnError)
{
    // FLogCapture gathers log output while it exists, so each refusal is checked both by its null
    // result and by its error text.
    FLogCapture Capture;
    EXPECT_EQ(NewObject<UQvTestAbstractBase>(), nullptr);
    EXPECT_TRUE(Capture.Contains(TEXT("abstract")));

    // Clearing the capture ensures the next check cannot be satisfied by the message from the
    // abstract-class failure above.
    Capture.Clear();
    // The requested class, UQvTestInitializerObject, is not derived from the template type
    // UQvTestConcrete, so the call is refused with "not a child".
    EXPECT_EQ(NewObject<UQvTestConcrete>(GetTransientPackage(), UQvTestInitializerObject::StaticClass()), nullptr);
    EXPECT_TRUE(Capture.Contains(TEXT("not a child")));

    // A child class through the base type works.
    UQvTestAbstractBase* Made = NewObject<UQvTestAbstractBase>(GetTransientPackage(), UQvTestConcrete::StaticClass());
    ASSERT_NE(Made, nullptr);
    EXPECT_EQ(Made->GetClass(), UQvTestConcrete::StaticClass());
}

TEST(ReflectionTest, AbstractCppTypesHaveNoDefaultsAndProtectedConstructorsWork)
{
    UClass* PureVirtual = UQvTestPureVirtual::StaticClass();
    // A class that is abstract in C++ gets neither a default object nor a constructor, so
    // construction through the internal path is refused and logs "abstract".
    EXPECT_EQ(PureVirtual->GetDefaultObject(), nullptr);
    EXPECT_EQ(PureVirtual->ClassConstructor, nullptr);
    FLogCapture Capture;
    EXPECT_EQ(StaticConstructObject_Internal(PureVirtual, GetTransientPackage(), NAME_None, RF_NoFlags), nullptr);
    EXPECT_TRUE(Capture.Contains(TEXT("abstract")));

    // A protected constructor still works through NewObject. Value 5 shows that the constructor
    // body ran.
    UQvTestProtectedConstructor* Object = NewObject<UQvTestProtectedConstructor>();
    ASSERT_NE(Object, nullptr);
    EXPECT_EQ(Object->Value, 5);
}

TEST(ReflectionTest, NewObjectNamesOuterAndPath)
{
    UQvTestConcrete* First = NewObject<UQvTestConcrete>();
    UQvTestConcrete* Second = NewObject<UQvTestConcrete>();
    // Without a name, each object gets its class name without the prefix plus "_" and a suffix
    // unique to it. Without an outer, it goes into the transient package.
    EXPECT_TRUE(First->GetName().StartsWith(TEXT("QvTestConcrete_")));
    EXPECT_NE(First->GetFName(), Second->GetFName());
    EXPECT_EQ(First->GetOuter(), GetTransientPackage());

    UQvTestConcrete* Named = NewObject<UQvTestConcrete>(First, FName(TEXT("Child")));
    ASSERT_NE(Named, nullptr);
    EXPECT_EQ(Named->GetOuter(), First);
    EXPECT_EQ(Named->GetTypedOuter<UQvTestConcrete>(), First);
    EXPECT_EQ(Named->GetTypedOuter<UPackage>(), GetTransientPackage());
    // A child of an object joins its outer's path with ":", while a child of the package joins
    // with ".". For example, "/Engine/Transient." plus First's name, then ":Child".
    EXPECT_EQ(Named->GetPathName(), First->GetPathName() + TEXT(":Child"));
    EXPECT_EQ(First->GetPathName(), FString(TEXT("/Engine/Transient.")) + First->GetName());
    EXPECT_EQ(FindObject<UQvTestConcrete>(First, TEXT("Child")), Named);
    // A full path with a null outer finds the same object as the outer-plus-name lookup.
    EXPECT_EQ(FindObject<UQvTestConcrete>(nullptr, *Named->GetPathName()), Named);

    FLogCapture Capture;
    // Reusing a name under the same outer is refused with a log line instead of returning the
    // existing object.
    EXPECT_EQ(NewObject<UQvTestConcrete>(First, FName(TEXT("Child"))), nullptr);
    EXPECT_TRUE(Capture.Contains(TEXT("already exists")));
}

TEST(ReflectionTest, InitializerConstructorsAndDefaultSubobjects)
{
    UQvTestInitializerObject* Object = NewObject<UQvTestInitializerObject>();
    // The initializer constructor creates the subobject named "Sub" with the new object as its
    // outer and the default-subobject flag set.
    ASSERT_NE(Object->Subobject, nullptr);
    EXPECT_EQ(Object->Subobject->GetOuter(), Object);
    EXPECT_EQ(Object->Subobject->GetFName(), FName(TEXT("Sub")));
    EXPECT_TRUE(Object->Subobject->HasAnyFlags(RF_DefaultSubObject));
    EXPECT_TRUE(Object->Subobject->IsIn(Object));
}

TEST(ReflectionTest, PropertyKindsAreDeducedFromTheDeclaredTypes)
{
    struct FCase
    {
        const TCHAR* Name;
        EPropertyKind Kind;
    };
    // Each kind comes from the declared type alone. For example, Samples is a fixed array of
    // floats, so its kind is Float with an array dimension of 3 rather than Array. Watched and
    // PreferredClass are WeakObject and Class rather than Object.
    const FCase Cases[] = {
        {TEXT("Partner"), EPropertyKind::Object},     {TEXT("Color"), EPropertyKind::Enum},
        {TEXT("Tags"), EPropertyKind::Array},         {TEXT("Scores"), EPropertyKind::Map},
        {TEXT("Ids"), EPropertyKind::Set},            {TEXT("PreferredClass"), EPropertyKind::Class},
        {TEXT("Watched"), EPropertyKind::WeakObject}, {TEXT("Samples"), EPropertyKind::Float},
        {TEXT("Nested"), EPropertyKind::Struct},      {TEXT("bEnabled"), EPropertyKind::Bool},
        {TEXT("Big"), EPropertyKind::UInt64},         {TEXT("Caption"), EPropertyKind::Text},
        {TEXT("Id"), EPropertyKind::Name},
        {TEXT("Health"), EPropertyKind::Int32},       {TEXT("OnValue"), EPropertyKind::Delegate},
    };
    for (const FCase& Case : Cases)
    {
        const FProperty* Property = FindProperty(Case.Name);
        // The ASSERT ends the test at the first missing property, and the streamed name says which
        // property it was.
        ASSERT_NE(Property, nullptr) << FString(Case.Name).ToUTF8();
        EXPECT_EQ(Property->GetKind(), Case.Kind) << FString(Case.Name).ToUTF8();
    }

    EXPECT_EQ(FindProperty(TEXT("Partner"))->GetPropertyClass(), UQvTestConcrete::StaticClass());
    EXPECT_EQ(FindProperty(TEXT("PreferredClass"))->GetPropertyClass(), UQvTestAbstractBase::StaticClass());
    EXPECT_EQ(FindProperty(TEXT("Watched"))->GetPropertyClass(), UObject::StaticClass());
    EXPECT_EQ(FindProperty(TEXT("Color"))->GetEnum(), StaticEnum<EQvTestColor>());
    EXPECT_EQ(FindProperty(TEXT("Nested"))->GetStruct(), FQvTestOuter::StaticStruct());
    EXPECT_EQ(FindProperty(TEXT("Samples"))->GetArrayDim(), 3);
    // Inner describes an array's element or a map's key, and ValueType describes a map's value:
    // FString, FName and int32 here.
    EXPECT_EQ(FindProperty(TEXT("Tags"))->GetType()->Inner->Kind, EPropertyKind::String);
    EXPECT_EQ(FindProperty(TEXT("Scores"))->GetType()->Inner->Kind, EPropertyKind::Name);
    EXPECT_EQ(FindProperty(TEXT("Scores"))->GetType()->ValueType->Kind, EPropertyKind::Int32);
    EXPECT_EQ(FindProperty(TEXT("Tags"))->GetCPPType(), FString(TEXT("TArray<FString>")));

    const UScriptStruct* Outer = FQvTestOuter::StaticStruct();
    const FProperty* Many = Outer->FindPropertyByName(FName(TEXT("Many")));
    ASSERT_NE(Many, nullptr);
    // The element type of a struct array inside a struct carries its own UScriptStruct.
    EXPECT_EQ(Many->GetType()->Inner->GetStruct(), FQvTestInner::StaticStruct());
}

TEST(ReflectionTest, PropertySpecifiersMetadataAndFlags)
{
    const FProperty* Health = FindProperty(TEXT("Health"));
    ASSERT_NE(Health, nullptr);
    // Health is declared on the base class, yet it is found through the concrete class.
    EXPECT_EQ(Health->GetOwnerClass(), UQvTestAbstractBase::StaticClass());
    EXPECT_TRUE(Health->HasSpecifier(FName(TEXT("EditAnywhere"))));
    EXPECT_EQ(Health->GetMetaData(FName(TEXT("ClampMin"))), FString(TEXT("0")));
    EXPECT_EQ(Health->GetMetaData(FName(TEXT("Category"))), FString(TEXT("Quorvin|Test")));
    EXPECT_TRUE(Health->HasAllPropertyFlags(CPF_Edit | CPF_BlueprintVisible));
    EXPECT_FALSE(Health->HasAnyPropertyFlags(CPF_BlueprintReadOnly));
    // The default text "100" matches the base constructor's Health.
    EXPECT_EQ(Health->GetDefaultValueText(), FString(TEXT("100")));
    EXPECT_FALSE(Health->HasMetaData(FName(TEXT("ClampMax"))));
}

TEST(ReflectionTest, FieldIteratorVisitsOwnPropertiesThenInherited)
{
    TArray<FName> Names;
    // Iteration starts with the class's own properties (Partner first) and ends with inherited
    // ones (Health last).
    for (TFieldIterator<FProperty> It(UQvTestConcrete::StaticClass()); It; ++It)
    {
        Names.Add(It->GetFName());
    }
    ASSERT_GE(Names.Num(), 2);
    EXPECT_EQ(Names[0], FName(TEXT("Partner")));
    EXPECT_EQ(Names.Last(), FName(TEXT("Health")));

    int32 OwnOnly = 0;
    for (TFieldIterator<FProperty> It(UQvTestConcrete::StaticClass(), EFieldIteratorFlags::ExcludeSuper); It; ++It)
    {
        EXPECT_NE(It->GetFName(), FName(TEXT("Health")));
        ++OwnOnly;
    }
    // ExcludeSuper drops Health and leaves exactly one fewer, so Health is Concrete's only
    // inherited property.
    EXPECT_EQ(OwnOnly, Names.Num() - 1);
}

TEST(ReflectionTest, PropertiesAreReadAndWrittenThroughTheirTypes)
{
    UQvTestConcrete* Object = NewObject<UQvTestConcrete>();

    const FProperty* Health = FindProperty(TEXT("Health"));
    // ContainerPtrToValuePtr offsets from the object to the field, and the type writes through
    // that address.
    Health->GetType()->SetIntegerValue(Health->ContainerPtrToValuePtr(Object), 77);
    EXPECT_EQ(Object->Health, 77);

    const FProperty* Color = FindProperty(TEXT("Color"));
    // The object's Color value reads back as 4, which is Green's value in the enum test below.
    EXPECT_EQ(Color->GetType()->GetIntegerValue(Color->ContainerPtrToValuePtr(Object)), 4);

    const FProperty* Samples = FindProperty(TEXT("Samples"));
    // The second argument picks element 2 of the fixed-size Samples array.
    Samples->GetType()->SetFloatingPointValue(Samples->ContainerPtrToValuePtr(Object, 2), 1.5);
    EXPECT_FLOAT_EQ(Object->Samples[2], 1.5f);

    // Arrays: resize, then write an element through the element type.
    const FPropertyType* Tags = FindProperty(TEXT("Tags"))->GetType();
    void* TagsValue = FindProperty(TEXT("Tags"))->ContainerPtrToValuePtr(Object);
    // Tags starts with one element, so it must grow to 3 before element 2 exists to copy into.
    Tags->ArrayOps->Resize(TagsValue, 3);
    const FString Written(TEXT("written"));
    Tags->Inner->Copy(Tags->GetArrayElement(TagsValue, 2), &Written);
    ASSERT_EQ(Object->Tags.Num(), 3);
    EXPECT_EQ(Object->Tags[2], Written);

    // Maps: add through the key type, then iterate.
    const FPropertyType* Scores = FindProperty(TEXT("Scores"))->GetType();
    void* ScoresValue = FindProperty(TEXT("Scores"))->ContainerPtrToValuePtr(Object);
    const FName Key(TEXT("Level"));
    *static_cast<int32*>(Scores->MapOps->FindOrAdd(ScoresValue, &Key)) = 9;
    ASSERT_NE(Object->Scores.Find(Key), nullptr);
    EXPECT_EQ(*Object->Scores.Find(Key), 9);
    int32 Pairs = 0;
    Scores->ForEachMapPair(ScoresValue, [&Pairs](void* PairKey, void* PairValue)
    {
        EXPECT_EQ(*static_cast<FName*>(PairKey), FName(TEXT("Level")));
        EXPECT_EQ(*static_cast<int32*>(PairValue), 9);
        ++Pairs;
    });
    // The lambda runs once per pair, so a count of 1 shows the map held only the pair just added.
    EXPECT_EQ(Pairs, 1);

    // Sets.
    const FPropertyType* Ids = FindProperty(TEXT("Ids"))->GetType();
    const int32 Id = 12;
    Ids->SetOps->Add(FindProperty(TEXT("Ids"))->ContainerPtrToValuePtr(Object), &Id);
    EXPECT_TRUE(Object->Ids.Contains(12));
}

TEST(ReflectionTest, StructsAreMadeCopiedAndDestroyedThroughTheirScriptStruct)
{
    const UScriptStruct* Struct = FQvTestInner::StaticStruct();
    EXPECT_EQ(Struct->GetName(), FString(TEXT("QvTestInner")));
    EXPECT_EQ(Struct->GetStructureSize(), int32(sizeof(FQvTestInner)));
    EXPECT_TRUE(Struct->HasSpecifier(FName(TEXT("BlueprintType"))));

    // AllocateStruct returns a default-constructed struct, so Label is "inner". CopyScriptStruct
    // then copies fields from Source, and FreeStruct releases the allocation.
    void* Row = Struct->AllocateStruct();
    EXPECT_EQ(static_cast<FQvTestInner*>(Row)->Label, FString(TEXT("inner")));
    FQvTestInner Source;
    Source.Weight = 33;
    Source.Label = TEXT("copied");
    Struct->CopyScriptStruct(Row, &Source);
    EXPECT_EQ(static_cast<FQvTestInner*>(Row)->Weight, 33);
    EXPECT_EQ(static_cast<FQvTestInner*>(Row)->Label, FString(TEXT("copied")));
    Struct->FreeStruct(Row);

    alignas(FQvTestInner) uint8 Storage[2 * sizeof(FQvTestInner)];
    // InitializeStruct constructs each of the two elements in the caller's storage, where each
    // default Weight is 1. DestroyStruct must be given the same count.
    Struct->InitializeStruct(Storage, 2);
    EXPECT_EQ(reinterpret_cast<FQvTestInner*>(Storage)[1].Weight, 1);
    Struct->DestroyStruct(Storage, 2);
}

TEST(ReflectionTest, FunctionsAreFoundByNameWithTheirSignatures)
{
    UClass* Concrete = UQvTestConcrete::StaticClass();
    // The search includes super classes by default, which is how a function declared on the base
    // is found from Concrete.
    const UFunction* Compute = Concrete->FindFunctionByName(FName(TEXT("ComputeScore")));
    ASSERT_NE(Compute, nullptr);
    EXPECT_EQ(Compute->GetOwnerClass(), UQvTestAbstractBase::StaticClass());
    EXPECT_TRUE(Compute->HasAllFunctionFlags(FUNC_Native | FUNC_Event | FUNC_BlueprintEvent | FUNC_BlueprintCallable | FUNC_Const));
    EXPECT_EQ(Compute->GetReturnType(), FString(TEXT("int32")));
    ASSERT_EQ(Compute->NumParms(), 2);
    EXPECT_EQ(Compute->GetParameters()[0].Name, FName(TEXT("Base")));
    EXPECT_EQ(Compute->GetParameters()[1].CppType, FString(TEXT("const FString&")));
    EXPECT_FALSE(Compute->GetParameters()[1].bIsOutParam);
    EXPECT_EQ(Compute->GetMetaData(FName(TEXT("Category"))), FString(TEXT("Quorvin|Test")));

    const UFunction* Describe = Concrete->FindFunctionByName(FName(TEXT("DescribeSelf")));
    ASSERT_NE(Describe, nullptr);
    // Parameter default values keep their text as written, including the "f" suffix.
    EXPECT_EQ(Describe->GetParameters()[0].DefaultValue, FString(TEXT("1.0f")));

    const UFunction* Twice = Concrete->FindFunctionByName(FName(TEXT("Twice")));
    ASSERT_NE(Twice, nullptr);
    EXPECT_TRUE(Twice->HasAllFunctionFlags(FUNC_Static | FUNC_BlueprintPure));
    // Twice is found by the default search but not when the second argument is false, so it is not
    // declared on Concrete itself.
    EXPECT_EQ(Concrete->FindFunctionByName(FName(TEXT("Twice")), false), nullptr);
    EXPECT_EQ(Concrete->FindFunctionByName(FName(TEXT("NoSuchFunction"))), nullptr);

    int32 Count = 0;
    for (TFieldIterator<UFunction> It(UQvTestAbstractBase::StaticClass()); It; ++It)
    {
        ++Count;
    }
    // Iterating the base class counts four functions.
    EXPECT_EQ(Count, 4);
}

TEST(ReflectionTest, NativeEventsReachTheMostDerivedImplementation)
{
    UQvTestAbstractBase* Object = NewObject<UQvTestAbstractBase>(GetTransientPackage(), UQvTestConcrete::StaticClass());
    // ComputeScore is the generated thunk; it calls the virtual _Implementation.
    EXPECT_EQ(Object->ComputeScore(2, TEXT("abc")), 50);
    EXPECT_EQ(GetDefault<UQvTestAbstractBase>()->ComputeScore(2, TEXT("abc")), 5);

    // Implementable events have an empty default body.
    EXPECT_TRUE(Object->DescribeSelf().IsEmpty());
    Object->OnPinged();
}

TEST(ReflectionTest, EnumNamesAndValues)
{
    const UEnum* Enum = StaticEnum<EQvTestColor>();
    ASSERT_NE(Enum, nullptr);
    EXPECT_EQ(Enum->GetName(), FString(TEXT("EQvTestColor")));
    EXPECT_EQ(Enum->GetCppForm(), UEnum::ECppForm::EnumClass);
    EXPECT_EQ(Enum->NumEnums(), 4); // Red, Green, Blue and the generated MAX
    EXPECT_EQ(Enum->GetNameByIndex(0), FName(TEXT("EQvTestColor::Red")));
    EXPECT_EQ(Enum->GetNameStringByIndex(3), FString(TEXT("EQvTestColor_MAX")));
    // Values need not follow indices: Blue at index 2 is 5, and the generated MAX is 6, one past
    // the largest. Value 3 belongs to no entry, so its name is empty.
    EXPECT_EQ(Enum->GetValueByIndex(2), 5);
    EXPECT_EQ(Enum->GetValueByIndex(3), 6);
    EXPECT_EQ(Enum->GetNameStringByValue(4), FString(TEXT("Green")));
    EXPECT_TRUE(Enum->GetNameStringByValue(3).IsEmpty());
    // Name lookup accepts the short form or the qualified form, in any case. An unknown name gives
    // INDEX_NONE.
    EXPECT_EQ(Enum->GetValueByNameString(TEXT("Blue")), 5);
    EXPECT_EQ(Enum->GetValueByNameString(TEXT("EQvTestColor::Blue")), 5);
    EXPECT_EQ(Enum->GetValueByNameString(TEXT("blue")), 5);
    EXPECT_EQ(Enum->GetValueByNameString(TEXT("Purple")), INDEX_NONE);
    // The display name comes from DisplayName metadata when there is one, and otherwise from the
    // short name, as for Blue.
    EXPECT_EQ(Enum->GetDisplayNameTextByValue(0).ToString(), FString(TEXT("Bright Red")));
    EXPECT_EQ(Enum->GetDisplayNameTextByValue(5).ToString(), FString(TEXT("Blue")));
    EXPECT_EQ(Enum->GetMetaData(TEXT("DisplayName"), 0), FString(TEXT("Bright Red")));
    EXPECT_EQ(UEnum::GetValueAsString(EQvTestColor::Blue), FString(TEXT("EQvTestColor::Blue")));
    EXPECT_EQ(UEnum::GetDisplayValueAsText(EQvTestColor::Red).ToString(), FString(TEXT("Bright Red")));

    // The namespaced form is reached through its ::Type, and the enum registers under the
    // namespace's name.
    const UEnum* Legacy = StaticEnum<EQvTestLegacy::Type>();
    ASSERT_NE(Legacy, nullptr);
    EXPECT_EQ(Legacy->GetName(), FString(TEXT("EQvTestLegacy")));
    EXPECT_EQ(Legacy->GetCppForm(), UEnum::ECppForm::Namespaced);
    EXPECT_EQ(Legacy->GetValueByNameString(TEXT("Second")), 7);
    EXPECT_EQ(UEnum::GetValueAsString(EQvTestLegacy::First), FString(TEXT("EQvTestLegacy::First")));

    enum class ENotReflected { A };
    // A local enum that was never registered gives a null UEnum and an empty string rather than an
    // error.
    EXPECT_EQ(StaticEnum<ENotReflected>(), nullptr);
    EXPECT_TRUE(UEnum::GetValueAsString(ENotReflected::A).IsEmpty());
}

TEST(ReflectionTest, CastsFollowTheClassTree)
{
    UQvTestConcrete* Concrete = NewObject<UQvTestConcrete>();
    UObject* AsObject = Concrete;
    // Cast succeeds up the class tree and gives null for unrelated classes or null input.
    // ExactCast succeeds only for the object's own class.
    EXPECT_EQ(Cast<UQvTestAbstractBase>(AsObject), Concrete);
    EXPECT_EQ(Cast<UQvTestInitializerObject>(AsObject), nullptr);
    EXPECT_EQ(Cast<UQvTestConcrete>(static_cast<UObject*>(nullptr)), nullptr);
    EXPECT_EQ(ExactCast<UQvTestAbstractBase>(AsObject), nullptr);
    EXPECT_EQ(ExactCast<UQvTestConcrete>(AsObject), Concrete);
    EXPECT_EQ(CastChecked<UQvTestConcrete>(AsObject), Concrete);
    const UObject* ConstObject = Concrete;
    EXPECT_EQ(Cast<UQvTestConcrete>(ConstObject), Concrete);
    EXPECT_TRUE(AsObject->IsA<UQvTestAbstractBase>());

    TSubclassOf<UQvTestAbstractBase> Subclass = UQvTestConcrete::StaticClass();
    EXPECT_EQ(Subclass.Get(), UQvTestConcrete::StaticClass());
    EXPECT_EQ(Subclass.GetDefaultObject(), GetDefault<UQvTestConcrete>());
    // Assigning an unrelated class to a TSubclassOf leaves it reading as null.
    Subclass = UQvTestInitializerObject::StaticClass();
    EXPECT_EQ(Subclass.Get(), nullptr);

    TObjectPtr<UQvTestConcrete> Ptr = Concrete;
    EXPECT_TRUE(Ptr == Concrete);
    EXPECT_EQ(Cast<UQvTestAbstractBase>(Ptr), Concrete);
}

TEST(ReflectionTest, InterfacesAreAnsweredByClassAndCast)
{
    UQvTestConcrete* Concrete = NewObject<UQvTestConcrete>();
    UClass* Interface = UQvTestInterface::StaticClass();
    EXPECT_TRUE(Interface->HasAnyClassFlags(CLASS_Interface));
    EXPECT_EQ(Interface->GetSuperClass(), UInterface::StaticClass());
    // The interface is found on Concrete but not on the base, so it is implemented by Concrete
    // itself.
    EXPECT_TRUE(UQvTestConcrete::StaticClass()->ImplementsInterface(Interface));
    EXPECT_FALSE(UQvTestAbstractBase::StaticClass()->ImplementsInterface(Interface));
    EXPECT_TRUE(Concrete->Implements<UQvTestInterface>());

    UObject* AsObject = Concrete;
    IQvTestInterface* AsInterface = Cast<IQvTestInterface>(AsObject);
    ASSERT_NE(AsInterface, nullptr);
    EXPECT_EQ(AsInterface->GetInterfaceName(), FString(TEXT("concrete")));
    EXPECT_EQ(Cast<IQvTestInterface>(static_cast<UObject*>(NewObject<UQvTestInitializerObject>())), nullptr);
    // Casting to the interface gives an interface pointer, and casting back from it recovers the
    // same object.
    EXPECT_EQ(Cast<UQvTestConcrete>(AsInterface), Concrete);
}

TEST(ReflectionTestDeathTest, CastCheckedFailsOnTheWrongClass)
{
    UObject* Object = NewObject<UQvTestConcrete>();
    // CastChecked ends the process on a class mismatch, and the death test requires that message
    // in the output.
    EXPECT_DEATH(CastChecked<UQvTestInitializerObject>(Object), "not of the requested type");
}
