/*
 * Builds a data table from JSON text, filling rows of a reflected struct, and reports the object
 * references inside those rows to the garbage collector. CreateTableFromJSONString parses the
 * document, resolves the row struct by name, and hands each row object to FRowReader, which walks
 * the struct's properties recursively through ReadValue and its per-kind helpers, writing straight
 * into struct memory. Rows build up in local arrays and replace the table only after every row
 * succeeds; on failure the new rows are freed and OutError names the source, row and field path.
 * RowData, RowNames and RowMap stay parallel and are cleared together by EmptyTable.
 */
#include "Engine/DataTable.h"

#include "Engine/AssetLoading.h"
#include "UObject/PropertyValue.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <string>

DEFINE_LOG_CATEGORY_STATIC(LogDataTable, Log, All)

namespace
{
using FJson = nlohmann::json;

FString FromUtf8(const std::string& Text)
{
    // Treats the bytes as UTF-8 and converts them to the engine's string type, so non-ASCII text
    // in the file survives.
    return FString(reinterpret_cast<const UTF8CHAR*>(Text.c_str()));
}

std::string ToUtf8(const FString& Text)
{
    // TCHAR_TO_UTF8 yields a temporary buffer, so it is copied into the std::string within this
    // one expression.
    return std::string(reinterpret_cast<const char*>(TCHAR_TO_UTF8(*Text)));
}

using QvPropertyValue::TemplateArgument;

// Reads JSON values into reflected memory. Each failure names the field path it happened at.
class FRowReader
{
public:
    // Set by Fail to the latest failure as "field 'Path': Reason"; the caller reads it after a
    // read returns false.
    FString Error;

    // Path is empty for a top-level row and dotted below it, e.g. "Stats.Health". Only keys
    // present in the JSON are written, so absent fields keep what the struct memory already holds,
    // while an unknown key fails the whole read.
    bool ReadStruct(const UScriptStruct& Struct, void* Data, const FJson& Json, const FString& Path)
    {
        if (!Json.is_object())
        {
            return Fail(Path, FString::Printf(TEXT("expected an object of %s fields"), *Struct.GetName()));
        }
        for (auto It = Json.begin(); It != Json.end(); ++It)
        {
            const FString Field = FromUtf8(It.key());
            // Only at the top level is "Name" skipped; a nested struct with a Name field has it
            // read normally.
            if (Path.IsEmpty() && Field == TEXT("Name"))
            {
                continue; // the row name, read by the table
            }
            const FProperty* Property = Struct.FindPropertyByName(FName(*Field));
            const FString FieldPath = Path.IsEmpty() ? Field : Path + TEXT(".") + Field;
            if (Property == nullptr)
            {
                return Fail(FieldPath, FString::Printf(TEXT("%s has no field of that name"), *Struct.GetName()));
            }
            // A C-style fixed array field, e.g. int32 Values[4], takes a JSON array read element
            // by element.
            if (Property->GetArrayDim() != 1)
            {
                if (!ReadFixedArray(*Property, Data, It.value(), FieldPath))
                {
                    return false;
                }
                continue;
            }
            if (!ReadValue(*Property->GetType(), Property->ContainerPtrToValuePtr<void>(Data), It.value(), FieldPath,
                           Property->GetCPPType()))
            {
                return false;
            }
        }
        return true;
    }

private:
    bool Fail(const FString& Path, const FString& Reason)
    {
        // Overwrites any earlier message; every read stops at its first failure, so only one
        // message is kept.
        Error = FString::Printf(TEXT("field '%s': %s"), *Path, *Reason);
        return false;
    }

    bool ReadFixedArray(const FProperty& Property, void* Data, const FJson& Json, const FString& Path)
    {
        // Fewer values than the array holds are allowed: [1, 2] into a 4-element array writes
        // indices 0 and 1 and leaves 2 and 3 untouched.
        if (!Json.is_array() || int32(Json.size()) > Property.GetArrayDim())
        {
            return Fail(Path, FString::Printf(TEXT("expected an array of at most %d values"), Property.GetArrayDim()));
        }
        for (int32 Index = 0; Index < int32(Json.size()); ++Index)
        {
            if (!ReadValue(*Property.GetType(), Property.ContainerPtrToValuePtr<void>(Data, Index), Json[Index],
                           FString::Printf(TEXT("%s[%d]"), *Path, Index), Property.GetCPPType()))
            {
                return false;
            }
        }
        return true;
    }

