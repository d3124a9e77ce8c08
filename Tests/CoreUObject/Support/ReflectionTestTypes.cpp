/*
 * Native bodies for the reflected test classes. The base score is Base plus the label length, and
 * the concrete child multiplies it by ten, so Base 2 with "ab" gives 40.
 */
#include "ReflectionTestTypes.h"

int32 UQvTestAbstractBase::ComputeScore_Implementation(int32 Base, const FString& Label) const
{
    return Base + Label.Len();
}

UQvTestConcrete::UQvTestConcrete()
{
    Health = 250;
    Tags.Add(TEXT("default"));
}

int32 UQvTestConcrete::ComputeScore_Implementation(int32 Base, const FString& Label) const
{
    return Super::ComputeScore_Implementation(Base, Label) * 10;
}

UQvTestInitializerObject::UQvTestInitializerObject(const FObjectInitializer& ObjectInitializer)
    : Super(ObjectInitializer)
{
    Subobject = CreateDefaultSubobject<UQvTestConcrete>(TEXT("Sub"));
}
