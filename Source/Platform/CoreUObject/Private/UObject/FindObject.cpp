/*
 * Resolves an object from a class filter, an optional outer and a name or dotted path.
 * StaticFindObject tries, in order, a lookup directly inside the given outer, a path walk when the
 * name holds '.' or ':', a top-level lookup with no outer, and finally a scan over objects
 * compared by name. Each candidate must pass Matches before it is returned.
 */
#include "ObjectHash.h"
#include "UObject/UObjectIterator.h"

namespace
{
    bool Matches(const UObject* Object, const UClass* Class, bool bExactClass)
    {
        // Null or invalid objects never match; a null Class accepts any class, otherwise
        // bExactClass chooses exact class over IsA.
        if (Object == nullptr || !IsValid(Object))
        {
            return false;
        }
        return Class == nullptr || (bExactClass ? Object->GetClass() == Class : Object->IsA(Class));
    }

    // "/Package.Outer:Inner.Name": the package is looked up first (packages have no outer),
    // then each following name inside the previous object.
    UObject* FindByPath(const FString& Path)
    {
        int32 Start = 0;
        UObject* Outer = nullptr;
        bool bFirst = true;
        // Trace of "/Pkg.Obj": parts "/Pkg" then "Obj"; Start then passes Len and ends the loop.
        // Any part not found fails the whole path.
        while (Start <= Path.Len())
        {
            int32 End = Start;
            while (End < Path.Len() && Path[End] != TEXT('.') && Path[End] != TEXT(':'))
            {
                ++End;
            }
            const FString Part = Path.Mid(Start, End - Start);
            UObject* Found = ObjectHash::Find(bFirst ? nullptr : Outer, FName(*Part));
            if (Found == nullptr)
            {
                return nullptr;
            }
            Outer = Found;
            bFirst = false;
            Start = End + 1;
        }
        return Outer;
    }
}

UObject* StaticFindObject(UClass* Class, UObject* Outer, const TCHAR* Name, bool bExactClass)
{
    const FString NameString(Name);
    // With an outer given, only that outer's direct child is considered, with no fallback to the
    // later searches.
    if (Outer != nullptr)
    {
        UObject* Found = ObjectHash::Find(Outer, FName(Name));
        return Matches(Found, Class, bExactClass) ? Found : nullptr;
    }
    if (NameString.Contains(TEXT(".")) || NameString.Contains(TEXT(":")))
    {
        UObject* Found = FindByPath(NameString);
        return Matches(Found, Class, bExactClass) ? Found : nullptr;
    }
    if (UObject* TopLevel = ObjectHash::Find(nullptr, FName(Name)); Matches(TopLevel, Class, bExactClass))
    {
        return TopLevel;
    }
    // The scan returns the first object in iteration order whose name and class fit.
    const FName WantedName(Name);
    for (FRawObjectIterator It(Class, RF_NoFlags, false); It; It.Advance())
    {
        UObject* Object = It.GetObject();
        if (Object->GetFName() == WantedName && Matches(Object, Class, bExactClass))
        {
            return Object;
        }
    }
    return nullptr;
}