    // A math or colour value, which the reflection does not describe field by field: an object
    // with exactly its number fields. A value that fails may be left partly written.
    bool ReadPlainValue(const QvPropertyValue::FPlainValueLayout& Layout, void* Value, const FJson& Json, const FString& Path)
    {
        // The count check together with the per-field contains check below rejects both extra and
        // missing keys.
        if (!Json.is_object() || int32(Json.size()) != Layout.NumFields)
        {
            FString Expected;
            for (int32 Index = 0; Index < Layout.NumFields; ++Index)
            {
                // Builds the list of expected names for the message, e.g. "X, Y, Z".
                Expected += (Expected.IsEmpty() ? TEXT("") : TEXT(", ")) + FString(Layout.Fields[Index].Name);
            }
            return Fail(Path, FString::Printf(TEXT("expected an object with exactly the fields %s"), *Expected));
        }
        for (int32 Index = 0; Index < Layout.NumFields; ++Index)
        {
            const QvPropertyValue::FPlainValueField& Field = Layout.Fields[Index];
            const FString FieldPath = Path + TEXT(".") + FString(Field.Name);
            const std::string Name = ToUtf8(Field.Name);
            if (!Json.contains(Name))
            {
                return Fail(FieldPath, TEXT("missing"));
            }
            const FJson& Number = Json[Name];
            // Field.Offset is a byte offset from the start of the whole value.
            void* FieldValue = static_cast<uint8*>(Value) + Field.Offset;
            if (Field.Type->IsInteger())
            {
                int64 Min = 0;
                int64 Max = 0;
                QvPropertyValue::GetIntegerRange(*Field.Type, Min, Max);
                // Stricter than ReadInteger: a float such as 1.0 fails here because
                // is_number_integer is false for it.
                if (!Number.is_number_integer() || Number.get<int64>() < Min || Number.get<int64>() > Max)
                {
                    return Fail(FieldPath, TEXT("expected a whole number in range"));
                }
                Field.Type->SetIntegerValue(FieldValue, Number.get<int64>());
            }
            else
            {
                if (!Number.is_number())
                {
                    return Fail(FieldPath, TEXT("expected a number"));
                }
                Field.Type->SetFloatingPointValue(FieldValue, Number.get<double>());
            }
        }
        return true;
    }

    bool ReadInteger(const FPropertyType& Type, void* Value, const FJson& Json, const FString& Path)
    {
        int64 Number = 0;
        if (Json.is_number_integer())
        {
            // Unsigned values above the int64 maximum cannot pass through Number, so they are
            // accepted only for UInt64 and written directly.
            if (Json.is_number_unsigned() && Json.get<uint64>() > uint64(std::numeric_limits<int64>::max()))
            {
                if (Type.Kind != EPropertyKind::UInt64)
                {
                    return Fail(Path, TEXT("number out of range"));
                }
                *static_cast<uint64*>(Value) = Json.get<uint64>();
                return true;
            }
            Number = Json.get<int64>();
        }
        else if (Json.is_number_float())
        {
            const double Real = Json.get<double>();
            // A float with no fraction is accepted, so 3.0 gives 3 while 3.5 fails; NaN fails the
            // equality test, and the ±9.2e18 bound keeps the int64 conversion in range.
            if (!(std::trunc(Real) == Real) || Real < -9.2e18 || Real > 9.2e18)
            {
                return Fail(Path, TEXT("expected a whole number"));
            }
            Number = int64(Real);
        }
        else
        {
            return Fail(Path, TEXT("expected a number"));
        }
        int64 Min = 0;
        int64 Max = 0;
        QvPropertyValue::GetIntegerRange(Type, Min, Max);
        // Types narrower than 8 bytes get a full range check, e.g. 300 into UInt8 fails with "300
        // is out of range 0..255". For 64-bit types Number already fits, so only the lower bound
        // below applies, which rejects negatives wherever Min is 0.
        if (Type.Size < 8 && (Number < Min || Number > Max))
        {
            return Fail(Path, FString::Printf(TEXT("%lld is out of range %lld..%lld"), (long long)Number,
                                              (long long)Min, (long long)Max));
        }
        if (Number < Min)
        {
            return Fail(Path, TEXT("expected a number of 0 or more"));
        }
        Type.SetIntegerValue(Value, Number);
        return true;
    }

