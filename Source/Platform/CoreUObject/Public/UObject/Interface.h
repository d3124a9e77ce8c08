#pragma once

// UInterface: the base of the U-side of a UINTERFACE. Objects implement the matching I-class
// in C++; UClass::ImplementsInterface answers from the reflected base list.

#include "UObject/Object.h"

class COREUOBJECT_API UInterface : public UObject
{
public:
    using Super = UObject;
    using ThisClass = UInterface;
    static UClass* StaticClass();
};