    bool ReadEnum(const FPropertyType& Type, void* Value, const FJson& Json, const FString& Path)
    {
        const UEnum* Enum = Type.GetEnum();
        if (Enum == nullptr)
        {
            // With no UEnum behind the type, the value is read as a plain integer.
            return ReadInteger(Type, Value, Json, Path);
        }
        if (!Json.is_string())
        {
            return Fail(Path, FString::Printf(TEXT("expected a value name of %s"), *Enum->GetName()));
        }
        const FString Name = FromUtf8(Json.get<std::string>());
        // "Value" or "EType::Value".
        FString Short = Name;
        int32 Separator = INDEX_NONE;
        if (Name.FindLastChar(TEXT(':'), Separator))
        {
            Short = Name.RightChop(Separator + 1);
        }
        int32 Found = INDEX_NONE;
        // Entry names are shortened the same way, so "EColor::Red" and "Red" match each other; the
        // comparison is case-sensitive and the first matching index wins.
        for (int32 Index = 0; Index < Enum->NumEnums() && Found == INDEX_NONE; ++Index)
        {
            FString EntryShort = Enum->GetNameStringByIndex(Index);
            int32 EntrySeparator = INDEX_NONE;
            if (EntryShort.FindLastChar(TEXT(':'), EntrySeparator))
            {
                EntryShort = EntryShort.RightChop(EntrySeparator + 1);
            }
            if (EntryShort.Equals(Short, ESearchCase::CaseSensitive))
            {
                Found = Index;
            }
        }
        if (Found == INDEX_NONE)
        {
            return Fail(Path, FString::Printf(TEXT("'%s' is not a value of %s"), *Name, *Enum->GetName()));
        }
        // Stores the entry's declared value, not its index, so enums with gaps in their numbering
        // read correctly.
        const int64 Number = Enum->GetValueByIndex(Found);
        Type.SetIntegerValue(Value, Number);
        return true;
    }

    bool ReadObject(const FPropertyType& Type, void* Value, const FJson& Json, const FString& Path)
    {
        UObject* Object = nullptr;
        if (Json.is_string())
        {
            const FString AssetPath = FromUtf8(Json.get<std::string>());
            // An empty string or "None" clears the reference, just as JSON null does.
            if (!AssetPath.IsEmpty() && AssetPath != TEXT("None"))
            {
                UClass* Class = Type.GetPropertyClass();
                if (Class == nullptr)
                {
                    return Fail(Path, TEXT("the referenced class is not reflected"));
                }
                // A reference to an asset that cannot be loaded stays empty; the loader has
                // logged why.
                Object = StaticLoadObject(Class, nullptr, *AssetPath);
                if (Object == nullptr)
                {
                    UE_LOG(LogDataTable, Warning, TEXT("%s: field '%s': '%s' was not loaded; the reference is left empty"),
                           *CurrentRow, *Path, *AssetPath);
                }
            }
        }
        else if (!Json.is_null())
        {
            return Fail(Path, TEXT("expected an asset path or null"));
        }
        // Reached for null, empty, "None" and unloaded paths alike, each storing a null reference.
        Type.SetObjectValue(Value, Object);
        return true;
    }

    // A map key written as JSON object key text.
    bool ReadKeyText(const FPropertyType& KeyType, void* Key, const std::string& Text, const FString& Path,
                     const FString& KeyCppType)
    {
        // JSON object keys are always text, so numeric keys are parsed again as JSON, e.g. key
        // "42" becomes the number 42; parsing runs without exceptions and marks bad text as
        // discarded.
        if (KeyType.IsInteger() || KeyType.IsFloatingPoint())
        {
            const FJson Number = FJson::parse(Text, nullptr, false);
            if (Number.is_discarded() || !Number.is_number())
            {
                return Fail(Path, FString::Printf(TEXT("key '%s' is not a number"), *FromUtf8(Text)));
            }
            return ReadValue(KeyType, Key, Number, Path);
        }
        // Other key types get the text wrapped as a JSON string, so string, name, enum and
        // asset-path keys are read exactly as values of that type would be.
        return ReadValue(KeyType, Key, FJson(Text), Path, KeyCppType);
    }

    bool ReadMap(const FPropertyType& Type, void* Map, const FJson& Json, const FString& Path, const FString& KeyCppType,
                 const FString& ValueCppType)
    {
        const FPropertyType& KeyType = *Type.Inner;
        // Both are required because each key is default-constructed in a scratch buffer before
        // FindOrAdd is called with it.
        if (Type.MapOps->FindOrAdd == nullptr || KeyType.Construct == nullptr)
        {
            return Fail(Path, TEXT("this map cannot be filled from a table"));
        }
        // Existing entries are cleared first, so the map holds only the file's pairs, or the pairs
        // read before a failure.
        Type.MapOps->Empty(Map);
        auto ReadPair = [&](auto&& ReadKey, const FJson& ValueJson, const FString& PairPath)
        {
            // Keys are built on the stack, so key types over 256 bytes or needing more than
            // 16-byte alignment are refused.
            alignas(16) uint8 KeyStorage[256];
            if (KeyType.Size > sizeof(KeyStorage) || KeyType.Alignment > 16)
            {
                return Fail(Path, TEXT("map key type too large"));
            }
            KeyType.Construct(KeyStorage);
            // The value is read only if the key was; Destruct below runs either way, so a key that
            // owns memory is released on failure too.
            bool bRead = ReadKey(KeyStorage);
            if (bRead)
            {
                bRead = ReadValue(*Type.ValueType, Type.MapOps->FindOrAdd(Map, KeyStorage), ValueJson, PairPath, ValueCppType);
            }
            KeyType.Destruct(KeyStorage);
            return bRead;
        };
        // Object form, e.g. {"A": 1, "B": 2}, with every key given as JSON key text.
        if (Json.is_object())
        {
            for (auto It = Json.begin(); It != Json.end(); ++It)
            {
                const FString PairPath = FString::Printf(TEXT("%s[%s]"), *Path, *FromUtf8(It.key()));
                if (!ReadPair([&](void* Key) { return ReadKeyText(KeyType, Key, It.key(), PairPath, KeyCppType); }, It.value(), PairPath))
                {
                    return false;
                }
            }
            return true;
        }
        // Array form, e.g. [{"Key": ..., "Value": ...}], where the key can be any JSON value, such
        // as an object for a struct key.
        if (Json.is_array())
        {
            for (int32 Index = 0; Index < int32(Json.size()); ++Index)
            {
                const FJson& Pair = Json[Index];
                const FString PairPath = FString::Printf(TEXT("%s[%d]"), *Path, Index);
                // Exactly two members, so anything beside Key and Value is rejected.
                if (!Pair.is_object() || !Pair.contains("Key") || !Pair.contains("Value") || Pair.size() != 2)
                {
                    return Fail(PairPath, TEXT("expected an object with Key and Value"));
                }
                if (!ReadPair([&](void* Key) { return ReadValue(KeyType, Key, Pair["Key"], PairPath + TEXT(".Key"), KeyCppType); },
                              Pair["Value"], PairPath + TEXT(".Value")))
                {
                    return false;
                }
            }
            return true;
        }
        return Fail(Path, TEXT("expected an object or an array of Key and Value pairs"));
    }

    bool ReadSet(const FPropertyType& Type, void* Set, const FJson& Json, const FString& Path, const FString& ElementCppType)
    {
        const FPropertyType& ElementType = *Type.Inner;
        if (!Json.is_array())
        {
            return Fail(Path, TEXT("expected an array"));
        }
        // The same stack-buffer limits as map keys: at most 256 bytes and 16-byte alignment.
        if (ElementType.Construct == nullptr || ElementType.Size > 256 || ElementType.Alignment > 16)
        {
            return Fail(Path, TEXT("this set cannot be filled from a table"));
        }
        Type.SetOps->Empty(Set);
        for (int32 Index = 0; Index < int32(Json.size()); ++Index)
        {
            alignas(16) uint8 Storage[256];
            ElementType.Construct(Storage);
            const bool bRead =
                ReadValue(ElementType, Storage, Json[Index], FString::Printf(TEXT("%s[%d]"), *Path, Index), ElementCppType);
            if (bRead)
            {
                // Only a fully read element is added; Destruct then runs on the scratch copy
                // regardless.
                Type.SetOps->Add(Set, Storage);
            }
            ElementType.Destruct(Storage);
            if (!bRead)
            {
                return false;
            }
        }
        return true;
    }

    // CppType carries the C++ type text, e.g. "TArray<FVector>", from which TemplateArgument takes
    // element types and FindPlainValueLayout recognises opaque values; it stays empty where the
    // caller has no such text.
    bool ReadValue(const FPropertyType& Type, void* Value, const FJson& Json, const FString& Path,
                   const FString& CppType = FString())
    {
        switch (Type.Kind)
        {
        case EPropertyKind::Bool:
            // JSON 0 and 1 are not accepted for a bool.
            if (!Json.is_boolean())
            {
                return Fail(Path, TEXT("expected true or false"));
            }
            *static_cast<bool*>(Value) = Json.get<bool>();
            return true;
        case EPropertyKind::Int8:
        case EPropertyKind::Int16:
        case EPropertyKind::Int32:
        case EPropertyKind::Int64:
        case EPropertyKind::UInt8:
        case EPropertyKind::UInt16:
        case EPropertyKind::UInt32:
        case EPropertyKind::UInt64:
            return ReadInteger(Type, Value, Json, Path);
        case EPropertyKind::Float:
        case EPropertyKind::Double:
            if (!Json.is_number())
            {
                return Fail(Path, TEXT("expected a number"));
            }
            // Integer JSON values are accepted too and pass through double.
            Type.SetFloatingPointValue(Value, Json.get<double>());
            return true;
        case EPropertyKind::String:
        case EPropertyKind::Name:
        case EPropertyKind::Text:
        {
            if (!Json.is_string())
            {
                return Fail(Path, TEXT("expected a string"));
            }
            const FString Text = FromUtf8(Json.get<std::string>());
            if (Type.Kind == EPropertyKind::String)
            {
                *static_cast<FString*>(Value) = Text;
            }
            else if (Type.Kind == EPropertyKind::Name)
            {
                *static_cast<FName*>(Value) = FName(*Text);
            }
            else
            {
                *static_cast<FText*>(Value) = FText::FromString(Text);
            }
            return true;
        }
        case EPropertyKind::Enum:
            return ReadEnum(Type, Value, Json, Path);
        case EPropertyKind::Struct:
        {
            const UScriptStruct* Struct = Type.GetStruct();
            if (Struct == nullptr)
            {
                return Fail(Path, TEXT("the struct is not reflected"));
            }
            return ReadStruct(*Struct, Value, Json, Path);
        }
        case EPropertyKind::Object:
        case EPropertyKind::WeakObject:
            return ReadObject(Type, Value, Json, Path);
        case EPropertyKind::Array:
        {
            if (!Json.is_array())
            {
                return Fail(Path, TEXT("expected an array"));
            }
            if (Type.ArrayOps->Resize == nullptr)
            {
                return Fail(Path, TEXT("this array cannot be filled from a table"));
            }
            // Shrinking to 0 before growing means the array ends with exactly Json.size() elements
            // and none carried over from before.
            Type.ArrayOps->Resize(Value, 0);
            Type.ArrayOps->Resize(Value, int32(Json.size()));
            for (int32 Index = 0; Index < int32(Json.size()); ++Index)
            {
                // TemplateArgument(CppType, 0) passes the element type text down, so nested
                // containers and opaque elements can still be identified.
                if (!ReadValue(*Type.Inner, Type.GetArrayElement(Value, Index), Json[Index],
                               FString::Printf(TEXT("%s[%d]"), *Path, Index), TemplateArgument(CppType, 0)))
                {
                    return false;
                }
            }
            return true;
        }
        case EPropertyKind::Set:
            return ReadSet(Type, Value, Json, Path, TemplateArgument(CppType, 0));
        case EPropertyKind::Map:
            return ReadMap(Type, Value, Json, Path, TemplateArgument(CppType, 0), TemplateArgument(CppType, 1));
        case EPropertyKind::Opaque:
        {
            const QvPropertyValue::FPlainValueLayout* Layout = QvPropertyValue::FindPlainValueLayout(CppType);
            // The layout must allow table reads and match the property's byte size, so a
            // same-named type of another size is refused.
            if (Layout != nullptr && Layout->bReadFromTables && Layout->Size == Type.Size)
            {
                return ReadPlainValue(*Layout, Value, Json, Path);
            }
            return Fail(Path, FString::Printf(TEXT("a %s value cannot be read from a table"),
                                              CppType.IsEmpty() ? TEXT("opaque") : *CppType));
        }
        default:
            return Fail(Path, FString::Printf(TEXT("a %s value cannot be read from a table"), LexToString(Type.Kind)));
        }
    }

public:
    // "file: row 'Name'", for warnings raised while reading a row.
    FString CurrentRow;
};

// Tries the name as given, then with an "F" prefix, so "MyRow" also finds FMyRow; the first match
// wins.
UScriptStruct* FindRowStruct(const FString& Name)
{
    for (const FString& Candidate : {Name, TEXT("F") + Name})
    {
        if (UScriptStruct* Struct = FindFirstObject<UScriptStruct>(*Candidate))
        {
            return Struct;
        }
    }
    return nullptr;
}
}

UDataTable::~UDataTable()
{
    // Frees every row through the row struct before the table goes away.
    EmptyTable();
}

// Rows are raw allocations rather than properties, so the object references inside each row are
// reported here by walking RowStruct over the row memory.
void UDataTable::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    UDataTable* Table = static_cast<UDataTable*>(InThis);
    if (Table->RowStruct != nullptr)
    {
        for (uint8* Row : Table->RowData)
        {
            Collector.AddPropertyReferences(Table->RowStruct, Row, Table);
        }
    }
    Super::AddReferencedObjects(InThis, Collector);
}

// Takes the struct explicitly so rows the table does not own yet, such as NewRows during loading,
// can be freed the same way.
void UDataTable::DestroyRows(UScriptStruct* Struct, TArray<uint8*>& Rows)
{
    for (uint8* Row : Rows)
    {
        Struct->FreeStruct(Row);
    }
    Rows.Empty();
}

void UDataTable::EmptyTable()
{
    if (RowStruct != nullptr)
    {
        DestroyRows(RowStruct, RowData);
    }
    // Runs even when RowStruct is null, so the three containers are always left empty together.
    RowData.Empty();
    RowNames.Empty();
    RowMap.Empty();
}

// Returns null for an absent name; no type check is done here, unlike the overload below.
uint8* UDataTable::FindRowUnchecked(FName RowName) const
{
    return RowMap.FindRef(RowName);
}

bool UDataTable::CheckRowType(UScriptStruct* Type, const FString& ContextString) const
{
    if (RowStruct == nullptr)
    {
        UE_LOG(LogDataTable, Error, TEXT("UDataTable::%s : '%s' has no row struct."), *ContextString, *GetPathName());
        return false;
    }
    // IsChildOf lets a caller ask for a base of the stored row struct, e.g. FTableRowBase matches
    // any row type.
    if (Type == nullptr || !RowStruct->IsChildOf(Type))
    {
        UE_LOG(LogDataTable, Error, TEXT("UDataTable::%s : '%s' holds %s rows, which are not %s."), *ContextString,
               *GetPathName(), *RowStruct->GetName(), Type != nullptr ? *Type->GetName() : TEXT("reflected"));
        return false;
    }
    return true;
}

void* UDataTable::FindRowUnchecked(FName RowName, UScriptStruct* Type, const FString& ContextString,
                                   bool bWarnIfRowMissing) const
{
    if (!CheckRowType(Type, ContextString))
    {
        return nullptr;
    }
    uint8* Row = FindRowUnchecked(RowName);
    // A type mismatch has already been logged by CheckRowType; a missing row is logged only on
    // request.
    if (Row == nullptr && bWarnIfRowMissing)
    {
        UE_LOG(LogDataTable, Warning, TEXT("UDataTable::FindRow : '%s' requested row '%s' not in DataTable '%s'."),
               *ContextString, *RowName.ToString(), *GetPathName());
    }
    return Row;
}

bool UDataTable::CreateTableFromJSONString(const FString& Json, const FString& SourceName, FString& OutError)
{
    // Parses without exceptions; invalid JSON yields a discarded value rather than throwing.
    const FJson Document = FJson::parse(ToUtf8(Json), nullptr, false);
    if (Document.is_discarded())
    {
        OutError = FString::Printf(TEXT("%s: not valid JSON"), *SourceName);
        return false;
    }
    // Expected shape, e.g. {"RowStruct": "MyRow", "Rows": [{"Name": "Sword", ...}]}.
    if (!Document.is_object() || !Document.contains("RowStruct") || !Document["RowStruct"].is_string() ||
        !Document.contains("Rows") || !Document["Rows"].is_array())
    {
        OutError = FString::Printf(TEXT("%s: expected an object with \"RowStruct\" (text) and \"Rows\" (array)"), *SourceName);
        return false;
    }
    const FString StructName = FromUtf8(Document["RowStruct"].get<std::string>());
    UScriptStruct* Struct = FindRowStruct(StructName);
    if (Struct == nullptr || !Struct->IsChildOf(FTableRowBase::StaticStruct()))
    {
        OutError = FString::Printf(TEXT("%s: '%s' is not a reflected table row struct"), *SourceName, *StructName);
        return false;
    }

    // Rows are read into fresh storage first, so a bad row leaves the table as it was.
    TArray<FName> NewNames;
    TArray<uint8*> NewRows;
    TMap<FName, uint8*> NewMap;
    FRowReader Reader;
    const FJson& Rows = Document["Rows"];
    for (int32 Index = 0; Index < int32(Rows.size()); ++Index)
    {
        const FJson& Row = Rows[Index];
        // Labelled by index until its name is known, e.g. "row 3".
        FString RowLabel = FString::Printf(TEXT("row %d"), Index);
        if (!Row.is_object() || !Row.contains("Name") || !Row["Name"].is_string() ||
            Row["Name"].get<std::string>().empty())
        {
            OutError = FString::Printf(TEXT("%s: %s: expected an object with a non-empty \"Name\""), *SourceName, *RowLabel);
            DestroyRows(Struct, NewRows);
            return false;
        }
        const FString RowText = FromUtf8(Row["Name"].get<std::string>());
        const FName RowName(*RowText);
        // As written in the file: a name keeps the spelling it was first made with anywhere.
        RowLabel = FString::Printf(TEXT("row '%s'"), *RowText);
        // FName comparison ignores case, so "Sword" and "sword" count as the same row and the
        // second fails.
        if (NewMap.Contains(RowName))
        {
            OutError = FString::Printf(TEXT("%s: %s: a row of that name is already in the table"), *SourceName, *RowLabel);
            DestroyRows(Struct, NewRows);
            return false;
        }
        // Owned locally until added to NewRows, which is why a failed read frees it separately
        // before DestroyRows.
        uint8* Data = static_cast<uint8*>(Struct->AllocateStruct());
        Reader.CurrentRow = SourceName + TEXT(": ") + RowLabel;
        if (!Reader.ReadStruct(*Struct, Data, Row, FString()))
        {
            OutError = FString::Printf(TEXT("%s: %s: %s"), *SourceName, *RowLabel, *Reader.Error);
            Struct->FreeStruct(Data);
            DestroyRows(Struct, NewRows);
            return false;
        }
        NewMap.Add(RowName, Data);
        NewNames.Add(RowName);
        NewRows.Add(Data);
    }

    // The old table is released only now; RowStruct is swapped along with the rows, so rows are
    // always freed with the struct that allocated them.
    EmptyTable();
    RowStruct = Struct;
    RowNames = MoveTemp(NewNames);
    RowData = MoveTemp(NewRows);
    RowMap = MoveTemp(NewMap);
    return true;
}
